// An attribute's value as text, and the kind of editor that shows it.
#include "core/object/classes/attr_args.h"
#include "core/object/classes/object_attr.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

namespace {

using attr_string_fn = void (*)(void *owner, t_object *attr, char **text);
using attr_gettext_fn = t_zov_err (*)(t_object *attr, void *owner, long *textsize, char **text, long maxatoms,
                                      long maxchars, long flags);
constexpr long kFrozenFlags = 65; // two decimals
constexpr long kOneSymbolFlags = 3;
constexpr long kPlainFlags = 1;

// Frees its atoms when it goes out of scope, which covers the many early returns below. It must
// not be copied, or the same atoms would be freed twice.
struct held_atoms {
    long ac = 0;
    t_atom *av = nullptr;
    ~held_atoms() { sysmem_freeptr(av); }
};

bool one_symbol_editor(t_symbol *type)
{
    return type == gensym("text_onesymbol") || type == gensym("text_large_onesymbol");
}

}

extern "C" {

// Decides in order of strength: a style set on the attribute, then the number of atoms, then the
// type. Whatever remains is edited as text.
t_symbol *object_attr_geteditortype(t_object *x, t_symbol *attrname)
{
    t_symbol *style = object_attr_attr_getsym(x, attrname, gensym("style"));
    if (style && *style->s_name) {
        // The two font sizes are enums with an editor of their own.
        if (style == gensym("enum") && (attrname == gensym("fontsize") || attrname == gensym("default_fontsize")))
            return gensym("fontsize");
        return style;
    }
    auto *attr = reinterpret_cast<t_attr *>(object_attr_get(x, attrname));
    // Stays null for an unknown attribute, which then ends at "text".
    t_symbol *type = attr ? attr->type : nullptr;
    held_atoms value;
    object_attr_getvalueof(x, attrname, &value.ac, &value.av);
    // Comes before the number types on purpose: a float32 attribute with two or more atoms needs a
    // text field, not one number box.
    if (value.ac >= 2 || type == gensym("atom") || type == gensym("symbol"))
        return gensym("text");
    if (type == gensym("float32") || type == gensym("float64"))
        return gensym("flonum");
    if (type == gensym("char") || type == gensym("long"))
        return gensym("number");
    if (type == gensym("text_onesymbol"))
        return gensym("text_onesymbol");
    return gensym("text");
}

// Tries the sources of text from the most specific to the plainest: the owner's own method, the
// frozen value, an object's own text, the attribute's "gettext", and last the bare atoms. An
// absent value is not an error but null text with size 0.
t_zov_err object_attr_gettext_frozen(t_object *x, t_symbol *attrname, long frozen, long *textsize, char **text)
{
    if (!textsize || !text)
        return ERR_FAILED;
    *text = nullptr;
    t_object *attr = x ? object_attr_get(x, attrname) : nullptr;
    if (!attr) {
        *textsize = 0;
        return ERR_NONE;
    }
    // The attribute's "string" names a method of the owner that writes the text. This path leaves
    // *textsize as it was, and if the owner has no such method the text stays null.
    if (t_symbol *name = object_attr_attr_getsym(x, attrname, gensym("string")); name && *name->s_name) {
        if (method m = zgetfn(x, name))
            fn_cast<attr_string_fn>(m)(x, attr, text);
        return ERR_NONE;
    }
    held_atoms value;
    // A frozen value is formatted straight from its atoms and does not pass through the object and
    // "gettext" steps below.
    if (frozen) {
        if (object_attr_getvalueof_frozen(x, attrname, 1, &value.ac, &value.av) == ERR_NONE && value.ac > 0)
            return atom_gettext(value.ac, value.av, textsize, text, kFrozenFlags);
        *textsize = 0;
        return ERR_NONE;
    }
    if (object_attr_getvalueof(x, attrname, &value.ac, &value.av) != ERR_NONE || value.ac <= 0) {
        *textsize = 0;
        return ERR_NONE;
    }
    if (atom_gettype(value.av) == ATOM_OBJECT) {
        auto *o = static_cast<t_object *>(atom_getobj(value.av));
        if (o && zgetfn(o, gensym("getattrtext"))) {
            // The call takes untyped arguments, so the count is widened to pointer size.
            object_method(o, gensym("getattrtext"), attrname, reinterpret_cast<void *>(value.ac), value.av,
                          textsize, text);
            return ERR_NONE;
        }
        // An object that cannot describe itself is formatted from the first atom alone.
        return atom_gettext(1, value.av, textsize, text, 0);
    }
    // The editor decides the format, so the text shown is the text that the editor can take back.
    const long flags = one_symbol_editor(object_attr_geteditortype(x, attrname)) ? kOneSymbolFlags : kPlainFlags;
    void *target = object_attr_gettarget(x, attrname);
    if (method m = zgetfn(attr, gensym("gettext")))
        fn_cast<attr_gettext_fn>(m)(attr, target ? target : x, textsize, text, 0, 0, flags);
    // The text itself tells whether "gettext" did its work; its error code is not looked at. Null
    // falls back to the atoms.
    if (*text)
        return ERR_NONE;
    return atom_gettext(value.ac, value.av, textsize, text, flags);
}

t_zov_err object_attr_gettext(t_object *x, t_symbol *attrname, long *textsize, char **text)
{
    return object_attr_gettext_frozen(x, attrname, 0, textsize, text);
}

}
