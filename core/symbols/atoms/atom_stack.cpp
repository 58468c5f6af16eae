/*
 * Hands out scratch atom blocks from a thread-local pool by nesting depth: the constructor takes
 * the block at the current depth, the destructor steps back one, and thread exit frees the blocks.
 */
#include "core/symbols/atoms/atom_stack.h"

#include "zov/sysmem.h"

#include <cstddef>
#include <new>
#include <vector>

namespace {

struct atom_stack_pool {
    std::vector<t_atom *> blocks;
    size_t depth = 0;
    ~atom_stack_pool()
    {
        for (t_atom *b : blocks)
            sysmem_freeptr(b);
    }
};
thread_local atom_stack_pool t_atom_stacks;

} // namespace

pooled_atom_stack::pooled_atom_stack()
{
    atom_stack_pool &pool = t_atom_stacks;
    if (pool.depth == pool.blocks.size()) {
        auto *b = static_cast<t_atom *>(sysmem_newptr(kAtomStackSize * static_cast<t_ptr_size>(sizeof(t_atom))));
        if (!b)
            return;
        try {
            pool.blocks.push_back(b);
        } catch (const std::bad_alloc &) { // nothing may leave through the C interface
            sysmem_freeptr(b);
            return;
        }
    }
    m_atoms = pool.blocks[pool.depth++];
}

pooled_atom_stack::~pooled_atom_stack()
{
    // A failed constructor left the depth unraised, so it must not be lowered here.
    if (m_atoms)
        --t_atom_stacks.depth;
}
