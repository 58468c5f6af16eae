// A change of the wrapped object ("modified") sets the refresh element, so
// many changes between two runs of the main thread give one new text.
#include "named_codebox.h"
#include "codebox_subclass.h"

#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/inherit.h"
#include "zov/object.h"
#include "zov/qelem.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <initializer_list>

namespace {

struct t_named_codebox {
    t_codebox cb;
    char caption[k_codebox_caption_bytes];
    t_qelem *refresh;
};

// What differs between the two classes.
struct named_kind {
    const char *name;
    const char *wraps;
    const char *plain;
    const char *syntax;
    bool is_dictionary; // default code, generated names hidden, name only for new boxes
    t_class *cls;
};

// The order counts: index 0 is the dictionary and index 1 the collection wherever the code below
// picks an entry.
named_kind s_kinds[2] = {{"dictionary.codebox", "dict", "dictionary.codebox", ".json", true, nullptr},
                         {"collection.codebox", "coll", "collection.codebox", ".coll", false, nullptr}};

template <typename F>
method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

named_kind &kind_of(t_named_codebox *x)
{
    return object_class(x) == s_kinds[1].cls ? s_kinds[1] : s_kinds[0];
}

t_symbol *wrapped_name(t_named_codebox *x)
{
    return x->cb.wrapped ? object_attr_getsym(x->cb.wrapped, gensym("name")) : nullptr;
}

// A name symbol_unique made (or none) is the object's own business.
bool name_is_generated(t_symbol *name)
{
    return !name || !name->s_name[0] || symbol_is_unique(name);
}

void named_refresh(t_named_codebox *x)
{
    if (!x->cb.wrapped)
        return;
    // While this is set, named_notify ignores "modified", so a change that setcode causes in the
    // object cannot queue a further refresh.
    x->cb.updating = 1;
    char *text = nullptr;
    long size = 0;
    // The text is handed over to this function, which frees it. If the pointer stays null, the box
    // keeps the text it has.
    object_method(x->cb.wrapped, gensym("gettext"), &size, &text);
    if (text) {
        t_string *s = string_new(text);
        object_method(x, gensym("setcode"), s);
        object_free(s);
        sysmem_freeptr(text);
    }
    x->cb.updating = 0;
}

// The name argument: the second word of the box text, when it is a symbol.
t_symbol *name_from_boxtext(t_dictionary *d)
{
    const char *text = nullptr;
    if (dictionary_getstring(d, gensym("boxtext"), &text) != 0 || !text)
        return nullptr;
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, text);
    // "collection.codebox notes" gives notes; "collection.codebox 5" and the class name alone give
    // null. The symbol does not live in av, so the atoms can be freed before it is returned.
    t_symbol *name = ac > 1 && atom_gettype(av + 1) == ATOM_SYMBOL ? atom_getsym(av + 1) : nullptr;
    sysmem_freeptr(av);
    return name;
}

void *named_new(t_symbol *s, long argc, t_atom *argv)
{
    named_kind &kind = s == gensym(s_kinds[1].name) ? s_kinds[1] : s_kinds[0];
    t_dictionary *d = object_dictionaryarg(argc, argv);
    t_symbol *name = nullptr;
    if (d) {
        // Has to be in d before codebox_subclass_construct runs, because d is the dictionary
        // carried in argv.
        codebox_dictionary_setsym(d, "wrapped_class", gensym(kind.wraps));
        if (kind.is_dictionary) {
            // A missing code entry marks a new box. With stored code, name stays null, so the
            // refresh at the end of this function is skipped and does not replace that code.
            if (!dictionary_hasentry(d, gensym("code"))) {
                dictionary_appendstring(d, gensym("code"), "{\n\n}");
                name = name_from_boxtext(d);
            }
        } else {
            name = name_from_boxtext(d);
        }
    }
    auto *x = reinterpret_cast<t_named_codebox *>(codebox_subclass_construct(kind.cls, s, argc, argv));
    if (!x)
        return nullptr;
    x->caption[0] = 0;
    x->refresh = qelem_new(x, as_method(named_refresh));
    codebox_default_syntax(&x->cb, d, kind.syntax);
    for (const char *own : {"embed", "editlocked"}) {
        codebox_attr_save(&x->cb.box.b_ob, own, true);
        codebox_attr_visible(&x->cb.box.b_ob, own, true);
    }
    if (t_object *wrapped = x->cb.wrapped) {
        codebox_attr_save(wrapped, "name", true);
        if (!kind.is_dictionary) {
            codebox_attr_default(wrapped, "name", gensym(""));
            codebox_attr_visible(wrapped, "name", true);
        }
        codebox_attr_save(wrapped, "embed", false);
        codebox_attr_visible(wrapped, "embed", false);
        if (name) {
            // The name goes in before the text is read, so the refresh fetches what the object
            // holds under that name. It is called directly, not through the element, so the box
            // has its text on return.
            object_attr_setsym(wrapped, gensym("name"), name);
            named_refresh(x);
        }
    }
    return x;
}

void named_free(t_named_codebox *x)
{
    if (x->refresh)
        qelem_free(x->refresh);
    x->refresh = nullptr;
}

void *named_notify(t_named_codebox *x, t_symbol *s, t_symbol *msg, void *sender, void *data)
{
    // Messages from the wrapped object end here, even those not acted on; the rest go on to the
    // base class.
    if (x->cb.wrapped && sender == x->cb.wrapped) {
        if (msg == gensym("modified") && !x->cb.updating && x->refresh) {
            qelem_set(x->refresh);
            jbox_redraw(&x->cb.box);
        }
        return nullptr;
    }
    return object_super_method(&x->cb.box.b_ob, gensym("notify"), s, msg, sender, data);
}

t_symbol *named_getcaption(t_named_codebox *x)
{
    named_kind &kind = kind_of(x);
    t_symbol *name = wrapped_name(x);
    if (kind.is_dictionary && name_is_generated(name))
        name = nullptr;
    return codebox_caption(x->caption, kind.plain, name, 47);
}

void named_jsave(t_named_codebox *x, t_dictionary *d)
{
    // The base class has to write its entries first, since the generated name is then deleted from
    // what it wrote.
    object_super_method(&x->cb.box.b_ob, gensym("jsave"), d);
    if (!d || !kind_of(x).is_dictionary || !name_is_generated(wrapped_name(x)))
        return;
    t_dictionary *saved = nullptr;
    if (dictionary_getdictionary(d, gensym("saved_object_attributes"), reinterpret_cast<t_object **>(&saved)) == 0 &&
        saved)
        dictionary_deleteentry(saved, gensym("name"));
}

void named_initclass(named_kind &kind)
{
    if (kind.cls)
        return;
    t_class *c = codebox_subclass_new(kind.name, as_method(named_new), as_method(named_free),
                                      sizeof(t_named_codebox));
    if (!c)
        return;
    class_addmethod(c, as_method(named_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(named_getcaption), "getcaption", 0);
    class_addmethod(c, as_method(named_jsave), "jsave", ATOM_PRIVATE, 0);
    class_register(gensym("box"), c);
    // Stays null when the class could not be made, so a later call tries again; once set, further
    // calls do nothing.
    kind.cls = c;
}

}

void dictionary_codebox_initclass()
{
    named_initclass(s_kinds[0]);
}

void collection_codebox_initclass()
{
    named_initclass(s_kinds[1]);
}
