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
// Whether the application runs as a standalone around its collective.
ZOV_API long xpcoll_isstandalone(void);
// The collective a patcher being loaded came from, searched for the name
// and, when it lacks a wanted suffix, its completions; 0 when found, 1
// otherwise (a low-priority entry counts as not found).
ZOV_API short xpcoll_event_locatefile_collectiveload(char *name, short *path, uint32_t *type, const uint32_t *types,
                                                     short count);
// Arms the delayed release of a collective held in memory.
ZOV_API void xpcoll_setcloseclock(t_xpcoll *x);

}
