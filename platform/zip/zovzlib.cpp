// "zovzlib": the zip tool collectives use to unpack folders and bundles.
// Made by name in the "nobox" name space; its "unzip" message takes the
// archive's and the destination's path names and answers 0 on success.
#include "platform/zip/zovzlib.h"

#include "core/object/messages/dispatch.h"
#include "platform/zip/zip_archive.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <mutex>

namespace {

struct t_zovzlib {
    t_object z_ob;
};

t_class *s_class = nullptr;

void *zovzlib_new()
{
    return object_alloc(s_class);
}

// Path names may come in the system's form or as POSIX paths.
std::string posix_of(const char *pathname)
{
    char out[MAX_PATH_CHARS];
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
    zip_unpack_result r = zip_unpack(from, to);
    if (!r.error.empty())
        object_error(&x->z_ob, "unzip: %s: %s", archive, r.error.c_str());
    for (const std::string &why : r.refused)
        object_error(&x->z_ob, "unzip: refusing %s", why.c_str());
    return r.ok() ? 0 : -1;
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
        class_addmethod(c, fn_cast<method>(zovzlib_unzip), "unzip", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), c);
        s_class = c;
    });
}

}
