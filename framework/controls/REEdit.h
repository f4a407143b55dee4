// REEdit: a single-line edit that checks its text against regular expressions. The
// input expression filters typing: a typed character is refused when the text it would
// produce does not match. The expression judges the finished text (Valid). Both are
// Perl-style expressions; a match anywhere in the text counts, so anchors (^ $) are
// what make a whole-text match.
#pragma once

#include <memory>
#include <string>

#include "platform/StdCtrls.h"

namespace fh {

class TRegExpr;

enum TEditAlign { eaLeft, eaRight };

class TREEdit : public vcl::TCustomEdit {
    FH_PUBLISHED(TREEdit, vcl::TCustomEdit)
public:
    explicit TREEdit(rtl::TComponent* owner);
    ~TREEdit() override;

    const std::string& Expression() const { return FExpression; }
    // Raises rtl::Exception "Invalid regular expression" for an expression that does not
    // compile and keeps the old one; an empty expression clears it.
    void SetExpression(const std::string& value);
    const std::string& InputExpression() const { return FInputExpression; }
    // The same, with "Invalid input regular expression".
    void SetInputExpression(const std::string& value);
    // The text is acceptable: not empty unless CanEmpty, and matched by Expression.
    bool Valid() const;
    // Kept for the control's users; the control itself does not show it.
    const std::string& ErrorMessage() const { return FErrorMessage; }
    void SetErrorMessage(const std::string& value) { FErrorMessage = value; }
    bool CanEmpty() const { return FCanEmpty; }
    void SetCanEmpty(bool value) { FCanEmpty = value; }
    bool Empty() const { return Text().empty(); }
    TEditAlign EditAlign() const { return FEditAlign; }
    void SetEditAlign(TEditAlign value) { FEditAlign = value; }

protected:
    // Lets a character through when the text it would produce (the character replacing
    // the selection at the caret) matches InputExpression; Backspace always passes.
    void WMChar(char key) override;

private:
    bool TryCompile(const std::string& expression) const;
    bool Matches(const std::string& expression, const std::string& text) const;

    std::unique_ptr<TRegExpr> FRegExpr;
    std::string FExpression;
    std::string FInputExpression;
    std::string FErrorMessage;
    bool FCanEmpty = true;
    TEditAlign FEditAlign = eaLeft;
};

}  // namespace fh
