unit EchoUtils;

interface

{ Text of the first output line, e.g. 'Parameters: 3'. }
function CountLine(Count: Integer): string;

(* One parameter's line: '[' + index + '] ' + the parameter. *)
function ParamLine(Index: Integer; const Value: string): string;

implementation

uses
  SysUtils;

function CountLine(Count: Integer): string;
begin
  Result := 'Parameters: ' + IntToStr(Count);
end;

function ParamLine(Index: Integer; const Value: string): string;
begin
  // the index counts from 1, as ParamStr does
  Result := '[' + IntToStr(Index) + '] ' + Value;
  { TODO : quote parameters that hold blanks? }
end;

end.
