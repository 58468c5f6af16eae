// A growable, zero-terminated text buffer; one reusable instance per thread
// so that building an error text allocates nothing once the buffer has grown.
#pragma once

#include <fmt/format.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace jc {

class StringBuilder {
public:
    StringBuilder() noexcept = default;

    StringBuilder &clear();
    StringBuilder &append(std::string_view text);

    // Measures first, so the buffer grows at most once. The measuring pass
    // writes into a stack buffer: a text that fits there is formatted once.
    template <typename... Args> StringBuilder &append(fmt::format_string<Args...> format, Args &&...args)
    {
        char scratch[256];
        const fmt::string_view text(format);
        const auto stored = fmt::make_format_args(args...);
        const auto measured = fmt::vformat_to_n(scratch, sizeof scratch, text, stored);
        const size_t n = measured.size;
        dropTerminator();
        const size_t at = bytes_.size();
        bytes_.resize(at + n + 1);
        if (n <= sizeof scratch)
            std::memcpy(bytes_.data() + at, scratch, n);
        else
            fmt::vformat_to(bytes_.data() + at, text, stored);
        bytes_[at + n] = 0;
        return *this;
    }

    StringBuilder &reserve(size_t n);
    StringBuilder &resize(size_t n);

    size_t capacity() const noexcept { return bytes_.capacity() == 0 ? 0 : bytes_.capacity() - 1; }
    size_t length() const noexcept { return bytes_.empty() ? 0 : bytes_.size() - 1; }
    const char *c_str() const noexcept { return bytes_.size() <= 1 ? "" : bytes_.data(); }
    char *ptr() noexcept { return bytes_.size() <= 1 ? nullptr : bytes_.data(); }
    std::string_view stringView() const noexcept;
    std::string string() const { return std::string(c_str()); }
    std::vector<char> &moveVector() noexcept { return bytes_; }

private:
    void dropTerminator() noexcept
    {
        if (!bytes_.empty() && bytes_.back() == 0)
            bytes_.pop_back();
    }

    std::vector<char> bytes_;
};

namespace detail {
// The calling thread's builder, made empty on its first call.
StringBuilder &tlsStringBuilder();
} // namespace detail

} // namespace jc
