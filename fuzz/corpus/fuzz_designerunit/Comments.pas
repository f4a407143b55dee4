unit U;
{ TForm1 = class(TForm)
    Old1: TOld;
  end; }
interface
// TForm1 = class(TForm) end;
type
  TForm1 = class(TForm) (* Hidden1: THidden; *)
    Edit1: TEdit; Button1: TButton; { after }
    Panel1: TPanel; (* two
    lines *)
  end;
implementation
end.
