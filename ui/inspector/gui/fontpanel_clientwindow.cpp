// Windows that are font clients themselves: their font attributes (kept in
// the window's extra data), "fonttarget" naming the window, and the commands
// that show and hide the font window for it.
#include "ui/inspector/gui/fontpanel.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/class_commands.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>

namespace {

// Gives a window class font attributes whose values live in a dictionary in the window's extra
// data, and two commands that show and hide the shared font panel. One getter and setter pair
// serves all five stored attributes, with the attribute's own name as the dictionary key. The
// exported set and get functions go through those attributes, so the class must have been through
// fontpanel_clientwindow_initclass first.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// The window's font record, made on first use; the extra data owns it.
t_dictionary *font_record(t_object *x, bool make)
{
    t_object *found = nullptr;
    if (object_obex_lookup(x, S("fontpanel_clientinfo"), &found) == ERR_NONE && found)
        return reinterpret_cast<t_dictionary *>(found);
    // Reading an attribute passes false here, so asking for a value leaves a window without a
    // record as it is, and the getter falls back to its defaults.
    if (!make)
        return nullptr;
    t_dictionary *d = dictionary_new();
    // A dictionary that could not be stored has no owner yet, so it is freed here before null is
    // returned.
    if (object_obex_store(x, S("fontpanel_clientinfo"), reinterpret_cast<t_object *>(d)) != ERR_NONE) {
        object_free(d);
        return nullptr;
    }
    return d;
}

t_zov_err answer(long *ac, t_atom **av, long n)
{
    char alloc = 0;
    return atom_alloc_array(n, ac, av, &alloc);
}

t_zov_err record_get(t_object *x, t_object *attr, long *ac, t_atom **av)
{
    auto *name = static_cast<t_symbol *>(object_method(attr, _sym_getname));
    t_dictionary *d = font_record(x, false);
    long n = 0;
    t_atom *stored = nullptr;
    // An entry with no atoms counts as not set and gets the defaults below.
    if (d && dictionary_getatoms(d, name, &n, &stored) == ERR_NONE && n > 0) {
        if (answer(ac, av, n) != ERR_NONE)
            return ERR_NO_MEMORY;
        // The atoms are copied because the stored ones still belong to the dictionary.
        std::copy(stored, stored + n, *av);
        *ac = n;
        return ERR_NONE;
    }
    // Nothing set yet: a blank name, face 0, size 0, a black colour.
    const long count = name == S("fontcolor") ? 4 : 1;
    if (answer(ac, av, count) != ERR_NONE)
        return ERR_NO_MEMORY;
    // For "fontcolor" the loop runs four times and gives 0 0 0 1, the last being the alpha.
    // "fontsize" runs once, with i at 0, so the same line gives it 0.
    for (long i = 0; i < count; ++i) {
        if (name == S("fontname"))
            atom_setsym(*av + i, S(""));
        else if (name == S("fontsize") || name == S("fontcolor"))
            atom_setfloat(*av + i, i == 3 ? 1.0 : 0.0);
        else
            atom_setlong(*av + i, 0);
    }
    *ac = count;
    return ERR_NONE;
}

t_zov_err record_set(t_object *x, t_object *attr, long ac, t_atom *av)
{
    auto *name = static_cast<t_symbol *>(object_method(attr, _sym_getname));
    // An empty value is ignored and leaves the stored one in place; no record is made for it.
    if (ac < 1 || !av)
        return ERR_NONE;
    if (t_dictionary *d = font_record(x, true))
        dictionary_appendatoms(d, name, ac, av);
    return ERR_NONE;
}

t_zov_err fonttarget_get(t_object *x, t_object *, long *ac, t_atom **av)
{
    if (answer(ac, av, 1) != ERR_NONE)
        return ERR_NO_MEMORY;
    // The window answers with itself, which is how showfontpanel below ends up passing the window
    // as the panel's target.
    atom_setobj(*av, x);
    *ac = 1;
    return ERR_NONE;
}

t_zov_err isclientwindow_get(t_object *, t_object *, long *ac, t_atom **av)
{
    if (answer(ac, av, 1) != ERR_NONE)
        return ERR_NO_MEMORY;
    atom_setlong(*av, 1);
    *ac = 1;
    return ERR_NONE;
}

long showfontpanel(t_object *x, t_symbol *, long, t_atom *, t_atom *)
{
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(x, S("fonttarget"), &ac, &av);
    t_object *panel = fontpanel_getinstance();
    // The targets are set before the panel is shown, so it opens on this window's font.
    object_method(panel, S("set"), reinterpret_cast<void *>(ac), av, x);
    object_method(panel, S("show"));
    sysmem_freeptr(av);
    return 1;
}

long hidefontpanel(t_object *, t_symbol *, long, t_atom *, t_atom *)
{
    object_method(fontpanel_getinstance(), S("hide"));
    return 1;
}

long always(t_object *, t_symbol *)
{
    return 1;
}

}

void fontpanel_clientwindow_initclass(t_class *c)
{
    if (!c)
        return;
    const long readonly = ATTR_FLAG_NO_SET | ATTR_FLAG_NO_USER_SET;
    class_addattr(c, attribute_new("fonttarget", _sym_object, readonly, fn_cast<method>(fonttarget_get), nullptr));
    class_addattr(c, attribute_new("fontpanel_isclientwindow", _sym_char, readonly,
                                   fn_cast<method>(isclientwindow_get), nullptr));
    const struct {
        const char *name;
        t_symbol *type;
    } kept[] = {{"fontname", _sym_symbol},  {"fontface", _sym_char},
                {"fontsize", _sym_float64}, {"fontcolor", _sym_float64},
                {"fontpanel_isfixedwidth", _sym_char}};
    for (const auto &k : kept)
        class_addattr(c, attribute_new(k.name, k.type, 0, fn_cast<method>(record_get), fn_cast<method>(record_set)));
    class_addcommand(c, fn_cast<method>(showfontpanel), fn_cast<method>(always), nullptr, "showfontpanel");
    class_addcommand(c, fn_cast<method>(hidefontpanel), fn_cast<method>(always), nullptr, "hidefontpanel");
}

void fontpanel_clientwindow_setfontinfo(t_object *x, t_symbol *name, long face, double size)
{
    if (!x)
        return;
    // A null name is stored as the blank symbol, the same value record_get answers when nothing is
    // set.
    object_attr_setsym(x, _sym_fontname, name ? name : S(""));
    object_attr_setlong(x, S("fontface"), face);
    object_attr_setfloat(x, _sym_fontsize, size);
    // The font window is refreshed only when this window is its sole target, so a change made in
    // another window does not disturb it.
    if (fontpanel_onlytarget(x))
        fontpanel_refresh();
}

void fontpanel_clientwindow_getfontinfo(t_object *x, t_symbol **name, double *size, long *face)
{
    // Each out pointer may be null, and a null window gives null, 0 and 0. Size comes before face
    // here, the reverse of fontpanel_clientwindow_setfontinfo.
    if (name)
        *name = x ? object_attr_getsym(x, _sym_fontname) : nullptr;
    if (size)
        *size = x ? object_attr_getfloat(x, _sym_fontsize) : 0;
    if (face)
        *face = x ? static_cast<long>(object_attr_getlong(x, S("fontface"))) : 0;
}
