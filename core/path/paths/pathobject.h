// Folder records, file references and the path table beneath path ids.
#pragma once

#include "platform/files/files.h"
#include "zov/path.h"

#include <string>

// A folder of the path table. The path text is the folder's POSIX path;
// text and key are made, and cleared, together.
struct t_pathobject {
    short po_id; // 0 while not known to be in the table
    platform_fileref po_ref;
    char po_path[MAX_PATH_CHARS];
    t_symbol *po_key; // the path text reversed and lower-cased
};

// The platform reference inside a file reference.
inline platform_fileref *fileref_platform(t_fileref *r)
{
    return reinterpret_cast<platform_fileref *>(r->fr_ref);
}
inline const platform_fileref *fileref_platform(const t_fileref *r)
{
    return reinterpret_cast<const platform_fileref *>(r->fr_ref);
}

// Alias resolution when names are resolved in folders; always on.
constexpr bool kFollowAliases = true;

// The path table.
void path_table_init(long slots);
void path_allocate_internal(long slots);
// Copies the folder record of the id (0: the default folder); false for an
// id that does not resolve.
bool path_indexlookup(short path, t_pathobject *copy);
short pathobject_lookup(t_pathobject *po);
short path_newfrompathobject(t_pathobject *po);
short pathobject_genpath_pack(t_pathobject *po);
short pathobject_genpath_dir(t_pathobject *po);
short path_getpath_pack(short path, const char *name, short *outpath);

// Folder records.
t_symbol *pathobject_revlowerhash(const char *pathname);
bool pathobject_equal(t_pathobject *a, t_pathobject *b);
// Makes path text and key from the reference when they are missing.
void pathobject_maketext(t_pathobject *po);
void pathobject_cleartext(t_pathobject *po);
void pathobject_fromref(t_pathobject *po, const platform_fileref *ref);
short pathobject_fromstring(t_pathobject *po, const char *pathname);
short pathobject_topotentialname(t_pathobject *po, const char *name, char *out, short check);
short pathobject_subfolder(const t_pathobject *po, const char *name, t_pathobject *out);
short pathobject_getname(t_pathobject *po, char *name);
short pathobject_tostring(t_pathobject *po, char *out);
short pathobject_parse(const char *pathname, t_pathobject *po, char *filename, long flags);
short pathobject_getfileinfo(const t_pathobject *po, const char *name, t_fileinfo *info, const uint32_t *types,
                             short count, short pkgtest);
// The folder record of an item's parent folder.
short pathobject_parentof(const platform_fileref *item, t_pathobject *out);

// File references.
short fileref_fromfsref_catinfo_doit(t_fileref *r, const platform_fileref *ref, const platform_catinfo *cat,
                                     const char *name, t_pathobject *parent, bool follow);
short fileref_fromstring_impl(t_fileref *r, const char *pathname, bool follow);
short pathobject_getfileref_name_doit(t_pathobject *po, t_fileref *r, const char *name, bool follow);
short fileref_frompath(t_fileref *r, short path, const char *name);
short fileref_resolvealias(t_fileref *r, bool chains, bool *isfolder, bool *wasalias);
long fileref_ispackage(t_fileref *r);
short fileref_getname(t_fileref *r, char *name);
uint32_t fileref_getfiletype(t_fileref *r, bool pkgtest);
short fileref_getdatesandsize(t_fileref *r, uint64_t *modified, uint64_t *accessed, uint64_t *created,
                              uint64_t *size);
short path_resolvefile_pack(char *name, short path, short *outpath, bool packages_as_files);
// Opens the file a reference (from a folder walk, say) already names, so
// its name is not resolved in its folder again; a folder is refused.
short path_opensysfile_fileref(const t_fileref *r, t_filehandle *f, short perm);

// Four-character codes.
constexpr uint32_t path_fourcc(const char (&s)[5])
{
    return static_cast<uint32_t>(static_cast<unsigned char>(s[0])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[2])) << 8 | static_cast<unsigned char>(s[3]);
}

// The POSIX path of the folder of a path id (0: the default folder) or of
// the named item in it, whether or not the item exists; false when the id
// names no folder.
bool path_posixname(short path, const char *name, std::string *out);
// The path id of the folder at a POSIX path (made first when create is
// set); 0 when it is no folder.
short path_folder_fromposix(const std::string &posix, bool create);
