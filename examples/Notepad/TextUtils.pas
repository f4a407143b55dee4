unit TextUtils;

{ Small text routines of the example notepad.  They use nothing but
  SysUtils, so the unit also compiles outside the IDE. }

interface

uses
  SysUtils;

const
{$IFDEF LINUX}
  LineBreak = #10;
{$ELSE}
  LineBreak = #13#10;   // what the memo hands back in its Text
{$ENDIF}

function CountWords(const S: string): Integer;
function FindTextFrom(const Text, Pattern: string; Start: Integer): Integer;
function TrimTrailingBlanks(const S: string): string;

implementation

const
  WordBreaks = [#0..' ', ',', '.', ';', ':', '!', '?', '(', ')', '''', '"'];

{ Counts the runs of characters between blanks and punctuation. }
function CountWords(const S: string): Integer;
var
  I: Integer;
  InWord: Boolean;
begin
  Result := 0;
  InWord := False;
  for I := 1 to Length(S) do
    if S[I] in WordBreaks then
      InWord := False
    else if not InWord then
    begin
      InWord := True;
      Inc(Result);
    end;
end;

(* Position of Pattern in Text at or after Start, letter case ignored;
   0 when there is none. *)
function FindTextFrom(const Text, Pattern: string; Start: Integer): Integer;
var
  P: Integer;
begin
  Result := 0;
  if (Pattern = '') or (Start < 1) then Exit;
  P := Pos(AnsiUpperCase(Pattern), AnsiUpperCase(Copy(Text, Start, MaxInt)));
  if P > 0 then
    Result := Start + P - 1;
end;

// Drops the blanks at the end of every line; the line breaks stay.
function TrimTrailingBlanks(const S: string): string;
var
  I, LineEnd: Integer;
begin
  Result := '';
  I := 1;
  while I <= Length(S) do
  begin
    LineEnd := I;
    while (LineEnd <= Length(S)) and not (S[LineEnd] in [#13, #10]) do
      Inc(LineEnd);
    Result := Result + TrimRight(Copy(S, I, LineEnd - I));
    I := LineEnd;
    while (I <= Length(S)) and (S[I] in [#13, #10]) do
    begin
      Result := Result + S[I];   { keep #13#10 and lone #10 as they are }
      Inc(I);
    end;
  end;
end;

end.
