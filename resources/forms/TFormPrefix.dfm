object FormPrefix: TFormPrefix
  Left = 300
  Top = 200
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Prefix Expert'
  ClientHeight = 121
  ClientWidth = 289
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
  object GroupBox1: TGroupBox
    Left = 8
    Top = 8
    Width = 273
    Height = 73
    Caption = 'Range'
    TabOrder = 0
    object rbAll: TRadioButton
      Left = 16
      Top = 20
      Width = 241
      Height = 17
      Caption = 'All Forms In Project'
      Checked = True
      TabOrder = 0
      TabStop = True
    end
    object rbCurrent: TRadioButton
      Left = 16
      Top = 44
      Width = 241
      Height = 17
      Caption = 'Current Form'
      TabOrder = 1
    end
  end
  object btnPrefix: TButton
    Left = 38
    Top = 90
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 1
  end
  object Button2: TButton
    Left = 122
    Top = 90
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 2
  end
  object btnHelp: TButton
    Left = 206
    Top = 90
    Width = 75
    Height = 25
    Caption = 'Help'
    TabOrder = 3
    OnClick = btnHelpClick
  end
end
