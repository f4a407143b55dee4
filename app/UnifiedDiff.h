// A unified diff of two texts, line by line: "--- a/NAME" and "+++ b/NAME" headers, then
// hunks with three lines of context, as diff -u and patch -p1 read them.
#pragma once

#include <string>

namespace app {

// `name` is the file's path as shown (relative, or absolute outside the current folder);
// the headers write it as git does: "a/" and "b/" before it (an absolute path loses its
// leading '/'), quoted in C's way when it holds control characters, quotes, backslashes
// or bytes above 126, followed by a tab when it holds blanks. Empty when the texts are equal. Lines end at LF (a CR before it stays part of the
// line); a last line without LF is marked "\ No newline at end of file".
std::string UnifiedDiff(const std::string& name, const std::string& before, const std::string& after, int context = 3);

}  // namespace app
