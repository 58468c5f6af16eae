// Facts about the machine and the process, and the application-wide
// desktop settings that this platform keeps or has no use for.
#pragma once

#include "zov/atomarray.h"
#include "zov/dictionary.h"
#include "zov/types.h"

#include <cstdint>

extern "C" {

ZOV_API void cocoa_utils_editmenustatus(void);
ZOV_API void cocoa_utils_updatewindowsmenu(void);
ZOV_API void cocoa_utils_showmenubar(long show);
ZOV_API void cocoa_utils_setactivationpolicy(long policy);
ZOV_API long cocoa_utils_getactivationpolicy(void);
ZOV_API long cocoa_utils_user_tabbing_preference_always(void);
ZOV_API long cocoa_utils_getscrollbarpreference(void);

// Three bytes of binary-coded decimal: major, minor, patch.
ZOV_API long cocoa_utils_get_sysv(void);
ZOV_API void cocoa_utils_get_sysvers(long *major, long *minor, long *patch);
ZOV_API t_symbol *cocoa_utils_get_systemversion(void);
ZOV_API long cocoa_utils_get_pid(void);
ZOV_API t_symbol *cocoa_utils_get_processname(void);
ZOV_API long cocoa_utils_get_processorcount(void);
ZOV_API int64_t cocoa_utils_get_physicalmemory(void);
ZOV_API t_symbol *cocoa_utils_get_hostname(void);
// One string object per command-line argument, freed with the array;
// null when there are none.
ZOV_API t_atomarray *cocoa_utils_get_arguments(void);
// One entry per environment variable, its text read as atoms (a text with a
// blank stays one symbol; at most 256 atoms); null when empty.
ZOV_API t_dictionary *cocoa_utils_get_environment(void);

// The user's first language ("de-DE"; "en" for the C locale) and its name
// in the current locale; new blocks the caller frees.
ZOV_API void cocoa_utils_getpreferredlanguage(char **code, char **name);
ZOV_API void cocoa_utils_getnameforlanguagecode(const char *code, char **name);

}

// The packed form of a version (each part in binary-coded decimal).
long system_pack_version(long major, long minor, long patch);
// The numbers at the start of a kernel release text ("6.1.0-18": 6, 1, 0).
void system_parse_release(const char *release, long *major, long *minor, long *patch);
// "de_DE.UTF-8" becomes "de-DE"; "C" and "POSIX" become "en".
void system_language_code(const char *locale, char *out, long size);
