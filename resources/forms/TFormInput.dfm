object FormInput: TFormInput
  Left = 300
  Top = 200
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Input Component Prefix'
  ClientHeight = 137
  ClientWidth = 313
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object ActionList1: TActionList
    object actOK: TAction
      Caption = 'OK'
      OnExecute = actOKExecute
      OnUpdate = actOKUpdate
    end
  end
  object lblPrompt: TLabel
    Left = 8
    Top = 8
    Width = 297
    Height = 26
    AutoSize = False
    WordWrap = True
  end
  object Label1: TLabel
    Left = 8
    Top = 48
    Width = 29
    Height = 13
    Caption = 'Prefix:'
  end
  object reePrefix: TREEdit
    Left = 48
    Top = 44
    Width = 257
    Height = 21
    TabOrder = 0
    Expression = '^[A-Za-z_][A-Za-z0-9_]*$'
    InputExpression = '^([A-Za-z_][A-Za-z0-9_]*)?$'
    CanEmpty = False
  end
  object chkNoPrompt: TCheckBox
    Left = 8
    Top = 76
    Width = 297
    Height = 17
    Caption = 'Do not show this dialog again '
    TabOrder = 1
  end
  object Button1: TButton
    Left = 146
    Top = 104
    Width = 75
    Height = 25
    Action = actOK
    Default = True
    TabOrder = 2
  end
  object Button2: TButton
    Left = 230
    Top = 104
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 3
  end
end
