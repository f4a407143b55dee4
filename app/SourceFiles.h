// What the commands over files share: their PATH arguments (files, folders walked with
// --include / --exclude, "-" for standard input), the names they show, and reading a file
// or standard input whole.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace app {

// --include GLOB / --exclude GLOB, each as often as wanted (rtl::TFileMasks reads them: a
// glob without '/' matches a file's name at any depth, one with '/' its path below the
// folder, "**" any folders; an --exclude that matches a folder leaves out all of it).
struct TPathOptions {
    std::vector<std::string> Include, Exclude;
    // The mask list of the folder scope: the includes, then each exclude after a '!'.
    std::string Masks() const;
};
void AddPathFilter(CLI::App& command, TPathOptions& options);

// The files PATHs name, in order, each once: a file as named, a folder's files that the
// filter selects (or, without --include, that `byDefault` selects), recursively in name
// order, "-" as itself. What cannot be taken is named on standard error ("fernhold
// COMMAND: ...") and sets Failed: a path that is not there, a folder or link loop the walk
// cannot enter, a folder with nothing to take, an --include that matches nothing in a
// folder. The rest is still listed.
struct TPathList {
    std::vector<std::string> Files;
    bool Failed = false;
};
TPathList ExpandPaths(const std::string& command, const std::vector<std::string>& paths, const TPathOptions& filter,
                      const std::function<bool(const std::string&)>& byDefault);

// Object Pascal sources and form files by their extensions, as a folder means them.
bool IsSourceOrForm(const std::string& fileName);
bool IsFormFile(const std::string& fileName);  // .dfm .lfm .xfm .fmx

// The name a command shows for a file: relative to the current folder when below it.
std::string ShownName(const std::string& file);

// A file's bytes, or standard input's for "-"; UsageError "cannot read F: reason" when it
// cannot be read (a folder, a file larger than `limit`).
std::string ReadInput(const std::string& path, std::uintmax_t limit);

// A private folder for the text of standard input, removed with the object.
class TTempFolder {
public:
    TTempFolder();
    ~TTempFolder();
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;
    // Writes the file in the folder; its full path.
    std::string Write(const std::string& name, const std::string& bytes) const;

private:
    std::string path_;
};

}  // namespace app
