// Blocks of a document: a structure read in one go (a parsed patcher file)
// and freed part by part while what is made from it lives on.
#pragma once

#include "core/sched/system/sysmem.h"

// While a reading scope is open on a thread, the runs it cuts for blocks
// are the document's. Blocks of the cache are handed out first, but the
// fresh blocks of the runs cut before (and, once the scope closes, of the
// document's) are left to their runs: a run holds a document's blocks or
// others, not both, but for blocks taken from the cache.
extern ZOV_LOCAL_TLS constinit thread_local bool t_sysmem_document_reading;
extern ZOV_LOCAL_TLS constinit thread_local bool t_sysmem_document_freeing;

// Sets the reading state and leaves the fresh blocks to their runs; gives
// the state it replaces.
bool sysmem_document_set_reading(bool reading);

class sysmem_document_reading_scope {
public:
    sysmem_document_reading_scope() : was_(sysmem_document_set_reading(true)) {}
    ~sysmem_document_reading_scope() { sysmem_document_set_reading(was_); }
    sysmem_document_reading_scope(const sysmem_document_reading_scope &) = delete;
    sysmem_document_reading_scope &operator=(const sysmem_document_reading_scope &) = delete;

private:
    bool was_;
};

// Inside a freeing scope a block of a document's run goes straight back to
// its run, so that the runs of the freed parts come free for what is made
// next; any other block (one added to the document as it was read, say)
// goes to the thread's cache as ever, to be used again at once rather than
// leave a hole beside lasting blocks.
class sysmem_document_freeing_scope {
public:
    sysmem_document_freeing_scope() noexcept : cold_(t_sysmem_cold), was_(t_sysmem_document_freeing)
    {
        // Every free then asks the run, out of the inline path.
        t_sysmem_cold = true;
        t_sysmem_document_freeing = true;
    }
    ~sysmem_document_freeing_scope()
    {
        t_sysmem_cold = cold_;
        t_sysmem_document_freeing = was_;
    }
    sysmem_document_freeing_scope(const sysmem_document_freeing_scope &) = delete;
    sysmem_document_freeing_scope &operator=(const sysmem_document_freeing_scope &) = delete;

private:
    bool cold_;
    bool was_;
};

// Whether the block lies in a run cut while a reading scope was open.
bool sysmem_block_in_document_run(const void *ptr);
