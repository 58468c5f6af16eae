// A growable, zero-terminated text buffer; one reusable instance per thread
// so that building an error text allocates nothing once the buffer has grown.
#pragma once

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace jc {

class StringBuilder {
public:
    StringBuilder() noexcept = default;

    StringBuilder &clear();
    StringBuilder &append(std::string_view text);

    // Measures first, so the buffer grows at most once.
    template <typename... Args> StringBuilder &append(fmt::format_string<Args...> format, Args &&...args)
    {
        dropTerminator();
        const size_t n = fmt::formatted_size(format, std::forward<Args>(args)...);
        const size_t at = bytes_.size();
        bytes_.resize(at + n + 1);
        fmt::format_to(bytes_.data() + at, format, std::forward<Args>(args)...);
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
