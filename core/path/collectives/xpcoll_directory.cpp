// Reading a collective's directory: the header's offset, the "dlst" chunk
// there and one entry per "dire" chunk inside it.
#include "core/path/collectives/xpcoll.h"

#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/systime.h"

#include <atomic>
#include <string>

namespace {

std::atomic<bool> s_debug{false};

std::string typetext(uint32_t t)
{
    if (!t)
        return "<zero>";
    return {char(t >> 24), char(t >> 16), char(t >> 8), char(t)};
}

void debug_date(uint32_t seconds)
{
    if (!seconds) {
        cpost("  file mod date is zero\n");
        return;
    }
    t_datetime d{};
    systime_secondstodate(seconds, &d);
    cpost("  file mod date: %d/%d/%d, %d:%d:%d\n", int(d.month), int(d.day), int(d.year), int(d.hour),
          int(d.minute), int(d.second));
}

t_symbol *string_field(t_xpchunk *field)
{
    char text[XPCOLL_TEXT_MAX + 1];
    xpcoll_getchunkstring(field, text);
    return gensym(text);
}

// One field chunk into the entry; unknown tags and numbers without 4 bytes
// are skipped.
void read_field(t_xpcentry *e, t_xpchunk *field, bool debug)
{
    uint32_t tag = field->tag;
    bool is_text = tag == xp_tag("fnam") || tag == xp_tag("rnam") || tag == xp_tag("auth");
    if (is_text) {
        t_symbol *s = string_field(field);
        if (tag == xp_tag("fnam")) {
            e->e_storedname = s;
            e->e_name = xpcoll_lowername(s->s_name);
            if (debug)
                cpost("  filename: %s\n", s->s_name);
        } else if (tag == xp_tag("rnam")) {
            e->e_resname = s;
            if (debug)
                cpost("  resource name: %s\n", s->s_name);
        } else {
            e->e_author = s;
            if (debug)
                cpost("  author info: %s\n", s->s_name);
        }
        return;
    }
    if (field->size < 4)
        return;
    uint32_t v = xp_be32(field->data);
    switch (tag) {
    case xp_tag("type"):
        e->e_type = v == xp_tag("xcfm") ? xp_tag("iLaF") : v;
        if (debug)
            cpost("  filetype: %s\n", typetext(e->e_type).c_str());
        break;
    case xp_tag("sz32"):
        e->e_size = v;
        if (debug)
            cpost("  size: %ld\n", long(v));
        break;
    case xp_tag("of32"):
        e->e_offset = v;
        if (debug)
            cpost("  offset: %ld\n", long(v));
        break;
    case xp_tag("vers"):
        e->e_version = int32_t(v);
        if (debug && v)
            cpost("  version: %ld\n", e->e_version);
        break;
    case xp_tag("rsrc"):
        e->e_restype = v;
        if (debug)
            cpost("  resource type: %s\n", typetext(v).c_str());
        break;
    case xp_tag("rsid"):
        e->e_resid = static_cast<short>(v);
        if (debug)
            cpost("  resource id: %d\n", int(e->e_resid));
        break;
    case xp_tag("crea"):
        e->e_creator = v;
        if (debug && v)
            cpost("  creator type: %s\n", typetext(v).c_str());
        break;
    case xp_tag("cvrs"):
        e->e_creatorversion = int32_t(v);
        if (debug && v)
            cpost("  creator version: %d\n", int(e->e_creatorversion));
        break;
    case xp_tag("comp"):
        e->e_compression = int32_t(v);
        if (debug && v)
            cpost("  compression data: %lx\n", static_cast<unsigned long>(v));
        break;
    case xp_tag("flag"):
        e->e_flags = int32_t(v);
        if (debug && v)
            cpost("  item flags: %lx\n", static_cast<unsigned long>(v));
        break;
    case xp_tag("mdat"):
        e->e_moddate = v;
        if (debug)
            debug_date(v);
        break;
    case xp_tag("cksm"):
        e->e_checksum = int32_t(v);
        if (debug && v)
            cpost("  checksum: %ld\n", e->e_checksum);
        break;
    default:
        break;
    }
}

long fail(t_xpcoll *x, bool debug, const char *what, long err)
{
    if (debug)
        cpost("xpcoll %lx (%s) error %ld %s\n", reinterpret_cast<unsigned long>(x), x->c_name->s_name, err, what);
    return err ? err : -1;
}

} // namespace

extern "C" {

void xpcoll_setdebug(long on)
{
    s_debug = on != 0;
}

long xpcoll_loaddirectory(t_xpcoll *x)
{
    if (!x || !x->c_file)
        return -1;
    bool debug = s_debug;
    uint64_t offset = 0;
    if (xpcoll_readheader(x, &offset))
        return fail(x, debug, "getting header", -1);
    if (debug)
        cpost("xpcoll %lx (%s) reading directory: starts at offset %ld\n", reinterpret_cast<unsigned long>(x),
              x->c_name->s_name, long(offset));
    if (sysfile_setpos(x->c_file, SYSFILE_FROMSTART, 0))
        return fail(x, debug, "seeking to zero", -1);
    t_ptr_uint eof = 0;
    if (sysfile_geteof(x->c_file, &eof) || offset > eof ||
        sysfile_setpos(x->c_file, SYSFILE_FROMMARK, static_cast<t_ptr_int>(offset))) {
        if (debug)
            cpost("xpcoll %lx (%s) error %d seeking to %ld\n", reinterpret_cast<unsigned long>(x),
                  x->c_name->s_name, -1, long(offset));
        return -1;
    }
    t_xpchunk dir;
    if (xpcoll_getchunk(x, nullptr, &dir))
        return fail(x, debug, "getting directory chunk", -1);
    if (dir.tag != xp_tag("dlst")) {
        if (debug)
            cpost("the first chunk is %s, not dlst, bailing\n", typetext(dir.tag).c_str());
        xpcoll_freechunk(&dir);
        return -1;
    }
    // Entries are made only once the whole directory is known to be sound,
    // so a bad chunk leaves the collective as it was.
    std::vector<t_xpchunk> entries;
    t_xpchunk item;
    long err;
    while ((err = xpcoll_getchunk(x, &dir, &item)) == 0) {
        if (item.tag != xp_tag("dire"))
            continue;
        entries.push_back(item);
        t_xpchunk probe = item;
        t_xpchunk field;
        long ferr;
        while ((ferr = xpcoll_getchunk(x, &probe, &field)) == 0) {
        }
        if (ferr == XPCHUNK_BAD) {
            err = XPCHUNK_BAD;
            break;
        }
    }
    if (err == XPCHUNK_BAD) {
        xpcoll_freechunk(&dir);
        return fail(x, debug, "getting directory chunk", -1);
    }
    for (t_xpchunk &entry : entries) {
        if (debug)
            cpost("--- chunk type %s:\n", typetext(entry.tag).c_str());
        t_xpcentry *e = xpcoll_newentry(x);
        if (!e)
            break;
        t_xpchunk field;
        while (xpcoll_getchunk(x, &entry, &field) == 0)
            read_field(e, &field, debug);
        if (debug)
            cpost("-------\n");
    }
    if (debug)
        cpost("---- end of directory for %lx (%s)\n", reinterpret_cast<unsigned long>(x), x->c_name->s_name);
    xpcoll_freechunk(&dir);
    return 0;
}

}
