// FileSearch: the files of a folder tree that a list of masks selects, as a "files in
// directory" search of the class library finds them. One walk, in name order (so every
// run lists the same files in the same order); nothing is read but the folders.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace rtl {

// A file mask list: masks separated by ';' (blanks around them ignored). A mask without
// '/' matches a file's name at any depth; one with '/' matches its path below the
// searched folder, a leading '/' anchoring it there ("/Main.pas" is that file only), as
// git's ignore files read them. '*' and '?' do not match '/', "**" does; "[...]" is a set.
// A mask that starts with '!' excludes what it matches; a file is selected when an
// including mask matches it (or, with none, when the default says so) and no excluding
// one does.
class TFileMasks {
public:
    explicit TFileMasks(const std::string& masks = {});
    // `relative` is the path below the searched folder with '/' separators.
    bool Selects(const std::string& relative, const std::function<bool(const std::string&)>& byDefault) const;
    // An excluding mask matches the path or a folder above it.
    bool Excludes(const std::string& relative) const;
    // The walk may leave out a folder below which no including mask can match (the
    // masks are all anchored names of files directly in the folder).
    bool MayDescend() const;
    bool HasIncludes() const { return !includes_.empty(); }

private:
    std::vector<std::string> includes_, excludes_;
};

// What the walk could not read: the path as the walk reached it, and why.
struct TFileSearchProblem {
    std::string Path;
    std::string Reason;
};

struct TFileSearchResult {
    std::vector<std::string> Files;  // full paths as reached from the folder (links not resolved)
    std::vector<TFileSearchProblem> Problems;
};

// The files below `folder` that the masks select, recursively. A symbolic link to a
// folder is followed unless it leads to a folder the walk is already inside (a loop,
// named as a problem) or has been in; a link to a file is a file. A folder that cannot
// be read is named and left out; the rest is still searched. `byDefault` selects a file
// when no including mask is given.
TFileSearchResult FindFiles(const std::string& folder, const TFileMasks& masks,
                            const std::function<bool(const std::string&)>& byDefault);

// Escapes the characters a mask reads ('*', '?', '[', ']', '\', '!' and ';' at the start):
// the mask that matches exactly this name.
std::string MaskLiteral(const std::string& name);

}  // namespace rtl
