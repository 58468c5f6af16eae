/* The machine, the operating system and the process. Valid C. */
#ifndef ZOV_SYSINFO_H
#define ZOV_SYSINFO_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

struct atomarray;
struct dictionary;

/* Start-up step: logs the machine. */
ZOV_API void sysinfo_init(void);
/* The shared 512-byte text "SYSTEM VERSION MACHINE", rebuilt on each call. */
ZOV_API const char *sysinfo_getosversionstring(void);
ZOV_API long sysinfo_gestalt_get_processorcount(void);
ZOV_API uint64_t sysinfo_gestalt_get_physicalmemory(void);
ZOV_API t_symbol *sysinfo_gestalt_get_processname(void);
ZOV_API const char *sysinfo_getappname(void);
ZOV_API const char *sysinfo_getarchitecture(void);
ZOV_API void sysinfo_gestalt_get_sysvers(long *major, long *minor, long *patch);
/* Binary-coded decimal: major in bits 16-23, minor 8-15, patch 0-7. */
ZOV_API long sysinfo_gestalt_get_sysv(void);
ZOV_API t_symbol *sysinfo_gestalt_get_systemversion(void);
ZOV_API long sysinfo_gestalt_get_pid(void);
ZOV_API t_symbol *sysinfo_gestalt_get_hostname(void);
/* New objects the caller frees; null when there is nothing to give. */
ZOV_API struct atomarray *sysinfo_gestalt_get_arguments(void);
ZOV_API struct dictionary *sysinfo_gestalt_get_environment(void);

ZOV_EXTERN_C_END

#endif
