#pragma once

// A number tagged with an origin and a unit kind, so that arguments of the
// same representation (a scale degree, a note number, a root) cannot be
// swapped by mistake. The functions that take them work on value.

namespace kelmara::datatype {

template <typename T, typename Origin, typename Kind> struct Point {
    T value{};
};

} // namespace kelmara::datatype
