object FormKinds: TFormKinds
  Left = 200
  Top = -5
  Tag = 100000
  Big = 5000000000
  Hex = $7F
  Ratio = 1.5
  Tenth = 0.1
  Tiny = 1.0E-20
  Single = 2.5s
  Money = 15000c
  When = 45000.25d
  Caption = 'It''s a form'
  Hint = 'line one'#13#10'line two'
  Title = 'Wide '#1058#1077#1089#1090
  Flag = True
  Off = False
  Popup = nil
  BorderIcons = [biSystemMenu, biMinimize]
  Anchors = []
  Items.Strings = (
    'one'
    'two')
  Columns = <
    item
      Caption = 'Name'
      Width = 120
    end
    item
      Width = 60
    end>
  Ordered = <
    item [3]
      Tag = 1
    end>
  Picture.Data = {
    0102030405FF}
  Frame = Frame1.Button1
  object Button1: TButton
    Caption = 'OK'
  end
  inherited Panel1: TPanel [2]
    Width = 10
  end
  inline Frame1: TFrame1
  end
end
