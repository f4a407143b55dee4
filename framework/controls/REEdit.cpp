/*
 * Checks an edit's text against two regular expressions. The setters compile an expression once to
 * refuse a bad one and store just its text; WMChar and Valid later hand that text to Matches,
 * which compiles it again and runs it. One TRegExpr serves all of these as a scratch engine, so it
 * holds whichever expression was tried last, and each use must set its expression first.
 */
#include "framework/controls/REEdit.h"

// pcre2.h needs this defined before it is included; 8 selects the functions for byte strings.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "platform/SysUtils.h"
#include "platform/TypInfo.h"

namespace fh {

// The expression engine: set the expression, compile it (raises for an invalid one),
// execute it on a string (true when it matches somewhere in the string). Every check
// compiles again; the expressions are short and typing is interactive.
class TRegExpr {
public:
    TRegExpr() = default;
    // The two raw pointers are owned here; a copy would free them a second time.
    TRegExpr(const TRegExpr&) = delete;
    TRegExpr& operator=(const TRegExpr&) = delete;
    ~TRegExpr() { Clear(); }

    void SetExpression(const std::string& expression) {
        Clear();
        expression_ = expression;
    }

    // The dot matches every character, as the engine's default modifiers have it.
    void Compile() {
        // Frees the result of an earlier Compile and leaves code_ null if the new one fails.
        Clear();
        int error = 0;
        PCRE2_SIZE offset = 0;
        code_ = pcre2_compile_8(reinterpret_cast<PCRE2_SPTR8>(expression_.data()), expression_.size(), PCRE2_DOTALL,
                                &error, &offset, nullptr);
        if (!code_) {
            PCRE2_UCHAR8 text[256];
            pcre2_get_error_message_8(error, text, sizeof text);
            throw rtl::Exception(std::string(reinterpret_cast<const char*>(text)) + " at offset " +
                                 std::to_string(offset));
        }
        // Sized from the pattern, so it belongs to this code_ and is replaced along with it.
        match_ = pcre2_match_data_create_from_pattern_8(code_, nullptr);
        if (!match_) throw rtl::Exception("Out of memory");
    }

    // Compile first. A match the engine gives up on (its backtracking limit) is no match.
    bool Exec(const std::string& subject) {
        // The answer is positive for a match; no match is -1 and errors are other negative values,
        // so all of those come out as false.
        return pcre2_match_8(code_, reinterpret_cast<PCRE2_SPTR8>(subject.data()), subject.size(), 0, 0, match_,
                             nullptr) >= 0;
    }

private:
    void Clear() {
        if (match_) pcre2_match_data_free_8(match_);
        if (code_) pcre2_code_free_8(code_);
        // Nulled so that a second Clear, as when Compile follows SetExpression or the destructor
        // runs, frees nothing twice.
        match_ = nullptr;
        code_ = nullptr;
    }

    std::string expression_;
    pcre2_code_8* code_ = nullptr;
    pcre2_match_data_8* match_ = nullptr;
};

TREEdit::TREEdit(rtl::TComponent* owner) : vcl::TCustomEdit(owner), FRegExpr(std::make_unique<TRegExpr>()) {}

TREEdit::~TREEdit() = default;

const rtl::TTypeData* TREEdit::PublishedData(const rtl::TClassInfo& cls) {
    static const rtl::TTypeInfo editAlign = rtl::MakeEnumType("TEditAlign", {"eaLeft", "eaRight"});
    // The published list is a table, packed by hand.
    // clang-format off
    static const rtl::TTypeData data =
        rtl::TPublisher<TREEdit>(cls)
            .Republish({"Anchors", "AutoSelect", "AutoSize", "BiDiMode", "BorderStyle", "CharCase", "Color",
                        "Constraints", "Ctl3D", "Cursor", "DragCursor", "DragKind", "DragMode", "Enabled", "Font",
                        "HelpContext", "HideSelection", "Hint", "ImeMode", "ImeName", "MaxLength", "OEMConvert",
                        "ParentBiDiMode", "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PasswordChar",
                        "PopupMenu", "ReadOnly", "ShowHint", "TabOrder", "TabStop", "Text", "Visible", "OnChange",
                        "OnClick", "OnDblClick", FH_WINCONTROL_EVENTS})
            .Property("Expression", rtl::StringTypeInfo(), &TREEdit::Expression, &TREEdit::SetExpression)
            .Property("InputExpression", rtl::StringTypeInfo(), &TREEdit::InputExpression,
                      &TREEdit::SetInputExpression)
            .Property("Valid", rtl::BooleanTypeInfo(), &TREEdit::Valid, nullptr)
            .Property("ErrorMessage", rtl::StringTypeInfo(), &TREEdit::ErrorMessage, &TREEdit::SetErrorMessage)
            .Property("CanEmpty", rtl::BooleanTypeInfo(), &TREEdit::CanEmpty, &TREEdit::SetCanEmpty, 1)
            .Property("Empty", rtl::BooleanTypeInfo(), &TREEdit::Empty, nullptr)
            .Property("EditAlign", editAlign, &TREEdit::EditAlign, &TREEdit::SetEditAlign)
            .Creatable()
            .Build();
    // clang-format on
    return &data;
}

bool TREEdit::TryCompile(const std::string& expression) const {
    // The setters test for an empty value themselves, so that it clears the property instead of
    // being refused here.
    if (expression.empty()) return false;
    FRegExpr->SetExpression(expression);
    try {
        FRegExpr->Compile();
        return true;
    } catch (const rtl::Exception&) {
        return false;
    }
}

bool TREEdit::Matches(const std::string& expression, const std::string& text) const {
    FRegExpr->SetExpression(expression);
    // Both callers pass a stored expression, which a setter has compiled before.
    FRegExpr->Compile();
    return FRegExpr->Exec(text);
}

void TREEdit::SetExpression(const std::string& value) {
    if (value == FExpression) return;
    if (!value.empty() && !TryCompile(value)) throw rtl::Exception("Invalid regular expression");
    FExpression = value;
}

void TREEdit::SetInputExpression(const std::string& value) {
    if (value == FInputExpression) return;
    if (!value.empty() && !TryCompile(value)) throw rtl::Exception("Invalid input regular expression");
    FInputExpression = value;
}

bool TREEdit::Valid() const {
    // CanEmpty does not exempt an empty text from the expression: with ^[0-9]+$ an empty text gets
    // past this line and is refused by the match below.
    if (!FCanEmpty && Empty()) return false;
    if (FExpression.empty()) return true;
    return Matches(FExpression, Text());
}

void TREEdit::WMChar(char key) {
    // Each stage of typing is judged, so the input expression must accept unfinished text:
    // ^[0-9]{4}$ would refuse the first digit, ^[0-9]{0,4}$ lets it in.
    if (key != '\b' && !FInputExpression.empty()) {
        // The text as the key would leave it: the character in place of the selection.
        const std::string& text = Text();
        const auto start = static_cast<size_t>(SelStart());
        // With the text 1234, SelStart 1 and SelLength 2, typing x joins 1, x and 4 into 1x4.
        std::string candidate = text.substr(0, start);
        candidate += key;
        candidate += text.substr(start + static_cast<size_t>(SelLength()));
        if (!Matches(FInputExpression, candidate)) return;  // swallowed
    }
    vcl::TCustomEdit::WMChar(key);
}

}  // namespace fh
