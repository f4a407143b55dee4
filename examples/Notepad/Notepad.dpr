program Notepad;

(* Fernhold example notepad: one main window with a memo, a find box
   and a main menu, plus an about box. *)

uses
  Forms,
  Main in 'Main.pas' {MainForm},
  About in 'About.pas' {AboutBox},
  TextUtils in 'TextUtils.pas';

{$R *.RES}

begin
  Application.Initialize;
  Application.Title := 'Fernhold Notepad';
  Application.CreateForm(TMainForm, MainForm);
  Application.CreateForm(TAboutBox, AboutBox);  // shown modally from Help | About
  Application.Run;
end.
