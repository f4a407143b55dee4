/*
 * Splits a list of glob masks and walks a folder tree for the files that the list selects.
 * TFileMasks sorts the masks into including and excluding ones; testing a path against a mask goes
 * through Matches, which picks the file name or the whole path, and then Glob. FindFiles goes down
 * folder by folder with two paths, one for the disk and one below the start for the masks, and
 * asks MayDescend and Excludes before it enters a folder. Errors become entries in Problems and
 * the walk goes on.
 */
#include "platform/FileSearch.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <utility>

namespace rtl {

namespace {

namespace fs = std::filesystem;

// Matches the glob `p` against `s`: '*' and '?' within one path part, "**" across parts,
// "[...]" sets with ranges ('!' or '^' negates), '\' quotes the next character.
bool Glob(const char* p, const char* s) {
    // Each round uses up one pattern element and one character of `s`; a set or a quoted character
    // first moves `p` to its last character, so that ++p lands behind it.
    for (; *p; ++p, ++s) {
        if (*p == '*') {
            const bool deep = p[1] == '*';
            while (*p == '*') ++p;
            if (deep && *p == '/' && Glob(p + 1, s)) return true;  // "**/" also matches no folder
            // Tries the rest of the pattern at each position, the empty match first. A single '*'
            // gives up at a '/', so "*.pas" does not match "a/b.pas" here.
            for (;; ++s) {
                if (Glob(p, s)) return true;
                if (!*s || (!deep && *s == '/')) return false;
            }
        }
        if (!*s) return false;
        if (*p == '?') {
            if (*s == '/') return false;
            continue;
        }
        if (*p == '[') {
            const char* q = p + 1;
            const bool negate = *q == '!' || *q == '^';
            if (negate) ++q;
            bool hit = false;
            const char* start = q;
            // A ']' in first place is a member and not the end: "[]a]" matches ']' or 'a'.
            for (; *q && (*q != ']' || q == start); ++q) {
                char lo = *q == '\\' && q[1] ? *++q : *q, hi = lo;
                if (q[1] == '-' && q[2] && q[2] != ']') {
                    q += 2;
                    hi = *q == '\\' && q[1] ? *++q : *q;
                }
                if (*s >= lo && *s <= hi) hit = true;
            }
            // `p` has not moved, so what follows the '[' is read again as ordinary pattern.
            if (*q != ']') {  // no closing bracket: a plain '['
                if (*s != '[') return false;
                continue;
            }
            // Even a negated set does not match '/': "[!a]" stays within one path part.
            if (hit == negate || *s == '/') return false;
            p = q;
            continue;
        }
        if (*p == '\\' && p[1]) ++p;
        if (*p != *s) return false;
    }
    return !*s;
}

// Whether the mask (without its '!') matches the path below the searched folder.
bool Matches(const std::string& mask, const std::string& relative) {
    if (mask.find('/') == std::string::npos) {
        const size_t slash = relative.rfind('/');
        return Glob(mask.c_str(), relative.c_str() + (slash == std::string::npos ? 0 : slash + 1));
    }
    return Glob(mask.c_str() + (mask[0] == '/' ? 1 : 0), relative.c_str());
}

std::string Trimmed(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t"), last = s.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

}  // namespace

// Empty masks and a lone '!' are dropped: "*.pas ; !test*;" gives the include "*.pas" and the
// exclude "test*".
TFileMasks::TFileMasks(const std::string& masks) {
    size_t start = 0;
    while (start <= masks.size()) {
        size_t end = masks.find(';', start);
        if (end == std::string::npos) end = masks.size();
        std::string mask = Trimmed(masks.substr(start, end - start));
        if (!mask.empty() && mask[0] == '!') {
            if (mask.size() > 1) excludes_.push_back(mask.substr(1));
        } else if (!mask.empty()) {
            includes_.push_back(mask);
        }
        start = end + 1;
    }
}

bool TFileMasks::Excludes(const std::string& relative) const {
    // An excluding mask also leaves out what is below a folder it matches.
    for (const std::string& mask : excludes_)
        for (size_t end = relative.find('/');; end = relative.find('/', end + 1)) {
            // For "a/b/c.pas" the tests are "a", "a/b" and then the whole path, where `end` is
            // npos. The break has to follow, as npos + 1 wraps to 0 and would start over.
            if (Matches(mask, relative.substr(0, end))) return true;
            if (end == std::string::npos) break;
        }
    return false;
}

bool TFileMasks::Selects(const std::string& relative, const std::function<bool(const std::string&)>& byDefault) const {
    if (Excludes(relative)) return false;
    if (includes_.empty()) return byDefault(relative);
    return std::any_of(includes_.begin(), includes_.end(), [&](const std::string& m) { return Matches(m, relative); });
}

bool TFileMasks::MayDescend() const {
    if (includes_.empty()) return true;
    return std::any_of(includes_.begin(), includes_.end(), [](const std::string& m) {
        return m[0] != '/' || m.find('/', 1) != std::string::npos || m.find("**") != std::string::npos;
    });
}

// A '!' matters only as the first character, where the constructor takes it for the excluding
// mark. "a[1].pas" becomes "a\[1\].pas".
std::string MaskLiteral(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\' || (out.empty() && (c == '!' || c == ';')))
            out += '\\';
        out += c;
    }
    return out;
}

TFileSearchResult FindFiles(const std::string& folder, const TFileMasks& masks,
                            const std::function<bool(const std::string&)>& byDefault) {
    TFileSearchResult result;
    std::set<std::pair<dev_t, ino_t>> visited;
    std::vector<std::pair<dev_t, ino_t>> inside;  // the folders the walk is in, outermost first
    std::function<void(const fs::path&, const std::string&)> walk = [&](const fs::path& dir, const std::string& below) {
        // stat follows links, so device and inode name the folder itself, whichever link led here.
        struct stat st {};
        if (::stat(dir.c_str(), &st) != 0) {
            result.Problems.push_back({dir.string(), std::strerror(errno)});
            return;
        }
        const std::pair<dev_t, ino_t> id{st.st_dev, st.st_ino};
        // Has to come before the `visited` test: a folder in `inside` is in `visited` too, and the
        // loop would go unreported.
        if (std::find(inside.begin(), inside.end(), id) != inside.end()) {
            result.Problems.push_back({dir.string(), "a symbolic link loop (the folder is one the search is in)"});
            return;
        }
        if (!visited.insert(id).second) return;  // reached again through another link
        std::error_code error;
        fs::directory_iterator it(dir, error);
        if (error) {
            result.Problems.push_back({dir.string(), error.message()});
            return;
        }
        // The system lists a folder in no fixed order, so the entries are gathered and sorted
        // first. Those listed before an error are still searched.
        std::vector<fs::path> entries;
        for (; it != fs::directory_iterator(); it.increment(error)) {
            if (error) break;
            entries.push_back(it->path());
        }
        if (error) result.Problems.push_back({dir.string(), error.message()});
        std::sort(entries.begin(), entries.end());
        // Pushed only after the early returns above, so that each push meets its pop_back below.
        inside.push_back(id);
        for (const fs::path& entry : entries) {
            const std::string relative =
                below.empty() ? entry.filename().string() : below + "/" + entry.filename().string();
            std::error_code e;
            const fs::file_status status = fs::status(entry, e);
            if (e) {
                // A symbolic link to nothing, or an entry gone since it was listed.
                if (masks.Selects(relative, byDefault))
                    result.Problems.push_back({entry.string(), fs::is_symlink(fs::symlink_status(entry, e))
                                                                   ? "a symbolic link to nothing"
                                                                   : e.message()});
                continue;
            }
            if (fs::is_directory(status)) {
                // Skipping an excluded folder loses no file, because Selects refuses what is below
                // it as well.
                if (masks.MayDescend() && !masks.Excludes(relative)) walk(entry, relative);
            } else if (masks.Selects(relative, byDefault)) {
                result.Files.push_back(entry.string());
            }
        }
        inside.pop_back();
    };
    walk(fs::path(folder), "");
    return result;
}

}  // namespace rtl
