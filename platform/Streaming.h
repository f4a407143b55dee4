// Streaming: form designs in the IDE's text layout.
//
// Three separate steps: the parser turns text into a design (TDfmObject, a tree of
// objects with their properties as values, every value kind of a form file kept as
// written); the loader applies a design to a root component (creating the components
// by class name, setting properties by name, binding handlers to the root's published
// methods, resolving references once everything is read, then calling Loaded); the
// writer turns a design back into text in the IDE's layout, and a live component tree
// can be captured as a design from its published properties.
//
//   object FormAbout: TFormAbout
//     Caption = 'About Fernhold'
//     object Button1: TButton
//       ModalResult = 1
//       OnClick = Button1Click
//     end
//   end
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Classes.h"
#include "Resources.h"
#include "SysUtils.h"
#include "Utf8.h"

namespace rtl {

// Malformed text: the message is "<source>(<line>): <what>", e.g. "TFormAbout(3): 'end'
// expected".
class EParserError : public Exception {
public:
    EParserError(const std::string& source, int line, const std::string& what);
    ~EParserError() override;
    const std::string& Source() const { return source_; }
    int Line() const { return line_; }
    const std::string& What() const { return what_; }

private:
    std::string source_;
    int line_;
    std::string what_;
};

// ---- the design --------------------------------------------------------------------------

struct TDfmItem;

struct TDfmValue {
    // vkString: 8-bit bytes; vkWideString: a string with characters beyond the byte
    // range (text: a #nnn code above 127), held as UTF-8, UTF-16 in binary;
    // vkUtf8String: a UTF-8 string of a binary form (text spells it as a wide string).
    // vkIdent covers False, True and nil too. vkFloat is an extended float unless
    // FloatType says 's' (single), 'c' (currency: the number written is the value times
    // 10000, as stored) or 'd' (date).
    enum TKind {
        vkInteger,
        vkFloat,
        vkString,
        vkIdent,
        vkSet,
        vkList,
        vkCollection,
        vkBinary,
        vkWideString,
        vkUtf8String
    };
    TKind Kind = vkInteger;
    int64_t Integer = 0;
    double Float = 0;
    char FloatType = 0;
    // vkString/vkWideString/vkUtf8String: the characters; vkIdent: the identifier;
    // vkBinary: the bytes; vkFloat: the number as written (written back as it was).
    std::string Text;
    // The value exactly as a text form spelled it (line breaks, quoting, splits); the
    // text writer writes it back as is while it is set. Whoever changes a value read
    // from text clears it (the factories below leave it empty).
    std::string Spelling;
    std::vector<std::string> Elements;  // vkSet
    std::vector<TDfmValue> Items;       // vkList
    std::vector<TDfmItem> Collection;   // vkCollection
    int Line = 0;

    // Every member has its initialiser: a value made by vector growth or emplace_back
    // is not zero-filled as a whole first. (Defined below, where TDfmItem is complete.)
    TDfmValue();

    static TDfmValue Int(int64_t v);
    static TDfmValue Str(std::string s);
    static TDfmValue Ident(std::string s);
    static TDfmValue FloatValue(double v);
};

struct TDfmProperty {
    std::string Name;  // a path for nested parts: "Font.Style"
    TDfmValue Value;
    int Line = 0;

    const TDfmValue& Val() const { return Value; }
};

struct TDfmItem {
    std::optional<int64_t> Order;  // "item [n]"
    std::vector<TDfmProperty> Properties;
    int Line = 0;
};

inline TDfmValue::TDfmValue() {}

enum TDfmObjectKind { okObject, okInherited, okInline };

// How a text form was laid out, kept on the outermost object so that writing it back
// gives the same bytes: the line break and whether the last "end" has one.
struct TDfmLayout {
    std::string LineBreak = "\r\n";
    bool FinalLineBreak = true;
};

struct TDfmObject {
    TDfmObjectKind Kind = okObject;
    std::string Name;
    std::string ClassName;
    std::optional<int64_t> ChildPos;  // "object Name: TClass [n]"
    bool ChildPosTight = false;       // written "TClass[n]", without the blank
    std::vector<TDfmProperty> Properties;
    std::vector<TDfmObject> Children;
    int Line = 0;
    TDfmLayout Layout;  // the outermost object's only

    // The property of that name (letter case ignored), or nullptr.
    const TDfmProperty* Find(std::string_view name) const;
};

// ---- text --------------------------------------------------------------------------------

// The characters of a wide string are held as UTF-8 (platform/Utf8: WideToUtf8 and
// Utf8ToWide), a lone surrogate as the three-byte form of its number, so that every
// sequence of units comes back unchanged.

// Parses one object of text. `source` names the text in errors (a file or resource name).
TDfmObject ParseTextForm(std::string_view text, const std::string& source);
// The IDE's layout: two blanks per level, CR LF line ends (or those of object.Layout),
// strings in quotes with control characters and quotes as #nn, split at 64 characters
// with " +"; values read from text keep their spelling.
std::string WriteTextForm(const TDfmObject& object);

// ---- components --------------------------------------------------------------------------

// Applies a design to `root` (the object of the design's outermost object): its
// properties, then every nested object, created by class name with `root` as owner
// (an "inherited" object names a component root already has), made a child of the
// object it is nested in (controls get it as parent, menu items join their menu item,
// actions their action list). Handlers are bound to root's published methods;
// references to components are resolved after the whole design; finally Loaded runs on
// root and every component read. Errors raise EReadError "<source>(<line>): Error
// reading <component>.<property>: <what>" (or "<source>(<line>): <what>").
void LoadDesign(const TDfmObject& design, TComponent& root, const std::string& source);
// Parses and loads.
void ReadTextForm(std::string_view text, TComponent& root, const std::string& source);
// The design of a live component tree: the published properties that differ from their
// defaults, in published order, and the children as the loader nests them.
TDfmObject CaptureDesign(TComponent& root);
std::string ComponentToText(TComponent& root);

// Reads the design resource of that name (type "DFM" or "RCDATA") of `module` into root.
// Raises EResNotFound "Resource <name> not found" when the module has none.
void ReadFormResource(HMODULE module, TComponent& root, const std::string& name);
// The same from the calling module's resources: a form class calls
// ReadFormResource(*this, "TFormAbout") in its constructor.
inline void ReadFormResource(TComponent& root, const std::string& name) { ReadFormResource(HInstance(), root, name); }

// The component of that name and class that the root's design made; a design without it
// is not the form's own: EReadError.
template <class T>
T* DesignComponent(TComponent& root, const std::string& name) {
    if (auto* c = dynamic_cast<T*>(root.FindComponent(name))) return c;
    throw EReadError(root.ClassName() + ": the design has no " + name);
}

}  // namespace rtl
