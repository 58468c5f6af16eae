// A 32,768-byte text block for the length of one call, so that callers need
// neither a 32 KB stack frame nor an allocation per call.
#pragma once

#include <cstddef>

class scratch_text {
public:
    static constexpr size_t k_size = 32768;

    // The thread's own block, made once and reused; a nested use on the same
    // thread (a post on the way reaching another user) gets a block of its own.
    scratch_text();
    ~scratch_text();
    scratch_text(const scratch_text &) = delete;
    scratch_text &operator=(const scratch_text &) = delete;

    // k_size bytes, or null when no memory could be had.
    char *get() const { return m_data; }

private:
    char *m_data = nullptr;
    bool m_shared = false;
};
