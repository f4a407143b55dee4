unit Plain;

{ The implementation of TPlain lies further down. }
interface

const
  Caption = 'implementation';  // implementation detail

(* implementation *)
implementation

end.
