// "zovzlib": the zip tool of collectives and packages. Made by name in the
// "nobox" name space; its messages take path names (system or POSIX form):
// "unzip" (archive, destination), "zipext" (folder, archive, extension),
// "getfilelist" (archive) and "getfiledata" (archive, member, data, size);
// for projects "zovzip" (folder, archive), "unzovzip" (archive,
// destination, project file name out, its folder out) and "zip" (file,
// archive).
#include "platform/zip/zovzlib.h"

#include "core/object/messages/dispatch.h"
#include "platform/zip/zip_archive.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// The object keeps nothing between messages. The t_object comes first so that the object pointer
// handed to a method is also a t_zovzlib pointer, and it is named as the sender in error reports.
struct t_zovzlib {
    t_object z_ob;
};

// Null until zovzlib_initclass has registered the class; zovzlib_new allocates from it, so no
// object can be made before that.
t_class *s_class = nullptr;

void *zovzlib_new()
{
    return object_alloc(s_class);
}

// Path names may come in the system's form or as POSIX paths.
std::string posix_of(const char *pathname)
{
    char out[MAX_PATH_CHARS];
    // A nonzero result means the name could not be converted. The empty string stands for that
    // failure, and callers test for it before touching an archive.
    if (path_nameconform(pathname, out, pathstyle_native, pathform_posix))
        return {};
    return out;
}

long zovzlib_unzip(t_zovzlib *x, const char *archive, const char *destination)
{
    if (!archive || !destination)
        return -1;
    std::string from = posix_of(archive), to = posix_of(destination);
    if (from.empty() || to.empty()) {
        object_error(&x->z_ob, "unzip: bad path name");
        return -1;
    }
    // A whole-archive error and refused members are reported separately, one line for each refused
    // member; r.ok() alone decides the return value.
    zip_unpack_result r = zip_unpack(from, to);
    if (!r.error.empty())
        object_error(&x->z_ob, "unzip: %s: %s", archive, r.error.c_str());
    for (const std::string &why : r.refused)
        object_error(&x->z_ob, "unzip: refusing %s", why.c_str());
    return r.ok() ? 0 : -1;
}

// The extension is added only when the name lacks it.
long zovzlib_zipext(t_zovzlib *x, const char *folder, const char *archive, const char *extension)
{
    if (!folder || !archive)
        return -1;
    std::string from = posix_of(folder), to = posix_of(archive);
    if (from.empty() || to.empty()) {
        object_error(&x->z_ob, "zipext: bad path name");
        return -1;
    }
    if (extension && *extension) {
        const size_t n = std::strlen(extension);
        // The length test comes first because to.size() - n would wrap round for a short name and
        // compare would throw. The match is exact, case included: with ".zip", "a" becomes
        // "a.zip", "a.zip" stays, and "a.ZIP" becomes "a.ZIP.zip".
        if (to.size() < n || to.compare(to.size() - n, n, extension) != 0)
            to += extension;
    }
    std::string error;
    if (!zip_pack(from, to, error)) {
        object_error(&x->z_ob, "zipext: %s", error.c_str());
        return -1;
    }
    return 0;
}

long zovzlib_zovzip(t_zovzlib *x, const char *folder, const char *archive)
{
    // A null extension skips the suffix step, so the archive name is used as given. Failures are
    // posted under the "zipext" label.
    return zovzlib_zipext(x, folder, archive, nullptr);
}

long zovzlib_zip(t_zovzlib *x, const char *file, const char *archive)
{
    // Null names and names that cannot be converted both end up empty, so the one test below
    // catches either.
    std::string from = file ? posix_of(file) : std::string(), to = archive ? posix_of(archive) : std::string();
    std::string error;
    if (from.empty() || to.empty()) {
        object_error(&x->z_ob, "zip: bad path name");
        return -1;
    }
    if (!zip_pack_file(from, to, error)) {
        object_error(&x->z_ob, "zip: %s", error.c_str());
        return -1;
    }
    return 0;
}

// Unpacks as "unzip" does (names that would leave the destination are
// refused) and names the first project file unpacked, with its folder;
// the name stays empty when there is none.
long zovzlib_unzovzip(t_zovzlib *x, const char *archive, const char *destination, char *projectname,
                      short *projectfolder)
{
    // Both outputs are cleared before anything can fail, so a caller never reads stale values
    // after -1.
    if (projectname)
        projectname[0] = 0;
    if (projectfolder)
        *projectfolder = 0;
    std::vector<std::string> names;
    std::string error;
    const std::string from = archive ? posix_of(archive) : std::string();
    // This call also rejects a null destination, which is why posix_of(destination) below needs no
    // check of its own.
    if (zovzlib_unzip(x, archive, destination) != 0)
        return -1;
    if (!zip_list(from, names, error))
        return -1;
    const std::string to = posix_of(destination);
    for (const std::string &n : names) {
        const size_t slash = n.find_last_of('/');
        const std::string leaf = slash == std::string::npos ? n : n.substr(slash + 1);
        // The leaf must be longer than the eight characters of ".zovproj", so a bare ".zovproj"
        // does not count. "song.zovproj" has 12 characters, so the comparison starts at 4.
        const size_t suffix = leaf.size() > 8 ? leaf.size() - 8 : std::string::npos;
        // The list holds the names in the archive, including those unpacking may have refused, so
        // each is checked again before a path is built from it.
        if (suffix == std::string::npos || leaf.compare(suffix, 8, ".zovproj") != 0 || !zip_name_is_safe(n))
            continue;
        // With destination "/out", "sub/song.zovproj" gives "/out/sub" and a top-level
        // "song.zovproj" gives "/out/".
        const std::string dir = to + "/" + (slash == std::string::npos ? std::string() : n.substr(0, slash));
        char file[MAX_PATH_CHARS] = "";
        short folder = 0;
        // The whole of dir has to resolve to a folder; text left over in file means its last part
        // did not, and the search moves on to the next member.
        if (leaf.size() >= MAX_PATH_CHARS || path_frompathname(dir.c_str(), &folder, file) != 0 || file[0])
            continue;
        // The caller's buffer must hold 2048 bytes; a longer name is cut off.
        if (projectname)
            std::snprintf(projectname, 2048, "%s", leaf.c_str());
        if (projectfolder)
            *projectfolder = folder;
        break;
    }
    return 0;
}

// A new atom array of string objects (owned by it), or null.
void *zovzlib_getfilelist(t_zovzlib *x, const char *archive)
{
    std::string from = archive ? posix_of(archive) : std::string();
    std::vector<std::string> names;
    std::string error;
    // The error text stays empty when the path name was the problem, and the message below relies
    // on that to tell the two cases apart.
    if (from.empty() || !zip_list(from, names, error)) {
        object_error(&x->z_ob, "getfilelist: %s", error.empty() ? "bad path name" : error.c_str());
        return nullptr;
    }
    t_atomarray *list = atomarray_newflags(0, nullptr, ATOMARRAY_FLAG_OWNED);
    for (const std::string &n : names) {
        t_atom a;
        atom_setobj(&a, string_new(n.c_str()));
        atomarray_appendatom(list, &a);
    }
    return list;
}

long zovzlib_getfiledata(t_zovzlib *x, const char *archive, const char *name, char **data, long *size)
{
    if (data)
        *data = nullptr;
    if (size)
        *size = 0;
    std::string from = archive ? posix_of(archive) : std::string();
    std::string bytes, error;
    if (from.empty() || !name || !data || !zip_read_member(from, name, bytes, error)) {
        object_error(&x->z_ob, "getfiledata: %s", error.empty() ? "bad arguments" : error.c_str());
        return -1;
    }
    // One byte more than the data, for a closing zero that lets text be read as a C string. The
    // reported size leaves it out: an empty member gives a one-byte block and size 0. The block is
    // the caller's to free.
    char *block = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(bytes.size() + 1)));
    if (!block)
        return -1;
    std::memcpy(block, bytes.data(), bytes.size());
    block[bytes.size()] = 0;
    *data = block;
    if (size)
        *size = static_cast<long>(bytes.size());
    return 0;
}

} // namespace

extern "C" {

void zovzlib_initclass(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        t_class *c = class_new("zovzlib", fn_cast<method>(zovzlib_new), nullptr, sizeof(t_zovzlib), nullptr, 0);
        if (!c)
            return;
        // These methods take raw C pointers and output arguments, so senders must match the order
        // and types of each signature exactly.
        class_addmethod(c, fn_cast<method>(zovzlib_unzip), "unzip", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(zovzlib_zipext), "zipext", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(zovzlib_getfilelist), "getfilelist", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(zovzlib_zovzip), "zovzip", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(zovzlib_unzovzip), "unzovzip", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(zovzlib_zip), "zip", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(zovzlib_getfiledata), "getfiledata", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), c);
        // Set last, so the class is registered by the time objects can be allocated from it.
        s_class = c;
    });
}

}
