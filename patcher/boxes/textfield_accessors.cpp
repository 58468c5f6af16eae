// The text-field accessors: each goes through the field's attribute by
// name, so its own notifications run.
#include "zov/jtextfield_api.h"

#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/jcolor.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

namespace {

// Interning gives one symbol per spelling, so the attribute is found whichever caller asks for it.
t_symbol *sym(const char *name)
{
    return gensym(name);
}

}

extern "C" {

t_object *textfield_get_owner(t_object *tf)
{
    return tf ? object_attr_getobj(tf, sym("owner")) : nullptr;
}

// The four colour accessors pass tf and c straight on, and the error of the attribute call is
// their result.
t_zov_err textfield_get_textcolor(t_object *tf, t_jrgba *c)
{
    return object_attr_getcolor(tf, sym("textcolor"), c);
}

t_zov_err textfield_set_textcolor(t_object *tf, const t_jrgba *c)
{
    return object_attr_setcolor(tf, sym("textcolor"), c);
}

t_zov_err textfield_get_bgcolor(t_object *tf, t_jrgba *c)
{
    return object_attr_getcolor(tf, sym("bgcolor"), c);
}

t_zov_err textfield_set_bgcolor(t_object *tf, const t_jrgba *c)
{
    return object_attr_setcolor(tf, sym("bgcolor"), c);
}

// Each out pointer may be null, and then that side is skipped: passing only left and right reads
// the horizontal margins alone. On an error none of them is written.
t_zov_err textfield_get_textmargins(t_object *tf, double *left, double *top, double *right, double *bottom)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (!tf)
        return ERR_FAILED;
    t_zov_err err = object_attr_getvalueof(tf, sym("textmargins"), &ac, &av);
    // The count is checked before the loop, which reads four atoms without looking at ac again.
    if (err == ERR_NONE && ac != 4)
        err = ERR_FAILED;
    if (err == ERR_NONE) {
        double *outs[4] = {left, top, right, bottom};
        for (int i = 0; i < 4; ++i)
            if (outs[i])
                *outs[i] = atom_getfloat(av + i);
    }
    // Reached on success and failure alike once the attribute has been asked for; only the null
    // field returns earlier.
    sysmem_freeptr(av);
    return err;
}

// The order left, top, right, bottom is the one the getter unpacks, and the one in which the field
// stores its margins; the two must stay in step.
t_zov_err textfield_set_textmargins(t_object *tf, double left, double top, double right, double bottom)
{
    if (!tf)
        return ERR_FAILED;
    const double v[4] = {left, top, right, bottom};
    return object_attr_setdouble_array(tf, sym("textmargins"), 4, v);
}

// Null here means there is no field; the headless field starts with the empty symbol, not null.
t_symbol *textfield_get_emptytext(t_object *tf)
{
    return tf ? object_attr_getsym(tf, sym("emptytext")) : nullptr;
}

t_zov_err textfield_set_emptytext(t_object *tf, t_symbol *s)
{
    if (!tf)
        return ERR_FAILED;
    return object_attr_setsym(tf, sym("emptytext"), s);
}

// Builds a getter and setter whose suffix is also the attribute's name: wordwrap gives
// textfield_get_wordwrap and textfield_set_wordwrap, both on "wordwrap". A misspelt name therefore
// still compiles and fails only at run time. The getter's 0 for a null field looks the same as a
// stored 0, while the setter reports ERR_FAILED.
#define TEXTFIELD_CHAR_ACCESSORS(name)                                                                               \
    char textfield_get_##name(t_object *tf)                                                                          \
    {                                                                                                                \
        return tf ? static_cast<char>(object_attr_getchar(tf, sym(#name))) : 0;                                      \
    }                                                                                                                \
    t_zov_err textfield_set_##name(t_object *tf, char c)                                                             \
    {                                                                                                                \
        if (!tf)                                                                                                     \
            return ERR_FAILED;                                                                                       \
        return object_attr_setchar(tf, sym(#name), static_cast<signed char>(c));                                     \
    }

TEXTFIELD_CHAR_ACCESSORS(editonclick)
TEXTFIELD_CHAR_ACCESSORS(selectallonedit)
TEXTFIELD_CHAR_ACCESSORS(noactivate)
TEXTFIELD_CHAR_ACCESSORS(readonly)
TEXTFIELD_CHAR_ACCESSORS(wordwrap)
TEXTFIELD_CHAR_ACCESSORS(useellipsis)
TEXTFIELD_CHAR_ACCESSORS(autoscroll)
TEXTFIELD_CHAR_ACCESSORS(wantsreturn)
TEXTFIELD_CHAR_ACCESSORS(wantstab)
TEXTFIELD_CHAR_ACCESSORS(underline)
TEXTFIELD_CHAR_ACCESSORS(justification)
TEXTFIELD_CHAR_ACCESSORS(autofixwidth)

#undef TEXTFIELD_CHAR_ACCESSORS

}
