// Externals stored in collectives: their bundles rebuilt on disk (from a
// zipped bundle or from their pieces) and loaded from the "zvt" folder,
// unless a valid copy elsewhere on the search path is preferable.
#include "core/path/collectives/xpcoll.h"

#include "core/object/classes/external_load.h"
#include "core/path/files/fileformat.h"
#include "core/path/files/locatefile.h"
#include "platform/bundle/bundle.h"
#include "platform/zip/zip_archive.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string base_of(const char *name)
{
    char base[MAX_PATH_CHARS];
    std::snprintf(base, sizeof base, "%s", name);
    const uint32_t external = FILETYPE_EXTERNAL;
    fileformat_stripsuffix(base, &external, 1);
    return base;
}

// The pieces of an external, found before anything is made.
struct pieces {
    t_xpcentry *plist = nullptr;
    t_xpcentry *executable = nullptr;
    t_xpcentry *resource = nullptr;
    std::vector<std::pair<t_xpcentry *, std::string>> resfiles; // entry, file name in "Resources"
};

// The entry opened and closed again: whether it can be read at all.
long probe(t_xpcoll *x, t_xpcentry *e)
{
    t_filehandle f = nullptr;
    long err = xpcoll_openentry(x, e, &f);
    if (!err)
        sysfile_close(f);
    return err;
}

bool gather(t_xpcoll *x, const std::string &base, pieces *p)
{
    const char *coll = x->c_name->s_name;
    if ((p->plist = xpcoll_entrynamed(x, (base + "/plist").c_str())) && probe(x, p->plist)) {
        error("%s: error opening Info.plist in collective", coll);
        return false;
    }
    p->executable = xpcoll_entrynamed(x, (base + "/executable").c_str());
    if (!p->executable || probe(x, p->executable))
        return false;
    if ((p->resource = xpcoll_entrynamed(x, (base + "/resource").c_str())) && probe(x, p->resource)) {
        error("%s: error opening Resource file in collective", coll);
        return false;
    }
    t_symbol *lower = xpcoll_lowername((base + "/resfile/").c_str());
    size_t prefix = std::strlen(lower->s_name);
    for (t_xpcentry *e : *x->c_entries)
        if (e->e_name && std::strncmp(e->e_name->s_name, lower->s_name, prefix) == 0 && e->e_name->s_name[prefix])
            p->resfiles.emplace_back(e, e->e_name->s_name + prefix);
    return true;
}

void write_pkginfo(short contents)
{
    t_filehandle f = nullptr;
    if (path_createsysfile("PkgInfo", contents, 0, &f))
        return;
    t_ptr_uint n = 8;
    sysfile_write(f, &n, "iLaX????");
    sysfile_close(f);
}

// Writes the bundle's content; only a missing executable fails it.
long build(t_xpcoll *x, const pieces &p, const std::string &base, short bundle)
{
    short contents = 0, linux_folder = 0, resources = 0;
    if (path_createfolder(bundle, "Contents", &contents) || path_createfolder(contents, "Linux", &linux_folder))
        return -1;
    if (p.plist) {
        xpcoll_writeentryfile(x, p.plist, "Info.plist", contents, 0);
        write_pkginfo(contents);
    }
    // The executable's name is what the loader will look for: the plist's
    // "CFBundleExecutable", else NAME.so.
    char folder[MAX_PATH_CHARS];
    if (path_toabsolutesystempath(bundle, nullptr, folder))
        return -1;
    std::string executable = platform_bundle_executable(std::string(folder));
    std::string leaf = executable.substr(executable.find_last_of('/') + 1);
    if (leaf.empty() || !zip_name_is_safe(leaf) || xpcoll_writeentryfile(x, p.executable, leaf.c_str(), linux_folder, 0))
        return -1;
    if ((p.resource || !p.resfiles.empty()) && path_createfolder(contents, "Resources", &resources) == 0) {
        if (p.resource)
            xpcoll_writeentryfile(x, p.resource, (base + ".rsrc").c_str(), resources, 0);
        for (const auto &[e, file] : p.resfiles) {
            if (xpcoll_writeentryfile(x, e, file.c_str(), resources, 0)) {
                char where[MAX_PATH_CHARS] = "";
                path_topathname(resources, "", where);
                cpost("error creating file '%s' in temporary folder '%s'\n", file.c_str(), where);
            }
        }
    }
    return 0;
}

} // namespace

extern "C" {

long xpcoll_writemachoextern(t_xpcoll *x, t_xpcentry *e, const char *, const char *name, short destination,
                             long setdate)
{
    if (!x || !e || !name || !*name)
        return -1;
    if (long err = probe(x, e))
        return err;
    // The bundle is one folder of the destination.
    if (!xpcoll_safename(x, name) || std::strchr(name, '/'))
        return -1;
    std::string base = base_of(name);
    if (xpcoll_entrynamed(x, (base + "/zipfile").c_str()))
        return xpcoll_unzipmachoextern(x, name, destination) ? 0 : -1;
    pieces p;
    if (!gather(x, base, &p))
        return -1;
    short bundle = 0;
    if (path_createnewfolder(destination, name, &bundle))
        return -1;
    if (build(x, p, base, bundle)) {
        path_deletefolder(destination, name);
        return -1;
    }
    if (setdate && e->e_moddate)
        path_setfilemoddate(name, destination, e->e_moddate);
    return 0;
}

long xpcoll_copymachoextern(void *, t_xpcentry *e, short destination)
{
    if (!e || !e->e_storedname || e->e_diskpath >= 0)
        return -1;
    const char *name = e->e_storedname->s_name;
    short source = 0;
    if (path_getpath(e->e_diskpath, name, &source))
        return -1;
    return path_copyfolder(source, destination, name, 1, nullptr) ? -1 : 0;
}

short xpcoll_external_load(const char *name, short path, t_symbol *classname)
{
    if (classfilename_verify_version(name, path, classname, 0) < 0) {
        char found[MAX_PATH_CHARS];
        std::snprintf(found, sizeof found, "%s", name);
        short elsewhere = 0;
        uint32_t type = 0;
        const uint32_t external = FILETYPE_EXTERNAL;
        if (locatefile_extended_flags(found, &elsewhere, &type, &external, 1, LOCATEFILE_NO_COLLECTIVES) == 0 &&
            elsewhere != path && classfilename_verify_version(found, elsewhere, classname, 0) >= 0)
            return external_bundleload(nullptr, found, classname, elsewhere) ? -1 : 0;
    }
    return external_bundleload(nullptr, name, classname, path) ? -1 : 0;
}

short xpcoll_extload(const char *name, t_symbol *classname, short vol)
{
    t_xpcoll *x = vol >= 0 ? xpcoll_fromvolid(vol) : nullptr;
    t_xpcentry *e = x && name ? xpcoll_entrynamed(x, name) : nullptr;
    if (!e || e->e_type != FILETYPE_EXTERNAL || xpcoll_isstandalone())
        return -1;
    short zvt = xpcoll_zvtpath();
    if (!zvt || xpcoll_writemachoextern(x, e, e->e_name->s_name, name, zvt, 0))
        return -1;
    return xpcoll_external_load(name, zvt, classname);
}

}
