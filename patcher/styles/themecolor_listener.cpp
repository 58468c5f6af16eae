// Links from an object's colour attributes to theme colours: one listener
// per object, kept in its extension store, hearing the colour table.
#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/hashtab.h"
#include "zov/jcolor.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

namespace {

struct t_jcolorlistener {
    t_object ob;
    // Points back to the object whose extension store holds this listener; it is not freed here.
    t_object *owner;
    hashtab *links; // colour id -> set (hashtab) of attribute names
};

t_class *s_class = nullptr;

t_symbol *listener_key()
{
    static t_symbol *s = gensym("colorlistener");
    return s;
}

hashtab *small_table()
{
    hashtab *t = hashtab_new(3);
    hashtab_readonly(t, 1);
    return t;
}

t_jrgba current(t_symbol *id)
{
    t_jrgba c{0, 0, 0, 0};
    // An unknown id leaves c as it was set above, so the result is transparent black.
    jcolor_getcolor(id, &c, nullptr);
    return c;
}

void listener_free(t_jcolorlistener *x)
{
    // Detached first, so that the colour table cannot notify a listener whose links are gone.
    object_detach_byptr(x, jcolor_table());
    if (x->links)
        object_free(x->links);
}

void *listener_notify(t_jcolorlistener *x, t_symbol *, t_symbol *msg, void *, void *data)
{
    if (msg != gensym("color_modified") || !data)
        return nullptr;
    auto *id = static_cast<t_symbol *>(data);
    void *v = nullptr;
    // The listener hears about all colour changes in the table; those its owner has no link to end
    // here.
    if (hashtab_lookup(x->links, id, &v) != 0 || !v)
        return nullptr;
    long n = 0;
    t_symbol **names = nullptr;
    // The names are collected into an array first, so setting an attribute may link or unlink
    // colours without disturbing the loop.
    hashtab_getkeys(static_cast<hashtab *>(v), &n, &names);
    t_jrgba c = current(id);
    for (long i = 0; i < n; ++i)
        object_attr_setcolor(x->owner, names[i], &c);
    if (names)
        sysmem_freeptr(names);
    return nullptr;
}

t_jcolorlistener *listener_of(t_object *x, bool make)
{
    t_object *found = nullptr;
    if (object_obex_lookup(x, listener_key(), &found) == 0 && found)
        return reinterpret_cast<t_jcolorlistener *>(found);
    // Unlinking passes false here, so it does not create a listener just to find that it has no
    // links.
    if (!make)
        return nullptr;
    jcolorlistener_initclass();
    auto *l = static_cast<t_jcolorlistener *>(object_alloc(s_class));
    if (!l)
        return nullptr;
    l->owner = x;
    l->links = small_table();
    // Attaching makes the table's "color_modified" notices arrive in listener_notify.
    object_attach_byptr_register(l, jcolor_table(), gensym("nobox"));
    // If the owner cannot keep the listener, freeing it also detaches it from the table through
    // listener_free.
    if (object_obex_store(x, listener_key(), &l->ob) != 0) {
        object_free(l);
        return nullptr;
    }
    return l;
}

}

extern "C" {

void jcolorlistener_initclass(void)
{
    if (s_class)
        return;
    s_class = class_new("jcolorlistener", nullptr, fn_cast<method>(listener_free),
                        sizeof(t_jcolorlistener), nullptr, 0, 0);
    class_addmethod(s_class, fn_cast<method>(listener_notify), "notify", ATOM_PRIVATE, 0);
    class_register(gensym("nobox"), s_class);
}

void jcolor_linkcolor(t_object *x, t_symbol *id, t_symbol *attrname)
{
    if (!x || !id || !attrname)
        return;
    t_jcolorlistener *l = listener_of(x, true);
    if (!l)
        return;
    void *v = nullptr;
    if (hashtab_lookup(l->links, id, &v) != 0 || !v) {
        v = small_table();
        // The set's values are the plain number 1, not objects, and must not be freed as such when
        // the set goes.
        hashtab_flags(static_cast<hashtab *>(v), CONTAINER_FLAG_DATA);
        hashtab_store(l->links, id, v);
    }
    hashtab_storelong(static_cast<hashtab *>(v), attrname, 1);
    // The attribute takes the present colour at once; without this it would wait for the next
    // change of the theme.
    t_jrgba c = current(id);
    object_attr_setcolor(x, attrname, &c);
}

void jcolor_linkcolor_fromdynamic(t_object *x, t_symbol *id, t_symbol *attrname)
{
    jcolor_linkcolor(x, id, attrname);
}

void jcolor_unlinkcolor_fromdynamic(t_object *x, t_symbol *id, t_symbol *attrname)
{
    t_jcolorlistener *l = x ? listener_of(x, false) : nullptr;
    void *v = nullptr;
    // Only the attribute name is removed. The attribute keeps the colour it last had, and the set
    // and the listener stay for later links.
    if (l && hashtab_lookup(l->links, id, &v) == 0 && v)
        hashtab_delete(static_cast<hashtab *>(v), attrname);
}

}
