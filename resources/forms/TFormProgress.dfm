object FormProgress: TFormProgress
  Left = 300
  Top = 260
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Processing Files'
  ClientHeight = 77
  ClientWidth = 393
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  FormStyle = fsStayOnTop
  OldCreateOrder = False
  Position = poDesktopCenter
  PixelsPerInch = 96
  TextHeight = 13
  object Label1: TLabel
    Left = 8
    Top = 8
    Width = 113
    Height = 13
    Caption = 'Current Processed File:'
  end
  object lblFile: TLabel
    Left = 8
    Top = 28
    Width = 377
    Height = 13
    AutoSize = False
  end
  object ProgBar: TProgressBar
    Left = 8
    Top = 52
    Width = 377
    Height = 17
    Step = 1
    TabOrder = 0
  end
end
