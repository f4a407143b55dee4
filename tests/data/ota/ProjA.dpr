program ProjA;

begin
end.
