#include "headless/designer/FormClass.h"

#include <initializer_list>

#include "platform/SysUtils.h"

namespace headless {

namespace {

constexpr size_t npos = static_cast<size_t>(-1);

bool IsOneOf(const TPasToken& t, std::initializer_list<std::string_view> words) {
    if (t.Type != TPasTokenType::ptWord) return false;
    for (std::string_view w : words)
        if (t.IsWord(w)) return true;
    return false;
}

bool IsSection(const TPasToken& t) { return IsOneOf(t, {"private", "protected", "public", "published", "automated"}); }
bool IsRoutine(const TPasToken& t) {
    return IsOneOf(t, {"procedure", "function", "constructor", "destructor", "operator"});
}

// The index after the bracket that closes the one at `j`; npos when none does.
size_t SkipBrackets(const std::vector<TPasToken>& t, size_t j) {
    int depth = 0;
    for (; t[j].Type != TPasTokenType::ptEnd; ++j) {
        if (t[j].IsSymbol("(") || t[j].IsSymbol("[")) ++depth;
        if ((t[j].IsSymbol(")") || t[j].IsSymbol("]")) && --depth == 0) return j + 1;
    }
    return npos;
}

// Whether "class", "interface" or "object" at `j` opens a block with its own "end":
// not a forward declaration ("class;", "class(TBase);"), a class reference ("class of"),
// a class member ("class procedure", "class var") nor a method pointer ("of object").
bool OpensBlock(const std::vector<TPasToken>& t, size_t j) {
    if (t[j].IsWord("object")) return !(j > 0 && t[j - 1].IsWord("of"));
    const TPasToken& next = t[j + 1];
    if (next.IsSymbol(";") || next.IsWord("of") || IsRoutine(next) ||
        IsOneOf(next, {"var", "threadvar", "property", "const", "type"}))
        return false;
    if (next.IsSymbol("(")) {
        size_t after = SkipBrackets(t, j + 1);
        return after != npos && !t[after].IsSymbol(";");
    }
    return true;
}

// The ';' that ends the declaration starting at `j`, past brackets and the blocks of
// nested records and classes; npos at the end of the text or an "end" of no block
// (the class's own).
size_t DeclarationEnd(const std::vector<TPasToken>& t, size_t j) {
    int depth = 0, blocks = 0;
    for (; t[j].Type != TPasTokenType::ptEnd; ++j) {
        const TPasToken& k = t[j];
        if (k.IsSymbol("(") || k.IsSymbol("[")) {
            ++depth;
        } else if (k.IsSymbol(")") || k.IsSymbol("]")) {
            --depth;
        } else if (k.IsWord("record") ||
                   (IsOneOf(k, {"class", "object", "interface", "dispinterface"}) && OpensBlock(t, j))) {
            ++blocks;
        } else if (k.IsWord("end")) {
            if (blocks == 0) return npos;
            --blocks;
        } else if (depth <= 0 && blocks == 0 && k.IsSymbol(";")) {
            return j;
        }
    }
    return npos;
}

// After a routine's heading or a property: its directives ("override;", "message
// WM_SIZE;", "default;"), each up to its ';'. A word followed by ':' or ',' begins a
// field, a keyword the next member.
size_t SkipDirectives(const std::vector<TPasToken>& t, size_t j) {
    while (t[j].Type == TPasTokenType::ptWord && !IsSection(t[j]) && !IsRoutine(t[j]) &&
           !IsOneOf(t[j], {"end", "strict", "class", "property", "var", "threadvar", "const", "type"}) &&
           !t[j + 1].IsSymbol(":") && !t[j + 1].IsSymbol(",")) {
        size_t semi = DeclarationEnd(t, j);
        if (semi == npos) return npos;
        j = semi + 1;
    }
    return j;
}

// The members of the class from token `j` on (right after its heritage); false when
// they do not read as a class body up to its end.
bool ReadBody(TFormClass& cls, size_t j) {
    const std::vector<TPasToken>& t = cls.Tokens;
    enum { kFields, kClassVars, kDeclarations } mode = kFields;
    bool first = true;
    auto endFirst = [&] {
        if (first) cls.Stop = j;
        first = false;
    };
    for (;;) {
        const TPasToken& k = t[j];
        if (k.Type == TPasTokenType::ptEnd) return false;
        if (k.IsWord("end")) {
            endFirst();
            return true;
        }
        if (IsSection(k) || k.IsWord("strict")) {
            endFirst();
            mode = kFields;
            if (k.IsWord("strict") && !IsSection(t[++j])) return false;
            ++j;
            continue;
        }
        if (k.IsSymbol("[")) {  // an attribute
            endFirst();
            if ((j = SkipBrackets(t, j)) == npos) return false;
            continue;
        }
        const bool classMember = k.IsWord("class");
        const TPasToken& what = classMember ? t[j + 1] : k;
        if (IsRoutine(what) || what.IsWord("property")) {
            endFirst();
            size_t semi = DeclarationEnd(t, j);
            if (semi == npos || (j = SkipDirectives(t, semi + 1)) == npos) return false;
            continue;
        }
        if (IsOneOf(what, {"var", "threadvar", "const", "type", "resourcestring"})) {
            endFirst();
            mode = classMember || what.IsWord("threadvar") ? kClassVars : what.IsWord("var") ? kFields : kDeclarations;
            j += classMember ? 2 : 1;
            continue;
        }
        if (classMember || k.Type != TPasTokenType::ptWord) return false;
        if (mode == kDeclarations) {  // "Max = 10;", "TInner = class ... end;"
            size_t semi = DeclarationEnd(t, j);
            if (semi == npos) return false;
            j = semi + 1;
            continue;
        }
        TFieldDecl decl;
        size_t at = j;
        while (t[at].Type == TPasTokenType::ptWord) {
            decl.Names.push_back(at++);
            if (!t[at].IsSymbol(",")) break;
            ++at;
        }
        const bool field = t[at].IsSymbol(":");
        size_t semi = DeclarationEnd(t, field ? at + 1 : j);
        if (semi == npos) return false;
        j = semi + 1;
        // Not a declaration: both branches of a conditional part ("X: {$ifdef A}TA;
        // {$else}TB;{$endif}", the scanner skips directives) are read, so the second
        // branch's rest is passed over.
        if (!field || mode != kFields) continue;
        decl.Semicolon = semi;
        if (first) ++cls.FirstSection;
        cls.Fields.push_back(std::move(decl));
    }
}

}  // namespace

std::optional<size_t> TFormClass::FindField(std::string_view name) const {
    for (const TFieldDecl& d : Fields)
        for (size_t n : d.Names)
            if (rtl::SameText(Tokens[n].Text, name)) return n;
    return std::nullopt;
}

std::optional<TFormClass> FindFormClass(const std::string& text, const std::string& className,
                                        const std::string& fileName) {
    TFormClass cls;
    try {
        cls.Tokens = ScanPascal(text, fileName, "implementation");  // the form class is in the interface
    } catch (const rtl::Exception&) {
        return std::nullopt;
    }
    const std::vector<TPasToken>& t = cls.Tokens;
    size_t from = 0;
    if (t[0].IsWord("unit"))
        while (t[from].Type != TPasTokenType::ptEnd && !t[from].IsWord("interface")) ++from;
    for (size_t i = from; i + 3 < t.size() && !t[i].IsWord("implementation"); ++i) {
        if (!t[i].IsWord(className) || !t[i + 1].IsSymbol("=") || !t[i + 2].IsWord("class")) continue;
        size_t j = i + 3;
        if (t[j].IsSymbol("(")) {
            while (t[j].Type != TPasTokenType::ptEnd && !t[j].IsSymbol(")")) ++j;
            if (t[j].Type == TPasTokenType::ptEnd) return std::nullopt;
            ++j;
        }
        if (t[j].IsSymbol(";") || t[j].IsWord("of")) continue;  // a forward declaration, a class reference
        // "TF = class(TA) {$else} TF = class(TB) {$endif}": the scanner skips directives,
        // the last heading is the one the body follows.
        if (t[j].IsWord(className) && t[j + 1].IsSymbol("=")) continue;
        cls.Head = i;
        if (!ReadBody(cls, j)) return std::nullopt;
        return cls;
    }
    return std::nullopt;
}

}  // namespace headless
