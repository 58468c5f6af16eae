// The patcher's style attributes: its default colours, its fill, its text
// justification, and their keys in the patcher dictionary.
#include "patcher/styles/jpatcher_style.h"

#include "core/object/messages/dispatch.h"
#include "zov/param_global.h"
#include "patcher/styles/dynamiccolor.h"
#include "patcher/styles/fill.h"
#include "patcher/record/jpatcher.h"
#include "patcher/styles/style.h"
#include "patcher/styles/style_attr.h"
#include "patcher/styles/style_colours.h"
#include "patcher/styles/style_define.h"
#include "patcher/styles/style_hooks.h"
#include "patcher/styles/style_inheritab.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jcolor.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <utility>

namespace {

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// The patcher's field of each default colour; darkcolor and lightcolor
// share textcolor's.
size_t colour_offset(const char *name)
{
    // Pairs each attribute name with a byte offset into t_jpatcher. A lookup of "darkcolor"
    // returns the offset of p_textcolor, so reading darkcolor, lightcolor or textcolor reads the
    // same four numbers.
    struct row {
        const char *name;
        size_t offset;
    };
    static const row rows[] = {
        {"bgcolor", offsetof(t_jpatcher, p_bgcolor)},
        {"color", offsetof(t_jpatcher, p_color)},
        {"elementcolor", offsetof(t_jpatcher, p_elementcolor)},
        {"accentcolor", offsetof(t_jpatcher, p_accentcolor)},
        {"selectioncolor", offsetof(t_jpatcher, p_selectioncolor)},
        {"textcolor", offsetof(t_jpatcher, p_textcolor)},
        {"darkcolor", offsetof(t_jpatcher, p_textcolor)},
        {"textcolor_inverse", offsetof(t_jpatcher, p_textcolor_inverse)},
        {"lightcolor", offsetof(t_jpatcher, p_textcolor)},
        {"clearcolor", offsetof(t_jpatcher, p_clearcolor)},
        {"bubble_outlinecolor", offsetof(t_jpatcher, p_bubble_outlinecolor)},
        {"bubble_bgcolor", offsetof(t_jpatcher, p_bubble_bgcolor)},
        {"stripecolor", offsetof(t_jpatcher, p_stripecolor)},
        {"syntax_objectcolor", offsetof(t_jpatcher, p_syntax_objectcolor)},
        {"syntax_attributecolor", offsetof(t_jpatcher, p_syntax_attributecolor)},
        {"syntax_attrargcolor", offsetof(t_jpatcher, p_syntax_attrargcolor)},
        {"syntax_objargcolor", offsetof(t_jpatcher, p_syntax_objargcolor)},
    };
    for (const row &r : rows)
        if (!std::strcmp(r.name, name))
            return r.offset;
    return 0;
}

// True for the two names that borrow textcolor's storage. They are registered without user
// setting, marked invisible, and passed over when a theme dictionary is read, so a change to this
// pair affects all three places.
bool hidden_colour(const char *name)
{
    return !std::strcmp(name, "darkcolor") || !std::strcmp(name, "lightcolor");
}

// The patcher dictionary's key of a default colour.
t_symbol *save_key(const char *name)
{
    // Two backgrounds shift keys: bgcolor is stored as default_bgcolor because the plain bgcolor
    // key holds locked_bgcolor. The writer and the reader of patcher dictionaries both come
    // through here, so a saved colour returns to the attribute it came from.
    if (!std::strcmp(name, "bgcolor"))
        return sym("default_bgcolor");
    if (!std::strcmp(name, "locked_bgcolor"))
        return sym("bgcolor");
    // Other colours are stored under their own names, so accentcolor has the key accentcolor.
    return sym(name);
}

// Fails without touching the count or atom pointers. Code that wants the fill asks
// inheritab_getfill, as the save routine does.
t_zov_err fill_get(t_object *, t_object *, long *, t_atom **)
{
    return -1; // fills are read from the inheritance table
}

// Reports success and stores nothing, since bgfillcolor is created without a field offset in
// t_jpatcher.
t_zov_err fill_set(t_object *, t_object *, long, t_atom *)
{
    return 0;
}

// Attaches metadata to a colour attribute, which must already be on the class; the caller
// therefore adds a missing attribute before calling this.
void describe_colour(t_class *c, const style_default_colour &d)
{
    t_symbol *n = sym(d.name);
    class_attr_addattr_parse(c, n, "paint", _sym_long, 0, "1");
    class_attr_addattr_parse(c, n, "style", _sym_symbol, 0, "rgba");
    // A hidden colour ends with paint, style and invisible alone. It gets no label, preview or
    // category.
    if (hidden_colour(d.name)) {
        class_attr_addattr_parse(c, n, "invisible", _sym_long, 0, "1");
        return;
    }
    // The label travels as a ready-made symbol atom, so a label with spaces stays one symbol.
    // Labels given as text to the parse calls carry their own quotes for the same reason.
    t_atom label;
    atom_setsym(&label, sym(d.label));
    class_attr_addattr_atoms(c, n, "label", _sym_symbol, 0, 1, &label);
    // A null preview in the table means the colour gets no preview entry.
    if (d.preview)
        class_attr_addattr_parse(c, n, "preview", _sym_symbol, 0, d.preview);
    class_attr_addattr_parse(c, n, "category", _sym_symbol, 0, "Color");
}

}

extern "C" {

// Works in stages: create and describe the attributes, then mark them as style attributes, then
// give three colours their dynamic defaults. The later stages look attributes up by name, so a new
// attribute must be added before them.
void jpatcher_class_style_init(t_class *c)
{
    for (const style_default_colour &d : k_style_default_colours) {
        t_symbol *n = sym(d.name);
        // An attribute the class already has keeps its own storage and is only described.
        // Otherwise four float64 values are mapped at the offset found for the name.
        if (!class_attr_get(c, n))
            class_addattr(c, attr_offset_array_new(d.name, _sym_float64, 4,
                                                   hidden_colour(d.name) ? ATTR_FLAG_NO_USER_SET : 0, nullptr,
                                                   nullptr, 0, static_cast<long>(colour_offset(d.name))));
        describe_colour(c, d);
    }
    // The fill is served by an accessor pair in place of an offset, because it is a dictionary
    // held by the style system and not four numbers in the patcher.
    class_addattr(c, attribute_new("bgfillcolor", _sym_atom, 0, fn_cast<method>(fill_get), fn_cast<method>(fill_set)));
    class_attr_addattr_parse(c, sym("bgfillcolor"), "paint", _sym_long, 0, "1");
    class_attr_setfill(c, sym("bgfillcolor"), 0);
    class_attr_addattr_parse(c, sym("bgfillcolor"), "style", _sym_symbol, 0, "rgba");
    // The escaped quotes keep the three words together as one symbol when the text is parsed.
    class_attr_addattr_parse(c, sym("bgfillcolor"), "label", _sym_symbol, 0, "\"Object Background Gradient\"");
    class_attr_addattr_parse(c, sym("bgfillcolor"), "category", _sym_symbol, 0, "Color");
    class_attr_addattr_parse(c, sym("bgfillcolor"), "preview", _sym_symbol, 0, "rect_fill");
    // The justification is one char holding an index into enumvals: 0 is left, 1 is center, 2 is
    // right. Reordering that list would change the meaning of stored values.
    if (!class_attr_get(c, sym("textjustification")))
        class_addattr(c, attr_offset_new("textjustification", _sym_char, 0, nullptr, nullptr,
                                         offsetof(t_jpatcher, p_textjustification)));
    class_attr_addattr_parse(c, sym("textjustification"), "style", _sym_symbol, 0, "enumindex");
    class_attr_addattr_parse(c, sym("textjustification"), "enumvals", _sym_atom, 0, "left center right");
    class_attr_addattr_parse(c, sym("textjustification"), "label", _sym_symbol, 0, "\"Text Justification\"");
    class_attr_addattr_parse(c, sym("textjustification"), "category", _sym_symbol, 0, "Font");
    // Here the metadata sits inside the test, so a class that already has the attribute keeps its
    // existing description. For textjustification above, the metadata is applied either way.
    if (!class_attr_get(c, sym("enabletransparentbgwithtitlebar"))) {
        class_addattr(c, attr_offset_new("enabletransparentbgwithtitlebar", _sym_char, 0, nullptr, nullptr,
                                         offsetof(t_jpatcher, p_enabletransparentbgwithtitlebar)));
        class_attr_addattr_parse(c, sym("enabletransparentbgwithtitlebar"), "category", _sym_symbol, 0, "Color");
        class_attr_addattr_parse(c, sym("enabletransparentbgwithtitlebar"), "style", _sym_symbol, 0, "onoff");
        class_attr_addattr_parse(c, sym("enabletransparentbgwithtitlebar"), "label", _sym_symbol, 0,
                                 "\"Enable Transparent Patcher With Title Bar\"");
        class_attr_addattr_parse(c, sym("enabletransparentbgwithtitlebar"), "selfsave", _sym_long, 0, "1");
    }
    // Runs as a second pass once the whole colour table is on the class, and includes the hidden
    // colours.
    for (const style_default_colour &d : k_style_default_colours)
        class_attr_setstyle(c, sym(d.name));
    // The font attributes are not created here, so each name is looked up first and skipped when
    // the class lacks it.
    for (const char *n : {"bgfillcolor", "textjustification", "fontname", "fontface", "fontsize"})
        if (class_attr_get(c, sym(n)))
            class_attr_setstyle(c, sym(n));
    // The backgrounds and the cord colour follow the host's colours, inside
    // the host program or a device only.
    const std::pair<const char *, long> host[] = {{"locked_bgcolor", 0}, {"editing_bgcolor", 0}, {"patchlinecolor", 28}};
    // Both backgrounds take the dynamic colour string of index 0 and the cord colour that of index
    // 28. The string is stored on the attribute before dynamic colour support is initialised for
    // it.
    for (const auto &[name, index] : host) {
        t_atom d;
        atom_setsym(&d, gensym(dova_default_dynamic_color_string(index)));
        class_attr_attr_setvalueof(c, sym(name), sym("dynamiccolor_default"), 1, &d);
        class_attr_dynamiccolor_init(c, sym(name), 2);
    }
}

void jpatcher_initstyle(t_object *patcher)
{
    object_style_init(patcher);
    jpatcher_clearpastingstyles(patcher);
}

// Writes only what the patcher sets for itself. A colour that is inherited or still equals its
// dynamic default is left out, because the reader sets an attribute for every colour key it finds
// and would turn the inherited colour into the patcher's own.
void jpatcher_stylecolors_appendtodictionary(t_object *patcher, t_dictionary *d)
{
    if (!patcher || !d)
        return;
    for (const style_default_colour &c : k_style_default_colours) {
        t_symbol *n = sym(c.name);
        if (object_attr_getinherited(patcher, n) || object_attr_dynamiccolor_equalsdefault(patcher, n))
            continue;
        t_jrgba rgba{};
        // A colour that cannot be read is skipped, so the zeroed rgba above is not saved in its
        // place.
        if (object_attr_getcolor(patcher, n, &rgba) != 0)
            continue;
        t_atom av[4];
        jrgba_to_atoms(&rgba, av);
        dictionary_appendatoms(d, save_key(c.name), 4, av);
    }
    // The fill comes from the inheritance table, as the attribute's own getter fails by design.
    if (!object_attr_getinherited(patcher, sym("bgfillcolor")))
        fill_appendtodictionary(inheritab_getfill(patcher, sym("bgfillcolor")), sym("bgfillcolor"), d);
}

void jpatcher_stylecolors_fromdictionary(t_object *patcher, t_dictionary *d)
{
    if (!patcher || !d)
        return;
    // A missing or empty entry leaves the patcher's present colour alone, which matches the writer
    // leaving out inherited colours.
    for (const style_default_colour &c : k_style_default_colours) {
        long ac = 0;
        t_atom *av = nullptr;
        if (dictionary_getatoms(d, save_key(c.name), &ac, &av) == 0 && ac > 0)
            object_attr_setvalueof(patcher, sym(c.name), ac, av);
    }
    fill_fromdictionary(patcher, sym("bgfillcolor"), d, 1);
}

// Uses the plain attribute names as keys, not save_key: in a theme dictionary bgcolor means
// bgcolor, whereas in a patcher dictionary that key holds locked_bgcolor.
void style_defaultcolors_appendtodictionary(t_dictionary *d)
{
    if (!d)
        return;
    t_object *global = style_getglobal();
    for (const style_default_colour &c : k_style_default_colours) {
        long ac = 0;
        t_atom *av = nullptr;
        if (style_getvalueof(global, sym(c.name), sym(c.name), sym("default"), &ac, &av, nullptr) == 0)
            dictionary_appendatoms(d, sym(c.name), ac, av);
        // The pointer starts as null on each turn and is freed outside the success test, so a
        // value handed back by a failed lookup is released too.
        if (av)
            sysmem_freeptr(av);
    }
    long ac = 0;
    t_atom *av = nullptr;
    // The fill arrives as a single object atom holding a dictionary. Count and type are tested
    // before the cast, and a value of another shape is ignored.
    if (style_getvalueof(global, sym("bgfillcolor"), sym("bgfillcolor"), sym("default"), &ac, &av, nullptr) == 0 &&
        ac == 1 && atom_gettype(av) == ATOM_OBJECT)
        fill_appendtodictionary(static_cast<t_dictionary *>(atom_getobj(av)), sym("bgfillcolor"), d);
    // Releases the atom array only; the fill dictionary it points to is left alone.
    if (av)
        sysmem_freeptr(av);
}

void style_defaultcolors_fromdictionary_helper(t_dictionary *d, t_symbol *colorname, const char *label)
{
    long ac = 0;
    t_atom *av = nullptr;
    // A theme lacking this colour, or holding no atoms for it, leaves the global style and the
    // registered theme colour as they were.
    if (!d || !colorname || dictionary_getatoms(d, colorname, &ac, &av) != 0 || ac <= 0)
        return;
    t_object *global = style_getglobal();
    style_setvalueof(global, colorname, sym("default"), ac, av);
    style_markdefined(global, colorname);
    // At most four atoms are offered for conversion. With six atoms in the entry, all six go to
    // the style above but only the first four to this colour.
    t_jrgba rgba{0, 0, 0, 1};
    atoms_to_jrgba(ac < 4 ? ac : 4, av, &rgba);
    // The registered colour has a prefixed name, so accentcolor becomes theme_accentcolor.
    std::string theme = std::string("theme_") + colorname->s_name;
    jcolor_newnotify(sym(theme.c_str()), &rgba, &rgba, 0, label, "Zov Theme Colors", "essential");
}

void style_defaultcolors_fromdictionary(t_dictionary *d)
{
    if (!d)
        return;
    // The hidden names are skipped because they share textcolor's storage.
    for (const style_default_colour &c : k_style_default_colours)
        if (!hidden_colour(c.name))
            style_defaultcolors_fromdictionary_helper(d, sym(c.name), c.label);
    t_symbol *type = nullptr;
    // The type key decides whether the theme has a fill at all. Without it the colours read above
    // still stand and the global fill is unchanged.
    if (dictionary_getsym(d, sym("bgfillcolor_type"), &type) != 0 || !type)
        return;
    // Rebuilds the fill dictionary from flat keys by dropping their prefix: bgfillcolor_color1
    // becomes color1.
    t_dictionary *fill = dictionary_new();
    dictionary_appendsym(fill, sym("type"), type);
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, sym("bgfillcolor_color1"), &ac, &av) == 0)
        dictionary_appendatoms(fill, sym("color1"), ac, av);
    // The second colour is stored under both color2 and color, so a reader of either key finds it.
    if (dictionary_getatoms(d, sym("bgfillcolor_color2"), &ac, &av) == 0) {
        dictionary_appendatoms(fill, sym("color2"), ac, av);
        dictionary_appendatoms(fill, sym("color"), ac, av);
    }
    // These presets cover themes without the two keys; the lookup results are not checked. A theme
    // giving only an angle of 90 yields 90 and 0.39.
    double angle = 270, proportion = 0.39;
    dictionary_getfloat(d, sym("bgfillcolor_angle"), &angle);
    dictionary_getfloat(d, sym("bgfillcolor_proportion"), &proportion);
    dictionary_appendfloat(fill, sym("angle"), angle);
    dictionary_appendfloat(fill, sym("proportion"), proportion);
    t_atom one;
    atom_setobj(&one, fill);
    t_object *global = style_getglobal();
    style_setvalueof(global, sym("bgfillcolor"), sym("default"), 1, &one);
    style_markdefined(global, sym("bgfillcolor"));
    // The atom carries just a pointer to the fill, so the release has to come after
    // style_setvalueof has used it.
    object_free(fill);
}

}
