/*
 * Exposes the application's colour tables as attributes of a single object, so that an inspector
 * can edit them and a file can hold them. The object stores no colours: each attribute's getter
 * and setter work on the theme table or the global style, finding the colour by the attribute's
 * own name. The attributes are added to the class when the first object is made, and their names
 * are kept in a list that saving walks. Loading reads a dictionary and sets the matching
 * attributes, so a loaded colour takes the same path as an edited one.
 */
#include "graphics/colortools/coloreditor.h"

#include "patcher/styles/jpatcher_style.h"
#include "patcher/styles/style.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "core/object/messages/dispatch.h"
#include "zov/hashtab.h"
#include "zov/jcolor.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"
#include "zov/zstring.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <string>
#include <vector>

namespace {

t_class *s_class = nullptr;
t_hashtab *s_offnames = nullptr;     // "<id>_off" -> id
// Filled by add_rgba_attr and read by coloreditor_savefile, so an attribute added any other way
// would not be saved.
std::vector<t_symbol *> s_attrnames; // every attribute, in class order
short s_interfaces = 0, s_customized = 0;
// Tells "not searched yet" from "searched and not found", since both leave s_interfaces at 0.
bool s_interfaces_looked = false;
t_hashtab *s_menutable = nullptr;
zov_colortools::text_dialog s_text_dialog;

t_symbol *attrname_of(t_object *attr)
{
    return static_cast<t_symbol *>(object_method(attr, _sym_getname));
}

// Uses the caller's array or allocates one; an allocated array is the caller's to free, as
// coloreditor_savefile does.
t_zov_err four_floats(const t_jrgba &c, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc_array(4, ac, av, &alloc))
        return -1;
    jrgba_to_atoms(&c, *av);
    *ac = 4;
    return 0;
}

// Colour files are outside input: a value of fewer than four numbers is skipped.
bool rgba_of(long ac, const t_atom *av, t_jrgba *c)
{
    if (ac < 4 || !av)
        return false;
    *c = {atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
    return true;
}

// A theme attribute is named exactly like its colour id, so the name serves as the key without a
// lookup.
t_zov_err theme_get(t_object *, t_object *attr, long *ac, t_atom **av)
{
    t_jrgba on{};
    if (jcolor_getcolor(attrname_of(attr), &on, nullptr))
        return -1;
    return four_floats(on, ac, av);
}

// A value that is too short is dropped with result 0, so one bad entry changes nothing and raises
// no error.
t_zov_err theme_set(t_object *, t_object *attr, long ac, t_atom *av)
{
    t_jrgba on{};
    if (!rgba_of(ac, av, &on))
        return 0;
    // The table tells "jcolor_id2color"'s listeners "color_modified".
    jcolor_setcolor(attrname_of(attr), &on, nullptr);
    return 0;
}

// Maps an off attribute back to its colour: "x_off" gives the id x. Null when the table does not
// exist yet or does not hold the name.
t_symbol *off_id(t_object *attr)
{
    void *id = nullptr;
    if (!s_offnames || hashtab_lookup(s_offnames, attrname_of(attr), &id))
        return nullptr;
    return static_cast<t_symbol *>(id);
}

t_zov_err off_get(t_object *, t_object *attr, long *ac, t_atom **av)
{
    t_symbol *id = off_id(attr);
    t_jrgba on{}, off{};
    if (!id || jcolor_getcolor(id, &on, &off))
        return -1;
    return four_floats(off, ac, av);
}

t_zov_err off_set(t_object *, t_object *attr, long ac, t_atom *av)
{
    t_symbol *id = off_id(attr);
    t_jrgba on{}, off{};
    // The colour read here is not used; the call only makes sure the id is known before its off
    // colour is set.
    if (!id || !rgba_of(ac, av, &off) || jcolor_getcolor(id, &on, nullptr))
        return 0;
    jcolor_setcolor(id, nullptr, &off);
    return 0;
}

t_zov_err style_get(t_object *, t_object *attr, long *ac, t_atom **av)
{
    t_symbol *name = attrname_of(attr);
    return static_cast<t_zov_err>(style_getvalueof(style_getglobal(), name, name, gensym("default"), ac, av, nullptr));
}

t_zov_err style_set(t_object *, t_object *attr, long ac, t_atom *av)
{
    t_jrgba c{};
    // The parsed colour serves only as a length check, and the caller's atoms are handed on
    // unchanged.
    if (!rgba_of(ac, av, &c))
        return 0;
    style_setvalueof(style_getglobal(), attrname_of(attr), gensym("default"), ac, av);
    return 0;
}

// Declares one colour attribute whose value comes from the getter and setter alone, with no
// storage in the object. The label and default are attached to the attribute by name, so the
// attribute itself must be added first. A null category leaves that entry out.
void add_rgba_attr(t_symbol *name, method get, method set, const char *label, const char *category,
                   const t_jrgba &deflt)
{
    class_addattr(s_class, attribute_new(name->s_name, _sym_atom, 0, get, set));
    class_attr_addattr_parse(s_class, name, "style", _sym_symbol, 0, "rgba");
    class_attr_addattr_format(s_class, name, "label", _sym_symbol, 0, "s", gensym(label));
    if (category)
        class_attr_addattr_format(s_class, name, "category", _sym_symbol, 0, "s", gensym(category));
    char text[160];
    // The default is given as text with four decimals: a red of 1/3 becomes "0.3333".
    std::snprintf(text, sizeof text, "%.4f %.4f %.4f %.4f", deflt.red, deflt.green, deflt.blue, deflt.alpha);
    class_attr_addattr_parse(s_class, name, "default", _sym_atom, 0, text);
    s_attrnames.push_back(name);
}

// Makes one attribute for each known theme colour and, unless its flags rule that out, a second
// one for its off colour. Both share the category, and the off label is built from the on label:
// "Text" gives "Text (off)" when untranslated.
void add_theme_attrs()
{
    long count = 0;
    t_symbol **names = nullptr;
    jcolor_getnames(&count, &names);
    for (long i = 0; i < count; ++i) {
        t_symbol *id = names[i];
        t_object *entry = jcolor_lookup(id);
        t_jrgba on{}, off{};
        // An id without an entry or a readable colour gets no attribute, so it is neither shown
        // nor saved.
        if (!entry || jcolor_getcolor(id, &on, &off))
            continue;
        const char *label = jcolor_getlabel(entry) ? str_tr(jcolor_getlabel(entry)) : id->s_name;
        const char *category = jcolor_getcategory(entry) ? quotestring(str_tr(jcolor_getcategory(entry))) : nullptr;
        add_rgba_attr(id, fn_cast<method>(theme_get), fn_cast<method>(theme_set), label, category, on);
        if (jcolor_getflags(entry) & JCOLOR_FLAG_NOOFFCOLOR)
            continue;
        std::string offname = std::string(id->s_name) + "_off";
        char offlabel[512];
        std::snprintf(offlabel, sizeof offlabel, str_tr("%s (off)"), label);
        t_symbol *name = gensym(offname.c_str());
        add_rgba_attr(name, fn_cast<method>(off_get), fn_cast<method>(off_set), offlabel, category, off);
        // The value stored is a symbol cast to an object pointer, not an object. The table is
        // flagged CONTAINER_FLAG_REF so that it never tries to free these values.
        hashtab_store(s_offnames, name, reinterpret_cast<t_object *>(id));
    }
    sysmem_freeptr(names);
}

// The style attributes take their names and defaults from a temporary dictionary that the style
// code fills; it is freed once the attributes exist.
void add_style_attrs()
{
    t_dictionary *d = dictionary_new();
    if (!d)
        return;
    style_defaultcolors_appendtodictionary(d);
    long count = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(d, &count, &keys);
    for (long i = 0; i < count; ++i) {
        if (std::strstr(keys[i]->s_name, "bgfillcolor_"))
            continue;
        long ac = 0;
        t_atom *av = nullptr;
        // Opaque black stands when the entry cannot be read or has fewer than four numbers,
        // because rgba_of then leaves the colour untouched.
        t_jrgba deflt{0, 0, 0, 1};
        if (!dictionary_getatoms(d, keys[i], &ac, &av))
            rgba_of(ac, av, &deflt);
        add_rgba_attr(keys[i], fn_cast<method>(style_get), fn_cast<method>(style_set), str_tr(keys[i]->s_name),
                      quotestring(str_tr("Style")), deflt);
    }
    if (keys)
        dictionary_freekeys(d, count, keys);
    object_free(d);
}

// The class is registered before the start-up reads the interface colours
// into the table: its colour attributes are made with the one editor, once
// every theme colour id is there.
void add_colour_attrs_once()
{
    // The attributes belong to the class, not to an object, so a second pass would add every one
    // of them again.
    static bool added = false;
    if (added)
        return;
    added = true;
    add_theme_attrs();
    add_style_attrs();
}

void *coloreditor_new()
{
    // The attributes must be on the class before the object is allocated from it.
    add_colour_attrs_once();
    auto *x = static_cast<t_object *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    t_symbol *name = gensym("__coloreditor__");
    object_register(gensym("nobox"), name, x);
    // coloreditor_get finds the instance through this binding; without it, each call would make
    // another editor.
    name->s_thing = x;
    return x;
}

void inspector_title(t_object *, t_symbol **out)
{
    if (out)
        *out = gensym(str_tr("Interface Colors"));
}

void inspector_customize(t_object *, t_object *inspector)
{
    if (inspector)
        object_attr_setlong(inspector, gensym("name_width"), 260);
}

void inspector_toolbarid(t_object *, t_symbol **out)
{
    if (out)
        *out = gensym("coloreditorwindow");
}

void savecolors(t_object *)
{
    // This call also fills s_customized, which the path conversion below reads directly.
    if (!zov_colortools::coloreditor_savefolder())
        return;
    char path[MAX_PATH_CHARS] = "";
    path_toabsolutesystempath(s_customized, "", path);
    cpost("path is %s\n", path);
    // Without a text dialog (or dismissed) nothing is saved.
    std::string text;
    if (!s_text_dialog || !s_text_dialog(str_tr("Color Filename"), "untitled", text) || text.empty())
        return;
    zov_colortools::coloreditor_savefile(text.c_str());
}

// A menu's item brings its text (the file name), then its id and data.
void loadcolorfile(t_object *x, t_symbol *name, t_atom_long, t_atom_long)
{
    if (!name || !*name->s_name)
        return;
    t_dictionary *d = nullptr;
    short interfaces = zov_colortools::coloreditor_interfacesfolder();
    // "interfaces" is tried first, so a file there hides one of the same name in
    // "customized-interfaces". The second folder is read only when the first is missing or gives
    // no dictionary.
    if ((!interfaces || dictionary_read(name->s_name, interfaces, &d) || !d) &&
        (!zov_colortools::coloreditor_savefolder() || dictionary_read(name->s_name, s_customized, &d)))
        return;
    if (!d)
        return;
    long count = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(d, &count, &keys);
    for (long i = 0; i < count; ++i) {
        long ac = 0;
        t_atom *av = nullptr;
        // Keys that are not attributes of the editor are skipped, so a file holding unknown
        // colours still loads the rest.
        if (!object_attr_get(x, keys[i]) || dictionary_getatoms(d, keys[i], &ac, &av))
            continue;
        // Goes through theme_set, off_set or style_set, so the colours land in the live tables.
        object_attr_setvalueof(x, keys[i], ac, av);
    }
    if (keys)
        dictionary_freekeys(d, count, keys);
    object_free(d);
}

}

extern "C" {

void coloreditor_initclass(void)
{
    if (s_class)
        return;
    s_class = class_new("coloreditor", fn_cast<method>(coloreditor_new), nullptr, sizeof(t_object), nullptr, 0, 0);
    s_offnames = hashtab_new(0);
    hashtab_flags(s_offnames, CONTAINER_FLAG_REF);
    class_addmethod(s_class, fn_cast<method>(inspector_title), "inspector_title", ATOM_PRIVATE, 0);
    class_addmethod(s_class, fn_cast<method>(inspector_customize), "inspector_customize", ATOM_PRIVATE, 0);
    class_addmethod(s_class, fn_cast<method>(inspector_toolbarid), "inspector_toolbarid", ATOM_PRIVATE, 0);
    class_addmethod(s_class, fn_cast<method>(savecolors), "savecolors", ATOM_VARARGS, 0);
    class_addmethod(s_class, fn_cast<method>(loadcolorfile), "loadcolorfile", ATOM_SYMBOL, ATOM_DEFAULT_LONG,
                    ATOM_DEFAULT_LONG, 0);
    class_register(gensym("nobox"), s_class);
}

// Safe to call before the class is set up, since it registers the class itself. When nothing is
// bound to the name yet, object_new runs coloreditor_new, which binds it for later calls.
t_object *coloreditor_get(void)
{
    coloreditor_initclass();
    if (auto *x = static_cast<t_object *>(gensym("__coloreditor__")->s_thing))
        return x;
    return static_cast<t_object *>(object_new(gensym("nobox"), gensym("coloreditor")));
}

long coloreditor_filefilter(uint32_t, const char *name, short)
{
    // "dusk.zovcolors" gives 0 and is listed; "dusk.txt" or a null name gives 1.
    return name && std::strstr(name, ".zovcolors") ? 0 : 1;
}

void coloreditor_listcolorfiles(t_jmenu *menu, t_jcommand *command)
{
    // The listed files load into the editor, the menu command's target.
    coloreditor_get();
    short interfaces = zov_colortools::coloreditor_interfacesfolder();
    short customized = zov_colortools::coloreditor_savefolder();
    // The table belongs to the last menu built, so each rebuild replaces it instead of adding to
    // it.
    if (s_menutable)
        object_free(s_menutable);
    s_menutable = hashtab_new(0);
    if (interfaces)
        jmenu_enumerate_path(menu, command, interfaces, 2, coloreditor_filefilter, 0, s_menutable, nullptr);
    if (customized)
        jmenu_enumerate_path(menu, command, customized, 10, coloreditor_filefilter, 0, s_menutable, nullptr);
}

}

namespace zov_colortools {

short coloreditor_interfacesfolder()
{
    // The search path is gone through once, even when the folder is missing;
    // coloreditor_forgetfolders allows a new search.
    if (!s_interfaces_looked) {
        s_interfaces_looked = true;
        short found = 0;
        if (path_sysnameinpath("interfaces", &found) == 0)
            s_interfaces = found;
    }
    return s_interfaces;
}

short coloreditor_savefolder()
{
    // Unlike the "interfaces" lookup, a failure is not remembered, so every later call tries again
    // until a folder is found.
    if (!s_customized) {
        short prefs = 0, sub = 0;
        if (preferences_path(nullptr, 1, &prefs) == 0 && preferences_subpath("customized-interfaces", prefs, 1, &sub) == 0)
            s_customized = sub;
    }
    return s_customized;
}

void coloreditor_set_text_dialog(text_dialog dialog)
{
    s_text_dialog = std::move(dialog);
}

void coloreditor_forgetfolders()
{
    s_interfaces = s_customized = 0;
    s_interfaces_looked = false;
}

long coloreditor_savefile(const char *name)
{
    // Getting the editor first matters: making it is what fills s_attrnames, and with an empty
    // list the file would hold no colours.
    t_object *x = coloreditor_get();
    short folder = coloreditor_savefolder();
    if (!x || !folder || !name || !*name)
        return -1;
    char filename[MAX_FILENAME_CHARS];
    std::snprintf(filename, sizeof filename, "%s.zovcolors", name);
    t_dictionary *d = dictionary_new();
    if (!d)
        return -1;
    for (t_symbol *attr : s_attrnames) {
        // Starting from null makes the getter allocate the array, which is freed below once its
        // atoms are in the dictionary.
        long ac = 0;
        t_atom *av = nullptr;
        if (object_attr_getvalueof(x, attr, &ac, &av) == 0 && ac > 0)
            dictionary_appendatoms(d, attr, ac, av);
        if (av)
            sysmem_freeptr(av);
    }
    long result = dictionary_write(d, filename, folder) ? -1 : 0;
    object_free(d);
    // The list of colour files may have changed, so the menu command that shows it is marked for
    // renewal.
    jmenu_command_invalidate(gensym("loadcolorfile"), nullptr, nullptr);
    return result;
}

}
