program ProjB;

begin
end.
