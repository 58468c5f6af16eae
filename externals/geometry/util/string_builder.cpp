/*
 * Keeps text in a byte vector whose last byte is a zero once any text operation has run. Appending
 * removes that zero, adds the bytes and writes a new one, so pieces join without a gap.
 */
#include "externals/geometry/util/string_builder.h"

#include <cstring>

namespace jc {

StringBuilder &StringBuilder::clear()
{
    bytes_.resize(1);
    bytes_[0] = 0;
    return *this;
}

StringBuilder &StringBuilder::append(std::string_view text)
{
    dropTerminator();
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    bytes_.push_back(0);
    return *this;
}

StringBuilder &StringBuilder::reserve(size_t n)
{
    // Exactly n + 1: std::vector::reserve may round up on its own.
    if (bytes_.capacity() < n + 1) {
        std::vector<char> grown;
        grown.reserve(n + 1);
        grown.assign(bytes_.begin(), bytes_.end());
        bytes_.swap(grown);
    }
    return *this;
}

StringBuilder &StringBuilder::resize(size_t n)
{
    bytes_.resize(n + 1, 0);
    bytes_[n] = 0;
    return *this;
}

std::string_view StringBuilder::stringView() const noexcept
{
    if (bytes_.size() <= 1)
        return {};
    // Stops at the first zero byte, so after resize() has padded the text the view can be shorter
    // than length().
    return std::string_view(bytes_.data(), ::strnlen(bytes_.data(), bytes_.size()));
}

namespace detail {
StringBuilder &tlsStringBuilder()
{
    thread_local StringBuilder s_pool;
    return s_pool;
}
} // namespace detail

} // namespace jc
