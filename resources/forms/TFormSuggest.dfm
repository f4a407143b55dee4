object FormSuggest: TFormSuggest
  Left = 300
  Top = 200
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Modify Component Name'
  ClientHeight = 153
  ClientWidth = 345
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object ActionList1: TActionList
    object actOk: TAction
      Caption = 'Ok'
      OnExecute = actOkExecute
    end
  end
  object GroupBox1: TGroupBox
    Left = 8
    Top = 8
    Width = 329
    Height = 105
    Caption = 'Change Component Name'
    TabOrder = 0
    object lblFileName: TLabel
      Left = 12
      Top = 18
      Width = 305
      Height = 26
      AutoSize = False
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clWindowText
      Font.Height = -11
      Font.Name = 'MS Sans Serif'
      Font.Style = [fsBold]
      ParentFont = False
      WordWrap = True
    end
    object Label1: TLabel
      Left = 12
      Top = 52
      Width = 47
      Height = 13
      Caption = 'OldName'
    end
    object lblOldName: TLabel
      Left = 72
      Top = 52
      Width = 3
      Height = 13
    end
    object Label2: TLabel
      Left = 12
      Top = 78
      Width = 53
      Height = 13
      Caption = 'NewName'
    end
    object lblPrefix: TLabel
      Left = 72
      Top = 78
      Width = 3
      Height = 13
    end
    object edtName: TEdit
      Left = 120
      Top = 74
      Width = 197
      Height = 21
      TabOrder = 0
    end
  end
  object btnConfirm: TButton
    Left = 178
    Top = 122
    Width = 75
    Height = 25
    Action = actOk
    Default = True
    TabOrder = 1
  end
  object btnCancel: TButton
    Left = 262
    Top = 122
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 2
  end
end
