// Opening collectives as volumes: from a file, from an open file handle or
// built in memory, and the load-at-open step that hands their documents on.
#include "core/path/collectives/xpcoll.h"

#include "core/object/messages/dispatch.h"
#include "core/object/interfaces/xpcoll_interface.h"
#include "core/path/files/fileformat.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <atomic>
#include <cstring>

namespace {

// Turns a file, an open handle or a block of memory into a collective whose entries can be read.
// The opening functions read the directory or build a single entry, unpack the assets, and then
// run_load passes suitable entries to the installed load hook. Each result goes through hand_on to
// the client callback, or else as a message to the loaded object. Hook and callback must therefore
// be set before a load starts.
constexpr uint32_t TYPE_COLLECTIVE = xp_tag("zv@c");

// Null until xpcoll_setloadhook is called; load_entry then hands on a null object instead of
// loading.
std::atomic<xpcoll_loadhook> s_loadhook{nullptr};

// The directory of a new collective; false (collective freed, the file
// closed only when it is ours) after the opening error.
bool read_directory(t_xpcoll *x, const char *name, bool closefile)
{
    long err = xpcoll_loaddirectory(x);
    if (!err)
        return true;
    error("%s: error %ld making directory", name, err);
    if (!closefile)
        x->c_file = nullptr; // the caller's file stays open for the caller
    xpcoll_free(x);
    return false;
}

void hand_on(t_xpcoll *x, t_object *loaded)
{
    // A client callback takes over completely and is called even when nothing was loaded, so it
    // must accept a null object. The message below is sent only to a real object.
    if (x->c_clientarg && x->c_clientfn) {
        x->c_clientfn(x->c_clientarg, x, loaded);
        return;
    }
    if (!loaded)
        return;
    // 1 only in a standalone application whose top-level patchers can't be closed.
    long pinned = xpcoll_isstandalone() && g_cantclosetoplevelpatchers ? 1 : 0;
    object_method(loaded, gensym("frontcoll"), x, reinterpret_cast<void *>(pinned));
}

void load_entry(t_xpcoll *x, t_xpcentry *e, uint32_t type)
{
    xpcoll_loadhook hook = s_loadhook.load();
    t_object *loaded = hook ? hook(e->e_storedname ? e->e_storedname->s_name : "", x->c_volid, type) : nullptr;
    hand_on(x, loaded);
}

bool loads_at_open(uint32_t type)
{
    return type == xp_tag("JSON") || type == xp_tag("TEXT") || type == xp_tag("zovb");
}

void run_load(t_xpcoll *x, long loadarg, void *loaddata)
{
    // Keeps the collective alive if a loaded document drops its own reference to it.
    xpcoll_reference(x);
    // Stored before the first entry loads, so that code run by the hook can read them from the
    // collective.
    x->c_loadarg = loadarg;
    x->c_loaddata = loaddata;
    x->c_loading = 1;
    // Copied: a load may add entries (or open more collectives).
    std::vector<t_xpcentry *> entries = *x->c_entries;
    // These entries go first and need no load flag. The asterisk is an ordinary character here:
    // "init*a" matches, "initial" does not.
    for (t_xpcentry *e : entries)
        if (e->e_type == xp_tag("TEXT") && e->e_name && std::strncmp(e->e_name->s_name, "init*", 5) == 0)
            load_entry(x, e, xp_tag("TEXT"));
    // Both the flag and a loadable type are needed; flagged entries of other types are passed
    // over.
    for (t_xpcentry *e : entries)
        if ((e->e_flags & XPCOLL_FLAG_LOAD) && loads_at_open(e->e_type))
            load_entry(x, e, e->e_type);
    x->c_loading = 0;
    --x->c_refcount; // dropped without freeing: a collective opened to load stays
}

} // namespace

extern "C" {

void xpcoll_setloadhook(xpcoll_loadhook hook)
{
    s_loadhook.store(hook);
}

t_xpcoll *xpcoll_newfile(const char *name, short path, short perm)
{
    t_filehandle f = nullptr;
    // Only opens the file and makes the collective around it; reading the directory is left to the
    // caller. The handle is closed again if no collective could be made.
    if (!name || path_opensysfile(name, path, &f, perm))
        return nullptr;
    t_xpcoll *x = xpcoll_new(gensym(name), path, f, true);
    if (!x)
        sysfile_close(f);
    return x;
}

t_xpcoll *xpcoll_open(const char *name, short path, uint32_t type, long load, long loadarg, void *loaddata)
{
    // Resource files do not exist here: only collective files open.
    t_xpcoll *x = type == TYPE_COLLECTIVE ? xpcoll_newfile(name, path, PATH_READ_PERM) : nullptr;
    if (!x) {
        error("%s: error opening file", name ? name : "");
        return nullptr;
    }
    if (!read_directory(x, name, true))
        return nullptr;
    // Comes before the load, so that documents can find the unpacked files while they open.
    xpcoll_copyassets(x);
    if (load)
        run_load(x, loadarg, loaddata);
    return x;
}

t_xpcoll *xpcoll_opensysfile(const char *name, uint32_t type, t_filehandle f, long load, long loadarg,
                             void *loaddata)
{
    if (!f)
        return nullptr;
    t_xpcoll *x = xpcoll_new(gensym(name ? name : ""), XPCOLL_MEMORY_PATH, f, true);
    // On failure the handle still belongs to the caller, as it does when the directory can't be
    // read.
    if (!x)
        return nullptr;
    // Files of these types have a directory. Anything else is wrapped as a collective with one
    // entry covering the whole file.
    if (type == xp_tag("zovc") || type == TYPE_COLLECTIVE || type == xp_tag("zvfr")) {
        if (!read_directory(x, name ? name : "", false))
            return nullptr;
    } else {
        t_ptr_uint length = 0;
        sysfile_geteof(f, &length);
        t_xpcentry *e = xpcoll_newentry(x);
        if (e) {
            e->e_size = length > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(length);
            e->e_type = type;
            e->e_storedname = gensym(name ? name : "");
            e->e_name = xpcoll_lowername(name ? name : "");
            // Marks the single entry for run_load, which still loads it only if its type is one of
            // those in loads_at_open.
            e->e_flags = XPCOLL_FLAG_LOAD;
        }
    }
    xpcoll_copyassets(x);
    if (load)
        run_load(x, loadarg, loaddata);
    return x;
}

t_xpcoll *xpcoll_fromnameddata(t_handle h, long create, const char *name)
{
    if (!name)
        return nullptr;
    // An existing collective is returned whatever h and create are, so passing a null handle works
    // as a plain lookup.
    if (t_xpcoll *found = xpcoll_findname(xpcoll_lowername(name)))
        return found;
    if (!h || !create)
        return nullptr;
    t_handle mem = sysmem_newhandle(0);
    t_filehandle f = nullptr;
    // From here the file owns mem, so closing f frees the memory too; the failure paths below must
    // not free it again.
    if (!mem || sysfile_openhandle(mem, SYSFILE_WRITE | SYSFILE_GROW | SYSFILE_OWN_HANDLE, &f)) {
        sysmem_freehandle(mem);
        return nullptr;
    }
    t_filehandle source = nullptr;
    // The caller's handle is only read, and SYSFILE_NO_FREE keeps it alive when source is closed.
    if (sysfile_openhandle(h, SYSFILE_NO_FREE, &source)) {
        sysfile_close(f);
        return nullptr;
    }
    t_xpcoll *x = xpcoll_new(symbol_unique(), XPCOLL_MEMORY_PATH, f, true);
    if (!x) {
        sysfile_close(source);
        sysfile_close(f);
        return nullptr;
    }
    xpcoll_setcloseclock(x);
    uint32_t type = 0;
    fileformat_type(name, &type);
    t_xpcentry *e = xpcoll_addfilehandle(x, name, source, type, 0, 0);
    // The bytes have been copied into the collective's own memory by now, so the source is closed
    // whether or not the entry was made.
    sysfile_close(source);
    if (!e) {
        xpcoll_free(x);
        return nullptr;
    }
    return x;
}

long xpcoll_load(t_xpcoll *x, long loadarg, void *loaddata)
{
    if (!x)
        return 0;
    xpcoll_copyassets(x);
    run_load(x, loadarg, loaddata);
    return 0;
}

// xpcoll_open and xpcoll_opensysfile run their loads before returning the collective. To have the
// callback see them, open with load 0, set it here and then call xpcoll_load.
void xpcoll_setclientcallback(t_xpcoll *x, void *arg, xpcoll_clientfn fn)
{
    if (!x)
        return;
    x->c_clientarg = arg;
    x->c_clientfn = fn;
}

}
