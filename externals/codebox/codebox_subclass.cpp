/*
 * Helpers for classes built on "codebox": they derive the class, write the box dictionary, flag
 * attributes and format captions. A subclass first fills the dictionary, then calls
 * codebox_subclass_construct, then applies its defaults to the finished box.
 */
#include "codebox_subclass.h"

#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/inherit.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <cstdio>

t_class *codebox_subclass_new(const char *name, method mnew, method mfree, long size)
{
    t_class *super = class_findbyname(gensym("box"), gensym("codebox"));
    if (!super)
        return nullptr;
    // Created in full before it is tied to the superclass, and returned unregistered so that the
    // caller can still add methods.
    t_class *c = class_new(name, mnew, mfree, size, nullptr, ATOM_VARARGS, 0);
    class_subclass(super, c);
    return c;
}

t_object *codebox_subclass_construct(t_class *c, t_symbol *name, long argc, t_atom *argv)
{
    return static_cast<t_object *>(class_super_construct(c, name, reinterpret_cast<void *>(argc), argv));
}

void codebox_dictionary_setsym(t_dictionary *d, const char *key, t_symbol *value)
{
    // Deleting first leaves one entry under the key.
    dictionary_deleteentry(d, gensym(key));
    dictionary_appendsym(d, gensym(key), value);
}

void codebox_attr_save(t_object *o, const char *attr, bool saved)
{
    object_attr_addattr_parse(o, gensym(attr), "save", _sym_long, 0, saved ? "1" : "0");
}

// The attribute stored is "invisible", so the flag is inverted: visible false writes "1".
void codebox_attr_visible(t_object *o, const char *attr, bool visible)
{
    object_attr_addattr_parse(o, gensym(attr), "invisible", _sym_long, 0, visible ? "0" : "1");
}

void codebox_attr_default(t_object *o, const char *attr, t_symbol *value)
{
    object_attr_addattr_format(o, gensym(attr), "default", _sym_symbol, 0, "s", value);
}

void codebox_default_syntax(t_codebox *x, t_dictionary *d, const char *syntax)
{
    if (!d || !dictionary_hasentry(d, gensym("syntax")))
        x->syntax = gensym(syntax);
}

// The buffer must hold k_codebox_caption_bytes. The limit counts bytes of the value.
t_symbol *codebox_caption(char *caption, const char *plain, t_symbol *value, int limit)
{
    if (!value || !value->s_name[0])
        std::snprintf(caption, k_codebox_caption_bytes, "%s", plain);
    else
        std::snprintf(caption, k_codebox_caption_bytes, "%s (%.*s)", plain, limit, value->s_name);
    return gensym(caption);
}
