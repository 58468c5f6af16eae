// File-usage entries appended to a collector, the question put to an
// object and its box painter, and the device-load tests.
#include "zov/fileusage.h"

#include "core/object/messages/dispatch.h"
#include "core/path/files/locatefile.h"
#include "zov/binbuf.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/eventcontext.h"
#include "zov/linklist.h"
#include "zov/obex.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <cstdio>

namespace {

t_binbuf *collector_of(void *collector)
{
    return static_cast<t_binbuf *>(collector);
}

// The innermost patcher-load context of that kind on this thread.
t_eventcontext *device_load(long kind)
{
    for (t_eventcontext *ec = eventcontext_get(); ec; ec = ec->ec_previous)
        if (ec->ec_class == EVENTCONTEXT_CLASS_LOADING && ec->ec_variant == kind)
            return ec;
    return nullptr;
}

// True says only that the object has a fileusage method, not that it added an entry; a null object
// gives false.
bool ask(void *collector, t_object *x)
{
    method m = x ? zgetfn(x, gensym("fileusage")) : nullptr;
    if (!m)
        return false;
    fn_cast<void (*)(t_object *, void *)>(m)(x, collector);
    return true;
}

} // namespace

extern "C" {

// A nonzero path is taken as the file's folder, and only the last part of the name is kept. With
// path 0 the file is searched for, and the entry gets the folder where it turned up.
void fileusage_addfile(void *collector, long flags, t_symbol *name, short path)
{
    if (!collector || !name)
        return;
    char found[MAX_PATH_CHARS];
    if (path) {
        path_lastname(name->s_name, found);
    } else {
        // The search rewrites its name in place, up to MAX_PATH_CHARS, so it works on this
        // full-sized copy and the symbol's own text stays untouched.
        std::snprintf(found, 512, "%s", name->s_name);
        uint32_t type = 0;
        // A file that isn't found is still recorded, with path 0.
        if (locatefile_extended(found, &path, &type, nullptr, 0))
            path = 0;
    }
    // Made after the search, the symbol holds the name as the search left it. The cast is needed
    // because a short in variadic arguments arrives as an int, not a long.
    binbuf_vinsert(collector_of(collector), "sslsl", gensym("#CX"), gensym("addfile"), flags, gensym(found),
                   long(path));
}

void fileusage_addfilename(void *collector, long flags, t_symbol *name)
{
    if (collector && name)
        binbuf_vinsert(collector_of(collector), "ssls", gensym("#CX"), gensym("addfilename"), flags, name);
}

void fileusage_addpathname(void *collector, long flags, t_symbol *name)
{
    if (collector && name)
        binbuf_vinsert(collector_of(collector), "ssls", gensym("#CX"), gensym("addpathname"), flags, name);
}

void fileusage_copyfolder(void *collector, t_symbol *name, long flags)
{
    if (collector && name)
        binbuf_vinsert(collector_of(collector), "sssl", gensym("#CX"), gensym("copyfolder"), name, flags);
}

void fileusage_makefolder(void *collector, t_symbol *name)
{
    if (collector && name)
        binbuf_vinsert(collector_of(collector), "sss", gensym("#CX"), gensym("makefolder"), name);
}

void fileusage_addfolder(void *collector, short path, long flags)
{
    if (collector)
        binbuf_vinsert(collector_of(collector), "ssll", gensym("#CX"), gensym("addfolder"), long(path), flags);
}

// Both the object and, for a user-interface object, its box's painter are asked; *found ends as 1
// if either has the method. It is cleared first, so a null object leaves 0.
void fileutils_fileusage(void *collector, t_object *x, t_object *box, long *found)
{
    if (found)
        *found = 0;
    if (!x)
        return;
    if (ask(collector, x) && found)
        *found = 1;
    t_class *c = object_class(x);
    if (!c || !(c->c_flags & CLASS_FLAG_UIOBJECT))
        return;
    if (!box && object_obex_lookup(x, gensym("#B"), &box) != ERR_NONE)
        return;
    t_object *painter = nullptr;
    if (!box || object_obex_lookup(box, gensym("jspainter"), &painter) != ERR_NONE || !painter)
        return;
    if (ask(collector, painter) && found)
        *found = 1;
}

// The first patcher to ask during a load claims it. With patchers A and B, A gets 1 and is stored,
// B then gets 0, and A gets 1 again. A null patcher drops the claim and gets 1, so B could claim
// next. Outside a load of that kind the answer is 0.
long fileutils_is_lowload_zdevpatcher(t_object *patcher, long kind)
{
    t_eventcontext *ec = device_load(kind);
    if (!ec)
        return 0;
    // Without a dictionary no claim can be kept, and each patcher gets 1.
    auto *info = reinterpret_cast<t_dictionary *>(ec->ec_object);
    t_symbol *key = gensym("patcher");
    if (!patcher) {
        if (info)
            dictionary_chuckentry(info, key);
        return 1;
    }
    t_object *claimed = nullptr;
    if (info && dictionary_getobject(info, key, &claimed) == ERR_NONE && claimed)
        return claimed == patcher ? 1 : 0;
    // A reference: the patcher outlives the load's dictionary.
    if (info)
        dictionary_appendobject_flags(info, key, patcher, CONTAINER_FLAG_REF);
    return 1;
}

long fileutils_is_lowload_zovtilde(t_object *patcher)
{
    return fileutils_is_lowload_zdevpatcher(patcher, EVENTCONTEXT_VARIANT_ZOVTILDE);
}

long fileutils_is_lowload_zdev(t_object *patcher)
{
    return fileutils_is_lowload_zdevpatcher(patcher, EVENTCONTEXT_VARIANT_ZDEV);
}

// Either kind of device load will do, and the innermost wins. The result is the context's own
// object, which also holds the patcher claim.
t_object *fileutils_get_zdev_info(void)
{
    for (t_eventcontext *ec = eventcontext_get(); ec; ec = ec->ec_previous)
        if (ec->ec_class == EVENTCONTEXT_CLASS_LOADING &&
            (ec->ec_variant == EVENTCONTEXT_VARIANT_ZOVTILDE || ec->ec_variant == EVENTCONTEXT_VARIANT_ZDEV))
            return ec->ec_object;
    return nullptr;
}

}
