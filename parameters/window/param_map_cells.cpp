/*
 * Shows a mapping record as grid text or atom values, decides which cells accept edits, and sorts
 * an edit into an outcome. All of it branches on the column name, with the three mode columns
 * sharing one lookup for the value and one for the labels. An edit takes the record as const:
 * numbers and modes land in a full copy, while a typed name or the active state comes back through
 * its own pointer. The returned kind tells the caller which output to read.
 */
#include "parameters/window/param_map_cells.h"

#include "zov/atom.h"
#include "zov/symbol.h"

#include <cstdio>
#include <cstring>

namespace param_map_cells {

namespace {

const char *kInvalid = "INVALID";

bool is(const char *column, const char *name)
{
    // A null column matches no name, so callers may pass one without testing it first.
    return column && !std::strcmp(column, name);
}

bool no_exponent(const t_parameter_mapinfo *r)
{
    return (r->flags & PARAMETER_MAP_FLAG_SWITCH) != 0;
}

bool has_relative(const t_parameter_mapinfo *r)
{
    return (r->flags & PARAMETER_MAP_FLAG_RELATIVE) != 0;
}

// The mode of a mode column, or -1 for other columns.
long mode_of(const t_parameter_mapinfo *r, const char *column)
{
    if (is(column, "relative"))
        return r->relative;
    if (is(column, "trigger"))
        return r->trigger;
    if (is(column, "pickup"))
        return r->pickup;
    return -1;
}

// Text is cut at 63 characters, which a very large value printed with "%0.3f" can reach.
std::string format(const char *f, double v)
{
    char text[64];
    std::snprintf(text, sizeof text, f, v);
    return text;
}

std::string format_long(const char *f, long v)
{
    char text[64];
    std::snprintf(text, sizeof text, f, v);
    return text;
}

t_symbol *readable_source(const t_parameter_mapinfo *r)
{
    // Null stands for a source without a name; both cell functions then fall back to "INVALID".
    return r->srcname ? parameter_map_readablesrcname_fromsrcname(r->srctype, r->srcname) : nullptr;
}

// A typed name: a number typed alone arrives as a number.
t_symbol *name_of(const t_atom *a)
{
    switch (atom_gettype(a)) {
    case ATOM_SYMBOL:
        return atom_getsym(a);
    case ATOM_LONG:
        return gensym(format_long("%ld", static_cast<long>(atom_getlong(a))).c_str());
    case ATOM_FLOAT:
        // %g keeps six significant digits: 0.5 becomes "0.5", but 1234567 becomes "1.23457e+06".
        return gensym(format("%g", atom_getfloat(a)).c_str());
    default:
        return nullptr;
    }
}

} // namespace

const std::vector<const char *> &mode_labels(const char *column)
{
    // A label's position is the stored mode value, so reordering a list changes what existing
    // records show: trigger 2 is "Cycle". The lists are static because callers keep a reference to
    // them.
    static const std::vector<const char *> relative{"Off", "Padra User / Arturia REL 2", "Arturia REL 1",
                                                    "Arturia REL 3"};
    static const std::vector<const char *> trigger{"Toggle", "Momentary Switch", "Cycle", "Retrigger"};
    static const std::vector<const char *> pickup{"Off", "Pickup", "Scale"};
    static const std::vector<const char *> none;
    if (is(column, "relative"))
        return relative;
    if (is(column, "trigger"))
        return trigger;
    if (is(column, "pickup"))
        return pickup;
    return none;
}

std::string cell_text(const t_parameter_mapinfo *r, const char *column)
{
    if (!r || !column)
        return kInvalid;
    if (is(column, "active"))
        return format_long("%d", r->active);
    if (is(column, "type"))
        return r->srctype && parameter_map_global_verify_srctype(r->srctype) ? r->srctype->s_name : kInvalid;
    if (is(column, "source")) {
        t_symbol *s = readable_source(r);
        return s ? s->s_name : kInvalid;
    }
    if (is(column, "parameter"))
        return r->dstname ? r->dstname->s_name : kInvalid;
    if (is(column, "min"))
        return format("%0.3f", r->min);
    if (is(column, "zez"))
        return format("%0.3f", r->zez);
    if (is(column, "exponent"))
        return format("%0.3f", r->scale);
    if (is(column, "steps"))
        return format_long("%ld", static_cast<long>(r->steps));
    const long mode = mode_of(r, column);
    const auto &labels = mode_labels(column);
    // The bounds test covers two cases: an unknown column, with mode -1 and no labels, and a
    // stored mode past its list, such as pickup 3. Both show "INVALID".
    return mode >= 0 && mode < static_cast<long>(labels.size()) ? labels[static_cast<size_t>(mode)] : kInvalid;
}

t_atom cell_value(const t_parameter_mapinfo *r, const char *column)
{
    t_atom a;
    // Set first, so a branch that finds no usable type, source or target can simply leave the atom
    // alone.
    atom_setsym(&a, gensym(kInvalid));
    if (!r || !column)
        return a;
    if (is(column, "active")) {
        atom_setlong(&a, r->active ? 1 : 0);
    } else if (is(column, "type")) {
        if (r->srctype && parameter_map_global_verify_srctype(r->srctype))
            atom_setsym(&a, r->srctype);
    } else if (is(column, "source")) {
        if (t_symbol *s = readable_source(r))
            atom_setsym(&a, s);
    } else if (is(column, "parameter")) {
        if (r->dstname)
            atom_setsym(&a, r->dstname);
    } else if (is(column, "min")) {
        atom_setfloat(&a, r->min);
    } else if (is(column, "zez")) {
        atom_setfloat(&a, r->zez);
    } else if (is(column, "exponent")) {
        atom_setfloat(&a, r->scale);
    } else if (is(column, "steps")) {
        atom_setlong(&a, r->steps);
    } else if (mode_of(r, column) >= 0) {
        // The value is the mode number, not its label: trigger 2 gives 2 here and "Cycle" in
        // cell_text.
        atom_setlong(&a, mode_of(r, column));
    }
    return a;
}

bool disabled(const t_parameter_mapinfo *r, const char *column)
{
    // A null record is not reported as disabled, so a false result alone does not mean the cell
    // can be edited; editable tests the record itself.
    if (!r)
        return false;
    // The switch flag turns off both columns together, while "relative" below needs its own flag
    // to be set.
    if (is(column, "exponent") || is(column, "steps"))
        return no_exponent(r);
    if (is(column, "relative"))
        return !has_relative(r);
    return false;
}

bool editable(const t_parameter_mapinfo *r, const char *column)
{
    return r && column && !is(column, "type") && !disabled(r, column);
}

edit_kind edited(const t_parameter_mapinfo *r, const char *column, long ac, const t_atom *av,
                 t_parameter_mapinfo *copy, t_symbol **name, long *on)
{
    // Only the first atom is read further down, so an empty list ends here as no edit.
    if (!r || !column || is(column, "type") || ac < 1 || !av)
        return edit_kind::none;
    if (is(column, "source") || is(column, "parameter")) {
        t_symbol *s = name_of(av);
        // An empty or unconvertible name is dropped, leaving the caller's name pointer untouched.
        if (!s || !s->s_name[0])
            return edit_kind::none;
        if (name)
            *name = s;
        return is(column, "source") ? edit_kind::source : edit_kind::target;
    }
    if (is(column, "active")) {
        // Any nonzero number counts as on. This branch returns before the copy is needed, so a
        // null copy is fine for "active" and for the two name columns.
        if (on)
            *on = atom_getlong(av) ? 1 : 0;
        return edit_kind::active;
    }
    // Checked before copying, so a disabled cell leaves the copy as it was: "exponent" on a record
    // with the switch flag returns none. An unknown column passes this test and is refused only
    // after the copy has been filled, so the copy counts only when the result is update.
    if (!copy || !editable(r, column))
        return edit_kind::none;
    *copy = *r;
    if (is(column, "min"))
        copy->min = atom_getfloat(av);
    else if (is(column, "zez"))
        copy->zez = atom_getfloat(av);
    else if (is(column, "exponent"))
        copy->scale = atom_getfloat(av);
    else if (is(column, "steps"))
        copy->steps = atom_getlong(av);
    else if (is(column, "relative"))
        copy->relative = static_cast<int32_t>(atom_getlong(av));
    else if (is(column, "trigger"))
        copy->trigger = static_cast<int32_t>(atom_getlong(av));
    else if (is(column, "pickup"))
        copy->pickup = static_cast<int32_t>(atom_getlong(av));
    else
        return edit_kind::none;
    return edit_kind::update;
}

}
