unit Main;

{ Main window of the example notepad: a memo for the text, a panel with
  a find box and two buttons, a main menu and a status bar. }

interface

uses
  Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, Dialogs,
  StdCtrls, ExtCtrls, Menus, ComCtrls;

type
  TMainForm = class(TForm)
    Panel1: TPanel;
    Label1: TLabel;
    Edit1: TEdit;
    Button1: TButton;
    Button2: TButton;
    Memo1: TMemo;
    StatusBar1: TStatusBar;
    MainMenu1: TMainMenu;
    File1: TMenuItem;
    Open1: TMenuItem;
    Save1: TMenuItem;
    N1: TMenuItem;
    Exit1: TMenuItem;
    Help1: TMenuItem;
    About1: TMenuItem;
    OpenDialog1: TOpenDialog;
    SaveDialog1: TSaveDialog;
    procedure FormCreate(Sender: TObject);
    procedure Button1Click(Sender: TObject);
    procedure Open1Click(Sender: TObject);
    procedure Save1Click(Sender: TObject);   // also the handler of Button2
    procedure Exit1Click(Sender: TObject);
    procedure About1Click(Sender: TObject);
    procedure Memo1Change(Sender: TObject);
  private
    FFileName: string;   { file shown in the memo, empty for a new text }
    procedure LoadFile(const AFileName: string);
    procedure UpdateStatus;
  public
    { Public declarations }
  end;

var
  MainForm: TMainForm;

implementation

uses
  About, TextUtils;

{$R *.DFM}

procedure TMainForm.FormCreate(Sender: TObject);
begin
  SaveDialog1.Filter := 'Text files (*.txt)|*.txt|Pascal sources (*.pas;*.dpr)|*.pas;*.dpr';
  // A file named on the command line is opened at once
  if (ParamCount > 0) and FileExists(ParamStr(1)) then
    LoadFile(ParamStr(1))
  else
    UpdateStatus;
end;

procedure TMainForm.LoadFile(const AFileName: string);
begin
  Memo1.Lines.LoadFromFile(AFileName);
  FFileName := AFileName;
  UpdateStatus;
end;

procedure TMainForm.UpdateStatus;
begin
  if FFileName = '' then
    StatusBar1.Panels[0].Text := '(untitled)'
  else
    StatusBar1.Panels[0].Text := ExtractFileName(FFileName);
  StatusBar1.Panels[1].Text := IntToStr(CountWords(Memo1.Text)) + ' words';
end;

(* Find: select the next match of the find box's text after the cursor *)
procedure TMainForm.Button1Click(Sender: TObject);
var
  P: Integer;
begin
  if Edit1.Text = '' then Exit;   { nothing to look for }
  P := FindTextFrom(Memo1.Text, Edit1.Text, Memo1.SelStart + Memo1.SelLength + 1);
  if P > 0 then
  begin
    Memo1.SelStart := P - 1;
    Memo1.SelLength := Length(Edit1.Text);
    Memo1.SetFocus;
  end
  else
    MessageDlg(Format('Can''t find "%s"', [Edit1.Text]), mtInformation, [mbOK], 0);
end;

procedure TMainForm.Open1Click(Sender: TObject);
begin
  if OpenDialog1.Execute then
    LoadFile(OpenDialog1.FileName);
end;

procedure TMainForm.Save1Click(Sender: TObject);
begin
  { TODO -oNotepad : ask before overwriting a file changed on disk }
  if FFileName = '' then
  begin
    if not SaveDialog1.Execute then Exit;
    FFileName := SaveDialog1.FileName;
  end;
  Memo1.Lines.Text := TrimTrailingBlanks(Memo1.Lines.Text);
  Memo1.Lines.SaveToFile(FFileName);
  UpdateStatus;
end;

procedure TMainForm.Exit1Click(Sender: TObject);
begin
  Close;
end;

procedure TMainForm.About1Click(Sender: TObject);
begin
  AboutBox.ShowModal;
end;

procedure TMainForm.Memo1Change(Sender: TObject);
begin
{$IFDEF DEBUG}
  OutputDebugString(PChar('Memo1 changed, ' + IntToStr(Memo1.Lines.Count) + ' lines'));
{$ENDIF}
  UpdateStatus;
end;

end.
