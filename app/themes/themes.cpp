// Colour theme files (".zovtheme"), syntax colour sets (".zovstx"), the
// installed lists and the three colour preferences.
#include "app/themes/themes.h"

#include "app/object/zov_config.h"
#include "app/object/zov_object.h"
#include "app/prefs/preferences.h"
#include "app/prefs/prefs_files.h"
#include "core/object/messages/dispatch.h"
#include "patcher/styles/jpatcher_style.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/jcolor.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Bits of the flags argument: 2 | 8 = 10 reloads the styles and leaves the colours and the chosen
// syntax set alone.
constexpr long kLoadStyleDefaults = 2;
constexpr long kLoadNoColors = 8;

t_symbol *s_current_theme = nullptr; // "default" once started
// Raised by choose_theme_default() and dropped by refresh_done(). In between,
// jcolor_loadtheme_impl() can still define colours but skips the style defaults, so the styles
// just restored stay until the refresh has run.
bool s_refresh_pending = false;
// Index into the names Off, On and Persist. The setter loads the host theme at once for 2 or more;
// a 1 is acted on only at the end of define_preferences().
char s_followdovatheme = 0;

// Symbols are unique for their text, so the setter and the loader recognise this choice by
// comparing pointers. It names no syntax set and is passed on as null.
t_symbol *theme_default()
{
    return gensym_tr("Theme Default");
}

t_dictionary *dict_of(t_object *o)
{
    return reinterpret_cast<t_dictionary *>(o);
}

// The colour is stored as four floats in the order red, green, blue, alpha, so opaque black
// becomes 0 0 0 1.
void append_colour(t_dictionary *d, const char *key, const t_jrgba &c)
{
    t_atom a[4];
    atom_setfloat(a, c.red);
    atom_setfloat(a + 1, c.green);
    atom_setfloat(a + 2, c.blue);
    atom_setfloat(a + 3, c.alpha);
    dictionary_appendatoms(d, gensym(key), 4, a);
}

// The four syntax colours a "styledefaults" lacks, from the theme's colours.
void fill_syntax_colours(t_dictionary *styles)
{
    const struct {
        const char *key;
        const char *from;
    } rows[] = {{"syntax_objectcolor", "jed_expr_corefunction"},
                {"syntax_attributecolor", "jed_expr_keyword"},
                {"syntax_objargcolor", "jed_defaulttext"},
                {"syntax_attrargcolor", "jed_js_string"}};
    for (const auto &r : rows) {
        if (dictionary_hasentry(styles, gensym(r.key)))
            continue;
        t_jrgba on = {0, 0, 0, 1};
        // When the lookup fails the key stays absent; the opaque black that on starts with is not
        // written in its place.
        if (jcolor_getcolor(gensym(r.from), &on, nullptr) == ERR_NONE)
            append_colour(styles, r.key, on);
    }
}

void define_colours(t_dictionary *d, long interface)
{
    long n = 0;
    t_atom *colours = nullptr;
    if (dictionary_getatoms(d, gensym("colors"), &n, &colours) != ERR_NONE)
        return;
    // Atoms that are not objects are passed over, so one odd entry does not stop the colours after
    // it from being defined.
    for (long i = 0; i < n; ++i)
        if (atom_gettype(colours + i) == ATOM_OBJECT)
            jcolor_fromdictionary(static_cast<t_dictionary *>(atom_getobj(colours + i)), interface);
}

void refresh_done(void *, t_symbol *, short, t_atom *)
{
    // The message goes out before the flag drops, so a theme load made while the application
    // handles "refresh" still skips the styles. The flag drops even when there is no application
    // object, or later loads would skip them for good.
    if (t_object *app = zov_instance())
        object_method(app, gensym("refresh"));
    s_refresh_pending = false;
}

// A set of the theme's own colours: forgotten, the theme's styles again.
void choose_theme_default()
{
    t_jcolor_theme *theme = nullptr;
    jcolor_getnamedtheme(s_current_theme, &theme);
    // This must come before the flag is raised, since a pending refresh makes the loader skip the
    // styles, the only thing these flags ask for. The theme's colours are left as they are.
    if (theme)
        jcolor_loadtheme(theme->filename->s_name, theme->path, kLoadStyleDefaults | kLoadNoColors);
    jcolor_setcurrentsyntaxcolorset(nullptr);
    s_refresh_pending = true;
    // Queued at low priority, so the refresh runs after the current call has returned and the new
    // choice is in place.
    defer_low(nullptr, fn_cast<method>(refresh_done), nullptr, 0, nullptr);
}

t_zov_err colortheme_get(t_object *, t_object *, long *ac, t_atom **av)
{
    return jcolor_attr_gettheme(nullptr, nullptr, ac, av);
}

t_zov_err colortheme_set(t_object *, t_object *, long ac, t_atom *av)
{
    // Missing or non-symbol input changes nothing and still reports success.
    if (ac < 1 || !av || atom_gettype(av) != ATOM_SYMBOL)
        return ERR_NONE;
    // Kept here because choose_theme_default() needs the name later to find the theme's file
    // again.
    s_current_theme = atom_getsym(av);
    jcolor_setcurrenttheme(s_current_theme);
    return ERR_NONE;
}

t_zov_err syntaxcolorset_get(t_object *, t_object *, long *ac, t_atom **av)
{
    return jcolor_getattr_syntaxcolorset(nullptr, nullptr, ac, av);
}

t_zov_err syntaxcolorset_set(t_object *, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av || atom_gettype(av) != ATOM_SYMBOL)
        return ERR_NONE;
    t_symbol *set = atom_getsym(av);
    // The label is not the name of an installed set, so it takes its own path, which reloads the
    // theme's styles and clears the chosen set.
    if (set == theme_default())
        choose_theme_default();
    else
        jcolor_setcurrentsyntaxcolorset(set);
    return ERR_NONE;
}

void load_host_theme()
{
    short path = 0;
    // A non-zero result means there is no preferences folder to read from, and the present theme
    // stays.
    if (preferences_path("", 1, &path))
        return;
    jcolor_loadtheme("followdovatheme.zovtheme", path, kLoadStyleDefaults);
    if (t_object *app = zov_instance())
        object_method(app, gensym("refresh"));
}

t_zov_err followdovatheme_get(t_object *, t_object *, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != ERR_NONE)
        return ERR_NO_MEMORY;
    atom_setlong(*av, s_followdovatheme);
    return ERR_NONE;
}

t_zov_err followdovatheme_set(t_object *, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_NONE;
    s_followdovatheme = static_cast<char>(atom_getlong(av));
    // Only 2 and above load here. A 1 is just stored, and define_preferences() looks at it once,
    // when g_zov_dovastartup is set.
    if (s_followdovatheme >= 2)
        load_host_theme();
    return ERR_NONE;
}

// Gives the preference a menu of the names in values, which is parsed into atoms. Callers must not
// use values after this call. With null the list is left out, but the "enum" style is still set.
void set_enum(t_object *app, const char *key, char *values)
{
    if (!app)
        return;
    if (values) {
        t_atom *av = nullptr;
        long ac = 0;
        atom_setparse(&ac, &av, values);
        object_attr_addattr_atoms(app, gensym(key), "enumvals", _sym_atom, 0, ac, av);
        sysmem_freeptr(av);
        sysmem_freeptr(values);
    }
    t_atom style;
    atom_setsym(&style, gensym("enum"));
    object_attr_addattr_atoms(app, gensym(key), "style", _sym_symbol, 0, 1, &style);
}

// Adds the theme and syntax files of the folder's "themes" sub-folder to the two lists. A zero
// folder or a missing sub-folder adds nothing.
void scan(short folder)
{
    short themes = 0;
    if (!folder || path_getpath(folder, "themes", &themes) || !themes)
        return;
    t_folderstate *state = path_openfolder(themes);
    if (!state)
        return;
    char name[MAX_PATH_CHARS];
    uint32_t type = 0;
    while (path_foldernextfile(state, &type, name, 0)) {
        const char *mark = nullptr;
        long which = 0;
        if ((mark = std::strstr(name, ".zovtheme"))) {
            which = JCOLOR_THEMELIST_THEMES;
        } else if ((mark = std::strstr(name, ".zovstx"))) {
            which = JCOLOR_THEMELIST_SYNTAX;
        } else {
            continue;
        }
        // The listed name is what stands before the suffix: "dark.zovtheme" is added as "dark",
        // together with its folder and full file name, which are needed to open it later.
        const std::string base(name, static_cast<size_t>(mark - name));
        jcolor_themelist_add(which, gensym(base.c_str()), themes, gensym(name));
    }
    path_closefolder(state);
}

// Runs last in jcolor_initthemes(), when the lists are filled and the default theme is loaded.
// Each preference is defined first and only then given its list of names, since the list is
// attached to an attribute that must already exist.
void define_preferences()
{
    t_class *c = preferences_class();
    t_object *app = zov_instance();
    if (!c)
        return;
    preferences_define("colortheme", "symbol", "Color Theme", "enum", "Color and Theme", 0,
                       fn_cast<method>(colortheme_get), fn_cast<method>(colortheme_set), 0);
    char *themes = nullptr;
    jcolor_theme_getenumstring(&themes);
    set_enum(app, "colortheme", themes);
    preferences_define("syntaxcolorset", "symbol", "Syntax Color Theme", "enum", "Color and Theme", 0,
                       fn_cast<method>(syntaxcolorset_get), fn_cast<method>(syntaxcolorset_set), 0);
    char *sets = nullptr;
    jcolor_syntaxcolorset_getenumstring(&sets);
    set_enum(app, "syntaxcolorset", sets);
    t_atom one;
    atom_setlong(&one, 1);
    for (const char *key : {"colortheme", "syntaxcolorset"})
        class_attr_addattr_atoms(c, gensym(key), "basic", _sym_long, 0, 1, &one);
    // Loading the default theme has already picked a syntax set. A preloaded choice that differs
    // replaces it through the attribute; an equal one is left alone, which spares another reload
    // of the styles.
    t_symbol *preloaded = preferences_preloaded_syntaxcolorset();
    long ac = 0;
    t_atom *av = nullptr;
    // With av null the getter allocates the atoms, so they are freed here once the symbol has been
    // taken out.
    syntaxcolorset_get(nullptr, nullptr, &ac, &av);
    t_symbol *chosen = ac > 0 ? atom_getsym(av) : nullptr;
    sysmem_freeptr(av);
    if (app && preloaded && preloaded != chosen)
        object_attr_setsym(app, gensym("syntaxcolorset"), preloaded);

    preferences_define("followdovatheme", "char", "Follow Dova Theme", "enumindex", "Color and Theme", 0,
                       fn_cast<method>(followdovatheme_get), fn_cast<method>(followdovatheme_set), 0);
    // The order fixes the meaning of the stored number: 0 is Off, 1 is On, 2 is Persist. The
    // setter tests these numbers, so a new name belongs at the end.
    t_atom values[3];
    atom_setsym(values, gensym("Off"));
    atom_setsym(values + 1, gensym("On"));
    atom_setsym(values + 2, gensym("Persist"));
    class_attr_addattr_atoms(c, gensym("followdovatheme"), "enumvals", _sym_atom, 0, 3, values);
    // A value restored above 1 reached the setter when it was installed.
    if (s_followdovatheme == 1 && g_zov_dovastartup)
        load_host_theme();
}

} // namespace

extern "C" {

// A file that cannot be read posts an error and changes nothing. Colours are defined before the
// styles because fill_syntax_colours() looks up theme colours that this same file may just have
// set. The interface value is only passed on to jcolor_fromdictionary().
t_zov_err jcolor_loadtheme_impl(const char *name, short path, long flags, long interface)
{
    t_dictionary *d = nullptr;
    const t_zov_err err = dictionary_read(name, path, &d);
    if (err != ERR_NONE || !d) {
        error("error reading theme %s", name ? name : "");
        return err != ERR_NONE ? err : static_cast<t_zov_err>(ERR_FAILED);
    }
    if (!(flags & kLoadNoColors)) {
        define_colours(d, interface);
        // The set that goes with the theme, remembered without reloading:
        // the setter would reload the styles and skip the file's own.
        if (flags & kLoadStyleDefaults) {
            t_symbol *set = nullptr;
            // A file without this entry yields the "Theme Default" symbol, which is stored as
            // null, just as when the user picks that label.
            dictionary_getdefsym(d, gensym("defaultsyntaxcolorset"), &set, theme_default());
            jcolor_setcurrentsyntaxcolorset(set == theme_default() ? nullptr : set);
        }
    }
    if ((flags & kLoadStyleDefaults) && !s_refresh_pending) {
        t_object *styles = nullptr;
        t_dictionary *made = nullptr;
        if (dictionary_getdictionary(d, gensym("styledefaults"), &styles) != ERR_NONE || !styles) {
            // Without "styledefaults" in the file a temporary dictionary takes its place and
            // receives the syntax colours. Only that one is freed below; one found in the file
            // belongs to d and goes with it.
            made = dictionary_new();
            styles = reinterpret_cast<t_object *>(made);
        }
        fill_syntax_colours(dict_of(styles));
        style_defaultcolors_fromdictionary(dict_of(styles));
        if (made)
            object_free(made);
    }
    object_free(d);
    return ERR_NONE;
}

t_zov_err jcolor_loadtheme(const char *name, short path, long flags)
{
    return jcolor_loadtheme_impl(name, path, flags, 0);
}

void jcolor_interface_fromfile(const char *name, short path)
{
    jcolor_loadtheme_impl(name, path, kLoadStyleDefaults, 1);
}

// Builds the dictionary that a theme file is written from, with the keys jcolor_loadtheme_impl()
// reads back. The caller owns the result and frees it, as jcolor_savetheme() does.
t_dictionary *jcolor_create_current_theme_dictionary(long flags)
{
    long n = 0;
    t_symbol **ids = nullptr;
    jcolor_getnames(&n, &ids);
    if (n == 0 || !ids) {
        sysmem_freeptr(ids);
        return nullptr;
    }
    // Sorting by name gives the colours a fixed order, so saving the same theme twice lists them
    // alike.
    std::sort(ids, ids + n, [](t_symbol *a, t_symbol *b) { return std::strcmp(a->s_name, b->s_name) < 0; });
    t_dictionary *d = dictionary_new();
    std::vector<t_atom> colours;
    for (long i = 0; i < n; ++i) {
        t_object *entry = jcolor_lookup(ids[i]);
        const char *category = entry ? jcolor_getcategory(entry) : nullptr;
        if ((flags & 4) && category && std::strstr(category, "Zov Theme Colors"))
            continue;
        t_jrgba on = {0, 0, 0, 1}, off = {0, 0, 0, 1};
        jcolor_getcolor(ids[i], &on, &off);
        t_dictionary *c = dictionary_new();
        dictionary_appendsym(c, gensym("id"), ids[i]);
        append_colour(c, "oncolor", on);
        // An off colour is written only for a registered entry that supports one; the rest carry
        // "oncolor" alone.
        if (entry && !(jcolor_getflags(entry) & JCOLOR_FLAG_NOOFFCOLOR))
            append_colour(c, "offcolor", off);
        if (category && *category)
            dictionary_appendsym(c, gensym("category"), gensym(category));
        const char *label = entry ? jcolor_getlabel(entry) : nullptr;
        if (label && *label)
            dictionary_appendsym(c, gensym("label"), gensym(label));
        t_atom a;
        // The atom holds the dictionary itself, which becomes part of d when the array is appended
        // below, so c is not freed here.
        atom_setobj(&a, c);
        colours.push_back(a);
    }
    sysmem_freeptr(ids);
    dictionary_appendatoms(d, gensym("colors"), static_cast<long>(colours.size()), colours.data());
    if (flags & kLoadStyleDefaults) {
        t_dictionary *styles = dictionary_new();
        style_defaultcolors_appendtodictionary(styles);
        dictionary_appenddictionary(d, gensym("styledefaults"), reinterpret_cast<t_object *>(styles));
        long ac = 0;
        t_atom *av = nullptr;
        jcolor_getattr_syntaxcolorset(nullptr, nullptr, &ac, &av);
        // With "Theme Default" chosen the entry is left out, and the loader reads its absence as
        // that same choice.
        if (ac > 0 && atom_getsym(av) != theme_default() && atom_getsym(av) != gensym(""))
            dictionary_appendsym(d, gensym("defaultsyntaxcolorset"), atom_getsym(av));
        sysmem_freeptr(av);
    }
    return d;
}

long jcolor_savetheme(const char *name, short path, long flags)
{
    t_dictionary *d = jcolor_create_current_theme_dictionary(flags);
    if (!d)
        return -1;
    const short err = prefs_write_dictionary(d, path, name);
    object_free(d);
    return err ? -1 : 0;
}

// A non-zero flag takes the colours from the patcher in the active window, zero from the default
// styles. The patcher is reached through window, getassoc and "patcher"; if any link is missing
// the result is null and nothing is saved.
t_dictionary *jcolor_create_syntaxcolorset_dictionary(long flag)
{
    t_dictionary *styles = dictionary_new();
    if (flag) {
        t_object *app = zov_instance();
        t_object *window = app ? object_attr_getobj(app, gensym("activewindow")) : nullptr;
        t_object *assoc = window ? static_cast<t_object *>(object_method(window, gensym("getassoc"))) : nullptr;
        t_object *patcher = assoc ? object_attr_getobj(assoc, gensym("patcher")) : nullptr;
        if (!patcher) {
            object_free(styles);
            return nullptr;
        }
        jpatcher_stylecolors_appendtodictionary(patcher, styles);
    } else {
        style_defaultcolors_appendtodictionary(styles);
    }
    t_dictionary *d = dictionary_new();
    t_dictionary *syntax = dictionary_new();
    // Only these four keys are copied, so other style colours do not end up in a syntax set. A key
    // the source lacks is left out, and fill_syntax_colours() supplies it from the theme on
    // loading.
    for (const char *key : {"syntax_objectcolor", "syntax_attributecolor", "syntax_objargcolor",
                            "syntax_attrargcolor"}) {
        long ac = 0;
        t_atom *av = nullptr;
        if (dictionary_getatoms(styles, gensym(key), &ac, &av) == ERR_NONE && ac > 0)
            dictionary_appendatoms(syntax, gensym(key), ac, av);
    }
    object_free(styles);
    dictionary_appenddictionary(d, gensym("styledefaults"), reinterpret_cast<t_object *>(syntax));
    return d;
}

long jcolor_savesyntaxcolorset(const char *name, short path, long flag)
{
    t_dictionary *d = jcolor_create_syntaxcolorset_dictionary(flag);
    if (!d)
        return -1;
    const short err = prefs_write_dictionary(d, path, name);
    object_free(d);
    return err ? -1 : 0;
}

void jcolor_initthemes(short interfaces)
{
    jcolor_initclass();
    // Both lists are emptied before the scan, so calling this again does not list the files twice.
    jcolor_themelist_clear(JCOLOR_THEMELIST_THEMES);
    jcolor_themelist_clear(JCOLOR_THEMELIST_SYNTAX);
    scan(interfaces);
    // Packages' interface folders come with the package database.
    s_current_theme = gensym("default");
    jcolor_setcurrenttheme(s_current_theme);
    short themes = 0;
    // Loaded before the preferences are defined, so that a restored choice is applied over the
    // default theme and not overwritten by it.
    if (interfaces && path_getpath(interfaces, "themes", &themes) == 0 && themes)
        jcolor_loadtheme("default.zovtheme", themes, kLoadStyleDefaults);
    define_preferences();
}

long jcolor_refresh_pending(void)
{
    return s_refresh_pending ? 1 : 0;
}

}
