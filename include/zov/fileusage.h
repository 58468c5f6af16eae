/* File usage: objects name the files they need by appending entries to a
   collector that the builder of a collective or standalone reads back; and
   the tests by which a patcher learns it is the top patcher of a device
   being loaded. */
#ifndef ZOV_FILEUSAGE_H
#define ZOV_FILEUSAGE_H

#include "zov/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Each appends one "#CX" message to the collector, an atom buffer. With a
   path id of 0 the name is located on the search path first. */
ZOV_API void fileusage_addfile(void *collector, long flags, t_symbol *name, short path);
ZOV_API void fileusage_addfilename(void *collector, long flags, t_symbol *name);
ZOV_API void fileusage_addpathname(void *collector, long flags, t_symbol *name);
ZOV_API void fileusage_copyfolder(void *collector, t_symbol *name, long flags);
ZOV_API void fileusage_makefolder(void *collector, t_symbol *name);
ZOV_API void fileusage_addfolder(void *collector, short path, long flags);
/* Reports a package ("#CX" "addpackage" name source) when it has a folder;
   the source is the name joined by "_" to each symbol of the optional
   atom array, or empty without one. */
ZOV_API void fileusage_addpackage(void *collector, const char *name, t_object *extras);
/* The standalone builder's entry points: nothing behind them here. */
ZOV_API void appbuilder_register(void);
ZOV_API void appbuilder_keyword(void);
/* Asks the object (and the painter of a user-interface object's box) for
   its files; *found is set when something was asked. */
ZOV_API void fileutils_fileusage(void *collector, t_object *x, t_object *box, long *found);

/* Whether the patcher is the top patcher of the innermost device load of
   that kind; the first patcher asking claims it. Without a patcher the
   claim is cleared and the answer is 1. Outside such a load: 0. */
ZOV_API long fileutils_is_lowload_zdevpatcher(t_object *patcher, long kind);
ZOV_API long fileutils_is_lowload_zovtilde(t_object *patcher);
ZOV_API long fileutils_is_lowload_zdev(t_object *patcher);
/* The information dictionary of the innermost device load, or null. */
ZOV_API t_object *fileutils_get_zdev_info(void);

#ifdef __cplusplus
}
#endif

#endif
