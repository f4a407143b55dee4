program Echo;

{$APPTYPE CONSOLE}

{ Echo: prints how many command-line parameters it received, then each
  one on its own line as "[n] text".  The example group's run target. }

uses
  SysUtils,
  EchoUtils in 'EchoUtils.pas';

var
  I: Integer;

begin
  WriteLn(CountLine(ParamCount));
  for I := 1 to ParamCount do   // ParamStr(0) is the program itself
    WriteLn(ParamLine(I, ParamStr(I)));
  (* nothing went wrong: *) ExitCode := 0;
end.
