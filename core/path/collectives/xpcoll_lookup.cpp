// Finding entries of the open collectives by volume, name and type, and
// opening them in place as file handles.
#include "core/path/collectives/xpcoll.h"

#include "core/object/interfaces/xpcoll_interface.h"
#include "core/path/files/locatefile.h"
#include "core/path/files/suffix_completion.h"
#include "core/path/paths/path_context.h"
#include "zov/attr.h"
#include "zov/eventcontext.h"
#include "zov/logging.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <cstdio>

namespace {

constexpr uint32_t TYPE_EXTERNAL = xp_tag("iLaX");

// Entries in order; hidden ones never match. No name: the main document.
t_xpcentry *match(t_xpcoll *x, t_symbol *lowername, uint32_t type)
{
    if (!x || !x->c_entries)
        return nullptr;
    for (t_xpcentry *e : *x->c_entries) {
        if (e->e_flags & XPCOLL_FLAG_HIDDEN)
            continue;
        if (!lowername) {
            if (e->e_flags & XPCOLL_FLAG_MAIN)
                return e;
        } else if (e->e_name == lowername && (!type || e->e_type == type)) {
            return e;
        }
    }
    return nullptr;
}

bool wanted(uint32_t type, const uint32_t *types, short count)
{
    if (!types || count <= 0)
        return true;
    for (short i = 0; i < count; ++i)
        if (types[i] == type)
            return true;
    return false;
}

t_symbol *key(const char *name)
{
    return name && *name ? xpcoll_lowername(name) : nullptr;
}

// The volume a patcher being loaded came from: the innermost load context
// whose patcher has one.
short loading_volume()
{
    static t_symbol *const ps_vol = gensym("vol"), *const ps_filename = gensym("filename");
    for (t_eventcontext *ec = eventcontext_get(); ec; ec = ec->ec_previous) {
        t_object *patcher = path_eventcontext_loadingpatcher(ec);
        if (!patcher)
            continue;
        t_atom_long vol = object_attr_getlong(patcher, ps_vol);
        if (vol > 0)
            return static_cast<short>(vol);
        t_symbol *file = object_attr_getsym(patcher, ps_filename);
        zovlogger_log(nullptr, 0, "bad trigger of collective load for patcher %s\n", file ? file->s_name : "");
    }
    return 0;
}

} // namespace

extern "C" {

short xpcoll_event_locatefile_collectiveload(char *name, short *path, uint32_t *type, const uint32_t *types,
                                             short count)
{
    short vol = name && *name ? loading_volume() : 0;
    if (!vol)
        return 1;
    short low = 0;
    if (interface_xpcoll_filesearch(name, vol, path, type, types, count, &low) == 0 && !low)
        return 0;
    if (low)
        return 1;
    bool found = each_completion(name, types, count, [&](char *candidate) {
        short candidate_low = 0;
        if (interface_xpcoll_filesearch(candidate, vol, path, type, types, count, &candidate_low))
            return false;
        if (!candidate_low)
            std::strcpy(name, candidate);
        return !candidate_low;
    });
    return found ? 0 : 1;
}

t_xpcentry *xpcoll_getnamedentry(t_xpcoll *x, t_symbol *name)
{
    return match(x, name && *name->s_name ? xpcoll_lowername(name->s_name) : nullptr, 0);
}

t_xpcoll *xpcoll_findname(t_symbol *lowername)
{
    return xpcoll_firstmatching(
        [](t_xpcoll *c, void *name) {
            auto *k = static_cast<t_symbol *>(name);
            return match(c, k, 0) != nullptr ||
                   (k && xpcoll_tempcache_locate(c, k->s_name, nullptr, nullptr, nullptr, 0, nullptr) == 0);
        },
        lowername);
}

t_xpcentry *xpcoll_entrynamed(t_xpcoll *x, const char *name)
{
    return match(x, key(name), 0);
}

short xpcoll_filesearch(char *name, short vol, short *path, uint32_t *type, const uint32_t *types, short count,
                        short *lowpriority)
{
    t_symbol *k = key(name);
    t_xpcoll *x = vol ? xpcoll_fromvolid(vol) : (k ? xpcoll_findname(k) : nullptr);
    if (!x || !x->c_volid)
        return -1;
    if (xpcoll_tempcache_locate(x, name, path, type, nullptr, 0, nullptr) == 0) {
        if (lowpriority)
            *lowpriority = 0;
        return 0;
    }
    t_xpcentry *e = match(x, k, 0);
    if (!e || !wanted(e->e_type, types, count))
        return -1;
    if (xpcoll_isstandalone() && e->e_type == TYPE_EXTERNAL)
        return -1;
    if (type)
        *type = e->e_type;
    if (path)
        *path = x->c_volid;
    if (lowpriority)
        *lowpriority = (e->e_flags & XPCOLL_FLAG_LOWPRIORITY) ? 1 : 0;
    return 0;
}

short xpcoll_gettype(const char *name, short vol, const uint32_t *types, short count, uint32_t *type)
{
    t_xpcoll *x = xpcoll_fromvolid(vol);
    t_symbol *k = key(name);
    if (!x || !k)
        return -1;
    if (xpcoll_tempcache_locate(x, name, nullptr, type, nullptr, 0, nullptr) == 0)
        return 0;
    t_xpcentry *e = match(x, k, 0);
    if (!e || !wanted(e->e_type, types, count))
        return -1;
    if (type)
        *type = e->e_type;
    return 0;
}

long xpcoll_openentry(t_xpcoll *x, t_xpcentry *e, t_filehandle *f)
{
    if (!x || !e || !f || !x->c_file || x->c_resfile)
        return -1;
    t_ptr_uint length = 0;
    // An entry reaching past the collective comes from a damaged directory.
    if (sysfile_geteof(x->c_file, &length) || uint64_t(e->e_offset) + e->e_size > length)
        return -1;
    t_filehandle out = nullptr;
    t_filehandle whole = x->c_file;
    if (whole->f_memory) {
        uint64_t start = whole->f_sectionstart + e->e_offset;
        if (whole->f_flags & SYSFILE_MEM_PTR) {
            if (sysfile_openptrsize(*whole->f_memory + start, e->e_size, 0, &out))
                return -1;
        } else {
            if (sysfile_openhandle(whole->f_memory, SYSFILE_NO_FREE, &out))
                return -1;
            sysfile_subfile(out, start, e->e_size);
        }
    } else {
        if (x->c_path == XPCOLL_MEMORY_PATH || path_opensysfile(x->c_name->s_name, x->c_path, &out, PATH_READ_PERM))
            return -1;
        sysfile_subfile(out, whole->f_sectionstart + e->e_offset, e->e_size);
    }
    xpcoll_reference(x);
    sysfile_setobject(out, &x->c_ob);
    *f = out;
    return 0;
}

long xpcoll_openfile(const char *name, short vol, t_filehandle *f, short perm)
{
    t_xpcoll *x = xpcoll_fromvolid(vol);
    if (!x) {
        if (!name || !*name)
            return -1;
        char found[MAX_PATH_CHARS];
        std::snprintf(found, sizeof found, "%s", name);
        short path = 0;
        uint32_t type = 0;
        if (locatefile_extended(found, &path, &type, nullptr, 0))
            return -1;
        return path_opensysfile(found, path, f, perm);
    }
    char found[MAX_PATH_CHARS];
    short folder = 0;
    if (xpcoll_tempcache_locate(x, name, &folder, nullptr, nullptr, 0, found) == 0) {
        long err = path_opensysfile(found, folder, f, perm);
        if (!err) {
            xpcoll_reference(x);
            sysfile_setobject(*f, &x->c_ob);
        }
        return err;
    }
    t_xpcentry *e = match(x, key(name), 0);
    return e ? xpcoll_openentry(x, e, f) : -1;
}

}
