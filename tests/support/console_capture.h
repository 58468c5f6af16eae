// Captures the console rows posted while it lives, as the kernel's built-in
// core interface table receives them (an application table, when one is
// registered, receives them instead).
#pragma once

#include "core/object/interfaces/zovcore_interface.h"

#include <cstddef>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace zov_test {

struct console_row {
    long kind;        // 0 post, 1 error, 2 warning, 3 bug
    long flags;       // row flags: 7 formatted, 23 data posts
    void *object;     // the posting object, or null
    std::string name; // its display name, "" without an object
    std::string text; // exactly as posted, line feeds included

    bool operator==(const console_row &) const = default;
};

void PrintTo(const console_row &row, std::ostream *os);

class console_capture {
public:
    console_capture();
    ~console_capture();
    console_capture(const console_capture &) = delete;
    console_capture &operator=(const console_capture &) = delete;

    std::vector<console_row> rows() const;
    // The texts alone, in posting order.
    std::vector<std::string> texts() const;
    size_t size() const;
    void clear();

private:
    static void hook(void *context, t_object *x, long kind, long flags, const char *name, const char *text);

    mutable std::mutex mutex_;
    std::vector<console_row> rows_;
    zovcore_posthook previous_hook_;
    void *previous_context_;
};

}
