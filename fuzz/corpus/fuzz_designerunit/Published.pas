unit U;
{$mode objfpc}{$H+}
interface
uses Forms, StdCtrls, ExtCtrls;
type
  TForm1 = class;
  TFormClass1 = class of TForm1;
  TNote = record
    Text: string;
    Kind: (nkOne, nkTwo);
  end;
  TForm1 = class(TForm)
  published
    Panel1, Edit1: TEdit; Button1:
      TButton;
    Handlers: array[0..1] of procedure(X: Integer) of object;
  strict private
    FNote: TNote;
  end;
const
  S = 'TForm1 = class(TForm) Button1: TButton; end';
implementation
end.
