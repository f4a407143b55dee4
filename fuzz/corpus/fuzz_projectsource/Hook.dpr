library Hook;

{ Important note about DLL memory management: ShareMem must be the
  first unit in your library's USES clause }

uses
  ShareMem,
  SysUtils,
  Classes,
  EchoUtils in 'EchoUtils.pas',
  About in 'About.pas' {AboutBox: TForm},
  Data in 'Unit1.pas' {DataModule1: TDataModule}; // the data

{$R *.RES}

exports
  Echo name 'Echo';

begin
end.
