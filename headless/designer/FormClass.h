// The form class in a unit's source as the form designer reads it: the class declaration
// in the unit's interface named like the form's type ("TMainForm = class(TForm)") and
// the fields it declares, wherever it declares them: in its first section (unlabelled,
// published by default), after an explicit "published", and in the other sections too
// (a class's member names are unique, so a field named like a component is that
// component's field wherever it stands). Routines with their directives, properties,
// class variables, nested constants and types (records and classes with their own
// "end") and attributes are read past. Comments and strings are never taken for
// declarations.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "headless/projects/PascalScanner.h"

namespace headless {

// One field declaration: "Button1: TButton;" or a list "Button1, Button2: TButton;".
struct TFieldDecl {
    std::vector<size_t> Names;  // token indexes of its names
    size_t Semicolon = 0;       // token index of its closing ';'
};

struct TFormClass {
    std::vector<TPasToken> Tokens;
    size_t Head = 0;                 // the class's name
    std::vector<TFieldDecl> Fields;  // every instance field, in declaration order
    size_t FirstSection = 0;         // how many of them the first section declares
    // The token ending the first section: the first routine, property, section keyword,
    // nested declaration or the class's end. A dropped component's field goes before it.
    size_t Stop = 0;

    // The token index of the field's name (letter case ignored), or nothing.
    std::optional<size_t> FindField(std::string_view name) const;
};

// The form class `className` of the unit text; nothing when the interface declares none,
// or one whose body does not read as a class (or the scanner cannot read the text).
std::optional<TFormClass> FindFormClass(const std::string& text, const std::string& className,
                                        const std::string& fileName);

}  // namespace headless
