// Attribute objects: the four attribute classes, the methods every
// attribute answers, the default accessors and the filter wrappers.
#pragma once

#include "zov/attr.h"
#include "zov/class.h"

extern "C" {

ZOV_API extern t_class *_attribute_class;
ZOV_API extern t_class *_attribute_threadspecific_class;
ZOV_API extern t_class *_attr_offset_class;
ZOV_API extern t_class *_attr_offset_array_class;
ZOV_API extern t_symbol *ps_get_ext;
ZOV_API extern t_symbol *ps_set_ext;

// Adds the methods every attribute class answers; the class's own methods
// come after.
ZOV_API void attr_setup_class(t_class *c);

// For attribute-like classes of other modules: the common fields (filters
// and reserved cleared), freeing both filters, and cloning both filters and
// the "get_ext" and "set_ext" entries into a copy.
ZOV_API void attr_object_setup(t_attr *x, const char *name, t_symbol *type, long flags, method mget,
                               method mset);
ZOV_API void attr_object_delete(t_attr *x);
ZOV_API void attr_object_clone(t_attr *src, t_attr *copy);

// The name x answers to "getname", read from its record when x is of one
// of the four classes and that class still answers with attr_getname;
// null when only a message can tell.
t_symbol *attr_name_of_known(t_object *x);

// The common methods.
ZOV_API t_symbol *attr_getname(t_attr *x);
ZOV_API t_symbol *attr_gettype(t_attr *x);
ZOV_API method attr_getmethod(t_attr *x, t_symbol *which);
ZOV_API long attr_getmethodtype(t_attr *x, t_symbol *which);
ZOV_API long attr_canget(t_attr *x);
ZOV_API long attr_canset(t_attr *x);
ZOV_API long attr_usercanget(t_attr *x);
ZOV_API long attr_usercanset(t_attr *x);
ZOV_API t_zov_err attr_filterget(t_attr *x, t_object *filter);
ZOV_API t_zov_err attr_filterset(t_attr *x, t_object *filter);
ZOV_API t_object *attr_get_filterset(t_attr *x);
ZOV_API t_zov_err attr_getter(t_attr *x, void *owner, long *ac, t_atom **av);
ZOV_API t_zov_err attr_setter(t_attr *x, void *owner, long ac, t_atom *av);
// The value as text. With an attribute of attributes "string" naming a
// method of the owner, that method, called as (owner, x, char **text),
// supplies a text block that attr_gettext frees after copying it.
ZOV_API t_zov_err attr_gettext(t_attr *x, void *owner, long *textsize, char **text, long maxatoms,
                               long maxchars, long flags);
ZOV_API t_zov_err attr_setname(t_attr *x, t_symbol *s);
ZOV_API t_zov_err attr_settype(t_attr *x, t_symbol *s);
ZOV_API t_zov_err attr_setmethod(t_attr *x, t_symbol *which, method m);
ZOV_API t_zov_err attr_setflags(t_attr *x, long flags);
ZOV_API long attr_getflags(t_attr *x);
ZOV_API t_zov_err attr_getformat(t_attr *x, void *owner, long *ac, t_atom **av);
// "register": object_register(name_space, name, x).
ZOV_API void *attr_register(t_attr *x, t_symbol *name_space, t_symbol *name);

// The default accessors of the four classes.
ZOV_API t_zov_err attribute_method_get(void *owner, t_attr *x, long *ac, t_atom **av);
ZOV_API t_zov_err attribute_method_set(void *owner, t_attr *x, long ac, t_atom *av);
ZOV_API t_zov_err attribute_threadspecific_method_get(void *owner, t_attr *x, long *ac, t_atom **av);
ZOV_API t_zov_err attribute_threadspecific_method_set(void *owner, t_attr *x, long ac, t_atom *av);
ZOV_API t_zov_err attr_offset_get(void *owner, t_attr *x, long *ac, t_atom **av);
ZOV_API t_zov_err attr_offset_set(void *owner, t_attr *x, long ac, t_atom *av);
ZOV_API t_zov_err attr_offset_array_get(void *owner, t_attr *x, long *ac, t_atom **av);
ZOV_API t_zov_err attr_offset_array_set(void *owner, t_attr *x, long ac, t_atom *av);

// Getter F of X called for OWNER, with ROOM (ROOMSIZE atoms) as the
// caller's atoms when F is attr_offset_get or attr_offset_array_get and
// the values it gives fit; any other getter makes its own block.
ZOV_API t_zov_err attr_get_into(void *owner, t_attr *x, method f, long *ac, t_atom **av, t_atom *room,
                                long roomsize);

// Accessors that run the filters around the attribute's own ones; "getmethod"
// hands them out while a filter is installed.
ZOV_API t_zov_err attr_filterget_wrap(void *owner, t_attr *x, long *ac, t_atom **av);
ZOV_API t_zov_err attr_filterset_wrap(void *owner, t_attr *x, long ac, t_atom *av);
// The set filter, then the given setter. -2 for a null attribute or when no
// set filter is installed.
ZOV_API t_zov_err attr_filterset_wrap_method(void *owner, t_attr *x, long ac, t_atom *av, method setter);

}

// The most values a filtered write passes on; the filtered copy lives on
// the stack.
constexpr long k_attr_filter_maxatoms = 256;

// Storage kinds of the type symbols.
enum class attr_kind : unsigned char {
    char_,
    long_,   // "long" and "atom_long"
    int32,
    float32,
    float64,
    atom,
    symbol,
    pointer,
    object,
    filepath,
    unknown
};

attr_kind attr_kind_of(const t_symbol *type);
// Element width in bytes; an unknown type posts "attribute: unknown type"
// on x and gives 0.
long attr_type_width(void *x, const t_symbol *type);
// Calls the filter's "filter" method over the atoms; -1 when it has none.
t_zov_err attr_run_filter(t_object *filter, long ac, t_atom *av, void *owner, t_attr *attr);
// 1 when the object answers "filter".
bool attr_is_filter(t_object *filter);
