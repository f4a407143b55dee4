unit U;

interface

uses
  Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, Dialogs, StdCtrls, ExtCtrls;

type
  TForm1 = class(TForm)
    Panel1: TPanel;
    Button1: TButton; // the button
    Edit1: TEdit;
    procedure Button1Click(Sender: TObject);
    procedure FormCreate(Sender: TObject);
  private
    { Private declarations }
    FCount: Integer;
  public
    { Public declarations }
    property Count: Integer read FCount;
  end;

var
  Form1: TForm1;

implementation

{$R *.DFM}

procedure TForm1.Button1Click(Sender: TObject);
begin
  Edit1.Text := 'Clicked ' + IntToStr(FCount) + #13#10;
  Inc(FCount);
end;

procedure TForm1.FormCreate(Sender: TObject);
begin
  FCount := $10;
end;

end.
