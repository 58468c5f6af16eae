// The collective and entry records and the chunk layer shared by the
// reader, the writer and the open list.
#pragma once

#include "zov/object.h"
#include "zov/xpcoll.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct _xpcentry {
    t_object e_ob;
    t_xpcoll *e_coll;
    t_symbol *e_name; // lower case, what lookups compare
    uint32_t e_offset;
    uint32_t e_size;
    uint32_t e_type;
    uint32_t e_restype;
    t_symbol *e_resname;
    short e_resid;
    long e_flags;
    long e_version;
    t_symbol *e_author;
    uint32_t e_creator;
    long e_creatorversion;
    long e_compression;
    long e_checksum;
    t_symbol *e_storedname;
    uint32_t e_moddate;
    short e_diskpath;
    uint32_t e_diskdate;
    uint32_t e_disksize;
    long e_mergeaction;
};

struct _xpcoll {
    t_object c_ob;
    t_symbol *c_name;
    std::vector<t_xpcentry *> *c_entries;
    short c_volid;
    short c_path;
    t_filehandle c_file;
    long c_loadarg;
    void *c_loaddata;
    long c_resfile;
    short c_loading;
    int64_t c_refcount;
    void *c_clientarg;
    xpcoll_clientfn c_clientfn;
    long c_numconflicts;
    long c_numunresolved;
    long c_recount;
    void *c_closeclock;
    short c_temppath;
    void *c_tempcache;
    short c_writeerr; // first failed write of the writer, 0 when none
};

// A chunk: a 4-byte tag, a big-endian length counting its 8-byte head, then
// the data. A chunk read from the file owns its data; one taken from a
// parent points into the parent's.
struct t_xpchunk {
    uint32_t tag = 0;
    const char *data = nullptr;
    size_t size = 0; // data bytes
    size_t pos = 0;  // read position of the chunks inside
    bool owned = false;
};

// The chunk reader's answers besides 0.
constexpr long XPCHUNK_END = -1;
constexpr long XPCHUNK_BAD = -2;

constexpr short XPCOLL_MEMORY_PATH = 32767;
constexpr size_t XPCOLL_TEXT_MAX = 511;

constexpr uint32_t xp_tag(const char (&s)[5])
{
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
           uint32_t(uint8_t(s[3]));
}

uint32_t xp_be32(const char *p);
void xp_putbe32(char *p, uint32_t v);

extern "C" {

// Without a parent: the chunk at the file's position; XPCHUNK_END at the end
// of the file or when the read fails, XPCHUNK_BAD for a length under 8 or
// past the file's end. With one: the next chunk of the parent's data;
// XPCHUNK_END when the data is used up, XPCHUNK_BAD when a chunk does not fit.
ZOV_API long xpcoll_getchunk(t_xpcoll *x, t_xpchunk *parent, t_xpchunk *chunk);
// The text of a string field, at most 511 bytes, conformed; empty when the
// chunk has no data left.
ZOV_API void xpcoll_getchunkstring(t_xpchunk *chunk, char *buffer);
ZOV_API void xpcoll_freechunk(t_xpchunk *chunk);
ZOV_API long xpcoll_readheader(t_xpcoll *x, uint64_t *offset);

// The writer's primitives; a failed write is kept in c_writeerr.
ZOV_API void xpcoll_writebytes(t_xpcoll *x, const void *bytes, size_t n);
ZOV_API void xpcoll_writechunk(t_xpcoll *x, uint32_t tag, void (*writer)(t_xpcoll *, void *), void *arg);
ZOV_API void xpcoll_writechunkstring(t_xpcoll *x, uint32_t tag, const char *text);
ZOV_API void xpcoll_writedirectory(t_xpcoll *x);

// The record: made with no entries and added to the open list with the next
// volume id (0 for a collective being written).
ZOV_API t_xpcoll *xpcoll_new(t_symbol *name, short path, t_filehandle f, bool volume);
ZOV_API t_xpcentry *xpcoll_newentry(t_xpcoll *x);
// A name lowered as lookups compare it (at most 511 characters); null for
// no name.
ZOV_API t_symbol *xpcoll_lowername(const char *name);
// The first open collective the test accepts, in opening order.
ZOV_API t_xpcoll *xpcoll_firstmatching(bool (*test)(t_xpcoll *x, void *arg), void *arg);
// The first open collective with an entry of that lower-case name.
ZOV_API t_xpcoll *xpcoll_findname(t_symbol *lowername);
// Whether the application runs as a standalone around its collective:
// decided on the first call.
ZOV_API long xpcoll_isstandalone(void);
ZOV_API long single_check(void);
// At start-up: records whether the standalone collective is present, and
// (later, on the low-priority queue) opens and loads it for good.
ZOV_API void single_open(void);
ZOV_API void single_checkappforfiles(void);
// The collective a patcher being loaded came from, searched for the name
// and, when it lacks a wanted suffix, its completions; 0 when found, 1
// otherwise (a low-priority entry counts as not found).
ZOV_API short xpcoll_event_locatefile_collectiveload(char *name, short *path, uint32_t *type, const uint32_t *types,
                                                     short count);
// Arms the delayed release of a collective held in memory.
ZOV_API void xpcoll_setcloseclock(t_xpcoll *x);

// Temporary folders: "zvt" in the application's temporary folder, made at
// start-up, holds one folder per open collective and the rebuilt externals.
ZOV_API void xpcoll_createtempfolder(void);
ZOV_API short xpcoll_zvtpath(void);
// The collective's own folder in "zvt", made on first need (most
// collectives never need one, and each folder takes a path id); 0 when it
// cannot be made.
ZOV_API short xpcoll_temppath_forinstance(t_xpcoll *x);
// Frees the cache and deletes the folder with everything in it.
ZOV_API void xpcoll_deletetempfolder(t_xpcoll *x);
ZOV_API void xpcoll_buildpathcache_addfolder(t_xpcoll *x, short path);
// A new cache of the temporary folder and all its subfolders.
ZOV_API void xpcoll_rebuildtempcache(t_xpcoll *x);
// 0 when the temporary-folder cache knows the name: its folder, type and,
// when foundname is given (2,048 bytes), the name as found.
ZOV_API short xpcoll_tempcache_locate(t_xpcoll *x, const char *name, short *path, uint32_t *type,
                                      const uint32_t *types, short count, char *foundname);

// Support files: extracted and unpacked at open into the temporary folder.
ZOV_API void xpcoll_copyassets(t_xpcoll *x);
ZOV_API long xpcoll_extracttotempfolder(t_xpcoll *x, t_xpcentry *e);
ZOV_API void xpcoll_copyassets_folderentry(t_xpcoll *x, t_xpcentry *e, const char *foldername);
// 1 when the "%s/zipfolder" entry was unpacked into the destination.
ZOV_API long xpcoll_unzipfolder(t_xpcoll *x, const char *foldername, short destination);
// 1 when the external's "%s/zipfile" entry was unpacked into the destination.
ZOV_API long xpcoll_unzipmachoextern(t_xpcoll *x, const char *name, short destination);
// Rebuilds the bundle of an external entry in the destination; 0, the
// entry's open error, or -1.
ZOV_API long xpcoll_writemachoextern(t_xpcoll *x, t_xpcentry *e, const char *lowername, const char *name,
                                     short destination, long setdate);
// Copies the entry's folder or bundle from its disk folder; -1 when absent.
ZOV_API long xpcoll_copymachoextern(void *unused, t_xpcentry *e, short destination);
ZOV_API short xpcoll_external_load(const char *name, short path, t_symbol *classname);
// Whether an entry name may become a file name inside a folder (not
// absolute, no ".." part); refused names are posted.
ZOV_API bool xpcoll_safename(t_xpcoll *x, const char *name);
// Creates the file of a relative name (made safe by the caller) in the
// folder, making the folders on its way; 0 and the open handle.
ZOV_API short xpcoll_createfile(const char *name, short folder, uint32_t type, t_filehandle *f);
// Writes the entry's bytes into a new file of that name in the folder (its
// date set when setdate and the entry has one); 0 or an error.
ZOV_API short xpcoll_writeentryfile(t_xpcoll *x, t_xpcentry *e, const char *name, short folder, long setdate);
// Merging into folders and unfreezing devices.
ZOV_API long xpcentry_mergeaction(t_xpcentry *e);
// Also marks the collective for recounting.
ZOV_API void xpcentry_setmergeaction(t_xpcentry *e, long action);
ZOV_API long xpcentry_isconflict(t_xpcentry *e);
ZOV_API long xpcentry_islowpriority(t_xpcentry *e);
// counts[0] conflicts, counts[1] unresolved ones.
ZOV_API void xpcentry_countconflicts(t_xpcentry *e, long *counts);
// counter[0] the action looked for, counter[1] the count.
ZOV_API void xpcentry_countmergeaction(t_xpcentry *e, long *counter);
// 2 x (a low-priority entry is missing on disk) + (one exists).
ZOV_API long xpcoll_initmerge(t_xpcoll *x, long flags);
ZOV_API long xpcoll_numconflicts(t_xpcoll *x);
ZOV_API long xpcoll_numunresolvedconflicts(t_xpcoll *x);
ZOV_API long xpcoll_nummergeaction(t_xpcoll *x, long action);
ZOV_API long xpcoll_nummergeactionusedisk(t_xpcoll *x);
ZOV_API long xpcoll_nummergeactionusecollective(t_xpcoll *x);
ZOV_API long xpcoll_haslowpriority(t_xpcoll *x);
ZOV_API void xpcoll_renameentry(t_xpcoll *x, t_symbol *oldname, t_symbol *newname);
ZOV_API long xpcoll_getentryflags(t_xpcoll *x, t_symbol *name);
ZOV_API void xpcoll_setentryflags(t_xpcoll *x, t_symbol *name, long flags);
ZOV_API long xpcoll_merge(t_xpcoll *x, t_object *patcher, short parent, t_symbol *foldername, long flags);
ZOV_API void xpcoll_addmergemethods(t_class *c);

// The entry of that name, any type, lower-cased first.
ZOV_API t_xpcentry *xpcoll_entrynamed(t_xpcoll *x, const char *name);

}
