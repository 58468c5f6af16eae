// What an object box saves of its hosted object, and the names it answers.
#include "ui/newobj/jnewobj.h"

#include "zov/symbol.h"

#include "core/object/classes/attr_args.h"
#include "patcher/boxes/attr_values.h"
#include "patcher/boxes/jbox_internal.h"
#include "patcher/styles/style_hooks.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/binbuf.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/sysmem.h"

namespace {

// An old-style save method fills a message buffer kept under key.
void append_saved_messages(t_object *o, const char *selector, t_dictionary *d, t_symbol *key)
{
    if (!zgetfn(o, gensym(selector)))
        return;
    t_binbuf *bb = binbuf_new();
    if (!bb)
        return;
    object_method(o, gensym(selector), bb);
    if (binbuf_countatoms(bb) > 0)
        dictionary_appendbinbuf(d, key, bb);
    object_free(bb);
}

// The frozen attributes with the values they were frozen at.
void append_frozen_attributes(t_object *o, t_dictionary *d)
{
    t_dictionary *collected = nullptr;
    for (t_symbol *name : attr_names_of(o, true)) {
        long ac = 0;
        t_atom *av = nullptr;
        if (object_attr_getvalueof_frozen(o, name, 1, &ac, &av) == ERR_NONE && ac > 0) {
            if (!collected)
                collected = dictionary_new();
            if (collected && ac == 1)
                dictionary_appendatom(collected, name, av);
            else if (collected)
                dictionary_appendatoms(collected, name, ac, av);
        }
        if (av)
            sysmem_freeptr(av);
    }
    if (collected)
        dictionary_appenddictionary(d, JBOX_SYM("frozen_object_attributes"), reinterpret_cast<t_object *>(collected));
}

// The attribute attributes of x, appended under key.
void append_attr_attributes(t_object *x, t_dictionary *d, t_symbol *key)
{
    t_dictionary *scratch = dictionary_new();
    if (!scratch)
        return;
    object_append_saved_attr_attributes(x, scratch);
    t_object *found = nullptr;
    t_symbol *written = JBOX_SYM("saved_attribute_attributes");
    if (dictionary_getdictionary(scratch, written, &found) == ERR_NONE && found) {
        dictionary_chuckentry(scratch, written);
        dictionary_appenddictionary(d, key, found);
    }
    object_free(scratch);
}

t_symbol *first_word(const t_jbox *b)
{
    if (!b->b_binbuf || b->b_binbuf->a_argc < 1 || atom_gettype(b->b_binbuf->a_argv) != ATOM_SYMBOL)
        return JBOX_SYM("");
    return atom_getsym(b->b_binbuf->a_argv);
}

}

extern "C" {

void jnewobj_jsave(t_jnewobj *x, t_dictionary *d)
{
    t_object *o = x->box.b_firstin;
    if (!o || !d)
        return;
    if (object_classname(o) == JBOX_SYM("jpatcher") && !jnewobj_names_subpatcher(&x->box))
        return; // an abstraction keeps its contents in its own file
    // The box record wrote its own attribute attributes under the shared
    // key, which belongs to the hosted object here.
    dictionary_deleteentry(d, JBOX_SYM("saved_attribute_attributes"));
    append_saved_messages(o, "save", d, JBOX_SYM("save"));
    append_saved_messages(o, "save2", d, JBOX_SYM("save2"));
    if (zgetfn(o, JBOX_SYM("appendtodictionary")))
        object_method(o, JBOX_SYM("appendtodictionary"), d);
    object_appendobjectattributes(o, d, _sym_save, 0, JBOX_SYM("saved_object_attributes"));
    append_frozen_attributes(o, d);
    append_attr_attributes(o, d, JBOX_SYM("saved_attribute_attributes"));
    append_attr_attributes(&x->box.b_ob, d, JBOX_SYM("saved_newobj_attribute_attributes"));
}

t_symbol *jnewobj_postname(t_jnewobj *x, t_symbol **out)
{
    t_object *o = x->box.b_firstin;
    t_symbol *name = !o || object_classname(o) == JBOX_SYM("jbogus") ? first_word(&x->box) : object_classname(o);
    if (out)
        *out = name;
    return name;
}

t_symbol *jnewobj_firstname(t_jnewobj *x)
{
    return first_word(&x->box);
}

}
