// Kernel shut-down, the matrix engine's entry points and the build's version.
#pragma once

#include "zov/types.h"

#include <atomic>

extern "C" {

// Shut-down, before zov_core_deinit: 0 when the reference-page loader was
// freed, else the result of freeing the parameter state.
ZOV_API long obex_shutdown(void);

// 1 once the eleven entry points of the matrix engine (the object bound to
// "vidra") are found, else 0; may be asked again later.
ZOV_API long obex_vdr_init(void);

// Runs one start-up step, logged with its name and duration.
ZOV_API void zov_startup_step(const char *name, void (*fn)(void));

}

// The entry points, in the order obex_vdr_init looks them up.
enum obex_vdr_entry_index {
    VDR_OBJECT_GETMETHOD,
    VDR_OBJECT_FINDREGISTERED,
    VDR_OBEX_VDROB_GET,
    VDR_METHOD_IS_ATTR,
    VDR_METHOD_IS_UNDOCUMENTED,
    VDR_METHOD_IS_GROUPREFERENCE,
    VDR_OBEX_ATTRLIST_GET,
    VDR_MOP_IOPROC_TOSYM,
    VDR_CLASSEX_GET,
    VDR_DEFER_METHOD,
    VDR_USURP_METHOD,
    VDR_ENTRY_COUNT
};

// An entry point once obex_vdr_init answered 1, else null.
method obex_vdr_entry(obex_vdr_entry_index which);

// The application's version, "major.minor.patch".
const char *zov_core_version_text();

// The target flags, read inline by the time readings of every clock event.
extern std::atomic<unsigned int> s_zov_target_flags;

inline unsigned int zov_target_flags_inline()
{
    return s_zov_target_flags.load(std::memory_order_relaxed);
}
