#include "SysUtils.h"

#include <cstring>

namespace rtl {

EAssertionFailed::EAssertionFailed(std::string message, std::string unit, int line)
    : Exception(message + " (" + unit + ", line " + std::to_string(line) + ")"),
      assertMessage_(std::move(message)),
      unit_(std::move(unit)),
      line_(line) {}

EListError EListError::IndexOutOfBounds(long index) {
    return EListError("List index out of bounds (" + std::to_string(index) + ")");
}

EResNotFound EResNotFound::Named(const std::string& name) { return EResNotFound("Resource " + name + " not found"); }

void Assert(bool condition, const std::string& message, const char* unit, int line) {
    if (condition) return;
    const char* slash = std::strrchr(unit, '/');
    throw EAssertionFailed(message, slash ? slash + 1 : unit, line);
}

}  // namespace rtl
