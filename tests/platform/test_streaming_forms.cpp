// Form designs in the IDE's text layout: a dialog design read into a form (nested
// controls, handlers bound by name, references resolved after reading), the text
// written back, and malformed designs reported with their source and line.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "platform/ActnList.h"
#include "platform/ComCtrls.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/Menus.h"
#include "platform/StdCtrls.h"
#include "platform/Streaming.h"
#include "platform/TypInfo.h"

using namespace vcl;
using namespace rtl;

namespace {

// The designs below are written with "\n"; the IDE's files end lines with CR LF.
std::string Crlf(std::string_view text) {
    // A carriage return goes in before each line feed, so "a\nb" becomes "a\r\nb". The input must
    // hold bare line feeds, as text that already has CR LF would come out with a doubled CR.
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The form class named on the first line of kDialog and of the malformed designs. Its handlers do
// little but leave a trace, a counter or a changed argument, so a test can tell that a name in the
// design was bound to the right method and how often it ran.
class TFormStripe : public TForm {
    FH_PUBLISHED(TFormStripe, TForm)
public:
    using TForm::TForm;
    ~TFormStripe() override;
    // The result goes back through the reference, so a caller that passes in caHide and gets back
    // caFree knows this handler ran.
    void FormClose(TObject*, TCloseAction& action) { action = TCloseAction::caFree; }
    void ActionStripeExecute(TObject*) { ++Executed; }
    void rbClick(TObject*) { ++RadioClicks; }
    // Records whether a nested component could already be found when Loaded ran. The answer is
    // kept in a field because the test can look only after reading has finished, when the button
    // exists in any case.
    void Loaded() override {
        TForm::Loaded();
        LoadedWithButton = FindComponent("btnStripe") != nullptr;
    }
    int Executed = 0;
    int RadioClicks = 0;
    bool LoadedWithButton = false;
};
TFormStripe::~TFormStripe() = default;

// Ties the handler names a design may use to the methods themselves. A design binds by these
// strings, as in "OnClose = FormClose", so a handler added to the class needs an entry here before
// a design can name it. The table is built on the first call and is static, so the returned
// pointer stays valid.
const TTypeData* TFormStripe::PublishedData(const TClassInfo& cls) {
    static const TTypeData data = TPublisher<TFormStripe>(cls)
                                      .Method<&TFormStripe::FormClose>("FormClose")
                                      .Method<&TFormStripe::ActionStripeExecute>("ActionStripeExecute")
                                      .Method<&TFormStripe::rbClick>("rbClick")
                                      .Build();
    return &data;
}

// A dialog design in the order and spellings the writer uses, so that reading it and
// writing the form back gives the same text.
const char* const kDialog = R"(object FormStripe: TFormStripe
  Left = 192
  Top = 107
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Comment Striper'
  ClientHeight = 235
  ClientWidth = 361
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clNavy
  Font.Height = -12
  Font.Name = 'Tahoma'
  Font.Style = [fsBold]
  ParentFont = False
  Position = poScreenCenter
  OnClose = FormClose
  object ActionList1: TActionList
    object ActionStripe: TAction
      Caption = 'Stripe'
      OnExecute = ActionStripeExecute
    end
  end
  object MainMenu1: TMainMenu
    object File1: TMenuItem
      Caption = '&File'
      object Run1: TMenuItem
        Action = ActionStripe
      end
    end
  end
  object gbWhere: TGroupBox
    Left = 8
    Top = 8
    Width = 345
    Height = 121
    Caption = 'Where'
    TabOrder = 0
    object rbCurrFile: TRadioButton
      Left = 16
      Top = 24
      Width = 200
      Height = 17
      Caption = 'Current file Only'
      Checked = True
      TabOrder = 0
      TabStop = True
      OnClick = rbClick
    end
    object rbAllProject: TRadioButton
      Left = 16
      Top = 48
      Width = 200
      Height = 17
      Caption = 'All files in Project'
      TabOrder = 1
      OnClick = rbClick
    end
  end
  object btnStripe: TButton
    Left = 96
    Top = 200
    Width = 75
    Height = 25
    Action = ActionStripe
    Default = True
    TabOrder = 1
  end
  object Button2: TButton
    Left = 184
    Top = 200
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 2
  end
  object pgcConfig: TPageControl
    Left = 8
    Top = 136
    Width = 345
    Height = 57
    ActivePage = TabSheet2
    TabOrder = 3
    object TabSheet1: TTabSheet
      Caption = 'Experts'
    end
    object TabSheet2: TTabSheet
      Caption = 'IDE Enhancements'
      object lvExperts: TListView
        Left = 0
        Top = 0
        Width = 300
        Height = 30
        Checkboxes = True
        Columns = <
          item
            Caption = 'ExpertName'
            Width = 150
          end
          item
            Caption = 'ShortCut'
            Width = 120
          end>
        ReadOnly = True
        RowSelect = True
        TabOrder = 0
        ViewStyle = vsReport
      end
    end
  end
  object cbDirs: TComboBox
    Left = 8
    Top = 4
    Width = 145
    Height = 21
    Style = csDropDownList
    ItemIndex = 1
    Items.Strings = (
      'src'
      'lib')
    TabOrder = 4
  end
  object rgScope: TRadioGroup
    Left = 160
    Top = 4
    Width = 185
    Height = 60
    Caption = 'Scope'
    ItemIndex = 2
    Items.Strings = (
      'One'
      'Two'
      'Three')
    TabOrder = 5
  end
  object Label1: TLabel
    Left = 8
    Top = 30
    Width = 56
    Height = 13
    Caption = 'Directories:'
    FocusControl = cbDirs
  end
end
)";

// Reads kDialog into a live form and then checks the result from several sides. The text
// comparison comes first because the later steps check a radio button and click a button, and so
// change the state that would be written.
TEST(TextForms, ADialogDesignBuildsTheForm) {
    auto* form = new TFormStripe(nullptr);
    // The design is read with bare line feeds, while the writer ends its lines with CR LF, which
    // is why the expected text goes through Crlf and the input does not.
    ReadTextForm(kDialog, *form, "TFormStripe");
    // Written back, the form gives the design it was read from.
    EXPECT_EQ(ComponentToText(*form), Crlf(kDialog));

    EXPECT_EQ(form->Name(), "FormStripe");
    EXPECT_EQ(form->Caption(), "Comment Striper");
    EXPECT_EQ(form->BorderStyle(), bsDialog);
    EXPECT_EQ(form->Position(), poScreenCenter);
    // The design has no Width line for the form; the 361 comes from ClientWidth.
    EXPECT_EQ(form->Width(), 361);
    // The design gives Font.Height = -12, a height in pixels. At 96 pixels per inch that is 12 *
    // 72 / 96 = 9 points.
    EXPECT_EQ(form->Font().Size(), 9);
    EXPECT_EQ(form->Font().Style(), fsBold);
    EXPECT_EQ(form->Font().Color(), clNavy);

    // Nested controls: owned by the form, parented to what they are nested in.
    auto* group = dynamic_cast<TGroupBox*>(form->FindComponent("gbWhere"));
    auto* current = dynamic_cast<TRadioButton*>(form->FindComponent("rbCurrFile"));
    auto* project = dynamic_cast<TRadioButton*>(form->FindComponent("rbAllProject"));
    // The casts give null both for a missing component and for one of another class, so this one
    // check covers both before the pointers are used.
    ASSERT_TRUE(group && current && project);
    EXPECT_EQ(group->Parent(), form);
    EXPECT_EQ(current->Parent(), group);
    EXPECT_EQ(current->Owner(), form);
    EXPECT_TRUE(current->Checked());
    EXPECT_EQ(form->RadioClicks, 0);  // the handler is bound after Checked was read
    // Both radio buttons share rbClick. Checking one clears its neighbour in the group, and the
    // count of 1 below shows that the button being cleared does not fire the handler as well;
    // otherwise it would be 2.
    project->SetChecked(true);
    EXPECT_FALSE(current->Checked());
    EXPECT_EQ(form->RadioClicks, 1);

    // References resolved after reading, whatever their order in the design.
    auto* stripe = dynamic_cast<TButton*>(form->FindComponent("btnStripe"));
    auto* action = dynamic_cast<TAction*>(form->FindComponent("ActionStripe"));
    ASSERT_TRUE(stripe && action);
    EXPECT_EQ(stripe->Action(), action);
    // No property line in the design names the list. The action belongs to it because it is nested
    // inside ActionList1.
    EXPECT_EQ(action->ActionList(), form->FindComponent("ActionList1"));
    // The button has no OnClick in the design. The click reaches ActionStripeExecute through the
    // button's Action and that action's OnExecute, so this covers both links at once.
    stripe->Click();
    EXPECT_EQ(form->Executed, 1);
    auto* run = dynamic_cast<TMenuItem*>(form->FindComponent("Run1"));
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->Parent(), form->FindComponent("File1"));
    // Run1 has no Caption line and takes its caption from the action. The text comparison above
    // also shows that such a taken-over caption is not written back as the item's own.
    EXPECT_EQ(run->Caption(), "Stripe");
    auto* pages = dynamic_cast<TPageControl*>(form->FindComponent("pgcConfig"));
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->PageCount(), 2);
    // A true forward reference: the ActivePage line comes before the object TabSheet2 in the
    // design, so the name cannot be resolved at the moment it is read.
    EXPECT_EQ(pages->ActivePage(), form->FindComponent("TabSheet2"));
    auto* label = dynamic_cast<TLabel*>(form->FindComponent("Label1"));
    EXPECT_EQ(label->FocusControl(), form->FindComponent("cbDirs"));

    auto* view = dynamic_cast<TListView*>(form->FindComponent("lvExperts"));
    ASSERT_EQ(view->Columns().Count(), 2);
    EXPECT_EQ(view->Columns().Items(1)->Caption(), "ShortCut");
    EXPECT_EQ(view->Columns().Items(0)->Width(), 150);
    EXPECT_EQ(view->ViewStyle(), vsReport);
    auto* combo = dynamic_cast<TComboBox*>(form->FindComponent("cbDirs"));
    // ItemIndex = 1 stands before Items.Strings in the design, so the index has to survive until
    // the lines are there. Index 1 of 'src', 'lib' is then "lib".
    EXPECT_EQ(combo->Text(), "lib");
    auto* scope = dynamic_cast<TRadioGroup*>(form->FindComponent("rgScope"));
    EXPECT_EQ(scope->ItemIndex(), 2);  // read before its lines

    EXPECT_TRUE(form->LoadedWithButton);
    // The loading flag must be gone from the form and from a nested control alike, not just from
    // the root that was read.
    EXPECT_EQ(form->ComponentState() & csLoading, 0u);
    EXPECT_EQ(stripe->ComponentState() & csLoading, 0u);

    // Starts from a value other than the one FormClose sets, so that the check below can fail if
    // the event was not bound.
    TCloseAction close = TCloseAction::caHide;
    form->OnClose(form, close);
    EXPECT_EQ(close, TCloseAction::caFree);

    delete form;
}

// Works on the parsed design alone, with no form behind it, so class and property names here need
// not exist. The writer must give back the input byte for byte, including spellings a fresh value
// would not produce, such as 1.250.
TEST(TextForms, AllValueKindsRoundTripAsWritten) {
    // The space after "Long =" is part of the expected output. An editor that strips trailing
    // spaces, or a change in indentation, makes the final comparison fail.
    const std::string text = Crlf(R"(inherited Form1: TForm1 [2]
  Caption = 'it'#39's'
  Tag = -7
  Ratio = 1.250
  Big = 1E20
  Kind = vkSomething
  Style = [fsBold, fsItalic]
  Empty = []
  Text = ''
  Quoted = #13#10'line'#9
  Long = 
    'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa' +
    'bbbbbbbbbb'
  Lines.Strings = (
    'one'
    'two'
    (
      'nested'))
  NoLines.Strings = ()
  Data = {
    000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F
    20FF}
  Columns = <
    item [0]
      Caption = 'x'
    end
    item
    end>
  Nothing = <>
  Chinese = '\xd7\xa8'
  object Button1: TButton
    Font.Style = []
  end
  inline Frame1: TFrame1
  end
  object TTimer
  end
end
)");
    TDfmObject design = ParseTextForm(text, "form1.dfm");
    EXPECT_EQ(design.Kind, okInherited);
    // The number in brackets after the class name, "[2]", is the child position.
    EXPECT_EQ(design.ChildPos, 2);
    // Looks up "caption" where the design has "Caption": Find ignores case. The value joins a
    // quoted run, the character code 39 (an apostrophe) and another quoted run.
    EXPECT_EQ(design.Find("caption")->Val().Text, "it's");
    EXPECT_EQ(design.Find("Quoted")->Val().Text, "\r\nline\t");
    EXPECT_EQ(design.Find("Long")->Val().Text, std::string(64, 'a') + std::string(10, 'b'));
    EXPECT_DOUBLE_EQ(design.Find("Ratio")->Val().Float, 1.25);
    // The first line of the block has 64 hex digits, or 32 bytes, and the second has "20FF", 2
    // more.
    EXPECT_EQ(design.Find("Data")->Val().Text.size(), 34u);
    // The nested list counts as one item beside 'one' and 'two'; its own element is not merged
    // into the outer list.
    EXPECT_EQ(design.Find("Lines.Strings")->Val().Items.size(), 3u);
    EXPECT_EQ(design.Children.size(), 3u);
    // With no colon after the keyword, the single word is the class, and the object has no name.
    EXPECT_EQ(design.Children[2].ClassName, "TTimer");
    // Lines count from 1 and the object's line is that of its keyword. Adding or removing a line
    // above it in the text means changing this number.
    EXPECT_EQ(design.Children[2].Line, 36);
    EXPECT_EQ(WriteTextForm(design), text);
}

TEST(TextForms, TheWriterSplitsLongStringsAsTheIdeDoes) {
    TDfmObject obj;
    obj.Name = "Label1";
    obj.ClassName = "TLabel";
    // 72 characters: 70 plain ones, then a quote and a control character, neither of which the
    // writer puts inside quotes.
    std::string s = std::string(70, 'x') + "'" + "\x01";
    // The value is made in code and has no spelling to repeat, so the writer has to choose the
    // layout itself.
    obj.Properties.push_back({"Caption", {TDfmValue::Str(s)}, 0});
    const std::string text = WriteTextForm(obj);
    // The first 64 characters fill one line, followed by " +". The remaining 6 go on the next,
    // with the quote as #39 and the control character as #1 straight after the closing quote. A
    // value split this way starts on its own line, leaving a space after the equals sign.
    EXPECT_EQ(text, Crlf("object Label1: TLabel\n  Caption = \n    '" + std::string(64, 'x') +
                         "' +\n    'xxxxxx'#39#1\nend\n"));
    EXPECT_EQ(ParseTextForm(text, "x").Properties[0].Val().Text, s);
}

// Values at the edges of what a text form holds: read without overflow, written back as
// they were spelled, and written from the value alone to text that reads back the same.
TEST(TextForms, ValuesAtTheEdgesReadExactly) {
    // One spelling and the value it must give. Integer is compared for vkInteger and Text for the
    // string kinds. In "-$FFFFFFFFFFFFFFFF" the digits are the bits of -1, and the minus sign
    // turns that into 1. The pair 55357, 56832 is $D83D, $DE00, which gives $10000 + ($3D << 10) +
    // $200 = $1F600, four bytes in UTF-8. A lone surrogate is held as three bytes instead, and one
    // such code makes the whole string wide, as in 'a'#56319.
    struct Case {
        const char* Spelling;
        TDfmValue::TKind Kind;
        int64_t Integer;
        const char* Text;
    } cases[] = {
        {"-$8000000000000000", TDfmValue::vkInteger, INT64_MIN, ""},
        {"$8000000000000000", TDfmValue::vkInteger, INT64_MIN, ""},  // hex gives the bits
        {"-9223372036854775808", TDfmValue::vkInteger, INT64_MIN, ""},
        {"$7FFFFFFFFFFFFFFF", TDfmValue::vkInteger, INT64_MAX, ""},
        {"-$FFFFFFFFFFFFFFFF", TDfmValue::vkInteger, 1, ""},
        {"-$1", TDfmValue::vkInteger, -1, ""},
        {"'x'#$41'y'", TDfmValue::vkString, 0, "xAy"},
        {"#0000000065", TDfmValue::vkString, 0, "A"},
        {"#$FFFF", TDfmValue::vkWideString, 0, "\xEF\xBF\xBF"},
        {"#65535#$0041", TDfmValue::vkWideString, 0,
         "\xEF\xBF\xBF"
         "A"},
        {"#55357#56832", TDfmValue::vkWideString, 0, "\xF0\x9F\x98\x80"},  // a pair: one character
        // Lone surrogates are held as their numbers and written back as they were.
        {"#55296", TDfmValue::vkWideString, 0, "\xED\xA0\x80"},
        {"#56832#55357", TDfmValue::vkWideString, 0, "\xED\xB8\x80\xED\xA0\xBD"},
        {"'a'#56319", TDfmValue::vkWideString, 0, "a\xED\xAF\xBF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Spelling);
        // Built with CR LF and the writer's indentation, so the output can be compared with it
        // directly.
        const std::string text = std::string("object A: TA\r\n  P = ") + c.Spelling + "\r\nend\r\n";
        TDfmObject design = ParseTextForm(text, "edge.dfm");
        const TDfmValue& v = design.Properties.at(0).Val();
        ASSERT_EQ(v.Kind, c.Kind);
        if (c.Kind == TDfmValue::vkInteger)
            EXPECT_EQ(v.Integer, c.Integer);
        else
            EXPECT_EQ(v.Text, c.Text);
        // The kept spelling is what brings back forms such as "#0000000065" or a hex integer,
        // which the value by itself does not determine.
        EXPECT_EQ(WriteTextForm(design), text);
        // Without the spelling the writer has to work from the value. The new text may differ from
        // the original, so the comparison below is between values, not texts.
        design.Properties[0].Value.Spelling.clear();
        const TDfmValue again = ParseTextForm(WriteTextForm(design), "edge.dfm").Properties.at(0).Val();
        EXPECT_EQ(again.Kind, c.Kind);
        EXPECT_EQ(again.Integer, v.Integer);
        EXPECT_EQ(again.Text, v.Text);
    }
    // A float's suffix gives its type; a currency is written as its value times 10000.
    const std::tuple<const char*, char, double> floats[] = {{"1.5s", 's', 1.5},
                                                            {"2d", 'd', 2},
                                                            {"15000c", 'c', 1.5},
                                                            {"-1c", 'c', -0.0001},
                                                            {"12345678.9c", 'c', 1234.56789}};
    // The suffix makes a float even of whole digits, as in "2d". For a currency the digits are
    // divided by 10000: "15000c" is 1.5 and "12345678.9c" is 1234.56789.
    for (const auto& [spelling, type, value] : floats) {
        SCOPED_TRACE(spelling);
        TDfmObject design = ParseTextForm(std::string("object A: TA\r\n  P = ") + spelling + "\r\nend\r\n", "f.dfm");
        TDfmValue& v = design.Properties.at(0).Value;
        ASSERT_EQ(v.Kind, TDfmValue::vkFloat);
        EXPECT_EQ(v.FloatType, type);
        EXPECT_DOUBLE_EQ(v.Float, value);
        // Written from the value alone, it reads back the same.
        v.Spelling.clear();
        // The text is cleared along with the spelling, leaving the number and its type to write
        // from.
        v.Text.clear();
        const TDfmValue again = ParseTextForm(WriteTextForm(design), "f.dfm").Properties.at(0).Val();
        EXPECT_EQ(again.FloatType, type);
        EXPECT_DOUBLE_EQ(again.Float, value);
    }
}

// A float the text form gets from a value (a changed property, a captured design) is the
// shortest text that reads back as the same double: 15 digits are not always enough. A
// whole number is written as one ("100"), as the class library writes it, and read
// into a float property as such.
TEST(TextForms, FloatsWrittenFromAValueReadBackTheSame) {
    // The list mixes short decimals, numbers that need 16 or 17 digits, whole numbers, and the
    // smallest and largest positive doubles. 0.30000000000000004 would come back as 0.3 if it were
    // cut to 15 digits.
    for (double d : {0.1, 2.0 / 3, 1e100, 1e-5, 0.0001, 123456789012345.0, 1234567890123456.0, 5e-324,
                     1.7976931348623157e308, -1.5, 0.30000000000000004, 1.0 / 3 * 1e20}) {
        SCOPED_TRACE(d);
        TDfmObject design;
        design.Name = "A";
        design.ClassName = "TA";
        design.Properties.push_back({"Ratio", TDfmValue::FloatValue(d), 0});
        const TDfmValue back = ParseTextForm(WriteTextForm(design), "f.dfm").Properties.at(0).Val();
        // Whole numbers such as 123456789012345 are written without a point and so may read back
        // as integers. 1e100 is whole too but does not fit 64 bits, so it has to come back as a
        // float.
        ASSERT_TRUE(back.Kind == TDfmValue::vkFloat || back.Kind == TDfmValue::vkInteger);
        // Compares exactly rather than with EXPECT_DOUBLE_EQ, which would accept a neighbouring
        // double and hide a missing digit.
        EXPECT_EQ(back.Kind == TDfmValue::vkFloat ? back.Float : static_cast<double>(back.Integer), d);
    }
}

// One bad design and the error it must give. Name becomes part of the test's name, so it must be
// unique in the list and hold just letters, digits or underscores. Text is a plain pointer, so
// what it points to must outlive the test run.
struct MalformedCase {
    const char* Name;
    const char* Text;
    int Line;
    const char* What;  // the message after "<source>(<line>): "
};

// GoogleTest finds this through the type's own namespace, so it must stay beside MalformedCase.
// Without it, failures would show the struct as raw bytes.
void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.Name; }

class MalformedDesigns : public ::testing::TestWithParam<MalformedCase> {};

// Runs once per entry in the list below, with a new form each time, so a half-read design cannot
// affect the next case.
TEST_P(MalformedDesigns, NameTheSourceAndTheLine) {
    const MalformedCase& c = GetParam();
    TFormStripe form(nullptr);
    try {
        ReadTextForm(c.Text, form, "probe.dfm");
        // Reached when the bad design was accepted. FAIL returns from the test, so the flag check
        // at the end is skipped.
        FAIL() << "no error";
    } catch (const EParserError& e) {
        // A parser error carries the line as a number as well as in its message, and the two must
        // agree. A read error is checked through its message.
        EXPECT_EQ(e.Line(), c.Line);
        EXPECT_EQ(e.Message(), "probe.dfm(" + std::to_string(c.Line) + "): " + c.What);
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "probe.dfm(" + std::to_string(c.Line) + "): " + c.What);
    }
    // A failed read must not leave the form marked as loading, even when the error came after some
    // components had been created.
    EXPECT_EQ(form.ComponentState() & csLoading, 0u);
}

// Far more open lists than the parser allows, so it must stop at its depth limit before it reaches
// the missing closing brackets. The string is a namespace-scope object defined ahead of the list,
// because the case keeps a pointer into it.
const std::string kDeep = "object F: TFormStripe\n  Tag = " + std::string(1000, '(') + "\nend\n";

// The line is where the offending token stands: "DanglingPlus" gives 3, as the word after the plus
// is the "end" there. Number cases sit just past a limit or would look valid if cut short:
// 4294967361 is 2^32 + 65, which 32 bits would turn into 'A', and -9223372036854775809 is one
// below the smallest 64-bit integer. References are resolved after reading, yet their errors must
// still give the property's own line, 3 in "UnresolvedReference".
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedDesigns,
    ::testing::Values(
        MalformedCase{"Empty", "", 1, "'object' expected"},
        MalformedCase{"NotADesign", "hello world", 1, "'object' expected"},
        MalformedCase{"MissingEnd", "object F: TFormStripe\n  Caption = 'x'\n", 3, "'end' expected"},
        MalformedCase{"TrailingText", "object F: TFormStripe\nend\nend\n", 3, "End of file expected"},
        MalformedCase{"UnterminatedString", "object F: TFormStripe\n  Caption = 'abc\nend\n", 2, "Unterminated string"},
        MalformedCase{"BadCharCode", "object F: TFormStripe\n  Caption = #70000\nend\n", 2, "Invalid string constant"},
        // Codes beyond one UTF-16 unit, however many digits they take, are refused too.
        MalformedCase{"EightHexDigitCharCode", "object F: TFormStripe\n  Caption = 'x'#$FFFFFF41'y'\nend\n", 2,
                      "Invalid string constant"},
        MalformedCase{"HexCharCodeBeyondAUnit", "object F: TFormStripe\n  Caption = #$10000\nend\n", 2,
                      "Invalid string constant"},
        MalformedCase{"CharCodeBeyond32Bits", "object F: TFormStripe\n  Caption = #4294967361\nend\n", 2,
                      "Invalid string constant"},
        MalformedCase{"HexIntegerOverflow", "object F: TFormStripe\n  Tag = -$10000000000000000\nend\n", 2,
                      "Integer out of range"},
        MalformedCase{"NegativeIntegerOverflow", "object F: TFormStripe\n  Tag = -9223372036854775809\nend\n", 2,
                      "Integer out of range"},
        MalformedCase{"DanglingPlus", "object F: TFormStripe\n  Caption = 'a' +\nend\n", 3, "String expected"},
        MalformedCase{"OddBinary", "object F: TFormStripe\n  Data = {ABC}\nend\n", 2, "Invalid binary value"},
        MalformedCase{"IntegerOverflow", "object F: TFormStripe\n  Tag = 99999999999999999999\nend\n", 2,
                      "Integer out of range"},
        MalformedCase{"NoValue", "object F: TFormStripe\n  Tag = )\nend\n", 2, "Property value expected"},
        MalformedCase{"NoEquals", "object F: TFormStripe\n  Tag 5\nend\n", 2, "'=' expected"},
        MalformedCase{"DeepNesting", kDeep.c_str(), 2, "Nesting too deep"},
        MalformedCase{"UnknownClass", "object F: TFormStripe\n  object X: TFooBar\n  end\nend\n", 2,
                      "Class TFooBar not found"},
        MalformedCase{"UnknownProperty", "object F: TFormStripe\n  object B: TButton\n    Captoin = 'x'\n  end\nend\n",
                      3, "Error reading B.Captoin: Unknown property: 'Captoin'"},
        MalformedCase{"UnknownHandler",
                      "object F: TFormStripe\n  object B: TButton\n    OnClick = btnNopeClick\n  end\nend\n", 3,
                      "Error reading B.OnClick: Method 'btnNopeClick' not found"},
        MalformedCase{"HandlerOfAnotherType", "object F: TFormStripe\n  OnShow = FormClose\nend\n", 2,
                      "Error reading F.OnShow: Method 'FormClose' does not fit OnShow"},
        MalformedCase{"WrongKind", "object F: TFormStripe\n  Caption = 12\nend\n", 2,
                      "Error reading F.Caption: Invalid property value: an integer"},
        MalformedCase{"BadEnum", "object F: TFormStripe\n  BorderStyle = bsRound\nend\n", 2,
                      "Error reading F.BorderStyle: Invalid property value: bsRound"},
        MalformedCase{"BadSetElement", "object F: TFormStripe\n  Font.Style = [fsBold, fsShiny]\nend\n", 2,
                      "Error reading F.Font.Style: Invalid property element: fsShiny"},
        MalformedCase{"UnresolvedReference",
                      "object F: TFormStripe\n  object B: TButton\n    Action = ActionGone\n  end\nend\n", 3,
                      "Error reading B.Action: Unresolved reference ActionGone"},
        MalformedCase{"ReferenceOfAnotherClass",
                      "object F: TFormStripe\n  object P: TPageControl\n    ActivePage = B\n  end\n"
                      "  object B: TButton\n  end\nend\n",
                      3, "Error reading P.ActivePage: Invalid property value"},
        MalformedCase{"DuplicateName",
                      "object F: TFormStripe\n  object B: TButton\n  end\n  object B: TEdit\n  end\nend\n", 4,
                      "A component named B already exists"},
        MalformedCase{"MissingAncestor", "object F: TFormStripe\n  inherited B: TButton\n  end\nend\n", 2,
                      "Ancestor component B not found"},
        MalformedCase{"PathThroughAValue", "object F: TFormStripe\n  Caption.Name = 'x'\nend\n", 2,
                      "Error reading F.Caption.Name: Invalid property value"},
        MalformedCase{"StringsOfNumbers",
                      "object F: TFormStripe\n  object C: TComboBox\n    Items.Strings = (1)\n  end\nend\n", 3,
                      "Error reading C.Items.Strings: Invalid property value: an integer"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(TextForms, ResourcesOfAModuleHoldDesigns) {
    static const char design[] = "object FormAbout: TForm\n  Caption = 'About Fernhold'\nend\n";
    // The size leaves out the terminating zero of the literal, so the design is just its text. The
    // row of nulls ends the table, since no count is passed along with it.
    const TResourceEntry table[] = {
        {"DFM", "TFormAbout", reinterpret_cast<const unsigned char*>(design), sizeof design - 1},
        {nullptr, nullptr, nullptr, 0}};
    TForm form(nullptr);
    // The name is asked for in lower case on purpose: the lookup must match "TFormAbout" whatever
    // the case.
    ReadFormResource(table, form, "tformabout");
    EXPECT_EQ(form.Caption(), "About Fernhold");
    try {
        // The message must repeat the name as it was asked for.
        ReadFormResource(table, form, "TFormGone");
        FAIL() << "no error";
    } catch (const EResNotFound& e) {
        EXPECT_EQ(e.Message(), "Resource TFormGone not found");
    }
}

TEST(TextForms, ASecondInstanceOfAFormGetsANumberedName) {
    // The owner deletes both forms when it goes out of scope, which is why they are created with
    // new and not deleted here.
    TComponent owner(nullptr);
    auto* first = new TForm(&owner);
    auto* second = new TForm(&owner);
    ReadTextForm("object FormAbout: TForm\nend\n", *first, "a");
    // Both forms share an owner, so the name in the design is already taken. For the form being
    // read this gives a numbered name, while two nested objects with the same name are an error,
    // as in the "DuplicateName" case.
    ReadTextForm("object FormAbout: TForm\nend\n", *second, "a");
    EXPECT_EQ(first->Name(), "FormAbout");
    EXPECT_EQ(second->Name(), "FormAbout_1");
}

}  // namespace
