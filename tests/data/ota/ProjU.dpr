program ProjU;

uses
  Plain in 'Plain.pas';

begin
end.
