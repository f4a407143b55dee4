program Console(Input, Output);
{$APPTYPE CONSOLE}
uses
  SysUtils, Forms { you can add units after this },
  Main in 'main.PAS' (* the form *) {MainForm},
  TextUtils in 'TextUtils.pas' {$IFDEF DEBUG}, Debug in 'Debug.pas'{$ENDIF};
begin
  WriteLn('x'#13#10'y', $FF);
end.
