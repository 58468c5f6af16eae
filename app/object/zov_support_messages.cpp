// The support information dictionary: its first keys say which build runs
// where; the engine's settings are filled in before every use.
#include "app/object/zov_support_messages.h"

#include "app/services/support_info.h"
#include "core/object/interfaces/zov_core_init.h"
#include "zov/atom.h"
#include "zov/clipboard.h"
#include "zov/dataobj.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/json.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysinfo.h"
#include "zov/sysmem.h"

#include <cstdio>
#include <cstring>

#ifndef ZOV_REVISION
#define ZOV_REVISION "unknown"
#endif

namespace {

t_symbol *support_name()
{
    return gensym("#zov:supportinfo");
}

t_dictionary *support_dictionary()
{
    // Other code may bind anything to this name, so the class is compared before the cast; symbols
    // are unique per string, which lets a pointer comparison decide.
    auto *thing = static_cast<t_object *>(support_name()->s_thing);
    return thing && object_classname(thing) == gensym("dictionary") ? reinterpret_cast<t_dictionary *>(thing)
                                                                    : nullptr;
}

// The completed dictionary, or null when it was never made.
t_dictionary *completed()
{
    t_dictionary *d = support_dictionary();
    if (d)
        zov_makesupportinfo();
    return d;
}

} // namespace

extern "C" {

void zov_supportinfo_make(void)
{
    if (support_dictionary())
        return;
    t_dictionary *d = dictionary_new();
    if (!d)
        return;
    char version[256];
    // snprintf cuts a text longer than 255 characters and still ends it, so an overlong revision
    // shortens the string rather than overrunning the buffer.
    std::snprintf(version, sizeof version, "Version %s (%s) (x64 linux)", zov_core_version_text(), ZOV_REVISION);
    dictionary_appendsym(d, gensym("version"), gensym(version));
    dictionary_appendsym(d, gensym("platform"), gensym("linux"));
    dictionary_appendsym(d, gensym("arch"), gensym("x64"));
    dictionary_appendsym(d, gensym("osversion"), gensym(sysinfo_getosversionstring()));
    // Bound last, so that a lookup through the symbol finds the four identity keys already in
    // place.
    support_name()->s_thing = d;
}

void zov_copysupportinfotoclipboard(t_object *)
{
    t_dictionary *d = completed();
    if (!d)
        return;
    t_jsonwriter *writer = jsonwriter_new();
    if (!writer)
        return;
    t_handle text = nullptr;
    // Each step runs only if the one before returned 0, and a missing or empty text leaves the
    // clipboard as it was.
    if (!jsonwriter_writedictionary(writer, d) && !jsonwriter_getoutput(writer, &text) && text && *text)
        systemclip_puttext(*text, static_cast<t_ptr_size>(std::strlen(*text)));
    object_free(writer);
}

void zov_getsupportinfo(t_object *, t_symbol *name)
{
    // Tested before the settings are gathered; it also keeps a null dictionary from reaching the
    // name lookup below.
    if (!name || !name->s_thing || !support_dictionary())
        return;
    t_dictionary *d = completed();
    t_symbol *registered = dictobj_namefromptr(d);
    // Registering may return another pointer than the one passed in, so d is replaced by the
    // result and tested again.
    if (!registered)
        d = dictobj_register(d, &registered);
    if (!d || !registered)
        return;
    t_atom a;
    atom_setsym(&a, registered);
    object_method_typed(name->s_thing, gensym("dictionary"), 1, &a, nullptr);
}

}
