// Per-thread atom stacks for callers that need a large scratch list: one
// block of kAtomStackSize atoms per nesting depth of each thread, made the
// first time that depth is reached and reused after, so a nested call
// neither allocates nor takes a large frame on the C stack.
#pragma once

#include "zov/types.h"

constexpr long kAtomStackSize = 4096;

class pooled_atom_stack {
public:
    // Takes the calling thread's next block; get() is null when it cannot
    // be made.
    pooled_atom_stack();
    pooled_atom_stack(const pooled_atom_stack &) = delete;
    pooled_atom_stack &operator=(const pooled_atom_stack &) = delete;
    // Gives the block back to the thread. Blocks go back in the reverse
    // order of taking, as scopes end.
    ~pooled_atom_stack();

    t_atom *get() const { return m_atoms; }

private:
    t_atom *m_atoms = nullptr;
};
