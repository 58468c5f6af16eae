// The parameter system's global state: the host theme's colours (current
// and built-in), the object-defaults object, whether records apply
// modulation, and where an object runs.
#include "zov/param_global.h"

#include "core/object/instances/object.h"
#include "core/object/messages/dispatch.h"
#include "patcher/documents/patcher_hierarchy.h"
#include "patcher/styles/objectdefaults.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/hashtab.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/remote.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {

// One row of the built-in table. The components run from 0 to 255 in the order red, green, blue,
// alpha.
struct host_colour {
    const char *name;
    unsigned char rgba[4];
};

constexpr long kColourCount = 72;

// A row's position is the index that the public functions take and return, so inserting or moving
// a row renumbers those after it. The number of rows must equal kColourCount: a shorter list would
// leave null names at the end, and the searches below compare every name.
constexpr host_colour k_colours[kColourCount] = {
    {"surface_bg", {135, 135, 135, 255}},
    {"control_bg", {165, 165, 165, 255}},
    {"control_text_bg", {195, 195, 195, 255}},
    {"control_fg", {0, 0, 0, 255}},
    {"control_fg_on", {0, 0, 0, 255}},
    {"control_fg_off", {0, 0, 0, 255}},
    {"control_selection", {255, 181, 50, 255}},
    {"control_zombie", {195, 195, 195, 255}},
    {"value_arc", {109, 215, 255, 255}},
    {"value_bar", {109, 215, 255, 255}},
    {"active_automation", {255, 88, 76, 255}},
    {"inactive_automation", {200, 200, 200, 255}},
    {"macro_assigned", {0, 218, 72, 255}},
    {"contrast_frame", {80, 80, 80, 255}},
    {"key_assignment", {255, 100, 0, 255}},
    {"midi_assignment", {64, 52, 239, 255}},
    {"macro_assignment", {0, 218, 72, 255}},
    {"assignment_text_bg", {165, 165, 165, 255}},
    {"control_fg_zombie", {105, 105, 105, 255}},
    {"value_arc_zombie", {195, 195, 195, 255}},
    {"numbox_triangle", {109, 215, 255, 255}},
    {"macro_title", {165, 165, 165, 255}},
    {"selection", {199, 237, 255, 255}},
    {"led_bg", {90, 90, 90, 255}},
    {"meter_bg", {40, 40, 40, 255}},
    {"surface_frame", {90, 90, 90, 255}},
    {"control_fg_off_zombie", {90, 90, 90, 255}},
    {"control_fg_on_zombie", {90, 90, 90, 255}},
    {"focus_frame", {80, 80, 80, 255}},
    {"dial_triangle", {40, 40, 40, 255}},
    {"dial_fg", {40, 40, 40, 255}},
    {"dial_needle", {40, 40, 40, 255}},
    {"dial_fg_zombie", {105, 105, 105, 255}},
    {"dial_needle_zombie", {105, 105, 105, 255}},
    {"control_text_zombie", {90, 90, 90, 255}},
    {"control_text_selection", {0, 0, 0, 255}},
    {"control_fill_handle", {165, 165, 165, 255}},
    {"lcd_bg", {40, 40, 40, 255}},
    {"lcd_frame", {80, 80, 80, 255}},
    {"lcd_control_fg", {255, 181, 50, 255}},
    {"lcd_control_fg_alt", {109, 215, 255, 255}},
    {"lcd_control_fg_zombie", {140, 140, 140, 255}},
    {"freeze_color", {79, 163, 252, 255}},
    {"threshold_line_color", {109, 215, 255, 255}},
    {"gain_reduction_line_color", {255, 181, 50, 255}},
    {"input_curve_color", {255, 255, 255, 38}},
    {"input_curve_outline_color", {0, 0, 0, 0}},
    {"output_curve_color", {215, 221, 228, 38}},
    {"output_curve_outline_color", {237, 240, 244, 255}},
    {"spectrum_default_color", {100, 100, 100, 255}},
    {"spectrum_alternative_color", {74, 161, 255, 255}},
    {"spectrum_grid_lines", {159, 159, 159, 85}},
    {"display_scale_text", {255, 255, 255, 102}},
    {"display_line_one", {255, 177, 0, 255}},
    {"display_line_two", {85, 222, 246, 255}},
    {"display_handle_one", {255, 177, 0, 255}},
    {"display_handle_two", {247, 110, 110, 255}},
    {"modulation", {0, 236, 255, 255}},
    {"selection_standby", {171, 198, 203, 255}},
    {"control_text_selection_standby", {18, 18, 18, 255}},
    {"value_bar_two", {248, 118, 128, 255}},
    {"value_bar_three", {241, 172, 0, 255}},
    {"prelisten", {26, 125, 241, 255}},
    {"control_selection_alt", {0, 238, 255, 255}},
    {"alert", {255, 125, 67, 255}},
    {"surface_frame_focus", {110, 110, 110, 255}},
    {"desktop", {129, 129, 129, 255}},
    {"record", {255, 89, 95, 255}},
    {"lcd_title", {206, 206, 206, 255}},
    {"play", {0, 250, 163, 255}},
    {"arranger_grid_tiles", {10, 10, 10, 255}},
    {"scale_awareness", {190, 152, 255, 255}},
};

// The defaults as colours, made once with the instance, and as text, made
// on the first read.
struct default_colour {
    // The row keeps the order of k_colours, so one index serves both tables.
    t_symbol *name;
    t_jrgba rgba;
    char text[80]; // four components of 17 characters and three spaces
};

// The object header comes first because the functions below cast between t_object and this type.
struct t_param_global {
    t_object ob;
    t_hashtab *current; // colour name -> t_jrgba, owned
    t_object *defaults;
    char apply_modulation;
};

t_class *s_class = nullptr;
t_param_global *s_instance = nullptr;
// Filled by param_global_new. Code that reads it directly calls param_global_getinstance first.
default_colour s_defaults[kColourCount];

// "dova_" names, short names and labels to the short name; built once.
std::once_flag s_alias_once;
// Null until build_aliases has run; before that, object_parameter_color_get takes a name just as
// it is given. The map is kept for the rest of the run.
std::unordered_map<t_symbol *, t_symbol *> *s_aliases = nullptr;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

bool in_table(long index)
{
    return index >= 0 && index < kColourCount;
}

void fill_defaults()
{
    // Scales bytes to the range 0 to 1: 135 becomes 135 / 255, about 0.529.
    for (long i = 0; i < kColourCount; ++i) {
        default_colour &d = s_defaults[i];
        d.name = sym(k_colours[i].name);
        const unsigned char *c = k_colours[i].rgba;
        d.rgba = {c[0] / 255., c[1] / 255., c[2] / 255., c[3] / 255.};
    }
}

// The texts are asked for rarely, and formatting them all is most of what
// the instance costs to make.
const char *default_text(long index)
{
    // The first call formats every row, whichever index is asked for. The instance must exist by
    // then, since the texts are made only once and rows not yet filled would stay as zeros. The
    // index must already be checked.
    static std::once_flag once;
    std::call_once(once, [] {
        for (default_colour &d : s_defaults) {
            int written = std::snprintf(d.text, sizeof d.text, "%0.15f %0.15f %0.15f %0.15f", d.rgba.red,
                                        d.rgba.green, d.rgba.blue, d.rgba.alpha);
            // A text that fails or does not fit becomes empty rather than being cut short.
            if (written < 0 || written >= static_cast<int>(sizeof d.text))
                d.text[0] = 0;
        }
    });
    return s_defaults[index].text;
}

void build_aliases()
{
    std::call_once(s_alias_once, [] {
        // The map is filled through a local pointer and handed to s_aliases at the end, so the
        // shared pointer does not show a half-built map to the lookups made meanwhile.
        auto *aliases = new std::unordered_map<t_symbol *, t_symbol *>;
        long n = 0;
        t_symbol **names = nullptr;
        jcolor_getnames(&n, &names);
        for (long i = 0; i < n; ++i) {
            const char *full = names[i] ? names[i]->s_name : "";
            // Colours without the prefix belong to other parts of the program and get no alias.
            if (std::strncmp(full, "dova_", 5) != 0)
                continue;
            // Skips the five characters of the prefix, so "dova_lcd_bg" and "lcd_bg" both lead to
            // "lcd_bg".
            t_symbol *shortname = sym(full + 5);
            (*aliases)[names[i]] = shortname;
            (*aliases)[shortname] = shortname;
            // If two colours carry the same label, the later one in the list takes it over.
            const char *label = jcolor_getlabel(jcolor_lookup(names[i]));
            if (label && *label)
                (*aliases)[sym(label)] = shortname;
        }
        if (names)
            sysmem_freeptr(names);
        s_aliases = aliases;
    });
}

t_symbol *dynamic_name(const char *name)
{
    // A null name gives the bare prefix.
    return sym((std::string("dova_") + (name ? name : "")).c_str());
}

t_hashtab *current_colours()
{
    // The table is reached through the symbol's binding and not through s_instance, so
    // param_global_reset_current_colors can hide it. Null before the instance exists and after
    // such a reset.
    return static_cast<t_hashtab *>(sym("dova_current_colors")->s_thing);
}

const default_colour *default_named(const char *name)
{
    if (!name)
        return nullptr;
    // Rows have null names until fill_defaults has run, hence the test before the comparison. Only
    // the exact short name matches here; aliases are resolved by the caller.
    for (const default_colour &d : s_defaults)
        if (d.name && !std::strcmp(d.name->s_name, name))
            return &d;
    return nullptr;
}

// The theme manager is looked up on every update rather than kept: a
// manager freed between two themes must not be called.
t_object *theme_manager()
{
    auto *tm = static_cast<t_object *>(sym("thememanager")->s_thing);
    return tm && object_is_valid(tm) ? tm : nullptr;
}

// The script environment binds the theme manager: the first update finds
// none bound when no script has run yet, so one script object brings the
// environment up (without a script class nothing is bound, as before).
t_object *theme_manager_at_first_update()
{
    static bool tried = false;
    if (!tried) {
        // Set before the attempt, so neither a failed script object nor a colour update raised
        // while it is being made starts another attempt.
        tried = true;
        if (!theme_manager())
            if (auto *script = static_cast<t_object *>(object_new(_sym_box, sym("js"))))
                object_free(script);
    }
    return theme_manager();
}

void store_current(t_hashtab *table, t_symbol *key, const t_jrgba &c)
{
    // A known colour is overwritten in place, which saves an allocation and keeps its address the
    // same from one theme to the next. A new one gets its own block, which the table then owns.
    void *old = nullptr;
    if (hashtab_lookup(table, key, &old) == ERR_NONE && old) {
        *static_cast<t_jrgba *>(old) = c;
        return;
    }
    auto *copy = static_cast<t_jrgba *>(sysmem_newptr(sizeof(t_jrgba)));
    // Out of memory, the colour is left out of the table and lookups fall back to the built-in
    // default.
    if (!copy)
        return;
    *copy = c;
    hashtab_store(table, key, reinterpret_cast<t_object *>(copy));
}

void *global_colors_changed(t_param_global *x, t_dictionary *d)
{
    // The methods from here on adapt the class's messages to the public functions, which take a
    // plain t_object.
    param_global_colors_changed(&x->ob, d);
    return nullptr;
}

void *global_index_to_colorname(t_param_global *x, long index)
{
    return param_global_index_to_colorname(&x->ob, index);
}

void *global_colorname_to_index(t_param_global *x, t_symbol *name)
{
    // Widened to a pointer-sized integer first, so that -1 comes through the pointer return
    // unchanged.
    return reinterpret_cast<void *>(static_cast<t_ptr_int>(param_global_colorname_to_index(&x->ob, name)));
}

void *global_getdefaults(t_param_global *x)
{
    return param_global_getdefaults(&x->ob);
}

void *global_getstyleoverride(t_param_global *x)
{
    return param_global_getstyleoverride(&x->ob);
}

void *global_colors_changed_remote(t_param_global *x)
{
    return reinterpret_cast<void *>(static_cast<t_ptr_int>(param_global_colors_changed_remote(&x->ob)));
}

bool is_patcher(t_object *o)
{
    return o && object_classname(o) == sym("jpatcher");
}

// The top patcher of an object's patcher; a patcher stands for itself.
t_object *top_of(t_object *x, bool patcher_itself)
{
    if (!x)
        return nullptr;
    // With patcher_itself, a subpatcher is returned as it is and not replaced by its top patcher.
    if (patcher_itself && is_patcher(x))
        return x;
    // Stays null when the object has no patcher, and the answer is then null.
    t_object *p = nullptr;
    if (is_patcher(x))
        p = x;
    else
        object_obex_lookup(x, _sym_pound_P, &p);
    return p ? jpatcher_gettoppatcher(p) : nullptr;
}

} // namespace

extern "C" {

t_object *param_global_init(void)
{
    // Registers the class on the first call only, then hands over to param_global_new. The two
    // functions call each other, and the chain ends because s_class is set before that call.
    if (!s_class) {
        t_class *c = class_new("param_global", nullptr, nullptr, sizeof(t_param_global), nullptr, 0);
        class_addmethod(c, fn_cast<method>(global_colors_changed), "colors_changed", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(global_colors_changed_remote), "colors_changed_remote", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(global_index_to_colorname), "index_to_colorname", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(global_colorname_to_index), "colorname_to_index", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(global_getdefaults), "getdefaults", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(global_getstyleoverride), "getstyleoverride", ATOM_PRIVATE, 0);
        // Exposed as an attribute so that other code can read and switch the flag by name.
        class_addattr(c, attr_offset_new("apply_modulation", _sym_char, 0, nullptr, nullptr,
                                         offsetof(t_param_global, apply_modulation)));
        class_register(_sym_nobox, c);
        s_class = c;
        sym("param_global_instance");
        sym("dova_current_colors");
    }
    return param_global_new();
}

t_object *param_global_new(void)
{
    defaults_getinstance();
    // There is one instance for the whole program; further calls return it.
    if (s_instance)
        return &s_instance->ob;
    if (!s_class)
        return param_global_init();
    auto *x = static_cast<t_param_global *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->current = hashtab_new(0);
    // Tells the table to release its values as plain memory, not as objects. This has to agree
    // with store_current, which allocates them with sysmem_newptr.
    hashtab_flags(x->current, CONTAINER_FLAG_MEMORY);
    sym("dova_current_colors")->s_thing = reinterpret_cast<t_object *>(x->current);
    x->defaults = defaults_new();
    x->apply_modulation = 1;
    // Comes before s_instance is set, so whoever gets the instance finds the defaults filled.
    fill_defaults();
    s_instance = x;
    sym("param_global_instance")->s_thing = &x->ob;
    return &x->ob;
}

t_object *param_global_getinstance(void)
{
    return s_instance ? &s_instance->ob : param_global_init();
}

void param_global_free(t_object *)
{
}

t_object *param_global_getdefaults(t_object *x)
{
    return x ? reinterpret_cast<t_param_global *>(x)->defaults : nullptr;
}

t_object *param_global_getstyleoverride(t_object *)
{
    return nullptr;
}

t_symbol *param_global_index_to_colorname(t_object *, long index)
{
    // Null outside the table, unlike dova_default_color_symbol, which answers the empty symbol.
    return in_table(index) ? sym(k_colours[index].name) : nullptr;
}

long param_global_colorname_to_index(t_object *, t_symbol *name)
{
    if (!name)
        return -1;
    // Compares the short names only: "lcd_bg" is found, "dova_lcd_bg" gives -1.
    for (long i = 0; i < kColourCount; ++i)
        if (!std::strcmp(k_colours[i].name, name->s_name))
            return i;
    return -1;
}

// Takes away the binding but does not free the table, which stays with the instance. Lookups then
// answer the built-in defaults.
void param_global_reset_current_colors(void)
{
    // Nothing is bound before the instance exists (a kernel never started).
    if (s_instance)
        sym("dova_current_colors")->s_thing = nullptr;
}

const t_jrgba *param_global_get_legacy_rgba(t_object *, const char *name)
{
    // Makes sure the defaults are filled. The answer is the built-in colour and not the theme's,
    // and it points into static storage, so the caller must not free it.
    param_global_getinstance();
    const default_colour *d = default_named(name);
    return d ? &d->rgba : nullptr;
}

void param_global_colors_changed(t_object *x, t_dictionary *theme)
{
    // Applies a theme given as colour name to four numbers. Each usable entry goes into the
    // current table under its own name and to the dynamic colour with the prefix: "lcd_bg" also
    // sets "dova_lcd_bg". The begin and end messages to the theme manager enclose the whole loop,
    // so it can treat the changes as one update.
    if (!x || !theme)
        return;
    static t_symbol *begin = sym("dovathemeupdatebegin");
    static t_symbol *end = sym("dovathemeupdateend");
    if (t_object *tm = theme_manager_at_first_update())
        object_method(tm, begin);
    t_hashtab *table = reinterpret_cast<t_param_global *>(x)->current;
    long n = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys(theme, &n, &keys) == ERR_NONE) {
        for (long i = 0; i < n; ++i) {
            long ac = 0;
            t_atom *av = nullptr;
            t_jrgba c{};
            // An entry with fewer than four atoms, or with atoms that make no colour, is skipped
            // and the rest of the theme still applies.
            if (dictionary_getatoms(theme, keys[i], &ac, &av) != ERR_NONE || ac < 4 ||
                atoms_to_jrgba(ac, av, &c) != ERR_NONE)
                continue;
            if (table)
                store_current(table, keys[i], c);
            jcolor_setcolor(dynamic_name(keys[i]->s_name), &c, nullptr);
        }
        if (keys)
            dictionary_freekeys(theme, n, keys);
    }
    if (t_object *tm = theme_manager())
        object_method(tm, end);
}

t_zov_err param_global_colors_changed_remote(t_object *x)
{
    long length = 0;
    char *content = nullptr;
    zovserver_getcontent(&length, &content);
    t_dictionary *d = dictionary_new();
    if (!d)
        return ERR_NONE;
    // Without content the dictionary stays empty: the update then begins and ends without changing
    // a colour.
    if (content && length > 0)
        object_method(d, sym("deserializeblob"), reinterpret_cast<void *>(static_cast<t_ptr_int>(length)), content);
    param_global_colors_changed(x, d);
    object_free(d);
    return ERR_NONE;
}

t_zov_err param_global_initializecolors(void)
{
    // Sends the built-in colours through the same path as a host theme, so the table and the
    // dynamic colours both receive them. Colours that a theme added under other names are left as
    // they are.
    t_object *x = param_global_getinstance();
    t_dictionary *d = dictionary_new();
    if (!x || !d)
        return ERR_NONE;
    for (const default_colour &c : s_defaults) {
        t_atom av[4];
        jrgba_to_atoms(&c.rgba, av);
        dictionary_appendatoms(d, c.name, 4, av);
    }
    param_global_colors_changed(x, d);
    object_free(d);
    return ERR_NONE;
}

long dova_default_color_count(void)
{
    build_aliases();
    return kColourCount;
}

const char *dova_default_color_string(long index)
{
    // A negative index is answered at once, without the cost of building the aliases.
    if (index >= 0)
        build_aliases();
    return in_table(index) ? k_colours[index].name : "";
}

t_symbol *dova_default_color_symbol(long index)
{
    if (index >= 0)
        build_aliases();
    return in_table(index) ? sym(k_colours[index].name) : sym("");
}

const char *dova_default_dynamic_color_string(long index)
{
    if (index >= 0)
        build_aliases();
    // The text belongs to the symbol, so it outlives the temporary string it was built from and is
    // not the caller's to free.
    return in_table(index) ? dynamic_name(k_colours[index].name)->s_name : "";
}

const char *dova_default_generate_dynamic_color_string(const char *name)
{
    return dynamic_name(name)->s_name;
}

const char *dova_default_color_rgbastring(long index)
{
    if (index < 0)
        return "";
    build_aliases();
    // Needed before default_text, which formats what param_global_new has filled in. The text
    // describes the built-in colour, while dova_default_color_rgba below prefers the theme's.
    param_global_getinstance();
    return in_table(index) ? default_text(index) : "";
}

t_jrgba dova_default_color_rgba(long index)
{
    param_global_getinstance();
    // An index outside the table keeps this fully transparent black.
    t_jrgba c{0, 0, 0, 0};
    if (in_table(index))
        object_parameter_color_get(nullptr, sym(k_colours[index].name), &c);
    return c;
}

t_jrgba dova_default_color_rgba_from_symbol(t_symbol *name)
{
    // An unknown name comes back as opaque black, because the lookup sets alpha to 1 before it
    // fails. A null name fails earlier and leaves all four components at 0.
    t_jrgba c{0, 0, 0, 0};
    object_parameter_color_get(nullptr, name, &c);
    return c;
}

t_zov_err object_parameter_color_get(t_object *, t_symbol *name, t_jrgba *color)
{
    if (!name || !color)
        return ERR_FAILED;
    // Turns a label or a prefixed name into the short name, the key that both the theme table and
    // the defaults use.
    if (s_aliases) {
        auto found = s_aliases->find(name);
        if (found != s_aliases->end())
            name = found->second;
    }
    void *current = nullptr;
    // The host theme wins over the built-in colour.
    if (t_hashtab *table = current_colours(); table && hashtab_lookup(table, name, &current) == ERR_NONE && current) {
        *color = *static_cast<t_jrgba *>(current);
        return ERR_NONE;
    }
    // Done before the search, so on failure the caller's red, green and blue are untouched but
    // alpha is 1.
    color->alpha = 1;
    param_global_getinstance();
    const default_colour *d = default_named(name->s_name);
    if (!d)
        return ERR_FAILED;
    build_aliases();
    *color = d->rgba;
    return ERR_NONE;
}

long object_is_in_device(t_object *x)
{
    // A patcher is asked directly; any other object is judged by its top patcher.
    t_object *p = top_of(x, true);
    return p && object_method(p, sym("holdszdev")) ? 1 : 0;
}

long object_is_in_Dova(t_object *x)
{
    // Patchers answer for themselves. For other objects the device of the top patcher decides, and
    // without a top patcher or a device the answer is 0.
    if (is_patcher(x))
        return object_method(x, sym("isindova")) ? 1 : 0;
    t_object *top = top_of(x, false);
    if (!top)
        return 0;
    t_object *device = nullptr;
    object_method(top, sym("getplugdevice"), &device);
    return device && param_plugdevice_is_Dova(device) ? 1 : 0;
}

long param_plugdevice_is_Dova(t_object *device)
{
    // Validity is tested before the class name is read, as the device may have been freed. Two
    // device classes count.
    t_symbol *name = device && object_is_valid(device) ? object_classname(device) : nullptr;
    return name && (name == sym("dovaowner") || name == sym("zfd_device")) ? 1 : 0;
}

}
