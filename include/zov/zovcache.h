/* The file cache: one folder ("Cache" in the preferences folder) for files
   derived from the user's files, with an index ("cacheinfo.json") of the
   source each was made from. Valid C and C++. */
#ifndef ZOV_ZOVCACHE_H
#define ZOV_ZOVCACHE_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* The cache folder's path id, set up on first use; 0 when there is none. */
ZOV_API short zovcache_getpath(void);
/* 1 when the index has the derived file and, with a source given (folder
   id not 0), the source's full path name and modification date are those
   recorded; 0 otherwise. */
ZOV_API long zovcache_checkfile(const char *name, short path, const char *filename);
/* Records a use of the derived file, with its source when a folder id is
   given, and writes the index. */
ZOV_API void zovcache_usefile(const char *name, short path, const char *filename);

ZOV_EXTERN_C_END

#endif
