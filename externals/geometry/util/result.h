// Error results of the geometry code: operators return these instead of
// throwing across an engine method call.
#pragma once

#include "externals/geometry/util/string_builder.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace jc {

// Where an error was made; carried with it, never shown to the user.
struct source_location {
    std::uint32_t line = 0;
    std::uint32_t column = 0;
    std::string file;
    std::string function;
};

struct Error {
    std::string message;
    source_location location;
};

template <typename T> class Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(Error error) : state_(std::move(error)) {}

    bool ok() const noexcept { return state_.index() == 0; }
    explicit operator bool() const noexcept { return ok(); }
    T &value() { return std::get<0>(state_); }
    const T &value() const { return std::get<0>(state_); }
    const Error &error() const { return std::get<1>(state_); }

private:
    std::variant<T, Error> state_;
};

template <> class Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}

    bool ok() const noexcept { return !error_; }
    explicit operator bool() const noexcept { return ok(); }
    const Error &error() const { return *error_; }

private:
    std::optional<Error> error_;
};

// The text is built in the calling thread's builder, then copied out.
template <typename... Args>
Error makeError(source_location where, fmt::format_string<Args...> format, Args &&...args)
{
    StringBuilder &b = detail::tlsStringBuilder();
    b.clear().append(format, std::forward<Args>(args)...);
    return Error{b.string(), std::move(where)};
}

// A message without arguments is taken unchanged (a "%" or "{" stays).
inline Error makeError(source_location where, std::string_view message)
{
    StringBuilder &b = detail::tlsStringBuilder();
    b.clear().append(message);
    return Error{b.string(), std::move(where)};
}

} // namespace jc
