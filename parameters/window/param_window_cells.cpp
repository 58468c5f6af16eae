/*
 * Turns a parameter record into grid content and turns edited cells back into attribute atoms. The
 * static column table drives the name lookups, while the label lists tie a menu attribute's number
 * to a position: display goes from number to label, editing from label back to number. Cell text
 * and cell value read the record through its attribute getters and branch on whether its type is
 * numeric, since other records show few columns and may hold a dictionary. Menus start from the
 * same label lists and then switch single items on or off. Nothing is kept between calls but the
 * constant tables.
 */
#include "parameters/window/param_window_cells.h"

#include "parameters/record/param_object.h"

#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <cstdio>
#include <cstring>

namespace param_window {

namespace {

constexpr cell_kind K = cell_kind::check, T = cell_kind::text, M = cell_kind::menu;

// Neither pointer may be null, as strcmp reads both unchecked; the two column lookups test their
// argument first for that reason.
bool same(const char *a, const char *b)
{
    return std::strcmp(a, b) == 0;
}

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Owned atoms of an attribute's getter.
struct attr_atoms {
    // Both start empty because the getter receives their addresses and fills them in; the
    // destructor frees whatever av then points to.
    long ac = 0;
    t_atom *av = nullptr;
    attr_atoms(t_param_object *x, const char *name)
    {
        // A failed read leaves the count at 0, so users test ac before they touch av.
        if (object_attr_getvalueof(x, S(name), &ac, &av) != ERR_NONE)
            ac = 0;
    }
    ~attr_atoms()
    {
        if (av)
            sysmem_freeptr(av);
    }
    // A copy would free the same array a second time.
    attr_atoms(const attr_atoms &) = delete;
    attr_atoms &operator=(const attr_atoms &) = delete;
};

// Finds the position of the label that a symbol atom spells, which is also the attribute's number.
// A null atom, a non-symbol or an unknown text gives -1.
long label_index(const std::vector<const char *> &labels, const t_atom *a)
{
    if (!a || atom_gettype(a) != ATOM_SYMBOL)
        return -1;
    const char *text = atom_getsym(a)->s_name;
    // Menus show translated labels while other senders may use the plain ones, so both spellings
    // are accepted; "Bipolar" among the mod modes gives 2 either way.
    for (size_t i = 0; i < labels.size(); ++i)
        if (same(text, gensym_tr(labels[i])->s_name) || same(text, labels[i]))
            return static_cast<long>(i);
    return -1;
}

// A range test, so it depends on the type constants keeping their order from float to enum.
bool numeric_type(const t_param_object *x)
{
    return x->parameter_type >= PARAM_TYPE_FLOAT && x->parameter_type <= PARAM_TYPE_ENUM;
}

// Columns whose number is shown through a label list; they must match the branches of
// attribute_label. "tool" is of menu kind in the column table but has no label list, so it is left
// out.
bool is_menu_column(const char *column)
{
    return same(column, "parameter_unitstyle") || same(column, "parameter_type") ||
           same(column, "parameter_modmode") || same(column, "parameter_invisible");
}

// Blob and file records show only some columns.
bool stored_only_shows(const t_param_object *x, const char *column)
{
    // Differs from the file list by two more columns, the short name and the visibility.
    static const char *const blob[] = {"parameter_shortname", "parameter_longname", "parameter_order",
                                       "parameter_linknames", "parameter_zovval", "parameter_invisible",
                                       "parameter_initial_enable", "parameter_initial"};
    static const char *const file[] = {"parameter_longname", "parameter_order", "parameter_linknames",
                                       "parameter_zovval", "parameter_initial_enable", "parameter_initial"};
    if (x->parameter_type == PARAM_TYPE_BLOB) {
        for (const char *c : blob)
            if (same(c, column))
                return true;
    } else if (x->parameter_type == PARAM_TYPE_FILE) {
        for (const char *c : file)
            if (same(c, column))
                return true;
    }
    // Numeric types end here as well and get false, so callers test numeric_type beside this
    // function.
    return false;
}

// The atom must not be null. The cast is made only after the class name matched, and the result is
// borrowed: nothing here releases it.
t_dictionary *dictionary_of(const t_atom *a)
{
    if (atom_gettype(a) != ATOM_OBJECT || !atom_getobj(a))
        return nullptr;
    void *o = atom_getobj(a);
    return object_classname(o) == S("dictionary") ? static_cast<t_dictionary *>(o) : nullptr;
}

// Entries of a dictionary value; a storage owner counts its slots.
t_atom_long entry_count(t_param_object *x, t_dictionary *d)
{
    // The slots lie two levels down, in "pattrstorage" and then "slots". If either level is
    // missing the count is 0, not the number of outer entries.
    if (x->owner && object_classname(x->owner) == S("pattrstorage")) {
        t_dictionary *storage = nullptr, *slots = nullptr;
        if (dictionary_getdictionary(d, S("pattrstorage"), reinterpret_cast<t_object **>(&storage)) != ERR_NONE ||
            !storage ||
            dictionary_getdictionary(storage, S("slots"), reinterpret_cast<t_object **>(&slots)) != ERR_NONE ||
            !slots)
            return 0;
        return dictionary_getentrycount(slots);
    }
    return dictionary_getentrycount(d);
}

std::string atoms_text(long ac, const t_atom *av, bool fine)
{
    // No atoms and a failed conversion both give an empty string, so an unreadable attribute shows
    // as a blank cell.
    if (ac <= 0)
        return {};
    char buf[2048];
    char *text = buf;
    long size = sizeof buf;
    if (atom_gettext(ac, av, &size, &text, fine ? 1 : 65) != ERR_NONE)
        return {};
    return text;
}

} // namespace

// Built on the first call and unchanged afterwards, so pointers to its rows stay valid. Rows are
// filled by position: a field added to column_spec needs its value at the same place in each row.
// Where minimum and maximum equal the width, as with 21 for "tool", the column has a single
// permitted width.
const std::vector<column_spec> &columns()
{
    // name, short, header, kind, width/min/max, sortable, hideable, numeric, shown, draggable, colour, autosize
    static const std::vector<column_spec> k = {
        {"tool", "tool", "", M, 21, 21, 21, false, false, false, true, false, false, false},
        {"parameter_order", "order", "#", T, 30, 0, 9999, true, true, true, true, true, true, true},
        {"parameter_linknames", "linknames", "L", K, 20, 20, 20, false, true, true, false, true, false, false},
        {"parameter_longname", "longname", "Name", T, 100, 0, 9999, true, false, false, true, true, true, true},
        {"parameter_scriptname", "scriptname", "Scripting Name", T, 100, 0, 9999, true, true, false, false, true,
         true, true},
        {"parameter_shortname", "shortname", "Short Name", T, 80, 0, 9999, true, true, false, true, true, true,
         true},
        {"parameter_type", "type", "Type", M, 50, 0, 9999, true, true, false, true, true, true, true},
        {"parameter_range", "range", "Range", T, 60, 0, 9999, true, true, false, true, true, true, true},
        {"parameter_modmode", "modmode", "Mod Mode", M, 80, 0, 9999, true, true, false, false, true, true, true},
        {"parameter_modrange", "modrange", "Mod Range", T, 80, 0, 9999, true, true, false, false, true, true, true},
        {"parameter_invisible", "invisible", "Visibility", M, 70, 0, 9999, true, true, false, true, true, true,
         true},
        {"parameter_unitstyle", "unitstyle", "Unit Style", M, 70, 0, 9999, true, true, false, true, true, true,
         true},
        {"parameter_units", "units", "Custom Units", T, 70, 0, 9999, true, true, false, false, true, true, true},
        {"parameter_exponent", "exponent", "Exponent", T, 60, 0, 9999, true, true, false, false, true, true, true},
        {"parameter_steps", "steps", "Steps", T, 0, 0, 9999, true, true, true, false, true, true, true},
        {"parameter_speedlim", "speedlim", "Speedlim", T, 0, 0, 9999, true, true, true, false, true, true, true},
        {"parameter_defer", "defer", "D", K, 20, 20, 20, false, true, true, false, true, false, true},
        {"parameter_annotation_name", "annotation_name", "Info Title", T, 100, 20, 9999, true, true, false, false,
         true, true, true},
        {"parameter_info", "info", "Info", T, 100, 20, 9999, true, true, false, false, true, true, true},
        {"parameter_initial_enable", "initial_enable", "I", K, 20, 20, 20, false, true, true, true, true, false,
         false},
        {"parameter_initial", "initial", "Initial Value", T, 80, 0, 9999, true, true, true, true, true, true,
         true},
        {"parameter_dovaval", "dovaval", "Lin Value", T, 70, 0, 9999, true, true, true, false, true, true, true},
        {"parameter_zovval", "zovval", "Value", T, 100, 0, 9999, true, true, true, true, false, true, true},
    };
    return k;
}

// Scans the table by attribute name; a null or unknown name gives null. The result points into the
// static table and must not be freed.
const column_spec *column_named(const char *name)
{
    for (const column_spec &c : columns())
        if (name && same(c.name, name))
            return &c;
    return nullptr;
}

// The same scan by short name, so "order" finds the row of "parameter_order".
const column_spec *column_by_short(const char *shortname)
{
    for (const column_spec &c : columns())
        if (shortname && same(c.shortname, shortname))
            return &c;
    return nullptr;
}

// Five columns of the table are absent here: the tool, the order and the long, short and scripting
// names.
const std::vector<const char *> &enabled_columns()
{
    static const std::vector<const char *> k = {
        "parameter_type",     "parameter_initial_enable", "parameter_initial",       "parameter_range",
        "parameter_unitstyle", "parameter_units",         "parameter_exponent",      "parameter_steps",
        "parameter_modmode",  "parameter_modrange",       "parameter_dovaval",       "parameter_speedlim",
        "parameter_defer",    "parameter_linknames",      "parameter_invisible",     "parameter_zovval",
        "parameter_annotation_name", "parameter_info"};
    return k;
}

// The position is the attribute's number. cell_menu also reaches the first three and "Blob" by
// index, so reordering would switch the wrong items.
const std::vector<const char *> &type_labels()
{
    static const std::vector<const char *> k = {"Float", "Int", "Enum", "Blob", "File"};
    return k;
}

// cell_menu picks "None" and "Absolute" by their positions 0 and 4.
const std::vector<const char *> &modmode_labels()
{
    static const std::vector<const char *> k = {"None", "Unipolar", "Bipolar", "Additive", "Absolute"};
    return k;
}

// Position 0 is the entry that cell_menu disables for records without a numeric type.
const std::vector<const char *> &invisible_labels()
{
    static const std::vector<const char *> k = {"Automated and Stored", "Stored Only", "Hidden"};
    return k;
}

// Eleven labels, numbered 0 to 10; edit_atoms relies on the last one being its fallback.
const std::vector<const char *> &unitstyle_labels()
{
    static const std::vector<const char *> k = {"Int",           "Float",         "Time (ms)", "Frequency (Hz)",
                                                "Loudness (dB)", "Percent (%)",   "Pan",       "Semitone",
                                                "Midi Note",     "Custom",        "Native (Type)"};
    return k;
}

// Never returns null: an unlisted column or a number outside the list gives an empty string. For
// the mod mode, 2 gives "Bipolar" and 7 gives the empty string.
const char *attribute_label(const char *column, long value)
{
    const std::vector<const char *> *labels = nullptr;
    if (same(column, "parameter_type"))
        labels = &type_labels();
    else if (same(column, "parameter_modmode"))
        labels = &modmode_labels();
    else if (same(column, "parameter_invisible"))
        labels = &invisible_labels();
    else if (same(column, "parameter_unitstyle"))
        labels = &unitstyle_labels();
    if (!labels || value < 0 || value >= static_cast<long>(labels->size()))
        return "";
    return (*labels)[static_cast<size_t>(value)];
}

// Takes the short column name, not the attribute name, and it must not be null. The result starts
// with one atom, which the converting branches overwrite.
std::vector<t_atom> edit_atoms(const char *s, long ac, const t_atom *av)
{
    std::vector<t_atom> out(1);
    // Folds "no atoms" and "null array" into one test, so the converting branches fall back to a
    // default instead of reading av.
    const t_atom *first = ac > 0 && av ? av : nullptr;
    auto one_long = [&](t_atom_long v) { atom_setlong(&out[0], v); };
    // For the type column, "Enum" gives 2, while a text that matches no label gives the fallback
    // 0, which is "Float".
    auto from_labels = [&](const std::vector<const char *> &labels, long fallback) {
        const long i = label_index(labels, first);
        one_long(i >= 0 ? i : fallback);
    };
    if (same(s, "order") || same(s, "linknames") || same(s, "initial_enable") || same(s, "steps") ||
        same(s, "defer"))
        one_long(first ? atom_getlong(first) : 0);
    else if (same(s, "exponent") || same(s, "speedlim") || same(s, "dovaval"))
        atom_setfloat(&out[0], first ? atom_getfloat(first) : 0);
    else if (same(s, "units"))
        atom_setsym(&out[0], first && atom_gettype(first) == ATOM_SYMBOL ? atom_getsym(first) : S(""));
    else if (same(s, "type"))
        from_labels(type_labels(), 0);
    else if (same(s, "modmode"))
        from_labels(modmode_labels(), 0);
    else if (same(s, "invisible"))
        from_labels(invisible_labels(), 0);
    else if (same(s, "unitstyle")) {
        // "Frequency (Hz)" gives 3. An unmatched text gives -1 and ends at 10, the same number
        // that choosing "Native (Type)" gives.
        const long i = label_index(unitstyle_labels(), first);
        one_long(i >= 0 && i <= 9 ? i : 10);
    } else if (same(s, "longname") || same(s, "scriptname") || same(s, "shortname") || same(s, "range") ||
               same(s, "zovval") || same(s, "modrange") || same(s, "initial") || same(s, "info") ||
               same(s, "annotation_name"))
        out.assign(av, av + (av ? ac : 0));
    else
        out.clear();
    // Names, ranges and values were copied through unconverted, and a null array makes that copy
    // empty. A column without a branch, such as "tool", also ends empty, which means no edit.
    return out;
}

std::string cell_text(t_param_object *x, const char *column, bool fine)
{
    if (!x || !column)
        return {};
    const bool numeric = numeric_type(x);
    // Stands before the numeric split so that blob and file records show their type too, and reads
    // the field directly instead of asking the getter.
    if (same(column, "parameter_type") && (numeric || x->parameter_type <= PARAM_TYPE_FILE))
        return gensym_tr(attribute_label(column, x->parameter_type))->s_name;
    // The number is looked up as a label first and translated only if there is one; a number
    // outside the list leaves the cell blank.
    if (numeric && is_menu_column(column)) {
        attr_atoms a(x, column);
        const char *label = a.ac > 0 ? attribute_label(column, static_cast<long>(atom_getlong(a.av))) : "";
        return *label ? gensym_tr(label)->s_name : "";
    }
    // Records that are not numeric need an owner and a listed column; otherwise the cell is blank.
    if (!numeric) {
        if (!x->owner || !stored_only_shows(x, column))
            return {};
        attr_atoms a(x, column);
        if (a.ac > 0 && atom_gettype(a.av) == ATOM_OBJECT) {
            t_dictionary *d = dictionary_of(a.av);
            // dictionary_of gives null both for a missing object and for an object of another
            // class. This test tells them apart: the first shows "empty", the second goes on to
            // the plain text below.
            if (!atom_getobj(a.av))
                return gensym_tr("empty")->s_name;
            if (d) {
                const t_atom_long n = entry_count(x, d);
                // The singular has a phrase of its own, since it is translated separately from the
                // counted form.
                if (n == 1)
                    return gensym_tr("1 entry")->s_name;
                char text[64];
                // The format string itself goes through translation, so each translation has to
                // keep exactly one %ld; the count is cast to long to match it.
                std::snprintf(text, sizeof text, gensym_tr("%ld entries")->s_name, static_cast<long>(n));
                return text;
            }
        }
        return atoms_text(a.ac, a.av, fine);
    }
    attr_atoms a(x, column);
    return atoms_text(a.ac, a.av, fine);
}

long cell_value(t_param_object *x, const char *column, long room, t_atom *out)
{
    // The only case that returns 0; with room for an atom, at least one is written.
    if (!out || room <= 0)
        return 0;
    // Null for an unknown column, which then gets the symbol placeholder below.
    const column_spec *spec = column_named(column);
    long n = 0;
    if (x && column) {
        // Menu columns yield the translated label as a symbol, not the number. The type is
        // available for each record, the others only for numeric ones.
        if (is_menu_column(column)) {
            const char *label = "";
            if (same(column, "parameter_type"))
                label = attribute_label(column, x->parameter_type);
            else if (numeric_type(x)) {
                attr_atoms a(x, column);
                label = a.ac > 0 ? attribute_label(column, static_cast<long>(atom_getlong(a.av))) : "";
            }
            if (*label) {
                atom_setsym(out, gensym_tr(label));
                n = 1;
            }
        } else if (numeric_type(x) || stored_only_shows(x, column)) {
            attr_atoms a(x, column);
            t_dictionary *d = !numeric_type(x) && a.ac > 0 ? dictionary_of(a.av) : nullptr;
            if (d) {
                char text[64];
                std::snprintf(text, sizeof text, "%lld entries", static_cast<long long>(dictionary_getentrycount(d)));
                atom_setsym(out, S(text));
                n = 1;
            } else {
                // Cuts the value to the caller's room: five atoms with room for two copy the first
                // two and return 2.
                n = a.ac < room ? a.ac : room;
                for (long i = 0; i < n; ++i)
                    out[i] = a.av[i];
            }
        }
    }
    // Nothing was written, so a placeholder fills the cell: 0 in a column marked numeric, such as
    // "parameter_steps", and the symbol "empty" elsewhere.
    if (n == 0) {
        if (spec && spec->numeric)
            atom_setlong(out, 0);
        else
            atom_setsym(out, S("empty"));
        n = 1;
    }
    return n;
}

namespace {

// Item i of an "enumenabled" list of the owner's value attribute; -1
// without a list, 0 beyond it.
struct enum_enabled {
    // -1 means no list at all, which 0 could not express because a list may be empty; present()
    // tests for it.
    long ac = -1;
    t_atom *av = nullptr;
    enum_enabled(t_param_object *x, const char *name)
    {
        t_object *va = param_object_get_valueof(x);
        long n = 0;
        // The count is taken over only when the call succeeded and gave an array, so at() never
        // indexes a null pointer.
        if (va && object_attr_getenumenabled(va, S(name), &n, &av) == ERR_NONE && av)
            ac = n;
    }
    ~enum_enabled()
    {
        if (av)
            sysmem_freeptr(av);
    }
    enum_enabled(const enum_enabled &) = delete;
    enum_enabled &operator=(const enum_enabled &) = delete;
    bool present() const { return ac >= 0; }
    // A short list disables the rest: with three items, index 3 and above answer false.
    bool at(long i) const { return i < ac && atom_getlong(av + i) != 0; }
};

// Keeps the order of the labels, so item i still stands for attribute number i.
std::vector<menu_item> items_of(const std::vector<const char *> &labels, bool enabled)
{
    std::vector<menu_item> out;
    for (const char *l : labels)
        out.push_back({gensym_tr(l)->s_name, enabled});
    return out;
}

} // namespace

std::vector<menu_item> cell_menu(t_param_object *x, const char *column)
{
    if (!x || !column)
        return {};
    // All styles are open unless the owner's list is present, which then decides each item.
    if (same(column, "parameter_unitstyle")) {
        std::vector<menu_item> out = items_of(unitstyle_labels(), true);
        enum_enabled e(x, column);
        if (e.present())
            for (size_t i = 0; i < out.size(); ++i)
                out[i].enabled = e.at(static_cast<long>(i));
        return out;
    }
    if (same(column, "parameter_type")) {
        // 0 gives no menu. 1 opens Float, Int and Enum, 2 opens these and Blob, and 3 opens Blob
        // alone. "File" is listed but stays disabled in each case.
        if (x->parameter_type_enable == 0)
            return {};
        std::vector<menu_item> out = items_of(type_labels(), false);
        for (size_t i = 0; i < 3; ++i)
            out[i].enabled = x->parameter_type_enable != 3;
        out[3].enabled = x->parameter_type_enable >= 2;
        return out;
    }
    if (same(column, "parameter_modmode")) {
        // Starts with each mode disabled. An owner's list takes precedence over the type; without
        // one, a float record opens all modes, an int record "None" and "Absolute", and other
        // types none.
        std::vector<menu_item> out = items_of(modmode_labels(), false);
        enum_enabled e(x, column);
        if (e.present()) {
            for (size_t i = 0; i < out.size(); ++i)
                out[i].enabled = e.at(static_cast<long>(i));
        } else if (x->parameter_type == PARAM_TYPE_FLOAT) {
            for (menu_item &m : out)
                m.enabled = true;
        } else if (x->parameter_type == PARAM_TYPE_INT) {
            out[0].enabled = true;
            out[4].enabled = true;
        }
        return out;
    }
    if (same(column, "parameter_invisible")) {
        std::vector<menu_item> out = items_of(invisible_labels(), true);
        // "Automated and Stored" can be chosen only for a numeric type; the other two stay open.
        out[0].enabled = numeric_type(x);
        return out;
    }
    // The "-" row is an entry that cannot be chosen. Setting to the initial value needs a stored
    // one, while updating it is open at any time.
    if (same(column, "tool"))
        return {{"Reveal in Patcher", true},
                {"-", false},
                {"Set to Initial Value", x->initial_value != nullptr},
                {"Update Initial Value", true}};
    return {};
}

// Compares the orders rather than subtracting them, which could overflow. Equal orders fall back
// to a case-sensitive comparison of long names, with a missing name taken as empty and so placed
// first. Neither record may be null.
int order_compare(const t_param_object *a, const t_param_object *b)
{
    if (a->parameter_order != b->parameter_order)
        return a->parameter_order < b->parameter_order ? -1 : 1;
    const char *na = a->parameter_longname ? a->parameter_longname->s_name : "";
    const char *nb = b->parameter_longname ? b->parameter_longname->s_name : "";
    return std::strcmp(na, nb);
}

// Keeps the incoming order and returns the same record pointers, not copies of the records. The
// match is a case-sensitive substring, so "cut" does not find "Cutoff".
std::vector<t_param_object *> filter(const std::vector<t_param_object *> &records, const char *text)
{
    if (!text || !*text)
        return records;
    std::vector<t_param_object *> kept;
    for (t_param_object *r : records) {
        const char *lng = r->parameter_longname ? r->parameter_longname->s_name : "";
        const char *shrt = r->parameter_shortname ? r->parameter_shortname->s_name : "";
        if (std::strstr(lng, text) || std::strstr(shrt, text))
            kept.push_back(r);
    }
    return kept;
}

}
