object FormConfigPrefix: TFormConfigPrefix
  Left = 280
  Top = 160
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Configure Prefix Expert'
  ClientHeight = 377
  ClientWidth = 417
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  OnClose = FormClose
  PixelsPerInch = 96
  TextHeight = 13
  object ActionList1: TActionList
    object actModify: TAction
      Caption = 'Modify Prefix'
      OnExecute = actModifyExecute
      OnUpdate = actModifyUpdate
    end
    object actOK: TAction
      Caption = 'OK'
      OnExecute = actOKExecute
    end
    object actLoad: TAction
      Caption = 'LoadPrefixes'
      OnExecute = actLoadExecute
    end
    object actSave: TAction
      Caption = 'SavePrefixes'
      OnExecute = actSaveExecute
      OnUpdate = actSaveUpdate
    end
  end
  object fhcgAutoPrefix: TFHCheckGroupBox
    Left = 8
    Top = 8
    Width = 401
    Height = 65
    Caption = 'AutoPrefix'
    Checked = True
    object ckbPopSuggestDlg: TCheckBox
      Left = 16
      Top = 20
      Width = 369
      Height = 17
      Caption = 'Popup Suggest Dialog'
      TabOrder = 0
    end
    object chkShowPrefixdef: TCheckBox
      Left = 16
      Top = 40
      Width = 369
      Height = 17
      Caption = 'Popup Prefix Define Dialog for  undefined component'
      TabOrder = 1
    end
  end
  object Label1: TLabel
    Left = 8
    Top = 86
    Width = 29
    Height = 13
    Caption = 'Prefix:'
  end
  object reePrefix: TREEdit
    Left = 48
    Top = 82
    Width = 249
    Height = 21
    TabOrder = 1
    Expression = '^[A-Za-z_][A-Za-z0-9_]*$'
    InputExpression = '^([A-Za-z_][A-Za-z0-9_]*)?$'
    CanEmpty = False
  end
  object Button5: TButton
    Left = 304
    Top = 80
    Width = 105
    Height = 25
    Action = actModify
    TabOrder = 2
  end
  object lvComp: TListView
    Left = 8
    Top = 112
    Width = 401
    Height = 225
    Columns = <
      item
        Caption = 'ComponentName'
        Width = 240
      end
      item
        Caption = 'Prefix'
        Width = 140
      end>
    HideSelection = False
    ReadOnly = True
    RowSelect = True
    SortType = stText
    TabOrder = 3
    ViewStyle = vsReport
    OnClick = lvCompClick
  end
  object Button3: TButton
    Left = 8
    Top = 346
    Width = 89
    Height = 25
    Action = actLoad
    TabOrder = 4
  end
  object Button4: TButton
    Left = 104
    Top = 346
    Width = 89
    Height = 25
    Action = actSave
    TabOrder = 5
  end
  object Button1: TButton
    Left = 250
    Top = 346
    Width = 75
    Height = 25
    Action = actOK
    Default = True
    TabOrder = 6
  end
  object Button2: TButton
    Left = 334
    Top = 346
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 7
  end
end
