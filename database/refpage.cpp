// Reference-page names, the class-information provider and its cache, and
// the documentation tests of methods. No class information is built from
// reference pages: the queries answer none (tests may register some).
#include "database/refpage.h"

#include "core/object/interfaces/zovdb_interface.h"
#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"
#include "zov/kernel.h"
#include "zov/linklist.h"
#include "zov/nametab.h"
#include "zov/object.h"
#include "zov/obex.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

namespace {

// Object methods write names without being told a size, so buffers passed to them must have this
// length.
constexpr size_t k_name_bytes = REFPAGENAME_BUFSIZE;

// Registered once by object_refpage_init and kept when the provider is freed, so a later init can
// make a new instance from it.
t_class *s_provider_class;
t_classinfo_provider *s_provider;

// Freed with the process: the test seam's information lives as long as the classes.
std::map<std::pair<t_symbol *, t_symbol *>, t_dictionary *> s_info;

// A missing or empty name space counts as "box", so registering and looking up agree on the key.
t_symbol *space_of(t_symbol *name_space)
{
    return name_space && *name_space->s_name ? name_space : gensym("box");
}

bool editing_with_database()
{
    const unsigned flags = zov_target_flags_get();
    return (flags & ZOV_TARGET_EDITOR) && !(flags & ZOV_TARGET_EDITOR_NODB);
}

// Attaches at most once. The listener is stored after the attach succeeded, so
// classinfo_provider_free detaches just what was really attached.
void provider_attach(t_classinfo_provider *x)
{
    if (x->listener || !editing_with_database())
        return;
    t_object *listener = interface_zovdb_getlistener();
    if (listener && object_attach_byptr_register(x, listener, gensym("nobox")) == ERR_NONE)
        x->listener = listener;
}

void release_object(t_classinfo_provider *x, int slot)
{
    if (x->items[slot])
        object_free(x->items[slot]);
    x->items[slot] = nullptr;
}

// Slots holding lists are given up with linklist_chuck, the others with object_free; a slot has to
// go through the matching helper.
void release_list(t_classinfo_provider *x, int slot)
{
    if (x->items[slot])
        linklist_chuck(static_cast<t_linklist *>(x->items[slot]));
    x->items[slot] = nullptr;
}

void deferred_invalidate(t_classinfo_provider *x, t_symbol *, short, t_atom *)
{
    classinfo_provider_invalidate(x);
}

bool begins_with(const char *s, const char *prefix)
{
    return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

// "box", or the class name space of the patcher that holds the object.
t_symbol *namespace_of(t_object *x)
{
    t_object *patcher = nullptr;
    if (object_obex_lookup(x, gensym("#P"), &patcher) == ERR_NONE && patcher) {
        t_symbol *ns = object_attr_getsym(patcher, gensym("classnamespace"));
        if (ns && *ns->s_name)
            return ns;
    }
    return gensym("box");
}

// The object's "refpagename" method: its own (a wrapped object's is added
// to the instance) before its class's.
method refpagename_method(t_object *x)
{
    return zgetfn(x, gensym("refpagename"));
}

// Lets the object's "refpagename" method rewrite the name in the buffer.
t_symbol *ask_object(t_object *x, char *buf)
{
    if (method m = refpagename_method(x))
        fn_cast<void (*)(t_object *, char *)>(m)(x, buf);
    return gensym(buf);
}

} // namespace

t_classinfo_provider *classinfo_provider_instance()
{
    return s_provider;
}

// Takes the information over and frees what was registered before under the same key. A null info
// just removes the entry.
void object_refpage_register_class_info(t_symbol *name_space, t_symbol *classname, t_dictionary *info)
{
    if (!classname)
        return;
    auto key = std::make_pair(space_of(name_space), classname);
    auto found = s_info.find(key);
    if (found != s_info.end()) {
        object_free(found->second);
        s_info.erase(found);
    }
    if (info)
        s_info[key] = info;
}

extern "C" {

t_classinfo_provider *classinfo_provider_new(void)
{
    auto *x = static_cast<t_classinfo_provider *>(object_alloc(s_provider_class));
    if (!x)
        return nullptr;
    x->cache = hashtab_new(0);
    x->listener = nullptr;
    for (void *&item : x->items)
        item = nullptr;
    provider_attach(x);
    return x;
}

// Detached before the cache is emptied, so the listener cannot send an update to a provider that
// is half torn down.
void classinfo_provider_free(t_classinfo_provider *x)
{
    if (x->listener)
        object_detach_byptr(x, x->listener);
    x->listener = nullptr;
    classinfo_provider_invalidate(x);
    if (x->cache)
        object_free(x->cache);
    x->cache = nullptr;
}

// Empties the cache and releases slots 0 to 10, setting them to null, so a second call finds
// nothing left to free. A slot added to the provider needs its own line here.
void classinfo_provider_invalidate(t_classinfo_provider *x)
{
    if (!x || !x->cache)
        return;
    hashtab_clear(x->cache);
    release_object(x, 1);
    release_list(x, 2);
    release_list(x, 3);
    release_object(x, 0);
    release_object(x, 5);
    release_list(x, 6);
    release_list(x, 7);
    release_object(x, 4);
    release_object(x, 8);
    release_object(x, 9);
    release_object(x, 10);
}

// When a sender is freed the link to it is dropped, so no stale listener is detached later. An
// "update" without data empties the cache, by way of defer rather than within the notification.
long classinfo_provider_notify(t_classinfo_provider *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    if (msg == gensym("free")) {
        object_detach_byptr(x, sender);
        if (sender == x->listener)
            x->listener = nullptr;
    } else if (msg == gensym("update") && !data) {
        defer(x, fn_cast<method>(deferred_invalidate), nullptr, 0, nullptr);
    }
    return 0;
}

// Can be called again: the class and the instance are each made just when missing. The class comes
// first because classinfo_provider_new allocates from it.
void object_refpage_init(void)
{
    if (!s_provider_class) {
        t_class *c = class_new("classinfo_provider", fn_cast<method>(classinfo_provider_new),
                               fn_cast<method>(classinfo_provider_free), sizeof(t_classinfo_provider), nullptr,
                               ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(classinfo_provider_notify), "notify", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), c);
        s_provider_class = c;
    }
    if (!s_provider)
        s_provider = classinfo_provider_new();
    for (const char *name : {"vdr.qt.movie", "vdr.qt.grab", "vdr.qt.record", "pexo", "wvwrappermethod", "snapshot"})
        gensym(name);
}

void object_refpage_free(void)
{
    if (s_provider)
        object_free(s_provider);
    s_provider = nullptr;
    if (auto *zov = static_cast<t_object *>(gensym("zov")->s_thing))
        object_method(zov, gensym("killjargon"));
}

void *object_refpage_get_class_info_fromclassname(t_symbol *)
{
    return nullptr;
}

// The dictionary stays owned by the table, so the caller must not free it; registering the same
// class again ends its life.
t_dictionary *object_refpage_get_class_info_fromclassname_ex(t_symbol *name_space, t_symbol *classname)
{
    if (!classname)
        return nullptr;
    auto found = s_info.find({space_of(name_space), classname});
    return found == s_info.end() ? nullptr : found->second;
}

long object_refpage_get_class_info(void)
{
    return 0;
}

void *object_refpage_get_fallback_dictionary_item(t_object *, ...)
{
    return nullptr;
}

t_symbol *object_refpage_objname2objname(t_symbol *objname)
{
    return object_refpage_objname2objname_impl(objname, nullptr);
}

// Turns an object name into the name of its reference page. The name table is asked first, then
// the object itself if one is given; without a help name the object name is kept, apart from
// "jpatcher", which becomes "patcher".
t_symbol *object_refpage_objname2objname_impl(t_symbol *objname, t_object *x)
{
    if (!objname)
        return gensym("");
    if (objname == gensym("vdr.qt.movie") || objname == gensym("vdr.qt.grab") || objname == gensym("vdr.qt.record"))
        return objname;
    char help[k_name_bytes] = "";
    if (!nametab_helpname(help, objname) || !help[0])
        return objname == gensym("jpatcher") ? gensym("patcher") : objname;
    const char *name = objname->s_name;
    if (begins_with(name, "wv.")) {
        if (t_nametab_filenames *files = nametab_filenames_for_helpname(gensym(help))) {
            for (t_atom_long i = 0; i < files->count; ++i) {
                if (files->names[i] != gensym("wv.wrapper~"))
                    continue;
                // A wrapped object's page carries the prefix: help name "foo" gives "wv.foo". The
                // 3 extra bytes are for "wv.", as sizeof help already counts the closing zero. A
                // help name that has the prefix falls through to the object's own answer.
                if (!begins_with(help, "wv.")) {
                    char wrapped[sizeof help + 3];
                    std::snprintf(wrapped, sizeof wrapped, "wv.%s", help);
                    return gensym(wrapped);
                }
                break;
            }
        }
        // Without an object the "wv." name itself is returned, whereas a "wvs." name gives way to
        // its help name.
        return x ? ask_object(x, help) : objname;
    }
    if (begins_with(name, "wvs."))
        return x ? ask_object(x, help) : gensym(help);
    if (!x)
        return gensym(help);
    char own[k_name_bytes] = "";
    object_getrefpagefilename_ext(x, namespace_of(x), own, sizeof own);
    // The object's own answer outranks the name table, but an empty one leaves the help name as it
    // was.
    if (own[0])
        std::snprintf(help, sizeof help, "%s", own);
    return gensym(help);
}

// Asks the object's "refpagename" method, then the "instancehelpname" method of its box. Returns 0
// with the name written, cut to fit size, or -1 when neither gives one.
long object_getrefpagefilename_ext(t_object *x, t_symbol *, char *name, long size)
{
    if (!x || !name || size <= 0)
        return -1;
    // The methods write into a buffer of known size; the caller's may be smaller.
    char buf[k_name_bytes] = "";
    if (method m = refpagename_method(x)) {
        fn_cast<void (*)(t_object *, char *)>(m)(x, buf);
        if (buf[0]) {
            std::snprintf(name, static_cast<size_t>(size), "%s", buf);
            return 0;
        }
    }
    t_object *box = nullptr;
    // An object that is its own box has nobody further to ask.
    if (object_obex_lookup(x, gensym("#B"), &box) != ERR_NONE || !box || box == x)
        return -1;
    method m = object_getmethod(box, gensym("instancehelpname"));
    if (!m)
        return -1;
    buf[0] = 0;
    fn_cast<void (*)(t_object *, t_object *, const char *, char *)>(m)(box, x, ".zovref.xml", buf);
    std::snprintf(name, static_cast<size_t>(size), "%s", buf);
    return buf[0] ? 0 : -1;
}

long object_getrefpagefilename(t_object *x, char *name, long size)
{
    return object_getrefpagefilename_ext(x, x ? namespace_of(x) : nullptr, name, size);
}

void object_gethelpfilename(t_object *, char *, long) {}

t_symbol *object_gethelpfiletab(t_object *)
{
    return gensym("");
}

// Without a name space the prefix alone decides. For "pexo_slider" the short name is "slider":
// sizeof counts the closing zero, so 5 characters are skipped. The short name is written just on
// success and may be left out.
long object_classname_ispexo(t_symbol *name_space, t_symbol *classname, t_symbol **shortname)
{
    constexpr const char prefix[] = "pexo_";
    if (!classname || (name_space && name_space != gensym("pexo")))
        return 0;
    if (std::strncmp(classname->s_name, prefix, sizeof prefix - 1) != 0)
        return 0;
    if (shortname)
        *shortname = gensym(classname->s_name + sizeof prefix - 1);
    return 1;
}

long object_refpage_method_is_groupreference(void *, t_object *m)
{
    return m && object_attr_getlong(m, gensym("groupreference")) != 0;
}

// The general marks are tested before the one that depends on the object. Flag 0x200 lets wrapper
// methods through and 0x400 snapshot methods, but neither overrides "undocumented" or "obsolete".
long object_refpage_method_is_undocumented(t_object *x, t_object *m, long flags)
{
    if (!m)
        return 0;
    if (object_attr_getlong(m, gensym("undocumented")) || object_attr_getlong(m, gensym("obsolete")))
        return 1;
    if (!(flags & 0x200) && object_attr_getlong(m, gensym("wvwrappermethod")))
        return 1;
    if (!(flags & 0x400) && object_attr_getlong(m, gensym("snapshot")))
        return 1;
    // "undocumentedfor" lists the objects for which the method is hidden, read up to 32 names. It
    // is compared with the help name of x, so without an object or a help name the method counts
    // as documented.
    t_symbol *names[32];
    long count = object_attr_getsym_array(m, gensym("undocumentedfor"), 32, names);
    if (count <= 0 || !x)
        return 0;
    method helpname = object_getmethod(x, gensym("helpname"));
    if (!helpname)
        return 0;
    char buf[k_name_bytes] = "";
    fn_cast<void (*)(t_object *, char *)>(helpname)(x, buf);
    if (!buf[0])
        return 0;
    t_symbol *own = gensym(buf);
    for (long i = 0; i < count; ++i)
        if (names[i] == own)
            return 1;
    return 0;
}

}
