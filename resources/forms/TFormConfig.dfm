object FormConfig: TFormConfig
  Left = 240
  Top = 120
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Fernhold Configuration'
  ClientHeight = 435
  ClientWidth = 537
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  OnCreate = FormCreate
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object ActionList1: TActionList
    object ActionShortCut: TAction
      Caption = 'ShortCut'
      OnExecute = ActionShortCutExecute
      OnUpdate = ActionShortCutUpdate
    end
    object ActionConfig: TAction
      Caption = 'Config'
      OnExecute = ActionConfigExecute
      OnUpdate = ActionConfigUpdate
    end
    object ActionHelp: TAction
      Caption = 'Help'
      OnExecute = ActionHelpExecute
    end
  end
  object pgcConfig: TPageControl
    Left = 8
    Top = 8
    Width = 521
    Height = 385
    Anchors = [akLeft, akTop, akRight, akBottom]
    TabOrder = 0
    object TabSheet1: TTabSheet
      Caption = 'Experts'
      object gbGroupBox1: TGroupBox
        Left = 8
        Top = 4
        Width = 497
        Height = 345
        Caption = 'Experts'
        TabOrder = 0
        object lvExperts: TListView
          Left = 12
          Top = 20
          Width = 473
          Height = 281
          Checkboxes = True
          Columns = <
            item
              Caption = 'ExpertName'
              Width = 150
            end
            item
              Caption = 'ShortCut'
              Width = 120
            end
            item
              Caption = 'Category'
              Width = 100
            end>
          HideSelection = False
          ReadOnly = True
          RowSelect = True
          TabOrder = 0
          ViewStyle = vsReport
          OnDblClick = lvExpertsDblClick
        end
        object btnButton4: TButton
          Left = 306
          Top = 310
          Width = 87
          Height = 25
          Action = ActionConfig
          Caption = 'Configure...'
          TabOrder = 1
        end
        object btnButton5: TButton
          Left = 398
          Top = 310
          Width = 87
          Height = 25
          Action = ActionShortCut
          TabOrder = 2
        end
      end
    end
    object TabSheet2: TTabSheet
      Caption = 'IDE Enhancements'
      ImageIndex = 1
      object pcIDE: TPageControl
        Left = 0
        Top = 0
        Width = 513
        Height = 357
        Align = alClient
        TabOrder = 0
      end
    end
  end
  object btnOK: TButton
    Left = 286
    Top = 402
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    TabOrder = 1
    OnClick = btnOKClick
  end
  object btnButton2: TButton
    Left = 370
    Top = 402
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 2
  end
  object btnHelp: TButton
    Left = 454
    Top = 402
    Width = 75
    Height = 25
    Action = ActionHelp
    TabOrder = 3
  end
end
