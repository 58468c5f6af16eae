// Writing a collective: the header, each entry's bytes in the order added,
// and the directory last, every write checked so that a short disk is
// reported when the collective ends rather than found when it is read.
#include "core/path/collectives/xpcoll.h"

#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstring>

namespace {

// Builds a collective file front to back. Beginning a write puts down a header with a zero
// directory offset, the add functions append bytes and remember where they went, and ending it
// writes the directory and fills in the real offset. The first failure is kept in c_writeerr;
// later additions are then refused, and xpcoll_endwrite reports it. A file is therefore complete
// only after xpcoll_endwrite has returned 0.
constexpr uint32_t TYPE_COLLECTIVE = xp_tag("zv@c");

void write_header(t_xpcoll *x, uint64_t offset)
{
    char head[16];
    xp_putbe32(head, TYPE_COLLECTIVE);
    xp_putbe32(head + 4, 16);
    // The directory offset takes 64 bits, high half first: offset 1000 is stored as 0 and then
    // 1000. The header is 16 bytes whatever the offset, so it can be rewritten without moving the
    // entries.
    xp_putbe32(head + 8, uint32_t(offset >> 32));
    xp_putbe32(head + 12, uint32_t(offset));
    xpcoll_writebytes(x, head, sizeof head);
}

void write_number(t_xpcoll *x, uint32_t tag, uint32_t value)
{
    char field[12];
    xp_putbe32(field, tag);
    // The length covers the whole field: 4 bytes of tag, 4 of length and 4 of value.
    xp_putbe32(field + 4, sizeof field);
    xp_putbe32(field + 8, value);
    xpcoll_writebytes(x, field, sizeof field);
}

void write_entry(t_xpcoll *x, void *arg)
{
    auto *e = static_cast<t_xpcentry *>(arg);
    write_number(x, xp_tag("type"), e->e_type);
    // An empty name gets no field at all; the author, creator, version and compression below are
    // likewise left out when empty or zero.
    if (e->e_storedname && *e->e_storedname->s_name)
        xpcoll_writechunkstring(x, xp_tag("fnam"), e->e_storedname->s_name);
    write_number(x, xp_tag("sz32"), e->e_size);
    write_number(x, xp_tag("of32"), e->e_offset);
    write_number(x, xp_tag("vers"), uint32_t(e->e_version));
    if (e->e_type == xp_tag("rsrc")) {
        write_number(x, xp_tag("rsrc"), e->e_restype);
        // Goes through 16 bits first so that a negative id is not widened: -1 is written as 65535,
        // not 4294967295.
        write_number(x, xp_tag("rsid"), uint32_t(uint16_t(e->e_resid)));
        if (e->e_resname && *e->e_resname->s_name)
            xpcoll_writechunkstring(x, xp_tag("rnam"), e->e_resname->s_name);
    }
    if (e->e_author && *e->e_author->s_name)
        xpcoll_writechunkstring(x, xp_tag("auth"), e->e_author->s_name);
    if (e->e_creator)
        write_number(x, xp_tag("crea"), e->e_creator);
    if (e->e_creatorversion)
        write_number(x, xp_tag("cvrs"), uint32_t(e->e_creatorversion));
    if (e->e_compression)
        write_number(x, xp_tag("comp"), uint32_t(e->e_compression));
    write_number(x, xp_tag("flag"), uint32_t(e->e_flags));
    write_number(x, xp_tag("mdat"), e->e_moddate);
}

void write_entries(t_xpcoll *x, void *)
{
    for (t_xpcentry *e : *x->c_entries)
        xpcoll_writechunk(x, xp_tag("dire"), write_entry, e);
}

// The position the next entry's bytes go to, or false (and the error kept)
// when n bytes from there would not fit the 32-bit fields.
bool entry_start(t_xpcoll *x, uint64_t n, uint32_t *offset)
{
    // After an earlier failure the file's contents are incomplete, so nothing more is added.
    if (x->c_writeerr)
        return false;
    t_ptr_uint pos = 0;
    // Written as a subtraction because pos + n could overflow. At position 4294967290 only 5 bytes
    // remain, so an entry of 10 is refused.
    if (sysfile_getpos(x->c_file, &pos) || pos > UINT32_MAX || n > UINT32_MAX - pos) {
        x->c_writeerr = ERR_FAILED;
        return false;
    }
    *offset = static_cast<uint32_t>(pos);
    return true;
}

// Called once the bytes are in the file, so a failed write leaves no entry pointing at partial
// data.
t_xpcentry *add_entry(t_xpcoll *x, const char *name, uint32_t offset, uint32_t size, uint32_t type, long flags,
                      uint32_t moddate)
{
    t_xpcentry *e = xpcoll_newentry(x);
    if (!e)
        return nullptr;
    e->e_offset = offset;
    e->e_size = size;
    e->e_type = type;
    e->e_storedname = gensym(name ? name : "");
    e->e_name = xpcoll_lowername(name);
    e->e_flags = flags;
    e->e_moddate = moddate;
    return e;
}

} // namespace

extern "C" {

long xpcoll_beginwrite(const char *name, short path, t_xpcoll **x)
{
    t_filehandle f = nullptr;
    short err = path_createsysfile(name, path, TYPE_COLLECTIVE, &f);
    if (err) {
        error("%s: can't create file error %d", name, int(err));
        return -1;
    }
    // The function called here does not close the handle when it fails, so that is done by the one
    // who opened it.
    if (xpcoll_beginwritetofilehandle(name, path, f, x)) {
        sysfile_close(f);
        return -1;
    }
    return 0;
}

long xpcoll_beginwritetofilehandle(const char *name, short path, t_filehandle f, t_xpcoll **x)
{
    if (!f || !x)
        return -1;
    *x = nullptr;
    // Whatever the file held is discarded; offsets are counted from an empty file.
    sysfile_seteof(f, 0);
    sysfile_setpos(f, SYSFILE_FROMSTART, 0);
    t_xpcoll *c = xpcoll_new(gensym(name ? name : ""), path, f, false);
    if (!c)
        return -1;
    // The zero offset holds the place until xpcoll_writedirectory knows where the directory
    // starts. A failed write here shows up in xpcoll_endwrite, not in this result.
    write_header(c, 0);
    *x = c;
    return 0;
}

t_xpcentry *xpcoll_addhandle(t_xpcoll *x, t_handle h, const char *name, uint32_t type, uint32_t restype,
                             short resid, long flags, uint32_t moddate)
{
    if (!x || !x->c_file || !h)
        return nullptr;
    size_t size = sysmem_handlesize(h);
    uint32_t offset = 0;
    if (!entry_start(x, size, &offset))
        return nullptr;
    // Locked so that the memory behind *h can't move during the write; the earlier lock state is
    // put back afterwards.
    long locked = sysmem_lockhandle(h, 1);
    xpcoll_writebytes(x, *h, size);
    sysmem_lockhandle(h, locked);
    if (x->c_writeerr)
        return nullptr;
    // An entry with a resource type is also marked hidden, in addition to the caller's flags.
    t_xpcentry *e = add_entry(x, name, offset, static_cast<uint32_t>(size), type,
                              restype ? flags | XPCOLL_FLAG_HIDDEN : flags, moddate);
    if (e) {
        e->e_restype = restype;
        e->e_resid = resid;
    }
    return e;
}

t_xpcentry *xpcoll_addfilehandle(t_xpcoll *x, const char *name, t_filehandle f, uint32_t type, uint32_t moddate,
                                 long flags)
{
    if (!x || !x->c_file || !f)
        return nullptr;
    t_ptr_uint size = 0;
    uint32_t offset = 0;
    // The whole file is copied, wherever the caller's position was, and that position is not
    // restored.
    if (sysfile_geteof(f, &size) || sysfile_setpos(f, SYSFILE_FROMSTART, 0)) {
        if (!x->c_writeerr)
            x->c_writeerr = ERR_FAILED;
        return nullptr;
    }
    if (!entry_start(x, size, &offset))
        return nullptr;
    // Copies in pieces of at most 64 KB: 150000 bytes go as 65536, 65536 and 18928. An empty file
    // gives an empty buffer, skips the loop and still gets an entry.
    std::vector<char> buffer(size < 65536 ? size_t(size) : 65536);
    for (t_ptr_uint left = size; left && !x->c_writeerr;) {
        t_ptr_uint n = left < buffer.size() ? left : buffer.size();
        t_ptr_uint got = n;
        if (sysfile_read(f, &got, buffer.data()) || got != n) {
            x->c_writeerr = ERR_FAILED; // the entry would come out short
            break;
        }
        xpcoll_writebytes(x, buffer.data(), n);
        left -= n;
    }
    if (x->c_writeerr)
        return nullptr;
    return add_entry(x, name, offset, static_cast<uint32_t>(size), type, flags, moddate);
}

void xpcoll_writedirectory(t_xpcoll *x)
{
    t_ptr_uint end = 0;
    // The end of the entry data is where the directory will begin, so it must be known before the
    // header is rewritten.
    if (sysfile_setpos(x->c_file, SYSFILE_FROMLEOF, 0) || sysfile_getpos(x->c_file, &end)) {
        if (!x->c_writeerr)
            x->c_writeerr = ERR_FAILED;
        return;
    }
    if (sysfile_setpos(x->c_file, SYSFILE_FROMSTART, 0) && !x->c_writeerr)
        x->c_writeerr = ERR_FAILED;
    write_header(x, end);
    // Back to the end of the data, since the directory would otherwise be written over the first
    // entry.
    if (sysfile_setpos(x->c_file, SYSFILE_FROMSTART, static_cast<t_ptr_int>(end)) && !x->c_writeerr)
        x->c_writeerr = ERR_FAILED;
    // Each list level is written by a callback: write_entries makes one chunk per entry and
    // write_entry fills it.
    xpcoll_writechunk(x, xp_tag("dlst"), write_entries, nullptr);
}

long xpcoll_endwrite(t_xpcoll *x)
{
    if (!x || !x->c_file)
        return -1;
    xpcoll_writedirectory(x);
    if (x->c_closeclock) {
        object_free(x->c_closeclock);
        x->c_closeclock = nullptr;
    }
    short err = x->c_writeerr;
    // The file is closed even after an error. A failure to close counts as well, but an earlier
    // error is the one reported.
    if (sysfile_close(x->c_file) && !err)
        err = ERR_FAILED;
    // Cleared so that the closed handle is not used again: further additions are refused and a
    // second call returns -1. The collective itself is not freed here.
    x->c_file = nullptr;
    if (err) {
        error("error %d writing %s", int(err), x->c_name->s_name);
        return -1;
    }
    return 0;
}

}
