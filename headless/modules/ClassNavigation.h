// The editor's class navigation: from a routine's declaration in its class to its
// implementation, and back.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace headless {

// The offset to go to from `cursor` in a unit's text: on the line of a method's
// declaration inside a class of the interface part, the start of its implementation's
// heading ("procedure TForm1.Button1Click"); inside a method's implementation, the name in
// its declaration. Nothing when the cursor is in neither, when the other half is missing,
// or when the text cannot be scanned.
std::optional<int32_t> FindClassNavigationTarget(std::string_view text, int32_t cursor);

}  // namespace headless
