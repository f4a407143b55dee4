// Fuzz target for what starting a program reads from outside: the run parameters split as
// an Object Pascal program reads its command line, and the image test that keeps a
// library from being started. Neither may crash; the split keeps no double quote and no
// unquoted separator, adds no byte, and reads back the same from its own arguments when
// they are joined with each one quoted whole.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Windows.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);

    const std::vector<std::string> args = win::SplitCommandLine(text);
    size_t bytes = 0;
    std::string joined;
    for (const std::string& a : args) {
        bytes += a.size();
        Check(a.find('"') == std::string::npos && a.find('\0') == std::string::npos);
        joined += "\"" + a + "\" ";
    }
    Check(bytes <= size);
    Check(win::SplitCommandLine(joined) == args);

    // The same bytes as a file: the image reader must stay inside it.
    int fd = memfd_create("image", MFD_CLOEXEC);
    if (fd < 0) return 0;
    size_t written = 0;
    while (written < size) {
        ssize_t n = write(fd, data + written, size - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    (void)win::IsLibraryImage("/proc/self/fd/" + std::to_string(fd));
    close(fd);
    return 0;
}
