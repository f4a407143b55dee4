object FormComment: TFormComment
  Left = 270
  Top = 184
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Comment Striper'
  ClientHeight = 241
  ClientWidth = 329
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
    object ActionStripe: TAction
      Caption = 'Stripe'
      OnExecute = ActionStripeExecute
      OnUpdate = ActionStripeUpdate
    end
  end
  object gbWhere: TGroupBox
    Left = 8
    Top = 8
    Width = 313
    Height = 145
    Caption = 'Where'
    TabOrder = 0
    object rbCurrFile: TRadioButton
      Left = 16
      Top = 20
      Width = 281
      Height = 17
      Caption = 'Current file Only'
      Checked = True
      TabOrder = 0
      TabStop = True
    end
    object rbAllProject: TRadioButton
      Left = 16
      Top = 40
      Width = 281
      Height = 17
      Caption = 'All files in Project'
      TabOrder = 1
    end
    object rbAllGroup: TRadioButton
      Left = 16
      Top = 60
      Width = 281
      Height = 17
      Caption = 'All files in project group'
      TabOrder = 2
    end
    object rbDirectory: TFHRadioGroupBox
      Left = 16
      Top = 80
      Width = 281
      Height = 57
      Visible = False
      Caption = 'All files in directory'
      Checked = False
      object lblDirs: TLabel
        Left = 8
        Top = 24
        Width = 56
        Height = 13
        Caption = 'Directories:'
        Enabled = False
        FocusControl = cbDirs
      end
      object cbDirs: TComboBox
        Left = 72
        Top = 20
        Width = 169
        Height = 21
        Enabled = False
        TabOrder = 0
      end
      object btnDirs: TButton
        Left = 248
        Top = 20
        Width = 21
        Height = 21
        Caption = '...'
        Enabled = False
        TabOrder = 1
      end
    end
  end
  object ckStripeTodo: TCheckBox
    Left = 16
    Top = 160
    Width = 145
    Height = 17
    Caption = 'Stripe todo list'
    TabOrder = 1
  end
  object ckPrompt: TCheckBox
    Left = 168
    Top = 160
    Width = 145
    Height = 17
    Caption = 'Prompt on stripe'
    TabOrder = 2
    Visible = False
  end
  object lblMode: TLabel
    Left = 16
    Top = 188
    Width = 65
    Height = 13
    Caption = 'Syntax mode:'
    FocusControl = cbMode
  end
  object cbMode: TComboBox
    Left = 96
    Top = 184
    Width = 225
    Height = 21
    Style = csDropDownList
    Items.Strings = (
      'From each file''s {$mode} directive'
      'Delphi'
      'DelphiUnicode'
      'TP'
      'FPC'
      'ObjFPC'
      'MacPas'
      'ISO'
      'ExtendedPascal')
    TabOrder = 3
  end
  object btnStripe: TButton
    Left = 78
    Top = 212
    Width = 75
    Height = 25
    Action = ActionStripe
    Default = True
    TabOrder = 4
  end
  object Button2: TButton
    Left = 162
    Top = 212
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 5
  end
  object btnHelp: TButton
    Left = 246
    Top = 212
    Width = 75
    Height = 25
    Caption = 'Help'
    TabOrder = 6
    OnClick = btnHelpClick
  end
end
