// The application object with patchers and the built-in boxes, for tests of
// the messages that open and close patchers.
#pragma once

#include "app/object/zov_object.h"
#include "objects/control/common/internals.h"
#include "patcher/documents/loadbang_queue.h"
#include "patcher/record/jpatcher.h"
#include "support/kernel_fixture.h"
#include "zov/nametab.h"

namespace zov_test {

inline void app_patchers_init()
{
    kernel_init_editor();
    m_obj_init();
    zov_patcher_init();
    zov_internals_init();
    loadbang_initclass();
}

// The top-level patchers that exist now.
inline long top_patchers()
{
    long count = 0;
    patcher_eachdo(
        [](t_object *, void *n) -> long {
            ++*static_cast<long *>(n);
            return 0;
        },
        &count);
    return count;
}

}
