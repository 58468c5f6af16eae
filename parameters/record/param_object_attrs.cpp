// The record's attributes other than its range, the type switch, the long
// name and the info-code tables.
#include "parameters/flow/param_state.h"
#include "parameters/hub/param_hub.h"
#include "parameters/record/param_attr_util.h"
#include "parameters/record/param_object.h"
#include "core/object/classes/attr_args.h"
#include "core/object/messages/dispatch.h"
#include "zov/parameter.h"

#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"
#include "zov/jbox.h"
#include "zov/obex.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

namespace {

// Defines the setters and getters behind a parameter record's attributes and registers them on the
// record class, apart from the range attributes. A set arrives as atoms, is clamped or mapped to
// what the record's type allows, and is stored in the record; some sets are also passed on to the
// owner, its value attribute, its box or the hub. The type is the state most of this depends on,
// so changing it refits the linear range, visibility and modulation mode, and then updates the
// owner's inspector attributes and menus. Separately, two tables built on first use translate
// between numeric info codes and attribute names.
t_symbol *sym(const char *s)
{
    return gensym(s);
}

// One pairing of an info code with the attribute name it stands for; parameter_symtab_init enters
// it in both lookup directions.
struct info_code {
    long code;
    const char *name;
};

// Each code and each name occurs once, which the two tables rely on because both are keyed. The
// numbering has gaps (19 and 40 to 42), so a code cannot be used as an index into this array.
constexpr info_code k_info_codes[] = {
    {0, "parameter_zovval"}, {1, "parameter_type"}, {2, "parameter_type_enable"}, {3, "parameter_order"},
    {4, "parameter_longname"}, {5, "parameter_shortname"}, {6, "parameter_mmin"}, {7, "parameter_mmax"},
    {8, "parameter_enum"}, {9, "parameter_modmode"}, {10, "parameter_modmin"}, {11, "parameter_modmax"},
    {12, "parameter_initial_enable"}, {13, "parameter_initial"}, {14, "parameter_initial_editable"},
    {15, "parameter_unitstyle"}, {16, "parameter_exponent"}, {17, "parameter_steps"}, {18, "parameter_speedlim"},
    {20, "parameter_units"}, {21, "parameter_info"}, {22, "parameter_focus"}, {23, "parameter_invisible"},
    {24, "parameter_automation_value"}, {25, "parameter_automation_state"},
    {26, "parameter_clipmodulation_value"}, {27, "parameter_dirty"}, {28, "parameter_assignment_text_midi"},
    {29, "parameter_assignment_text_key"}, {30, "parameter_assignment_text_macro"},
    {31, "parameter_learning_mode"}, {32, "parameter_fileref_path"}, {33, "parameter_fileref_displaypath"},
    {34, "parameter_fileref_displayname"}, {35, "devicestatechanged"}, {36, "parameter_defer"},
    {37, "parameter_mapping_index"}, {38, "parameter_noblobcache"}, {39, "parameter_range"},
    {43, "parameter_osc_enabled"}, {44, "parameter_osc_name"}, {45, "parameter_osc_valuemode"},
    {46, "parameter_button_mode"}};

// These two types hold no number on a range, so the setters below restrict them to unit style 10
// and to stored or hidden visibility.
bool is_blob_or_file(const t_param_object *x)
{
    return x->parameter_type == PARAM_TYPE_BLOB || x->parameter_type == PARAM_TYPE_FILE;
}

// Shared body of the plain symbol setters. With no atoms the field is emptied or left alone, as
// the flag says; otherwise the atoms are turned into one symbol. It reports success in every case.
t_zov_err set_symbol_field(t_symbol **field, long ac, t_atom *av, bool empty_without_atoms)
{
    if (ac <= 0 || !av) {
        if (empty_without_atoms)
            *field = sym("");
        return ERR_NONE;
    }
    *field = param_atoms_symbol(ac, av);
    return ERR_NONE;
}

// Attributes the owner's value attribute answers: the record passes them on.
t_zov_err via_valueof_get(t_param_object *x, t_attr *attr, long *ac, t_atom **av)
{
    // Without a value attribute there is nothing to read, so the get fails; the matching set below
    // quietly succeeds instead. The attribute's own name is reused, so it must be the same on both
    // sides.
    t_object *va = param_object_get_valueof(x);
    if (!va)
        return ERR_FAILED;
    return object_attr_getvalueof(va, attr->name, ac, av);
}

t_zov_err via_valueof_set(t_param_object *x, t_attr *attr, long ac, t_atom *av)
{
    t_object *va = param_object_get_valueof(x);
    if (!va)
        return ERR_NONE;
    return object_attr_setvalueof(va, attr->name, ac, av);
}

// Takes integer atoms only. A float or symbol leaves the order as it was, and the caller still
// gets success.
t_zov_err order_set(t_param_object *x, t_attr *, long ac, t_atom *av)
{
    if (ac >= 1 && av && atom_gettype(av) == ATOM_LONG)
        x->parameter_order = atom_getlong(av);
    return ERR_NONE;
}

// Renames the record, tells the hub, optionally renames the owner's box to match, and then loads
// the record again. An empty name never replaces the current one.
t_zov_err longname_set(t_param_object *x, t_attr *, long ac, t_atom *av)
{
    t_symbol *name = param_atoms_symbol(ac, av);
    if (name->s_name[0]) {
        // The outgoing name is kept under "old_longname" before the field is overwritten, and the
        // hub is told only once the field holds the new name. Swapping these steps would lose the
        // old name or announce the wrong one.
        object_obex_storesym(x, sym("old_longname"), x->parameter_longname);
        x->parameter_longname = name;
        param_hub_renamed(x);
        t_object *box = param_owner_box(x->owner);
        if (x->parameter_linknames && box) {
            // The flag is up only while the record itself is naming the box, so code that runs
            // inside jbox_set_varname can tell this from a rename that began at the box.
            x->setting_varname = 1;
            jbox_set_varname(box, name);
            x->setting_varname = 0;
        }
    }
    // This runs even when the name was empty and nothing was renamed. Clearing loaded first makes
    // the record count as not loaded when param_object_loadfn starts. During the loader's
    // low-priority phase neither step happens here.
    if (!param_hub_loader_in_low_priority_phase()) {
        x->loaded = 0;
        param_object_loadfn(x);
    }
    return ERR_NONE;
}

t_zov_err shortname_set(t_param_object *x, t_attr *, long ac, t_atom *av)
{
    t_symbol *s = param_atoms_symbol(ac, av);
    if (s->s_name[0])
        x->parameter_shortname = s;
    return ERR_NONE;
}

// Writes a symbol to the owner only if the owner has an attribute of that name, since not every
// owner does.
void set_owner_symbol(t_param_object *x, const char *attr, t_symbol *s)
{
    if (x->owner && object_attr_get(x->owner, sym(attr)))
        object_attr_setsym(x->owner, sym(attr), s);
}

t_zov_err units_set(t_param_object *x, t_attr *, long ac, t_atom *av)
{
    return set_symbol_field(&x->parameter_units, ac, av, true);
}

// A set without atoms empties the record's field but does not touch the owner's attribute, whereas
// info_set passes the emptied text on as well.
t_zov_err annotation_name_set(t_param_object *x, t_attr *, long ac, t_atom *av)
{
    set_symbol_field(&x->parameter_annotation_name, ac, av, true);
    if (ac > 0 && av)
        set_owner_symbol(x, "annotation_name", x->parameter_annotation_name);
    return ERR_NONE;
}

t_zov_err info_set(t_param_object *x, t_attr *, long ac, t_atom *av)
{
    set_symbol_field(&x->parameter_info, ac, av, true);
    set_owner_symbol(x, "annotation", x->parameter_info);
    return ERR_NONE;
}

// Fits a requested mode to the type. Floats take 0 to 4, integers only none or absolute, and other
// types only none. For an integer parameter a request of 2 gives 0, while 4 or 7 gives 4.
long modmode_for_type(const t_param_object *x, long mode)
{
    switch (x->parameter_type) {
    case PARAM_TYPE_FLOAT:
        return std::clamp<long>(mode, PARAM_MOD_NONE, PARAM_MOD_ABSOLUTE);
    case PARAM_TYPE_INT:
        return mode > 3 ? PARAM_MOD_ABSOLUTE : PARAM_MOD_NONE;
    default:
        return PARAM_MOD_NONE;
    }
}

t_zov_err modmode_get(t_param_object *x, t_attr *, long *ac, t_atom **av)
{
    if (param_attr_room(ac, av, 1))
        return ERR_NO_MEMORY;
    // The stored mode is filtered again on reading, so a mode that does not fit the present type
    // is never reported, even if the type changed after the mode was set.
    long mode = x->parameter_modmode;
    if (x->parameter_type == PARAM_TYPE_INT)
        mode = mode == PARAM_MOD_ABSOLUTE ? PARAM_MOD_ABSOLUTE : PARAM_MOD_NONE;
    else if (x->parameter_type != PARAM_TYPE_FLOAT)
        mode = PARAM_MOD_NONE;
    atom_setlong(*av, mode);
    return ERR_NONE;
}

t_zov_err modmode_set(t_param_object *x, t_attr *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_NONE;
    x->parameter_modmode = static_cast<int32_t>(modmode_for_type(x, atom_getlong(av)));
    // The clip modulation starts over with each mode set: 1.0 for unipolar, 0.0 for the others.
    // The ramp is zeroed too, so a movement begun under the previous mode does not carry on into
    // the new value.
    x->parameter_clipmodulation_value = x->parameter_modmode == PARAM_MOD_UNIPOLAR ? 1.0 : 0.0;
    x->clipmodulation_ramp = t_param_ramp{};
    return ERR_NONE;
}

t_zov_err modrange_get(t_param_object *x, t_attr *, long *ac, t_atom **av)
{
    // Room for two atoms is asked for here because both bounds are written below, the second at
    // *av + 1.
    if (param_attr_room(ac, av, 2))
        return ERR_NO_MEMORY;
    atom_setfloat(*av, x->parameter_modmin);
    atom_setfloat(*av + 1, x->parameter_modmax);
    return ERR_NONE;
}

t_zov_err modrange_set(t_param_object *x, t_attr *, long ac, t_atom *av)
{
    // Both bounds must be present and numeric. A half-valid list changes nothing, so the stored
    // pair is not left with one new and one old bound.
    if (ac < 2 || !av || atom_gettype(av) == ATOM_SYMBOL || atom_gettype(av + 1) == ATOM_SYMBOL)
        return ERR_NONE;
    double a = atom_getfloat(av), b = atom_getfloat(av + 1);
    // The bounds may come in either order: 10 and 2 are stored as minimum 2 and maximum 10.
    x->parameter_modmin = std::min(a, b);
    x->parameter_modmax = std::max(a, b);
    return ERR_NONE;
}

t_zov_err unitstyle_set(t_param_object *x, t_attr *, long ac, t_atom *av)
{
    if (ac < 1 || !av || !x->owner)
        return ERR_NONE;
    long style = std::clamp<long>(atom_getlong(av), 0, 10);
    // An enum has only styles 9 and 10, so a request of 3 becomes 9. Blobs and files always get
    // 10. These are the same items that owner_follow_type leaves enabled in the unit style menu.
    if (x->parameter_type == PARAM_TYPE_ENUM)
        style = style < 10 ? 9 : 10;
    else if (is_blob_or_file(x))
        style = 10;
    x->parameter_unitstyle = static_cast<int32_t>(style);
    return ERR_NONE;
}

// Clamps to 0 to 2 and then fits the type. A blob or file cannot be automated, so 0 becomes 1
// (stored), while 2 stays hidden. Getter and setter both use it, so a value stored under another
// type still reads correctly.
long invisible_for_type(const t_param_object *x, long v)
{
    v = std::clamp<long>(v, 0, 2);
    if (is_blob_or_file(x))
        return v < 2 ? PARAM_VISIBILITY_STORED : PARAM_VISIBILITY_HIDDEN;
    return v;
}

t_zov_err invisible_get(t_param_object *x, t_attr *, long *ac, t_atom **av)
{
    if (param_attr_room(ac, av, 1))
        return ERR_NO_MEMORY;
    atom_setlong(*av, invisible_for_type(x, x->parameter_invisible));
    return ERR_NONE;
}

t_zov_err invisible_set(t_param_object *x, t_attr *, long ac, t_atom *av)
{
    if (ac >= 1 && av)
        x->parameter_invisible = static_cast<char>(invisible_for_type(x, atom_getlong(av)));
    return ERR_NONE;
}

t_zov_err type_enable_set(t_param_object *x, t_attr *, long ac, t_atom *av)
{
    x->parameter_type_enable = ac >= 1 && av ? static_cast<char>(atom_getlong(av)) : 0;
    // The owner's value attribute holds this setting as well, so it is given the value as stored,
    // after the narrowing to char. Having no atoms counts as 0.
    if (t_object *va = param_object_get_valueof(x)) {
        t_atom a;
        atom_setlong(&a, x->parameter_type_enable);
        object_attr_setvalueof(va, sym("parameter_type_enable"), 1, &a);
    }
    return ERR_NONE;
}

// An owner-side attribute, on the owner's value attribute and under its
// "_" name on the owner, disabled or not.
void owner_attr_disable(t_param_object *x, t_object *va, const char *name, bool disabled)
{
    const std::string mirror = std::string("_") + name;
    // Either object may be null and either attribute may not exist; such a pair is skipped. The
    // disabled state is written only when it differs from the wanted one, so repeated calls do not
    // set it again.
    for (auto [o, n] : {std::pair<t_object *, t_symbol *>{va, sym(name)}, {x->owner, sym(mirror.c_str())}})
        if (o && object_attr_get(o, n) && (object_attr_getdisabled(o, n) != 0) != disabled)
            object_attr_setdisabled(o, n, disabled ? 1 : 0);
}

// The items of an owner-side menu the type allows, "1 0 ..." by index.
void owner_attr_items(t_param_object *x, t_object *va, const char *name, const char *items)
{
    t_atom list[16];
    long n = 0;
    // The position of each digit is the item's value and the spaces are skipped: "1 0 0 0 1" gives
    // five atoms that enable items 0 and 4. The list holds at most 16 items.
    for (const char *p = items; *p && n < 16; ++p)
        if (*p == '0' || *p == '1')
            atom_setlong(list + n++, *p - '0');
    object_attr_setenumenabled(va, sym(name), n, list);
    const std::string mirror = std::string("_") + name;
    if (t_object *attr = object_attr_get(x->owner, sym(mirror.c_str()))) {
        object_attr_setenumenabled(x->owner, sym(mirror.c_str()), n, list);
        // Sends "attr_modified" for the mirrored attribute so that the owner's clients learn that
        // the menu changed.
        object_notify(x->owner, _sym_attr_modified, attr);
    }
}

// The owner's inspector follows the type: what means nothing for it is
// disabled, and its menus offer only the items it allows.
void owner_follow_type(t_param_object *x)
{
    if (!x->owner)
        return;
    const int32_t type = x->parameter_type;
    const bool blob_or_file = is_blob_or_file(x);
    const bool ranged = type == PARAM_TYPE_FLOAT || type == PARAM_TYPE_INT;
    if (blob_or_file && object_attr_get(x->owner, sym("parameter_mappable")))
        object_attr_setdisabled(x->owner, sym("parameter_mappable"), 1);
    t_object *va = param_object_get_valueof(x);
    for (const char *name : {"parameter_range", "parameter_exponent", "parameter_steps", "parameter_speedlim",
                             "parameter_defer", "parameter_unitstyle", "parameter_info"})
        owner_attr_disable(x, va, name, blob_or_file);
    // Units mean something for an enum only under style 9, so this depends on the unit style as
    // well as on the type. The modulation range below likewise depends on the mode being absolute.
    owner_attr_disable(x, va, "parameter_units",
                       blob_or_file || (type == PARAM_TYPE_ENUM && x->parameter_unitstyle != 9));
    owner_attr_disable(x, va, "parameter_modmode", !ranged);
    owner_attr_disable(x, va, "parameter_modrange", !ranged || x->parameter_modmode != PARAM_MOD_ABSOLUTE);
    owner_attr_disable(x, va, "parameter_enum_icons", type != PARAM_TYPE_ENUM);
    // From here on both the value attribute and the owner are known to exist, as owner_attr_items
    // uses them without checking.
    if (!va)
        return;
    // One string per menu, with one digit per item. The rows have to agree with modmode_for_type,
    // invisible_for_type and unitstyle_set, otherwise a menu would offer an item that the setter
    // turns into another.
    struct items {
        const char *modes, *visibility, *units;
    };
    static const items k_all = {"1 1 1 1 1", "1 1 1", "1 1 1 1 1 1 1 1 1 1 1"};
    static const items k_int = {"1 0 0 0 1", "1 1 1", "1 1 1 1 1 1 1 1 1 1 1"};
    static const items k_enum = {"1 0 0 0 0", "1 1 1", "0 0 0 0 0 0 0 0 0 1 1"};
    static const items k_stored = {"0 0 0 0 0", "0 1 1", "0 0 0 0 0 0 0 0 0 0 1"};
    const items &it = type == PARAM_TYPE_FLOAT ? k_all
                      : type == PARAM_TYPE_INT ? k_int
                      : type == PARAM_TYPE_ENUM ? k_enum
                                                : k_stored;
    owner_attr_items(x, va, "parameter_modmode", it.modes);
    owner_attr_items(x, va, "parameter_invisible", it.visibility);
    owner_attr_items(x, va, "parameter_unitstyle", it.units);
}

// Switches the type and brings everything that depends on it into line. The order matters: the
// linear range comes before the value, and the unit style and modulation mode come before
// owner_follow_type, which reads both.
t_zov_err type_set(t_param_object *x, t_attr *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_NONE;
    int32_t old = x->parameter_type;
    x->parameter_type = static_cast<int32_t>(std::clamp<t_atom_long>(atom_getlong(av), 0, 4));
    if (param_object_is_numeric(x)) {
        // An enum needs at least two items. With fewer, the items 0 and 1 are set through the
        // "parameter_enum" setter and this call ends there.
        if (x->parameter_type == PARAM_TYPE_ENUM && x->enum_count < 2) {
            t_atom two[2];
            atom_setlong(two, 0);
            atom_setlong(two + 1, 1);
            param_object_set_attr(x, "parameter_enum", 2, two);
            return ERR_NONE;
        }
        if (x->parameter_type == PARAM_TYPE_ENUM) {
            x->parameter_lmin = 0;
            // The linear value of an enum is an item index, so four items give a range of 0 to 3.
            x->parameter_lmax = static_cast<double>(x->enum_count - 1);
            // Styles 0 to 8 are not open to an enum. They become 10 here, whereas the same numbers
            // sent to unitstyle_set become 9.
            if (x->parameter_unitstyle <= 8)
                x->parameter_unitstyle = 10;
        } else {
            x->parameter_lmin = x->parameter_mmin;
            x->parameter_lmax = x->parameter_mmax;
        }
        // The current value goes through its setter again only now that the new linear range is in
        // place, and only for a loaded record that has an owner.
        if (x->owner && x->loaded) {
            param_object_parameter_dovaval_setter(x, x->parameter_dovaval);
            param_object_update_values(x);
        }
    }
    // Sends the stored visibility through its own setter so that it is fitted to the new type: an
    // automated parameter (0) that turns into a blob becomes stored (1).
    param_object_set_attr_long(x, "parameter_invisible", x->parameter_invisible);
    // A modulated parameter that becomes an integer stays modulated, in the one mode integers
    // have: bipolar (2) becomes absolute (4). Sending it through modmode_for_type would give none.
    if (old != PARAM_TYPE_INT && x->parameter_type == PARAM_TYPE_INT && x->parameter_modmode != PARAM_MOD_NONE)
        x->parameter_modmode = PARAM_MOD_ABSOLUTE;
    owner_follow_type(x);
    if (old != x->parameter_type) {
        long n = 0;
        t_atom *range = nullptr;
        // Reads the range under the new type and writes it back through its setter, so that the
        // range is handled for that type and clients hear of it. The atoms returned by the read
        // belong to this function, which frees them below.
        if (object_attr_getvalueof(x, sym("parameter_range"), &n, &range) == ERR_NONE && n > 0)
            param_object_set_attr(x, "parameter_range", n, range);
        sysmem_freeptr(range);
    }
    return ERR_NONE;
}

// Accepts a set and discards it. Attributes registered with it can be read but not changed from
// outside, and a caller that tries gets no error.
t_zov_err ignore_set(t_param_object *, t_attr *, long, t_atom *)
{
    return ERR_NONE;
}

t_zov_err learning_mode_get(t_param_object *x, t_attr *, long *ac, t_atom **av)
{
    if (param_attr_room(ac, av, 1))
        return ERR_NO_MEMORY;
    t_object *device = param_object_get_plugdevice(x);
    // The value is asked of the device on each read, not taken from the record. The method's
    // pointer-sized result is really a number, hence the cast; without a device the answer is 0.
    atom_setlong(*av, device ? reinterpret_cast<t_atom_long>(object_method(device, sym("getlearningcolor"))) : 0);
    return ERR_NONE;
}

t_zov_err mapping_index_set(t_param_object *x, t_attr *, long ac, t_atom *av)
{
    // Unlike most setters here, this one reports failure for a missing or non-integer atom.
    if (ac < 1 || !av || atom_gettype(av) != ATOM_LONG)
        return ERR_FAILED;
    const t_atom_long index = atom_getlong(av);
    // Stored in any case; a loaded record is warned of a duplicate.
    if (index && x->loaded)
        if (t_object *hub = param_object_get_hub(x)) {
            using exists_fn = long (*)(t_object *, t_atom_long, t_param_object *);
            // The hub's method is looked up by name and called through exists_fn, so that
            // signature has to match the hub's own. Index 0 is never checked, and a duplicate only
            // causes a warning.
            method m = zgetfn(hub, sym("automappingindexexists"));
            if (m && fn_cast<exists_fn>(m)(hub, index, x))
                object_warn(x->owner, "Automapping index exists.");
        }
    x->parameter_mapping_index = index;
    return ERR_NONE;
}

t_zov_err fileref_path_set(t_param_object *x, t_attr *, long ac, t_atom *av)
{
    // Symbols are unique per text, so comparing pointers compares paths. Setting the same path
    // again does not notify the hub, and the new path is stored before the hub is told.
    if (ac >= 1 && av && atom_gettype(av) == ATOM_SYMBOL && atom_getsym(av) != x->parameter_fileref_path) {
        x->parameter_fileref_path = atom_getsym(av);
        param_hub_fileref_changed(x);
    }
    return ERR_NONE;
}

t_zov_err osc_enabled_set(t_param_object *x, t_attr *, long ac, t_atom *av)
{
    if (ac >= 1 && av)
        x->parameter_osc_enabled = std::clamp<t_atom_long>(atom_getlong(av), 0, 2);
    return ERR_NONE;
}

t_zov_err osc_valuemode_set(t_param_object *x, t_attr *, long ac, t_atom *av)
{
    if (ac >= 1 && av)
        x->parameter_osc_valuemode = std::clamp<t_atom_long>(atom_getlong(av), 0, 5);
    return ERR_NONE;
}

t_zov_err osc_name_get(t_param_object *x, t_attr *, long *ac, t_atom **av)
{
    if (param_attr_room(ac, av, 1))
        return ERR_NO_MEMORY;
    // An unset name is kept empty in the record and shown as a placeholder, so readers can tell it
    // from a name that was chosen.
    atom_setsym(*av, x->parameter_osc_name->s_name[0] ? x->parameter_osc_name : sym("<default>"));
    return ERR_NONE;
}

t_zov_err osc_name_set(t_param_object *x, t_attr *, long ac, t_atom *av)
{
    if (ac <= 0 || !av)
        x->parameter_osc_name = sym("");
    else if (atom_gettype(av) == ATOM_SYMBOL)
        x->parameter_osc_name = atom_getsym(av);
    return ERR_NONE;
}

// Accepts a mode by name or by number and stores one of three spellings. Only the capitalised and
// all-lowercase names are recognised; any other symbol means "Toggle".
t_zov_err button_mode_set(t_param_object *x, t_attr *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_FAILED;
    const char *mode = "Toggle";
    if (atom_gettype(av) == ATOM_SYMBOL) {
        t_symbol *s = atom_getsym(av);
        if (s == sym("Momentary") || s == sym("momentary"))
            mode = "Momentary";
        else if (s == sym("Cycle") || s == sym("cycle"))
            mode = "Cycle";
    } else {
        double v = atom_getfloat(av);
        // Numbers are compared by threshold, not rounded: 0.9 and negative values give "Toggle",
        // 1.5 gives "Momentary", and 2 or more gives "Cycle".
        mode = v >= 2 ? "Cycle" : v >= 1 ? "Momentary" : "Toggle";
    }
    x->parameter_button_mode = sym(mode);
    return ERR_NONE;
}

// Attributes reach their fields by byte offset, outside the C++ type system. The type name
// registered with each must therefore match the field's width, such as "int32" for int32_t and
// "long" for t_atom_long.
#define FIELD(f) offsetof(t_param_object, f)

// With neither getter nor setter given, the attribute reads and writes the field directly, so
// values are neither clamped nor passed on.
void add_stored(t_class *c, const char *name, const char *type, size_t offset)
{
    param_attr_offset(c, name, type, nullptr, nullptr, offset);
}

// Reads come straight from the field, while writes go only through the given function, which must
// store the value itself.
void add_custom_set(t_class *c, const char *name, const char *type, method set, size_t offset)
{
    param_attr_offset(c, name, type, nullptr, set, offset);
}

// Shared by the whole process and null until parameter_symtab_init first runs.
t_hashtab *s_code_to_name = nullptr;
t_hashtab *s_name_to_code = nullptr;

} // namespace

void param_object_set_record_attrs(t_class *c)
{
    add_custom_set(c, "parameter_order", "long", fn_cast<method>(order_set), FIELD(parameter_order));
    // Both flags keep users from reading or setting the index, which is for the parameter system's
    // own use.
    class_addattr(c, attr_offset_new("parameter_index", gensym("long"), ATTR_FLAG_NO_USER_GET | ATTR_FLAG_NO_USER_SET,
                                     nullptr, nullptr, FIELD(parameter_index)));
    add_stored(c, "parameter_linknames", "char", FIELD(parameter_linknames));
    add_custom_set(c, "parameter_longname", "symbol", fn_cast<method>(longname_set), FIELD(parameter_longname));
    // The script name, "parameter_zovval" and "parameter_initial_editable" have no field
    // registered here; the owner's value attribute answers for them.
    param_attr_add(c, "parameter_scriptname", "symbol", fn_cast<method>(via_valueof_get),
                   fn_cast<method>(via_valueof_set));
    add_custom_set(c, "parameter_shortname", "symbol", fn_cast<method>(shortname_set), FIELD(parameter_shortname));
    add_custom_set(c, "parameter_type", "int32", fn_cast<method>(type_set), FIELD(parameter_type));
    param_attr_add(c, "parameter_zovval", "atom", fn_cast<method>(via_valueof_get), fn_cast<method>(via_valueof_set));
    add_stored(c, "parameter_lmin", "float64", FIELD(parameter_lmin));
    add_stored(c, "parameter_lmax", "float64", FIELD(parameter_lmax));
    param_attr_add(c, "parameter_modmode", "int32", fn_cast<method>(modmode_get), fn_cast<method>(modmode_set));
    add_stored(c, "parameter_modmin", "float64", FIELD(parameter_modmin));
    add_stored(c, "parameter_modmax", "float64", FIELD(parameter_modmax));
    param_attr_add(c, "parameter_modrange", "atom", fn_cast<method>(modrange_get), fn_cast<method>(modrange_set));
    param_attr_add(c, "parameter_initial_editable", "char", fn_cast<method>(via_valueof_get),
                   fn_cast<method>(via_valueof_set));
    add_custom_set(c, "parameter_unitstyle", "int32", fn_cast<method>(unitstyle_set), FIELD(parameter_unitstyle));
    add_stored(c, "parameter_speedlim", "float64", FIELD(parameter_speedlim));
    add_stored(c, "parameter_defer", "char", FIELD(parameter_defer));
    add_custom_set(c, "parameter_units", "symbol", fn_cast<method>(units_set), FIELD(parameter_units));
    add_custom_set(c, "parameter_annotation_name", "symbol", fn_cast<method>(annotation_name_set),
                   FIELD(parameter_annotation_name));
    add_custom_set(c, "parameter_info", "symbol", fn_cast<method>(info_set), FIELD(parameter_info));
    add_stored(c, "parameter_bogus", "int32", FIELD(parameter_bogus));
    add_custom_set(c, "parameter_focus", "char", fn_cast<method>(ignore_set), FIELD(parameter_focus));
    param_attr_add(c, "parameter_invisible", "char", fn_cast<method>(invisible_get), fn_cast<method>(invisible_set));
    add_custom_set(c, "parameter_type_enable", "char", fn_cast<method>(type_enable_set),
                   FIELD(parameter_type_enable));
    add_stored(c, "parameter_automation_value", "float64", FIELD(parameter_automation_value));
    add_stored(c, "parameter_clipmodulation_value", "float64", FIELD(parameter_clipmodulation_value));
    add_stored(c, "parameter_parammodulation_value", "float64", FIELD(parameter_parammodulation_value));
    add_stored(c, "parameter_automation_state", "int32", FIELD(parameter_automation_state));
    add_stored(c, "parameter_dirty", "char", FIELD(parameter_dirty));
    add_stored(c, "parameter_assignment_text_midi", "symbol", FIELD(parameter_assignment_text_midi));
    add_stored(c, "parameter_assignment_text_key", "symbol", FIELD(parameter_assignment_text_key));
    add_stored(c, "parameter_assignment_text_macro", "symbol", FIELD(parameter_assignment_text_macro));
    param_attr_add(c, "parameter_learning_mode", "int32", fn_cast<method>(learning_mode_get),
                   fn_cast<method>(ignore_set));
    add_custom_set(c, "parameter_mapping_index", "long", fn_cast<method>(mapping_index_set),
                   FIELD(parameter_mapping_index));
    add_custom_set(c, "parameter_fileref_path", "symbol", fn_cast<method>(fileref_path_set),
                   FIELD(parameter_fileref_path));
    add_custom_set(c, "parameter_fileref_displaypath", "symbol", fn_cast<method>(ignore_set),
                   FIELD(parameter_fileref_displaypath));
    add_custom_set(c, "parameter_fileref_displayname", "symbol", fn_cast<method>(ignore_set),
                   FIELD(parameter_fileref_displayname));
    add_stored(c, "parameter_noblobcache", "char", FIELD(parameter_noblobcache));
    add_custom_set(c, "parameter_osc_enabled", "long", fn_cast<method>(osc_enabled_set),
                   FIELD(parameter_osc_enabled));
    param_attr_add(c, "parameter_osc_name", "symbol", fn_cast<method>(osc_name_get), fn_cast<method>(osc_name_set));
    add_custom_set(c, "parameter_osc_valuemode", "long", fn_cast<method>(osc_valuemode_set),
                   FIELD(parameter_osc_valuemode));
    add_custom_set(c, "parameter_button_mode", "symbol", fn_cast<method>(button_mode_set),
                   FIELD(parameter_button_mode));
}

void parameter_symtab_init()
{
    // The first table doubles as the "already built" mark, so later calls cost one test.
    if (s_code_to_name)
        return;
    s_code_to_name = hashtab_new(0);
    s_name_to_code = hashtab_new(0);
    // The tables hold plain data, namely symbol pointers and numbers stored as longs, and the flag
    // tells them not to treat these values as objects.
    hashtab_flags(s_code_to_name, CONTAINER_FLAG_DATA);
    hashtab_flags(s_name_to_code, CONTAINER_FLAG_DATA);
    for (const info_code &c : k_info_codes) {
        // Codes are keys too: the symbol of the code's digits.
        hashtab_storelong(s_code_to_name, gensym(std::to_string(c.code).c_str()),
                          reinterpret_cast<t_atom_long>(gensym(c.name)));
        hashtab_storelong(s_name_to_code, gensym(c.name), c.code);
    }
}

extern "C" {

// Looks the code up by the symbol of its decimal digits, so 4 is found under "4" and gives
// "parameter_longname". An unknown code such as 19 gives the empty symbol, never null.
t_symbol *object_parameter_type2symbol(long code)
{
    parameter_symtab_init(); // classes ask at their set-up, before any record exists
    t_atom_long v = 0;
    if (s_code_to_name && hashtab_lookuplong(s_code_to_name, gensym(std::to_string(code).c_str()), &v) == ERR_NONE)
        return reinterpret_cast<t_symbol *>(v);
    return gensym("");
}

// The reverse lookup. It answers -1 for a null or unknown name, because 0 is a real code
// ("parameter_zovval") and could not signal a miss.
long object_parameter_symbol2type(t_symbol *name)
{
    parameter_symtab_init();
    t_atom_long v = -1;
    if (!s_name_to_code || !name || hashtab_lookuplong(s_name_to_code, name, &v) != ERR_NONE)
        return -1;
    return static_cast<long>(v);
}

}
