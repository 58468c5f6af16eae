// Installing, removing and packing packages, and the install list that
// carries the work over to the next start.
#pragma once

#include "zov/dictionary.h"
#include "zov/types.h"

extern "C" {

// 0 installed, 1 put off to the next start, -1 failed or refused.
ZOV_API long packages_unpack(short folder, const char *file, long overwrite, long stamp);
ZOV_API long packages_pack(short folder, const char *archive, short destination);
// 0 removed, 1 put off to the next start, -1 refused or failed.
ZOV_API long packages_removepackage(t_symbol *name);
ZOV_API long packages_ismodified(t_symbol *name);
ZOV_API long packages_needsrestart(short folder);
// The record of an archive (its top folder name in 512 bytes, whether the
// record sits at the top), or of a folder or its first sub-folder holding
// one (that folder's path id); new records or null.
ZOV_API t_dictionary *packages_getpackageinfo_fromzovpack(const char *archive, char *topfolder, long *atroot);
ZOV_API t_dictionary *packages_getpackageinfo_fromfolder(short parent, const char *name, short *holder);
ZOV_API void packages_unpack_defertorestart(short folder, const char *archive, t_symbol *package);
ZOV_API void packages_backup_package(short root, t_symbol *name);
ZOV_API void packages_backup_package_threadfn(void *request);
// Carries out the install list (start-up).
void packages_install_startup(void);

}
