/*
 * Resolves the files a command works on and reads their contents. Globs gathered by AddPathFilter
 * sit in a TPathOptions until ExpandPaths joins them through Masks() into one list for the folder
 * search. Expansion reports a problem and carries on with the next path, whereas ReadInput throws
 * at the first one. Both let "-" through without looking it up on disk.
 */
#include "app/SourceFiles.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>

#include "app/Cli.h"
#include "platform/FileSearch.h"
#include "platform/SysUtils.h"

namespace app {

namespace fs = std::filesystem;

std::string TPathOptions::Masks() const {
    std::string masks;
    for (const std::string& g : Include) masks += (masks.empty() ? "" : ";") + g;
    for (const std::string& g : Exclude) masks += (masks.empty() ? "!" : ";!") + g;
    return masks;
}

// CLI11 keeps references to the two vectors, so `options` must outlive the parsing of `command`.
void AddPathFilter(CLI::App& command, TPathOptions& options) {
    // A vector option would otherwise take several values after one flag; with extra arguments
    // off, the PATH after "--include *.pas" is still read as a PATH.
    command
        .add_option("--include", options.Include,
                    "in a folder, only the files the glob matches (a name, or a path below the folder with '/'; "
                    "'**' for any folders); may be given again")
        ->type_name("GLOB")
        ->allow_extra_args(false);
    command
        .add_option("--exclude", options.Exclude,
                    "in a folder, leave out the files and folders the glob matches; may be given again")
        ->type_name("GLOB")
        ->allow_extra_args(false);
}

bool IsFormFile(const std::string& fileName) {
    // Upper-casing makes the test ignore case: "Main.Dfm" compares as ".DFM". A name without an
    // extension matches nothing.
    const std::string ext = rtl::UpperCase(rtl::ExtractFileExt(fileName));
    return ext == ".DFM" || ext == ".LFM" || ext == ".XFM" || ext == ".FMX";
}

bool IsSourceOrForm(const std::string& fileName) {
    const std::string ext = rtl::UpperCase(rtl::ExtractFileExt(fileName));
    return IsFormFile(fileName) || ext == ".PAS" || ext == ".PP" || ext == ".P" || ext == ".INC" || ext == ".DPR" ||
           ext == ".DPK" || ext == ".LPR";
}

TPathList ExpandPaths(const std::string& command, const std::vector<std::string>& paths, const TPathOptions& filter,
                      const std::function<bool(const std::string&)>& byDefault) {
    TPathList list;
    std::set<std::string> seen;
    auto add = [&](const std::string& file) {
        // Duplicates are judged by the expanded name, but the list keeps the spelling that came
        // first. The test for "-" comes first so that it is never expanded like a file name.
        if (file == "-" || seen.insert(rtl::ExpandFileName(file)).second) list.Files.push_back(file);
    };
    auto fail = [&](const std::string& message) {
        std::cerr << "fernhold " << command << ": " << message << "\n";
        list.Failed = true;
    };
    const rtl::TFileMasks masks(filter.Masks());
    for (const std::string& path : paths) {
        std::error_code error;
        if (path == "-" || !fs::is_directory(path, error)) {
            add(path);  // a file is read as named; one that cannot be is named then
            continue;
        }
        const rtl::TFileSearchResult found = rtl::FindFiles(path, masks, byDefault);
        for (const rtl::TFileSearchProblem& p : found.Problems) fail(p.Path + ": " + p.Reason + " (left out)");
        // An empty result is reported only when the search gave no problem of its own, since those
        // messages already explain it.
        if (found.Files.empty() && found.Problems.empty())
            fail(masks.HasIncludes() ? path + ": no file matches --include " + filter.Include.front() +
                                           (filter.Include.size() > 1 ? " (nor the other --include)" : "")
                                     : "no file to take in the folder " + path);
        for (const std::string& file : found.Files) add(file);
    }
    return list;
}

std::string ShownName(const std::string& file) {
    std::error_code error;
    fs::path relative = fs::relative(file, fs::current_path(error), error);
    // From /w, /w/a/b.pas becomes a/b.pas, while /x/b.pas becomes ../x/b.pas and is returned as
    // given. Comparing the whole first component keeps a folder named "..a" from counting as
    // outside.
    if (error || relative.empty() || *relative.begin() == "..") return file;
    return relative.generic_string();
}

std::string ReadInput(const std::string& path, std::uintmax_t limit) {
    if (path == "-") {
        std::string bytes(std::istreambuf_iterator<char>(std::cin), {});
        // The length of a stream is known only at its end, so the check follows the read; exactly
        // `limit` bytes are accepted.
        if (bytes.size() > limit) throw UsageError{"standard input is too large"};
        return bytes;
    }
    std::error_code error;
    // A folder opens as a file but cannot be read.
    if (fs::is_directory(path, error)) throw UsageError{"cannot read " + path + ": it is a folder"};
    std::ifstream in(path, std::ios::binary);
    if (!in) throw UsageError{"cannot read " + path + ": " + std::strerror(errno)};
    const std::uintmax_t size = fs::file_size(path, error);
    // On failure file_size returns the largest uintmax_t, so `error` is tested first; otherwise an
    // unknown size would count as too large.
    if (!error && size > limit) throw UsageError{path + " is too large"};
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) throw UsageError{"cannot read " + path};
    return bytes;
}

TTempFolder::TTempFolder() {
    std::string pattern = (fs::temp_directory_path() / "fernhold-XXXXXX").string();
    // mkdtemp overwrites the X's in place, hence the writable buffer; `pattern` holds the real
    // name only after it succeeds.
    if (!::mkdtemp(pattern.data()))
        throw rtl::Exception("cannot make a temporary folder: " + std::string(std::strerror(errno)));
    path_ = pattern;
}

TTempFolder::~TTempFolder() {
    std::error_code error;
    // The error_code overload reports failure without throwing a filesystem error out of the
    // destructor; what cannot be removed stays behind silently.
    fs::remove_all(path_, error);
}

// The returned path is good only while this object lives, because the destructor deletes the
// folder with its contents.
std::string TTempFolder::Write(const std::string& name, const std::string& bytes) const {
    const std::string file = path_ + "/" + name;
    rtl::WriteFileAtomic(file, bytes);
    return file;
}

}  // namespace app
