// Finding files by name: the entry operations, the core search over the
// collectives, the loading patcher's folder, the default folder, the
// search-path cache or list and the support folders, and the searches by
// file-type list.
#pragma once

#include "zov/fileformat.h"
#include "zov/path.h"
#include "zov/types.h"

#include <cstdint>

// Flags of the searches.
enum e_locatefile_flags {
    LOCATEFILE_NO_COLLECTIVES = 1,
    LOCATEFILE_COLLECTIVES_AND_SUPPORT = 2,
    LOCATEFILE_NO_PATCHER_FOLDER = 8
};

extern "C" {

// locatefile_extended is declared in zov/path.h; a suffix of a wanted type
// may have been added to the name it finds.
ZOV_API short locatefile_extended_flags(char *name, short *outvol, uint32_t *outtype, const uint32_t *typelist,
                                        short numtypes, long flags);
ZOV_API short locatefile(char *name, short *outvol, short *binflag);
ZOV_API short locatefiletype(char *name, short *outvol, uint32_t filetype, uint32_t creator);
ZOV_API short locateanyfile(const char *name, char *outname, short *outvol);
ZOV_API short locatefilelist(char *name, short *outvol, uint32_t *outtype, const uint32_t *typelist,
                             short numtypes);
short path_searchpathname(char *name, short *outvol, uint32_t *outtype, const uint32_t *typelist, uint32_t creator,
                          short numtypes);
short path_searchzovfile(t_pathlink *list, const char *name, short *outvol, short *binflag);
short path_searchfilelist(t_pathlink *list, char *name, short *outvol, uint32_t *outtype, const uint32_t *typelist,
                          uint32_t creator, short numtypes, short resolve);

short locatefile_extended_flags_internal(char *name, short *outvol, uint32_t *outtype, const uint32_t *typelist,
                                         short numtypes, long flags);
short locatefile_extended_flags_internal_xpcoll(char *name, short *outvol, uint32_t *outtype,
                                                const uint32_t *typelist, short numtypes, short *lowpriority);
short path_xpcollextendedsearch(char *name, short *outvol, uint32_t *outtype, const uint32_t *typelist,
                                short numtypes, short *lowpriority);
short path_pathlistextendedsearch(t_pathlink *list, char *name, short *outvol, uint32_t *outtype,
                                  const uint32_t *typelist, short numtypes);
short path_findfile(char *name, short path, short *outsub, uint32_t *outtype, const uint32_t *typelist,
                    uint32_t creator, short numtypes, short resolve);
short path_locatefile_defaultsearchpath(char *name, short *outvol, uint32_t *outtype, const uint32_t *typelist,
                                        short numtypes);
short path_locatefile_filetypelist(char *name, short *outvol, t_filetype *outentry, const t_filetypelist *list);
ZOV_API short path_absolutepath(t_symbol **out, t_symbol *name, const uint32_t *typelist, short numtypes);
ZOV_API short path_absolutepath_filetypelist(char *out, const char *name, const t_filetypelist *list);
ZOV_API short updatepath_pathhaschanged(const char *name, short path);
ZOV_API short path_getnext(t_pathlink *list, short *path);

// Slow-but-complete searching: with it off, a name the search-path cache
// does not know is not looked for folder by folder.
void locatefile_setslowbutcomplete(long on);
long locatefile_getslowbutcomplete(void);

}
