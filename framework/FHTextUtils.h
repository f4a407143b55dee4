// FHTextUtils: text routines shared by several experts, all on 8-bit strings. Letter
// case means the case of "a".."z"; other bytes compare as they are.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/Classes.h"

namespace fh {

// True when the text begins with the prefix, letter case ignored. An empty prefix
// begins nothing (false), so "no prefix" never counts as carried.
bool TextStartsWith(std::string_view prefix, std::string_view text);

// The text without its trailing run of decimal digits 0-9 ("Button12" -> "Button"). A
// text made only of digits (or empty) is returned unchanged.
std::string StripTrailingDigits(std::string_view text);

// The names list overlaid with a name=value table, as a new list: a copy of `names`
// (lines "Name=" or "Name=value") where every table line whose name matches a line of
// the copy (letter case ignored, the copy's spelling kept) sets that line's value; table
// lines that match none are appended afterwards, unchanged and in table order.
std::unique_ptr<rtl::TStringList> MergeNameValueLists(const rtl::TStrings& names, const rtl::TStrings& table);

}  // namespace fh
