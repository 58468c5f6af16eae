/*
 * Lends each thread one lazily made heap block, marked busy while borrowed, and falls back to a
 * separate allocation otherwise.
 */
#include "core/symbols/text/scratch_text.h"

#include "zov/sysmem.h"

#include <memory>
#include <new>

namespace {

struct thread_block {
    std::unique_ptr<char[]> block;
    bool busy = false;
};
thread_local thread_block t_block;

} // namespace

scratch_text::scratch_text()
{
    thread_block &t = t_block;
    if (!t.busy) {
        if (!t.block)
            t.block.reset(new (std::nothrow) char[k_size]);
        if (t.block) {
            t.busy = true;
            m_data = t.block.get();
            m_shared = true;
            return;
        }
    }
    m_data = static_cast<char *>(sysmem_newptr(k_size));
}

scratch_text::~scratch_text()
{
    // A nested borrower has m_shared false, so its end leaves the outer borrower's busy mark
    // alone.
    if (m_shared)
        t_block.busy = false;
    else
        sysmem_freeptr(m_data);
}
