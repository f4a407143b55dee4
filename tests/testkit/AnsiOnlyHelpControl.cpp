// A help control library that exports only the ANSI entry point: the add-in must not bind
// it (it needs both), and so never calls it.
#include <cstdint>

extern "C" __attribute__((visibility("default"))) uintptr_t HtmlHelpA(uintptr_t, const char*, unsigned, uintptr_t) {
    return 1;
}
