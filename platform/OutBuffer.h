// The form writers' output: bytes written into a string that grows ahead of them, so
// that a value costs a copy and no allocation. Internal to the class library.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace rtl {

class TOutBuffer {
public:
    // Room for `n` more bytes at the end; the caller fills them.
    char* Room(size_t n) {
        if (out_.size() - len_ < n) Grow(n);
        char* at = out_.data() + len_;
        len_ += n;
        return at;
    }
    void Put(std::string_view s) { std::memcpy(Room(s.size()), s.data(), s.size()); }
    void Put(char c) { *Room(1) = c; }
    // Takes back the last `n` bytes written.
    void Unput(size_t n) { len_ -= std::min(n, len_); }
    // What was written; the buffer is empty afterwards.
    std::string Take() {
        out_.resize(len_);
        len_ = 0;
        return std::move(out_);
    }

private:
    [[gnu::noinline]] void Grow(size_t n) { out_.resize(std::max(out_.size() * 2, len_ + n + 1024)); }
    std::string out_;
    size_t len_ = 0;
};

}  // namespace rtl
