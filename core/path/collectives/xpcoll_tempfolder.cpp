// The application-wide collective folder "zvt", each collective's own
// temporary folder and the path cache over it, through which lookups find
// the files unpacked there.
#include "core/path/collectives/xpcoll.h"

#include "core/path/paths/pathcache.h"
#include "core/path/paths/pathlist.h"
#include "core/path/paths/pathobject.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Gives collectives real folders to unpack into and a way to find what was put there.
// xpcoll_createtempfolder must succeed in making the shared folder first, as its id in s_zvt is
// what the per-collective folders are created under. Each collective then gets its own folder on
// first request, and a cache of that folder and its subfolders answers xpcoll_tempcache_locate.
// The cache is rebuilt on request and is freed together with the folder.
short s_zvt = 0;

// The collective's name without its suffix (a leading "." is kept).
std::string stem_of(const char *name)
{
    std::string stem(name ? name : "");
    if (stem.size() > XPCOLL_TEXT_MAX)
        stem.resize(XPCOLL_TEXT_MAX);
    // Only the last suffix goes: "my.tool.zvf" gives "my.tool". ".zvf" stays whole, since its dot
    // is at position 0 and the stem would otherwise be empty.
    size_t dot = stem.rfind('.');
    if (dot != std::string::npos && dot > 0)
        stem.resize(dot);
    // The name is used as one folder name: no separator may split it.
    for (char &c : stem)
        if (c == '/')
            c = '_';
    return stem;
}

long add_subfolder(t_pathlink **list, t_pathobject *sub, short, short)
{
    // The list argument is really the cache, cast by xpcoll_buildpathcache_addfolder to fit the
    // callback type; the two casts must match.
    auto *cache = reinterpret_cast<t_pathcache_fast *>(list);
    short id = pathobject_genpath_dir(sub);
    // Folders without an id or already in the cache are passed over, and 1 is returned only when
    // adding fails.
    if (!id || pathcache_fast_containsfolder(cache, id))
        return 0;
    return pathcache_fast_addfolder(cache, id) == 0 ? 1 : 0;
}

} // namespace

extern "C" {

void xpcoll_createtempfolder(void)
{
    short temp = path_tempfolder();
    char tempname[MAX_PATH_CHARS] = "";
    path_topathname(temp, "", tempname);
    short zvt = 0;
    if (short err = temp ? path_createfolder(temp, "zvt", &zvt) : -1) {
        cpost("error %d creating folder '%s' in '%s'\n", err, "zvt", tempname);
        return;
    }
    // Set before the write test below, so the folder remains in use even if that test fails.
    s_zvt = zvt;
    if (path_exists(zvt, "oobo")) {
        cpost("error locating temporary folder\n");
        return;
    }
    t_filehandle f = nullptr;
    char one = 1;
    t_ptr_uint n = 1;
    // Writing a single byte shows that the folder can be written to; n is checked because a write
    // may store less than asked.
    bool written = path_createsysfile("oobo", zvt, 0, &f) == 0 && sysfile_write(f, &n, &one) == 0 && n == 1;
    if (f)
        sysfile_close(f);
    if (!written)
        cpost("could not write file in temporary folder '%s'\n", tempname);
}

short xpcoll_zvtpath(void)
{
    return s_zvt;
}

short xpcoll_temppath_forinstance(t_xpcoll *x)
{
    // An existing folder is returned as it is. The result is 0 when the collective has no volume
    // id or there is no shared folder.
    if (!x || !x->c_volid || x->c_temppath || !s_zvt)
        return x ? x->c_temppath : 0;
    char name[MAX_PATH_CHARS];
    // The unique part keeps two collectives of the same name, or two openings of one file, from
    // sharing a folder that either of them would later delete.
    std::snprintf(name, sizeof name, "%s_coll_%s", stem_of(x->c_name->s_name).c_str(), symbol_unique()->s_name);
    short path = 0;
    // A failure leaves 0, so the next call tries again.
    x->c_temppath = path_createnewfolder(s_zvt, name, &path) == 0 ? path : 0;
    return x->c_temppath;
}

void xpcoll_deletetempfolder(t_xpcoll *x)
{
    if (x->c_tempcache)
        pathcache_fast_free(static_cast<t_pathcache_fast *>(x->c_tempcache));
    x->c_tempcache = nullptr;
    if (!x->c_temppath)
        return;
    char name[MAX_PATH_CHARS] = "";
    short parent = 0;
    // The folder is deleted by name within its parent, so an empty name must not get through.
    if (path_getname(x->c_temppath, name, &parent) == 0 && *name)
        path_deletefolder(parent, name);
    // Cleared so that a second call does nothing and a later request makes a new folder.
    x->c_temppath = 0;
}

void xpcoll_buildpathcache_addfolder(t_xpcoll *x, short path)
{
    if (!x || !path)
        return;
    if (!x->c_tempcache)
        x->c_tempcache = pathcache_fast_new(0);
    auto *cache = static_cast<t_pathcache_fast *>(x->c_tempcache);
    // A folder already in the cache is not walked again.
    if (!cache || pathcache_fast_containsfolder(cache, path))
        return;
    if (pathcache_fast_addfolder(cache, path))
        return;
    path_eachdo(path, add_subfolder, reinterpret_cast<t_pathlink **>(cache), path);
}

// Needed after folders are added to the temporary folder. The old cache is freed, so no pointer to
// it may be kept across this call.
void xpcoll_rebuildtempcache(t_xpcoll *x)
{
    if (!x || !x->c_temppath)
        return;
    if (x->c_tempcache)
        pathcache_fast_free(static_cast<t_pathcache_fast *>(x->c_tempcache));
    x->c_tempcache = nullptr;
    xpcoll_buildpathcache_addfolder(x, x->c_temppath);
}

short xpcoll_tempcache_locate(t_xpcoll *x, const char *name, short *path, uint32_t *type, const uint32_t *types,
                              short count, char *foundname)
{
    // Returns 0 when found and -1 otherwise; on failure the output arguments are left unchanged.
    if (!x || !x->c_tempcache || !name || !*name)
        return -1;
    char found[MAX_PATH_CHARS];
    // The search works on a copy, which may come back changed; that is the name handed out in
    // foundname.
    std::snprintf(found, sizeof found, "%s", name);
    short p = 0;
    uint32_t t = 0;
    if (pathcache_fast_locatefile(static_cast<t_pathcache_fast *>(x->c_tempcache), found, &p, &t, types, count))
        return -1;
    if (path)
        *path = p;
    if (type)
        *type = t;
    // The buffer passed in must have room for MAX_PATH_CHARS characters.
    if (foundname)
        std::strcpy(foundname, found);
    return 0;
}

}
