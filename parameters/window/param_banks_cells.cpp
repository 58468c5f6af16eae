/*
 * Turns bank records into grid text, atom values and edited copies, and opens the window for a
 * hub's banks. The cell functions parse the slot number out of the column name, then pick the
 * button or parameter array by mode. An edit goes into the caller's copy. The window pointer is
 * kept in the hub's record, so a second request reaches the existing window instead of making
 * another.
 */
#include "parameters/window/param_banks_cells.h"

#include "parameters/hub/param_hub.h"
#include "parameters/record/param_object.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/jpatcher_api.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"

#include <cstdio>
#include <cstring>

namespace param_banks_window_cells {

namespace {

constexpr long kMaxMenuRecords = 511;

bool unnamed(t_symbol *s)
{
    return !s || !*s->s_name;
}

t_symbol *const *slots(const t_param_bank_info *bank, long mode)
{
    return mode == 1 ? bank->buttons : bank->parameters;
}

} // namespace

long slot_of(const char *column)
{
    long n = 0;
    char rest = 0;
    // The trailing %c catches leftover text: "param3" converts one item and gives 3, "param3x"
    // converts two and gives 0. The number's range is unchecked here, so callers test it before
    // indexing.
    if (!column || std::sscanf(column, "param%ld%c", &n, &rest) != 1)
        return 0;
    return n;
}

std::string cell_text(const t_param_bank_info *bank, const char *column, long mode)
{
    std::string text = "INVALID";
    if (!bank || !column)
        return text;
    if (std::strcmp(column, "bankname") == 0) {
        if (!unnamed(bank->name))
            return bank->name->s_name;
        char made[64];
        // The stored index counts from zero, so an unnamed bank with index 0 reads "Bank 1".
        std::snprintf(made, sizeof made, "Bank %ld", bank->index + 1);
        return made;
    }
    const long n = slot_of(column);
    if (n >= 1 && n <= PARAM_BANK_SLOTS) {
        t_symbol *s = slots(bank, mode)[n - 1];
        return unnamed(s) ? "-" : s->s_name;
    }
    return text;
}

t_atom cell_value(const t_param_bank_info *bank, const char *column, bool numeric, long mode)
{
    t_atom a;
    const long n = slot_of(column);
    if (bank && column && std::strcmp(column, "bankname") == 0) {
        if (!unnamed(bank->name)) {
            atom_setsym(&a, bank->name);
        } else {
            char made[32];
            // The index stays zero-based here: the bank shown as "Bank 1" yields the symbol "0".
            std::snprintf(made, sizeof made, "%ld", bank->index);
            atom_setsym(&a, gensym(made));
        }
    } else if (bank && n >= 1 && n <= PARAM_BANK_SLOTS) {
        t_symbol *s = slots(bank, mode)[n - 1];
        // Only a null slot becomes "-"; a symbol with empty text passes through, whereas cell_text
        // shows a dash for both.
        atom_setsym(&a, s ? s : gensym("-"));
    } else if (numeric) {
        atom_setlong(&a, 0);
    } else {
        atom_setsym(&a, gensym("empty"));
    }
    return a;
}

std::vector<std::string> slot_menu(t_object *hub)
{
    auto *h = reinterpret_cast<t_param_hub *>(hub);
    t_param_hub_data *d = h ? h->current : nullptr;
    // A negative count gives an empty list, while a missing record still gives the single "--"
    // entry.
    if (d && d->count < 0)
        return {};
    std::vector<std::string> items = {"--"};
    if (!d || !d->index_table)
        return items;
    for (t_atom_long i = 0; i < d->count && i < kMaxMenuRecords; ++i) {
        t_param_object *r = d->index_table[i];
        // Nameless and null records still take an entry, which keeps record i at menu position i +
        // 1.
        items.push_back(r && !unnamed(r->parameter_longname) ? r->parameter_longname->s_name : "--");
    }
    return items;
}

bool edited(const t_param_bank_info *bank, const char *column, long mode, long ac, const t_atom *av,
            t_param_bank_info *out)
{
    if (!bank || !column || !out)
        return false;
    *out = *bank;
    // Anything but a leading symbol counts as no name: it blanks the bank name or sets the slot to
    // "-".
    t_symbol *first = ac > 0 && av && atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av) : nullptr;
    if (std::strcmp(column, "bankname") == 0) {
        out->name = first ? first : gensym("");
        return true;
    }
    const long n = slot_of(column);
    if (n < 1 || n > PARAM_BANK_SLOTS)
        return false;
    // The menu's "--" is stored as "-". The unnamed test must come first because strcmp cannot
    // take a null symbol's name.
    t_symbol *slot = unnamed(first) || std::strcmp(first->s_name, "--") == 0 ? gensym("-") : first;
    (mode == 1 ? out->buttons : out->parameters)[n - 1] = slot;
    return true;
}

} // namespace param_banks_window_cells

namespace {

void bring_forward(t_object *view, t_symbol *, long, t_atom *)
{
    object_method(view, gensym("vis"));
}

} // namespace

extern "C" {

void param_banks_showbankswindow(t_object *hub)
{
    auto *h = reinterpret_cast<t_param_hub *>(hub);
    t_linklist *banks = h ? param_banks_getbanks(hub) : nullptr;
    if (!banks)
        return;
    if (h->banks_window) {
        auto *view = static_cast<t_object *>(object_method(h->banks_window, gensym("getpatcherview")));
        if (!view)
            return;
        if (patcherview_get_visible(view))
            defer(view, fn_cast<method>(bring_forward), nullptr, 0, nullptr);
        else
            object_attr_setchar(view, gensym("visible"), 1);
        return;
    }
    t_atom a;
    atom_setobj(&a, hub);
    auto *w = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("param_banks_window"), 1, &a));
    if (!w)
        return;
    h->banks_window = w;
    object_attach_byptr_register(hub, w, gensym("nobox"));
    object_method(w, gensym("addsomerows"), banks);
}

long param_banks_window_setactivetabidx(t_object *tab, long index, long buttonsupport)
{
    // Index 2 leaves before the tab is touched, and -1 tells the caller no mode was chosen.
    if (!tab || index == 2)
        return -1;
    object_method(tab, gensym("symbol"), gensym(index == 1 ? "Buttons" : "Encoders"));
    return index == 1 && buttonsupport ? 1 : 0;
}

}
