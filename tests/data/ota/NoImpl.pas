program NoImpl;
{ no implementation part here }
begin
  WriteLn('implementation');
end.
