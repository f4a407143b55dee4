unit U;
interface
type
  TForm1 = class(TForm)
  end;
implementation
end.
