/* Kernel start-up, shut-down and target flags. */
#ifndef ZOV_KERNEL_H
#define ZOV_KERNEL_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* Target flags: which kind of program the engine runs in. */
enum {
    ZOV_TARGET_EDITOR = 0x01,
    ZOV_TARGET_RTAPP = 0x02,
    ZOV_TARGET_RUNTIME = 0x04,
    ZOV_TARGET_ZFD = 0x08,
    ZOV_TARGET_PLUGIN = 0x10,
    ZOV_TARGET_EDITOR_NODB = 0x20,
    ZOV_TARGET_SERVER = 0x40,
    ZOV_TARGET_ANY_EDITOR = 0x21
};

ZOV_API void zov_core_init(long flags);
ZOV_API void zov_core_deinit(void);
ZOV_API unsigned int zov_target_flags_get(void);
ZOV_API long zov_core_is_zov_target_editor(void);
ZOV_API long zov_core_is_zov_target_zfd(void);

ZOV_EXTERN_C_END

#endif
