/*
 * Small string helpers, plus a merge that overlays one name=value list on a copy of another
 * without changing either input.
 */
#include "framework/FHTextUtils.h"

#include <vector>

#include "platform/SysUtils.h"

namespace fh {

bool TextStartsWith(std::string_view prefix, std::string_view text) {
    return !prefix.empty() && prefix.size() <= text.size() && rtl::SameText(prefix, text.substr(0, prefix.size()));
}

std::string StripTrailingDigits(std::string_view text) {
    size_t end = text.size();
    while (end > 0 && text[end - 1] >= '0' && text[end - 1] <= '9') --end;
    // "123" leaves nothing before its digits, so the whole text is returned instead of an empty
    // one.
    return std::string(end == 0 ? text : text.substr(0, end));
}

std::unique_ptr<rtl::TStringList> MergeNameValueLists(const rtl::TStrings& names, const rtl::TStrings& table) {
    auto result = std::make_unique<rtl::TStringList>();
    result->Assign(names);
    std::vector<std::string> aside;  // appended only after every table line is matched
    for (int i = 0; i < table.Count(); ++i) {
        std::string line = table.Strings(i);
        // A line without "=" is set aside as unmatched. If several table lines match the same
        // name, the last one wins; unmatched duplicates are all appended.
        int at = line.find('=') == std::string::npos ? -1 : result->IndexOfName(table.Names(i));
        if (at >= 0)
            result->Put(at, result->Names(at) + "=" + table.ValueFromIndex(i));
        else
            aside.push_back(std::move(line));
    }
    for (const std::string& line : aside) result->Add(line);
    return result;
}

}  // namespace fh
