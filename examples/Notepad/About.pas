unit About;

interface

uses
  Windows, SysUtils, Classes, Graphics, Forms, Controls, StdCtrls,
  ExtCtrls;

type
  TAboutBox = class(TForm)
    Panel1: TPanel;
    Label1: TLabel;
    Label2: TLabel;
    Label3: TLabel;
    Button1: TButton;
    procedure FormShow(Sender: TObject);
  private
    { Private declarations }
  public
    { Public declarations }
  end;

var
  AboutBox: TAboutBox;

implementation

{$R *.DFM}

const
  Version = '1.0';   // shown as "Version 1.0"

procedure TAboutBox.FormShow(Sender: TObject);
begin
  Label2.Caption := 'Version ' + Version;
  (* the year follows the build date, { braces } inside stay part of this comment *)
  Label3.Caption := 'Written with Fernhold''s help, ' + FormatDateTime('yyyy', Now);
end;

end.
