// The "attr_param" class and its catalogue of parameter settings: names,
// types, inspector labels and order, menus, flags and defaults.
#include "parameters/attributes/attr_param.h"

#include "parameters/attributes/param_settings.h"
#include "parameters/record/param_attr_util.h"

#include "core/object/classes/attr.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Null until attr_param_init has finished. The constructor and attr_param_new both test it and
// return null before then. It is assigned last, so a non-null value means the class already holds
// its settings, their inspector attributes and their defaults.
t_class *s_class = nullptr;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// One-letter forms so a catalogue row can join its flags with `|`. NI and BARE end describe early,
// so a flag joined to either of them would have no effect on the inspector attributes.
constexpr long S = PARAM_SETTING_SAVED, H = PARAM_SETTING_HIDDEN, G = PARAM_SETTING_GREYED,
               B = PARAM_SETTING_BASIC, I = PARAM_SETTING_INSPECTOR, BL = PARAM_SETTING_BLOB,
               FI = PARAM_SETTING_FILE, D9 = PARAM_SETTING_HOST_ONLY, NI = PARAM_SETTING_NOT_INSPECTED,
               BARE = PARAM_SETTING_BARE;

// One setting. A list type holds up to 256 atoms (2 for the modulation
// range); enumvals are menu items, translated where translate is set.
struct setting {
    // Also the name of the record's attribute: the direct and forward accessors look up attr->name
    // on the record, so renaming a row here without renaming the record's attribute breaks its
    // reads and writes.
    const char *name;
    // Compared as text in add_default: "symbol" stores the default as it stands, any other type
    // has it parsed.
    const char *type;
    method get;
    method set;
    const char *label;
    // Zero is a real position (parameter_annotation_name uses it), which is why "none" has to be
    // negative.
    int order; // -1: none
    const char *style;
    std::vector<const char *> items;
    // Covers the label as well as the menu items.
    bool translate;
    long flags;
    const char *default_text; // null: no default
};

const char *const k_unit_styles[] = {"Int",           "Float",   "Time (ms)", "Frequency (Hz)", "Loudness (dB)",
                                     "Percent (%)",   "Pan",     "Semitone",  "Midi Note",      "Custom",
                                     "Native (Type)"};

// The braces pick vector's iterator-pair constructor, since the two pointers cannot convert to
// items themselves. The setting stores a position in this list: its default "10" is the last of
// the eleven entries counted from zero, "Native (Type)". Inserting an entry anywhere but at the
// end would shift the meaning of saved values.
std::vector<const char *> unit_styles()
{
    return {std::begin(k_unit_styles), std::end(k_unit_styles)};
}

// The table is built on the first call and shared after that. Row order is the order in which
// attributes are registered and in which attr_param_setting_names visits them. Texts are kept
// untranslated here; describe and attr_menu translate them when the class is made.
const std::vector<setting> &catalogue()
{
    using namespace param_settings;
    // The direct accessors move one converted atom to or from the record.
    const method dl = fn_cast<method>(direct_long_get), sl = fn_cast<method>(direct_long_set);
    const method df = fn_cast<method>(direct_float_get), sf = fn_cast<method>(direct_float_set);
    const method ds = fn_cast<method>(direct_symbol_get), ss = fn_cast<method>(direct_symbol_set);
    // The forward accessors pass the whole atom list through, which list settings such as
    // parameter_range need.
    const method fg = fn_cast<method>(forward_get), fs = fn_cast<method>(forward_set);
    static const std::vector<setting> table = {
        {"parameter_order", "long", dl, sl, "Order", 15, nullptr, {}, false, S | BL | FI, "0"},
        {"parameter_linknames", "char", dl, fn_cast<method>(linknames_set), "Link to Scripting Name", 20, "onoff", {},
         false, S, "0"},
        {"parameter_longname", "symbol", fg, fs, "Long Name", 25, nullptr, {}, false, S | B | BL | FI, nullptr},
        {"parameter_shortname", "symbol", fg, fs, "Short Name", 30, nullptr, {}, false, S | B | BL, nullptr},
        {"parameter_index", "long", dl, sl, nullptr, -1, nullptr, {}, false, BARE, nullptr},
        {"parameter_path", "symbol", fn_cast<method>(path_get), fn_cast<method>(ignore_set), nullptr, -1, nullptr, {},
         false, BARE, nullptr},
        {"parameter_type", "long", dl, fn_cast<method>(type_set), "Type", 35, "enumindex", {"Float", "Int", "Enum"},
         true, S | B, nullptr},
        {"parameter_type_enable", "char", fn_cast<method>(type_enable_get), fn_cast<method>(type_enable_set), nullptr,
         -1, nullptr, {}, false, H, "1"},
        {"parameter_mmin", "float64", fg, fs, "Min", 40, nullptr, {}, false, S | H, "0"},
        {"parameter_mmax", "float64", fg, fs, "Max", 45, nullptr, {}, false, S | H, "127"},
        {"parameter_zovval", "atom", fn_cast<method>(zovval_get), fn_cast<method>(zovval_set), nullptr, -1, nullptr,
         {}, false, BARE, nullptr},
        {"parameter_enum", "atom", fg, fs, "Enumeration Values", -1, nullptr, {}, false, S | H, nullptr},
        {"parameter_range", "atom", fg, fs, "Range/Enum", 50, nullptr, {}, false, I | B, nullptr},
        {"parameter_enum_icons", "atom", fg, fs, "Enumeration Icons", 55, nullptr, {}, false, S | G, nullptr},
        {"parameter_lmin", "float64", df, sf, nullptr, -1, nullptr, {}, false, BARE, nullptr},
        {"parameter_lmax", "float64", df, sf, nullptr, -1, nullptr, {}, false, BARE, nullptr},
        {"parameter_dovaval", "float64", df, fn_cast<method>(dovaval_set), nullptr, -1, nullptr, {}, false, BARE,
         nullptr},
        {"parameter_modmode", "long", fg, fs, "Clip Modulation Mode", 60, "enumindex",
         {"None", "Unipolar", "Bipolar", "Additive", "Absolute"}, true, S, nullptr},
        {"parameter_modmin", "float64", df, sf, "Modulation Min", 65, nullptr, {}, false, S | H, "0"},
        {"parameter_modmax", "float64", df, sf, "Modulation Max", 70, nullptr, {}, false, S | H, "127"},
        {"parameter_modrange", "atom", fg, fs, "Clip Modulation Range", 75, nullptr, {}, false, I | G, nullptr},
        {"parameter_initial_enable", "char", dl, sl, "Initial Enable", 80, "onoff", {}, false, S | B | BL | FI, "0"},
        {"parameter_initial", "atom", fg, fn_cast<method>(initial_set), "Initial Value", 85, nullptr, {}, false,
         S | I | B | BL | FI, nullptr},
        {"parameter_initial_editable", "char", fn_cast<method>(initial_editable_get),
         fn_cast<method>(initial_editable_set), nullptr, -1, nullptr, {}, false, NI, "1"},
        {"parameter_unitstyle", "long", dl, sl, "Unit Style", 90, "enumindex", unit_styles(), false, S | B, "10"},
        {"parameter_units", "symbol", fg, fs, "Custom Units", 95, nullptr, {}, false, S, ""},
        {"parameter_exponent", "float64", df, sf, "Exponent", 100, nullptr, {}, false, S, "1"},
        {"parameter_steps", "long", dl, sl, "Steps", 105, nullptr, {}, false, S, "0"},
        {"parameter_button_mode", "symbol", ds, ss, "Control Surface Button Mode", 107, "enum",
         {"Toggle", "Momentary", "Cycle"}, false, S, "Toggle"},
        {"parameter_speedlim", "float64", df, sf, "Update Limit (ms)", 110, nullptr, {}, false, S, "1"},
        {"parameter_defer", "char", dl, sl, "Defer Automation Output", 115, "onoff", {}, false, S, "0"},
        {"parameter_invisible", "char", dl, sl, "Parameter Visibility", 125, "enumindex",
         {"Automated and Stored", "Stored Only", "Hidden"}, true, S | BL, "0"},
        {"parameter_info", "symbol", ds, ss, "Info View Text", 120, nullptr, {}, false, S | H, ""},
        {"parameter_annotation_name", "symbol", ds, ss, "Info View Title", 0, nullptr, {}, false, S | H, ""},
        {"parameter_scriptname", "symbol", fn_cast<method>(scriptname_get), fn_cast<method>(scriptname_set), nullptr,
         -1, nullptr, {}, false, H, nullptr},
        {"parameter_mapping_index", "long", dl, sl, "Automapping Index", 130, nullptr, {}, false, S | D9, "0"},
        {"parameter_osc_enabled", "long", dl, sl, "OSC Enabled", 150, "enumindex", {"Default", "Enabled", "Disabled"},
         true, S, "0"},
        {"parameter_osc_name", "symbol", fg, fs, "OSC Name", 145, nullptr, {}, false, S, "<default>"},
        {"parameter_osc_valuemode", "long", dl, sl, "OSC Value Mode", 150, "enumindex",
         {"Default", "Raw Only", "Raw With Suffix", "Normalized Only", "Normalized With Suffix", "Raw & Normalized"},
         true, S, "0"},
    };
    return table;
}

// The menu as one line, an item holding a space in double quotes, parsed
// into its items.
void attr_menu(t_class *c, const setting &s)
{
    // For the OSC value modes, if translation leaves them unchanged, the line begins: Default "Raw
    // Only" "Raw With Suffix". Without the quotes the parser would split "Raw Only" into two menu
    // items and every later index would be off.
    std::string line;
    for (const char *item : s.items) {
        // Translation comes before the search for a space, because the translated text may hold
        // one where the original did not.
        std::string text = s.translate ? str_tr(item) : item;
        if (!line.empty())
            line += ' ';
        line += text.find(' ') != std::string::npos ? "\"" + text + "\"" : text;
    }
    // Caps the line at 1023 characters, so the tail of a longer menu is dropped.
    if (line.size() >= 1024)
        line.resize(1023);
    class_attr_addattr_parse(c, sym(s.name), "enumvals", _sym_atom, 0, line.c_str());
}

// Turns one row into attributes on the setting's own attribute. They are addressed by class and
// setting name, so the setting must already have been added to the class.
void describe(t_class *c, const setting &s)
{
    if (s.flags & BARE)
        return;
    // Writes an explicit 0 and nothing else, so such a setting has no label, category or "save"
    // attribute.
    if (s.flags & NI) {
        param_class_attr_long(c, s.name, "inspector", 0);
        return;
    }
    if (s.label)
        param_class_attr_text(c, s.name, "label", s.translate ? str_tr(s.label) : s.label);
    if (s.order >= 0)
        param_class_attr_long(c, s.name, "order", s.order);
    if (s.style)
        param_class_attr_text(c, s.name, "style", s.style);
    if (!s.items.empty())
        attr_menu(c, s);
    param_class_attr_text(c, s.name, "category", str_tr("Parameter"));
    // "save" and "disabled" are written even when 0, while the marks below are written only when
    // set. Readers such as class_flag take a missing mark as 0.
    param_class_attr_long(c, s.name, "save", (s.flags & S) ? 1 : 0);
    param_class_attr_long(c, s.name, "disabled", (s.flags & G) ? 1 : 0);
    // For example parameter_shortname (S | B | BL) ends with save 1, disabled 0, basic 1 and
    // showforblob 1, and gets no showforfile, so show_setting skips it for a file parameter.
    const std::pair<long, const char *> marks[] = {{H, "invisible"}, {B, "basic"}, {I, "inspector"},
                                                   {BL, "showforblob"}, {FI, "showforfile"},
                                                   {D9, "showonlyinDova9"}};
    for (const auto &[flag, key] : marks)
        if (s.flags & flag)
            param_class_attr_long(c, s.name, key, 1);
}

// Defaults last, parsed from their text ("127" reads as a long and is
// compared by value).
void add_default(t_class *c, const setting &s)
{
    if (!s.default_text)
        return;
    // A symbol default is stored as a single symbol; parsing could split it at a space or read
    // digits as a number.
    if (!std::strcmp(s.type, "symbol"))
        param_class_attr_text(c, s.name, "default", s.default_text);
    else
        class_attr_addattr_parse(c, sym(s.name), "default", _sym_atom, 0, s.default_text);
}

// The attribute's own attributes, as the owner's `valueof` shows them.
void add_own(t_class *c, const char *name, t_symbol *type, const char *text)
{
    // "Parameter Value" holds a space, so it is wrapped in one atom instead of being parsed into
    // two.
    if (type == _sym_symbol) {
        t_atom a;
        atom_setsym(&a, sym(text));
        class_addattr(c, attribute_new_atoms(name, type, 0, 1, &a));
    } else {
        class_addattr(c, attribute_new_parse(name, type, 0, text));
    }
}

// Gives a bare object: name, type, accessors and owner are filled in afterwards by attr_param_new
// or attr_param_clone.
void *attr_param_ctor(t_symbol *, long, t_atom *)
{
    return s_class ? object_alloc(s_class) : nullptr;
}

// Releases the attribute part alone. The owner is borrowed and must not be freed here.
void attr_param_object_free(t_attr_param *x)
{
    attr_object_delete(&x->a);
}

// Lets a clone by message go through attr_param_clone, which also carries the owner over.
void *attr_param_clone_method(t_attr_param *x)
{
    return attr_param_clone(&x->a.ob);
}

} // namespace

extern "C" {

// Builds the class in a fixed order: own attributes, then each setting with its description, then
// the defaults, then registration.
long attr_param_init(void)
{
    // Makes repeated calls cheap; class_parameter_dummy_attr_init calls this for each box class it
    // equips.
    if (s_class)
        return 0;
    t_class *c = class_new("attr_param", fn_cast<method>(attr_param_ctor), fn_cast<method>(attr_param_object_free),
                           sizeof(t_attr_param), nullptr, ATOM_VARARGS, 0);
    attr_setup_class(c);
    class_addmethod(c, fn_cast<method>(attr_param_clone_method), "object_clone", ATOM_PRIVATE, 0);
    add_own(c, "invisible", _sym_long, "1");
    add_own(c, "label", _sym_symbol, "Parameter Value");
    add_own(c, "save", _sym_long, "0");
    add_own(c, "category", _sym_symbol, "Parameter");
    add_own(c, "default", _sym_atom, "0");
    add_own(c, "attr_attr_save", _sym_long, "1");
    for (const setting &s : catalogue()) {
        // Must precede describe, which finds the setting on the class by name.
        class_addattr(c, attribute_new(s.name, sym(s.type), 0, s.get, s.set));
        describe(c, s);
    }
    // A second walk over the same table, so all settings are registered and described before the
    // first default is written.
    for (const setting &s : catalogue())
        add_default(c, s);
    // class_parameter_dummy_attr_init finds the class by this name space and the name
    // "attr_param".
    class_register(_sym_nobox, c);
    s_class = c;
    return 0;
}

// Returns null when attr_param_init has not run or the allocation fails; it does not make the
// class itself. The owner pointer is kept without taking ownership, and the accessors reach the
// record through it on every call, so the owner has to outlive the attribute. Release the result
// with attr_param_free.
t_object *attr_param_new(t_object *owner, t_symbol *name, t_symbol *type, long flags, method get, method set)
{
    auto *x = s_class ? static_cast<t_attr_param *>(object_alloc(s_class)) : nullptr;
    if (!x)
        return nullptr;
    // A null name is passed on as null.
    attr_object_setup(&x->a, name ? name->s_name : nullptr, type, flags, get, set);
    x->owner = owner;
    return &x->a.ob;
}

void attr_param_free(t_object *attr)
{
    if (attr)
        object_free(attr);
}

// Copies in steps: a generic object copy, a fresh setup of the attribute part with the source's
// name, type, flags and accessors, then attr_object_clone from source to copy, and last the owner.
// A null source or a failed copy gives null.
t_object *attr_param_clone(t_object *attr)
{
    if (!attr)
        return nullptr;
    t_object *copy = object_clone_generic(attr);
    if (!copy)
        return nullptr;
    // These casts hold because the attribute is the first member of t_attr_param and its object
    // header comes first in turn.
    auto *src = reinterpret_cast<t_attr_param *>(attr);
    auto *dst = reinterpret_cast<t_attr_param *>(copy);
    attr_object_setup(&dst->a, src->a.name ? src->a.name->s_name : nullptr, src->a.type, src->a.flags, src->a.get,
                      src->a.set);
    attr_object_clone(&src->a, &dst->a);
    // The copy shares the owner, so it reads and writes the same parameter record as the source.
    dst->owner = src->owner;
    return copy;
}

// Calls fn during the walk and keeps nothing, so a context on the caller's stack will do. Bare and
// hidden rows are passed too; callers filter for themselves. It reads the table and not the class,
// so it works before attr_param_init.
void attr_param_setting_names(void (*fn)(const char *name, const char *type, long flags, void *context),
                              void *context)
{
    for (const setting &s : catalogue())
        fn(s.name, s.type, s.flags, context);
}

t_class *attr_param_class(void)
{
    return s_class;
}

}
