// Parameter banks: pages of eight parameter and eight button slots that a
// device shows on the host's control surfaces. The hub owns the list; it
// stays sorted by index and contiguous from 0, gaps filled by placeholders.
#include "zov/param_banks.h"

#include "parameters/banks/param_banks_methods.h"
#include "parameters/hub/param_hub.h"
#include "parameters/record/param_attr_util.h"
#include "parameters/record/param_object.h"

#include "core/object/interfaces/jpatchercontroller_interface.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jpatcher_api.h"
#include "zov/kernel.h"
#include "zov/linklist.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/parameter.h"
#include "zov/post.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

namespace {

constexpr long kTargetRuntimeLocked = 0x04;
// Automapping indices beyond the last bank's page place no bank.
constexpr t_atom_long kMaxMappingIndex = (PARAM_BANK_MAX_INDEX + 1) * PARAM_BANK_SLOTS;

// Unknown (-1) until a hub with a host device settles it.
std::atomic<int> s_buttonsupport{-1};

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Symbols are interned, so one cached pointer is enough to recognise an empty slot by comparing
// addresses.
t_symbol *dash()
{
    static t_symbol *s = sym("-");
    return s;
}

t_symbol *buttons_marker()
{
    static t_symbol *s = sym("@buttons");
    return s;
}

t_param_hub *hub_of(t_object *hub)
{
    // The type check comes before the cast; the functions below rely on it to turn a null or
    // foreign object into an early return.
    return param_hub_is(hub) ? reinterpret_cast<t_param_hub *>(hub) : nullptr;
}

// Null, the dash and a zero-length name count as the same thing, whichever source the slot was
// filled from.
bool empty_slot(t_symbol *s)
{
    return !s || s == dash() || !s->s_name[0];
}

t_param_bank_info *bank_new(long index)
{
    // Cleared memory leaves the placeholder mark at 0. The slots are then set to the dash, so that
    // a new bank holds no null names.
    auto *b = static_cast<t_param_bank_info *>(sysmem_newptrclear(sizeof(t_param_bank_info)));
    if (!b)
        return nullptr;
    b->index = index;
    b->name = sym("");
    for (int i = 0; i < PARAM_BANK_SLOTS; ++i)
        b->parameters[i] = b->buttons[i] = dash();
    return b;
}

// A snapshot of the pointers, so a loop over it can reorder or empty the list. It does not keep
// the banks alive: a snapshot taken before a deletion still holds the freed bank.
std::vector<t_param_bank_info *> banks_of(t_linklist *list)
{
    std::vector<t_param_bank_info *> out;
    t_atom_long n = list ? linklist_getsize(list) : 0;
    for (t_atom_long i = 0; i < n; ++i)
        out.push_back(static_cast<t_param_bank_info *>(linklist_getindex(list, i)));
    return out;
}

t_param_bank_info *bank_at(t_linklist *list, long index)
{
    // Compares the stored index and not the position in the list, so it also works while the list
    // is out of order or has gaps.
    for (t_param_bank_info *b : banks_of(list))
        if (b->index == index)
            return b;
    return nullptr;
}

t_linklist *new_list()
{
    t_linklist *list = linklist_new();
    // Banks are plain memory blocks and not objects, and the flag tells the list so. Whatever is
    // put into the list must therefore come from the sysmem allocator.
    if (list)
        linklist_flags(list, CONTAINER_FLAG_MEMORY);
    return list;
}

void bankschanged_fn(t_param_hub *x)
{
    param_banks_do_bankschanged(&x->ob);
}

// Through the low-priority queue: the host and the window hear of a change
// after the edit has returned; freeing the hub drops what is still queued.
void schedule_bankschanged(t_object *hub)
{
    if (hub_of(hub))
        defer_low(hub, fn_cast<method>(bankschanged_fn), nullptr, 0, nullptr);
}

bool runtime_locked()
{
    return (zov_target_flags_get() & kTargetRuntimeLocked) != 0;
}

t_object *patcher_of(t_object *o)
{
    t_object *p = nullptr;
    if (o)
        object_obex_lookup(o, sym("#P"), &p);
    return p;
}

// With an object given, only that object's patcher counts; the hub's own patcher is used when
// there is none. The hub must have been checked already, because it is dereferenced here without a
// test.
t_object *controller_for(t_object *hub, t_object *x)
{
    t_object *patcher = x ? patcher_of(x) : nullptr;
    if (!patcher && !x)
        patcher = hub_of(hub)->patcher;
    return patcher ? jpatcher_get_controller(patcher) : nullptr;
}

// The record of a long name among the hub's parameters, or null.
t_param_object *named_parameter(t_object *hub, t_symbol *name)
{
    t_object *found = nullptr;
    param_hub_getnamedparameter(hub, name, &found);
    return param_object_is(found) ? reinterpret_cast<t_param_object *>(found) : nullptr;
}

const char *atom_kind(const t_atom *a)
{
    switch (atom_gettype(a)) {
    case ATOM_LONG:
        return "int";
    case ATOM_FLOAT:
        return "float";
    case ATOM_SYMBOL:
        return "symbol";
    default:
        return "unknown";
    }
}

bool is_marker(const t_atom *a)
{
    return atom_gettype(a) == ATOM_SYMBOL && atom_getsym(a) == buttons_marker();
}

// Pairs of slot and name, parameters until a lone "@buttons", buttons after.
long parse_pairs(t_param_bank_info *bank, long ac, t_atom *av)
{
    // With the atoms 0 gain 3 pan @buttons 1 mute, gain goes to parameter slot 0, pan to parameter
    // slot 3 and mute to button slot 1. Slots not named keep what they held.
    t_symbol **slots = bank->parameters;
    for (long i = 0; i < ac;) {
        // The marker is a single atom, so it moves the position by one where a pair moves it by
        // two. It is recognised only where a pair would begin.
        if (is_marker(av + i)) {
            slots = bank->buttons;
            ++i;
            continue;
        }
        if (i + 1 >= ac) {
            error("edit bank: incorrect number of arguments, expected a multiple of 2 (index/name pairs)");
            return -1;
        }
        if (atom_gettype(av + i) != ATOM_LONG) {
            error("edit bank: bad argument, expected int, got %s", atom_kind(av + i));
            return -1;
        }
        t_atom_long slot = atom_getlong(av + i);
        // The slot number indexes a fixed array directly, so it must be checked before the write
        // below.
        if (slot < 0 || slot >= PARAM_BANK_SLOTS) {
            error("edit bank: bad argument, index must be between 0 and %d", PARAM_BANK_SLOTS - 1);
            return -1;
        }
        if (atom_gettype(av + i + 1) != ATOM_SYMBOL) {
            const char *kind = atom_kind(av + i + 1);
            error("edit bank: bad argument, expected symbol, got %s", kind);
            return -1;
        }
        slots[slot] = atom_getsym(av + i + 1);
        i += 2;
    }
    return 0;
}

// Applies an edit to the bank of that index; -1 for a missing bank or a
// refused edit (nothing changed).
long edit_bank(t_object *hub, t_object *x, long index, t_symbol *name, long ac, t_atom *av)
{
    if (index < 0)
        return -1;
    t_linklist *list = param_banks_getbanks(hub);
    t_param_bank_info *bank = bank_at(list, index);
    if (!bank)
        return -1;
    // The edit works on a copy: slots and a name that the arguments leave out keep their present
    // values, and the listed bank stays untouched until the copy has passed verification.
    t_param_bank_info copy = *bank;
    param_banks_editbank_parseparams(&copy, index, name, ac, av);
    if (!param_banks_verify_info(hub, x, &copy))
        return -1;
    // The bank is looked up again after verification instead of reusing the earlier pointer.
    // Should it be gone by now, the copy is added as a new bank.
    if (t_param_bank_info *still = bank_at(list, index)) {
        *still = copy;
        return 0;
    }
    // The list keeps the pointer it is given, so the copy on the stack has to move to allocated
    // memory first.
    auto *added = static_cast<t_param_bank_info *>(sysmem_newptr(sizeof(t_param_bank_info)));
    if (!added)
        return -1;
    *added = copy;
    param_banks_appendandsort(hub, list, added);
    return 0;
}

// A whole bank as its 17-atom argument list.
void bank_atoms(const t_param_bank_info *b, t_atom *av)
{
    // Parameters take atoms 0 to 7, the marker atom 8 and buttons atoms 9 to 16, which is the
    // order the parsers below read. The caller's array must have room for 17 atoms.
    for (int i = 0; i < PARAM_BANK_SLOTS; ++i) {
        atom_setsym(av + i, b->parameters[i]);
        atom_setsym(av + PARAM_BANK_SLOTS + 1 + i, b->buttons[i]);
    }
    atom_setsym(av + PARAM_BANK_SLOTS, buttons_marker());
}

// Queries treat a negative index as bank 0, unlike creation, where a negative index means the end
// of the list.
long query_index(long index)
{
    return index < 0 ? 0 : index;
}

void fill_indices(t_object *hub, t_symbol *const *slots, long count, int32_t *indices)
{
    if (!indices || count <= 0)
        return;
    // The whole array gets -1 first, so entries past the eighth slot, or all entries for a missing
    // bank, are defined without further checks.
    std::fill(indices, indices + count, -1);
    for (long i = 0; slots && i < std::min<long>(count, PARAM_BANK_SLOTS); ++i)
        indices[i] = empty_slot(slots[i]) ? -1 : static_cast<int32_t>(param_hub_get_param_index(hub, slots[i]));
}

t_symbol *slot_name(t_symbol *s)
{
    return empty_slot(s) ? dash() : s;
}

t_symbol *dictionary_slot(t_dictionary *d, const char *key, long i)
{
    long ac = 0;
    t_atom *av = nullptr;
    // A missing key and an array shorter than eight both read as an empty slot, so the caller can
    // ask for all eight without knowing the length.
    if (dictionary_getatoms(d, sym(key), &ac, &av) != ERR_NONE || i >= ac)
        return dash();
    // A name that was stored as a number is turned back into a symbol.
    return atom_gettype(av + i) == ATOM_SYMBOL ? atom_getsym(av + i) : param_atom_symbol(av + i, 255);
}

// "newbank" or "editbank" (index, record) to an open banks window; index -1
// names the last bank.
void tell_window(t_object *hub, long index, const char *selector)
{
    t_param_hub *x = hub_of(hub);
    // Reads the list directly and not through param_banks_getbanks, so telling the window never
    // sets off the first build of the banks.
    if (!x || !x->banks_window || !x->banks)
        return;
    t_param_bank_info *b = nullptr;
    if (index < 0)
        linklist_last(x->banks, reinterpret_cast<void **>(&b));
    else
        b = bank_at(x->banks, index);
    // The window gets the bank's own index, not the argument, which may have been -1. The record
    // passed along still belongs to the list.
    if (b)
        object_method(x->banks_window, sym(selector), reinterpret_cast<void *>(static_cast<t_ptr_int>(b->index)), b);
}

} // namespace

extern "C" {

void param_banks_init(void)
{
    sym("buttons");
    buttons_marker();
    // Publishes the function's address through a symbol, so code that knows the symbol can reach
    // it without linking to it. Whoever reads it must cast it back to the function type; it is no
    // object.
    sym("##dova_has_buttonsupport##")->s_thing = reinterpret_cast<t_object *>(&dova_has_buttonsupport);
}

t_linklist *param_banks_getbanks(t_object *hub)
{
    t_param_hub *x = hub_of(hub);
    if (!x)
        return nullptr;
    // The list is built on the first request only. Later calls return the same list, whatever has
    // become of the saved state or the mapping indices since.
    if (x->banks)
        return x->banks;
    // Stored in the hub before it is filled, because both fillers below write into x->banks. A
    // nested request during the fill gets this list and does not start a second build.
    x->banks = new_list();
    t_object *saved = nullptr;
    if (x->saved_parameters &&
        dictionary_getdictionary(x->saved_parameters, sym("parameterbanks"), &saved) == ERR_NONE && saved)
        param_banks_fromdictionary(hub, reinterpret_cast<t_dictionary *>(saved));
    else
        param_banks_fromautomapping_index(hub);
    return x->banks;
}

void param_banks_free(t_object *hub)
{
    t_param_hub *x = hub_of(hub);
    if (!x)
        return;
    if (x->banks)
        object_free(x->banks);
    // Cleared so that a second call finds nothing to free. A later param_banks_getbanks would
    // build a new list.
    x->banks = nullptr;
    if (x->banks_state)
        object_free(x->banks_state);
    x->banks_state = nullptr;
}

void param_banks_fromdictionary(t_object *hub, t_dictionary *d)
{
    t_param_hub *x = hub_of(hub);
    if (!x)
        return;
    // An existing list is emptied and not replaced, so pointers to the list itself stay valid.
    // Pointers to single banks do not.
    if (x->banks)
        linklist_clear(x->banks);
    else
        x->banks = new_list();
    if (x->banks_window)
        object_method(x->banks_window, sym("clear"));
    long n = 0;
    t_symbol **keys = nullptr;
    if (d && dictionary_getkeys_ordered(d, &n, &keys) == ERR_NONE) {
        for (long k = 0; k < n; ++k) {
            t_object *entry = nullptr;
            if (dictionary_getdictionary(d, keys[k], &entry) != ERR_NONE || !entry)
                continue;
            auto *e = reinterpret_cast<t_dictionary *>(entry);
            t_atom_long index = 0;
            t_symbol *name = nullptr;
            // Both the index and the name are required; an entry that lacks either is skipped and
            // the rest still load.
            if (dictionary_getlong(e, sym("index"), &index) != ERR_NONE ||
                dictionary_getsym(e, sym("name"), &name) != ERR_NONE)
                continue;
            t_atom av[2 * PARAM_BANK_SLOTS + 1];
            bool any = false;
            for (long i = 0; i < PARAM_BANK_SLOTS; ++i) {
                t_symbol *p = dictionary_slot(e, "parameters", i);
                t_symbol *b = dictionary_slot(e, "buttons", i);
                any = any || !empty_slot(p) || !empty_slot(b);
                atom_setsym(av + i, p);
                atom_setsym(av + PARAM_BANK_SLOTS + 1 + i, b);
            }
            // An entry with sixteen empty slots makes no bank. Saved placeholders drop out here,
            // and if a later bank follows, the gap is filled with a fresh placeholder: of the
            // saved indices 0, 1 and 2 with 1 empty, 0 and 2 load and 1 is made again.
            if (!any)
                continue;
            atom_setsym(av + PARAM_BANK_SLOTS, buttons_marker());
            // Without a buttons entry the count stops at 8, which leaves the marker and the dashes
            // behind it unread. The new bank's button slots are dashes from the start.
            long ac = dictionary_hasentry(e, sym("buttons")) ? 2 * PARAM_BANK_SLOTS + 1 : PARAM_BANK_SLOTS;
            // Adds straight to the list without the controller. The order of the entries does not
            // matter for distinct indices: if 2 comes before 0, it creates placeholders 0 and 1,
            // and bank 0 then overwrites its own.
            param_banks_newbank_impl(hub, nullptr, x->banks, static_cast<long>(index), name, ac, av);
        }
        // The key array was allocated by the dictionary call and must be released with its
        // matching function.
        if (keys)
            dictionary_freekeys(d, n, keys);
    }
    // Sent even when nothing was loaded, because the old banks may have been cleared above.
    schedule_bankschanged(hub);
}

// Pages the current records by their mapping index. It clears nothing and expects an empty list: a
// page whose index is already held by a real bank would be inserted before it and push the rest
// up.
void param_banks_fromautomapping_index(t_object *hub)
{
    t_param_hub *x = hub_of(hub);
    if (!x)
        return;
    if (!x->banks)
        x->banks = new_list();
    std::vector<t_param_object *> records;
    t_atom_long highest = 0;
    if (x->current && x->current->records)
        for (t_param_object *r : param_hub_records(x->current->records)) {
            t_atom_long m = r->parameter_mapping_index;
            // Mapping indices count from 1; zero and below mean not mapped. The upper limit also
            // bounds how many pages the loop below can create.
            if (m <= 0 || m > kMaxMappingIndex)
                continue;
            records.push_back(r);
            highest = std::max(highest, m);
        }
    // The first pass always runs, so there is a bank 0 even if no record is mapped. Pages up to
    // the highest index are made even when they are empty.
    for (t_atom_long first = 1; first == 1 || first <= highest; first += PARAM_BANK_SLOTS) {
        t_atom av[PARAM_BANK_SLOTS];
        for (int i = 0; i < PARAM_BANK_SLOTS; ++i)
            atom_setsym(av + i, dash());
        // For mapping index 10 the page starts at 9, so the name lands in slot 1 and the bank
        // index is 9 / 8 = 1. If two records share a mapping index, the later one in the list
        // takes the slot.
        for (t_param_object *r : records)
            if (r->parameter_mapping_index >= first && r->parameter_mapping_index < first + PARAM_BANK_SLOTS)
                atom_setsym(av + (r->parameter_mapping_index - first), r->parameter_longname);
        if (param_banks_newbank_impl(hub, nullptr, x->banks, static_cast<long>(first / PARAM_BANK_SLOTS), sym(""),
                                     PARAM_BANK_SLOTS, av) == 0)
            schedule_bankschanged(hub);
    }
}

t_dictionary *param_banks_todictionary(t_object *hub)
{
    t_param_hub *x = hub_of(hub);
    if (!x)
        return nullptr;
    // Banks never asked for are still saved when the patcher came with them.
    bool saved = x->saved_parameters && dictionary_hasentry(x->saved_parameters, sym("parameterbanks"));
    // Returns null when there is nothing to save. Banks that were never built and never saved are
    // not built just for this, so saving does not turn an automatic layout into a stored one. The
    // caller owns the dictionary it gets.
    t_linklist *list = x->banks ? x->banks : saved ? param_banks_getbanks(hub) : nullptr;
    if (!list || linklist_getsize(list) == 0)
        return nullptr;
    t_dictionary *d = dictionary_new();
    // Placeholders are written like other banks, without a mark of their own; they are recognised
    // on loading by their empty slots.
    for (t_param_bank_info *b : banks_of(list)) {
        t_dictionary *e = dictionary_new();
        dictionary_appendlong(e, sym("index"), b->index);
        dictionary_appendsym(e, sym("name"), b->name ? b->name : sym(""));
        t_atom av[2 * PARAM_BANK_SLOTS + 1];
        bank_atoms(b, av);
        dictionary_appendatoms(e, sym("parameters"), PARAM_BANK_SLOTS, av);
        dictionary_appendatoms(e, sym("buttons"), PARAM_BANK_SLOTS, av + PARAM_BANK_SLOTS + 1);
        char key[32];
        std::snprintf(key, sizeof key, "%ld", b->index);
        dictionary_appenddictionary(d, sym(key), reinterpret_cast<t_object *>(e));
    }
    return d;
}

t_zov_err param_banks_state_get(t_object *hub, t_object *, long *ac, t_atom **av)
{
    t_param_hub *x = hub_of(hub);
    if (!x || !ac || !av)
        return ERR_FAILED;
    if (param_attr_room(ac, av, 1))
        return ERR_NO_MEMORY;
    // Forces the first build, so that reading the state also shows banks derived from the mapping
    // indices, which the dictionary function alone would leave out.
    param_banks_getbanks(hub);
    // The hub keeps the answer until the next one: the caller only reads it.
    if (x->banks_state)
        object_free(x->banks_state);
    x->banks_state = param_banks_todictionary(hub);
    // An empty dictionary stands in for no banks, so the atom always refers to an object that the
    // hub frees later.
    if (!x->banks_state)
        x->banks_state = dictionary_new();
    atom_setobj(*av, x->banks_state);
    *ac = 1;
    return ERR_NONE;
}

t_zov_err param_banks_state_set(t_object *hub, t_object *, long ac, t_atom *av)
{
    if (!hub_of(hub) || ac < 1 || !av || atom_gettype(av) != ATOM_OBJECT)
        return ERR_FAILED;
    auto *d = static_cast<t_object *>(atom_getobj(av));
    // Any object can arrive in the atom, so its class is checked before the cast. The dictionary
    // is only read here, neither kept nor freed.
    if (!d || object_classname(d) != sym("dictionary"))
        return ERR_FAILED;
    param_banks_fromdictionary(hub, reinterpret_cast<t_dictionary *>(d));
    return ERR_NONE;
}

long param_banks_newbank(t_object *hub, t_object *x, long index, t_symbol *name, long ac, t_atom *av)
{
    if (!hub_of(hub) || !name)
        return -1;
    t_linklist *list = param_banks_getbanks(hub);
    // With the runtime flag set the list is changed right here and the notification queued.
    // Otherwise the request goes to the patcher's controller interface; the _fromcontroller
    // functions below make the change themselves and do not call that interface again, so the two
    // routes stay apart.
    if (runtime_locked()) {
        long r = param_banks_newbank_impl(hub, x, list, index, name, ac, av);
        if (r == 0)
            schedule_bankschanged(hub);
        return r;
    }
    return interface_jpatchercontroller_parameterbanks_newbank(controller_for(hub, x), hub, index, name, ac, av);
}

long param_banks_editbank(t_object *hub, t_object *x, long index, t_symbol *name, long ac, t_atom *av)
{
    if (!hub_of(hub) || index < 0)
        return -1;
    t_linklist *list = param_banks_getbanks(hub);
    if (runtime_locked()) {
        // Tested ahead of the edit so that a missing bank gets a message of its own; edit_bank
        // would refuse it without one.
        if (!bank_at(list, index)) {
            object_post(x, "cannot edit missing bank %ld", index);
            return -1;
        }
        long r = edit_bank(hub, x, index, name, ac, av);
        if (r == 0)
            schedule_bankschanged(hub);
        return r;
    }
    // An edit through the controller needs the requesting object, whereas a new bank can fall back
    // on the hub's patcher.
    if (!x)
        return -1;
    return interface_jpatchercontroller_parameterbanks_editbank(controller_for(hub, x), hub, index, name, ac, av);
}

long param_banks_editbank_direct(t_object *hub, t_object *x, t_param_bank_info *bank)
{
    if (!hub_of(hub) || !bank)
        return -1;
    t_linklist *list = param_banks_getbanks(hub);
    // The whole bank travels as 17 atoms in list form, so an edit made from it replaces all
    // sixteen slots and not just those that changed.
    t_atom av[2 * PARAM_BANK_SLOTS + 1];
    bank_atoms(bank, av);
    if (!runtime_locked())
        return interface_jpatchercontroller_parameterbanks_editbank(controller_for(hub, x), hub, bank->index,
                                                                    bank->name, 2 * PARAM_BANK_SLOTS + 1, av);
    // On the direct route a bank that does not exist yet is created, where param_banks_editbank
    // would refuse.
    long r = bank_at(list, bank->index) ? edit_bank(hub, x, bank->index, bank->name, 2 * PARAM_BANK_SLOTS + 1, av)
                                        : param_banks_newbank_impl(hub, x, list, bank->index, bank->name,
                                                                   2 * PARAM_BANK_SLOTS + 1, av);
    if (r == 0)
        schedule_bankschanged(hub);
    return r;
}

long param_banks_deletebank(t_object *hub, t_object *x, long index)
{
    if (!hub_of(hub) || index < 0)
        return -1;
    t_linklist *list = param_banks_getbanks(hub);
    if (runtime_locked()) {
        if (param_banks_deletebank_impl(x, list, index) == 0)
            schedule_bankschanged(hub);
        return 0;
    }
    return interface_jpatchercontroller_parameterbanks_deletebank(controller_for(hub, x), hub, index);
}

long param_banks_newbank_fromcontroller(t_object *hub, t_object *x, long index, t_symbol *name, long ac, t_atom *av)
{
    if (!hub_of(hub))
        return -1;
    long r = param_banks_newbank_impl(hub, x, param_banks_getbanks(hub), index, name, ac, av);
    schedule_bankschanged(hub);
    // The window hears of the bank at once, the host through the queue. A negative index works for
    // both calls: the bank was added at the end, and the notification looks up the last bank.
    if (r == 0)
        param_banks_newbank_notify(hub, index);
    return r;
}

long param_banks_editbank_fromcontroller(t_object *hub, t_object *x, long index, t_symbol *name, long ac,
                                         t_atom *av)
{
    if (!hub_of(hub))
        return -1;
    long r = edit_bank(hub, x, index, name, ac, av);
    schedule_bankschanged(hub);
    if (r == 0)
        param_banks_editbank_notify(hub, index);
    return r;
}

long param_banks_deletebank_fromcontroller(t_object *hub, t_object *x, long index)
{
    if (!hub_of(hub))
        return -1;
    long r = param_banks_deletebank_impl(x, param_banks_getbanks(hub), index);
    schedule_bankschanged(hub);
    // Only after a successful deletion, since the window is told to drop that index. The queued
    // notification goes out either way.
    if (r == 0)
        param_banks_deletebank_notify(hub, index);
    return r;
}

t_param_bank_info *param_banks_newbank_info(t_linklist *list, long index, t_symbol *name, long ac, t_atom *av)
{
    // Indices run without gaps from 0, so the size of the list is the first free index: with banks
    // 0, 1 and 2 the new one gets 3.
    if (index < 0)
        index = list ? static_cast<long>(linklist_getsize(list)) : 0;
    t_param_bank_info *b = bank_new(index);
    if (!b)
        return nullptr;
    b->name = name ? name : sym("");
    long params = 0, buttons = 0;
    bool in_buttons = false;
    for (long i = 0; av && i < ac; ++i) {
        // The marker switches to the button slots only if something follows it. The two counters
        // are separate, so surplus names on one side never spill over to the other.
        if (!in_buttons && is_marker(av + i) && i + 1 < ac) {
            in_buttons = true;
            continue;
        }
        // Names are taken as they come; whether they belong to usable parameters is settled in
        // param_banks_verify_info. The caller owns the returned block.
        t_symbol *s = param_atom_symbol(av + i, 255);
        if (in_buttons) {
            if (buttons < PARAM_BANK_SLOTS)
                b->buttons[buttons++] = s;
        } else if (params < PARAM_BANK_SLOTS) {
            b->parameters[params++] = s;
        }
    }
    return b;
}

long param_banks_newbank_impl(t_object *hub, t_object *x, t_linklist *list, long index, t_symbol *name, long ac,
                              t_atom *av)
{
    if (!list || !name)
        return -1;
    t_param_bank_info *b = param_banks_newbank_info(list, index, name, ac, av);
    if (!b)
        return -1;
    // Verified before the list is touched, so a refused bank leaves no trace and only its own
    // memory has to be released.
    if (!param_banks_verify_info(hub, x, b)) {
        sysmem_freeptr(b);
        return -1;
    }
    // Three cases: a free index is appended and gaps below it filled, a placeholder is overwritten
    // where it stands, and a real bank is kept and moved up by one to make room.
    t_param_bank_info *existing = bank_at(list, b->index);
    if (!existing) {
        param_banks_appendandsort(hub, list, b);
    } else if (existing->placeholder) {
        *existing = *b;
        // The contents now live in the placeholder's block, which the list already holds, so the
        // temporary one is released. In the other two cases the list takes over the block.
        sysmem_freeptr(b);
    } else {
        // The position is taken before the indices move. Inserting a new 1 into 0, 1, 2 turns the
        // old 1 and 2 into 2 and 3, and the new bank takes the old place, so the list stays sorted
        // without a sort.
        t_atom_long at = linklist_objptr2index(list, existing);
        for (t_param_bank_info *later : banks_of(list))
            if (later->index >= b->index)
                ++later->index;
        linklist_insertindex(list, b, at);
    }
    return 0;
}

long param_banks_deletebank_impl(t_object *x, t_linklist *list, long index)
{
    if (index < 0 || !list)
        return -1;
    t_param_bank_info *b = bank_at(list, index);
    if (!b) {
        if (index == 0)
            object_post(x, "cannot delete Best of Bank");
        else
            object_post(x, "cannot delete missing bank %ld", index);
        return -1;
    }
    // The bank is removed first and the snapshot below taken afterwards, so the loop never visits
    // the deleted bank. Closing the gap keeps the indices contiguous: deleting 1 from 0, 1, 2
    // turns 2 into 1.
    linklist_deleteobject(list, b);
    for (t_param_bank_info *later : banks_of(list))
        if (later->index > index)
            --later->index;
    return 0;
}

// Answers 1 for a usable bank and 0 for a refused one. Only a null record or an index out of range
// refuses it; a name that is unknown or not numeric is reported and its slot emptied, and the bank
// is still accepted. The record is changed in place.
long param_banks_verify_info(t_object *hub, t_object *x, t_param_bank_info *info)
{
    if (!info)
        return 0;
    // An index beyond the last page would fill every gap below it.
    if (info->index < 0 || info->index > PARAM_BANK_MAX_INDEX) {
        object_error(x, "bad index for parameter bank");
        return 0;
    }
    if (!info->name)
        info->name = sym("");
    for (t_symbol **slots : {info->parameters, info->buttons})
        for (int i = 0; i < PARAM_BANK_SLOTS; ++i) {
            // A reference, so replacing the name below changes the bank itself. The messages have
            // to be posted before that, while the old name is still there.
            t_symbol *&s = slots[i];
            if (empty_slot(s)) {
                s = dash();
                continue;
            }
            t_param_object *r = named_parameter(hub, s);
            if (r && param_object_is_numeric(r))
                continue;
            if (r)
                object_post(x, "parameter '%s' cannot be automated (nor in a bank)", s->s_name);
            else
                object_post(x, "parameter '%s' not found", s->s_name);
            s = dash();
        }
    // A bank that has been through here counts as a real one. Editing a placeholder therefore
    // keeps a later new bank of the same index from overwriting it; it is pushed up instead.
    info->placeholder = 0;
    return 1;
}

// Expects an index not yet in the list, since the gap test relies on distinct indices. The list
// owns the record afterwards.
void param_banks_appendandsort(t_object *, t_linklist *list, t_param_bank_info *info)
{
    if (!list || !info)
        return;
    linklist_append(list, info);
    linklist_sort(list, fn_cast<method>(param_banks_sortbyindex));
    std::vector<t_param_bank_info *> banks = banks_of(list);
    // With distinct sorted indices from 0, the last index plus one equals the count exactly when
    // there is no gap. For 0, 1 and 4 it is 5 against 3, so the list is rebuilt.
    if (banks.back()->index + 1 == static_cast<long>(banks.size()))
        return;
    // Rebuild in order, a placeholder in every gap (the records stay owned).
    for (t_param_bank_info *b : banks)
        linklist_chuckobject(list, b);
    long next = 0;
    for (t_param_bank_info *b : banks) {
        // For banks 0 and 4, bank 0 goes in first, then placeholders 1, 2 and 3, then 4. A
        // placeholder that cannot be allocated is left out and the real banks still go back in.
        for (; next < b->index; ++next)
            if (t_param_bank_info *gap = bank_new(next)) {
                gap->placeholder = 1;
                linklist_append(list, gap);
            }
        linklist_append(list, b);
        next = b->index + 1;
    }
}

long param_banks_editbank_parseparams(t_param_bank_info *bank, long index, t_symbol *name, long ac, t_atom *av)
{
    if (!bank)
        return -1;
    bank->index = index;
    // A null name or a dash keeps the present name, so slots can be edited without repeating it.
    if (name && name != dash())
        bank->name = name;
    if (ac <= 0 || !av)
        return 0;
    bool first_marker = is_marker(av);
    // Pairs are recognised by a first atom that is no symbol, or by a marker followed by a number.
    // A float counts as a number here so that parse_pairs can reject it with a message; otherwise
    // it would be taken as a button name.
    if ((first_marker && ac > 1 && (atom_gettype(av + 1) == ATOM_LONG || atom_gettype(av + 1) == ATOM_FLOAT)) ||
        atom_gettype(av) != ATOM_SYMBOL)
        return parse_pairs(bank, ac, av);
    if (first_marker) {
        // A leading marker followed by names sets buttons only, from slot 0 up to at most eight.
        // Parameters and the remaining buttons keep their values.
        for (long i = 1; i < ac && i <= PARAM_BANK_SLOTS; ++i)
            bank->buttons[i - 1] = param_atom_symbol(av + i, 255);
        return 0;
    }
    long i = 0;
    // Plain names fill the parameters from slot 0 and stop at the marker, whose position i then
    // holds. For a b @buttons c, a and b go to parameters 0 and 1, i is 2, and c becomes button 0.
    for (; i < ac && i < PARAM_BANK_SLOTS && !is_marker(av + i); ++i)
        bank->parameters[i] = param_atom_symbol(av + i, 255);
    // The marker may sit at position 8 at the latest, right after eight parameter names. If
    // another atom stands there, the rest is ignored.
    if (i < ac && i <= PARAM_BANK_SLOTS && is_marker(av + i))
        for (long j = i + 1; j < ac && j - i - 1 < PARAM_BANK_SLOTS; ++j)
            bank->buttons[j - i - 1] = param_atom_symbol(av + j, 255);
    return 0;
}

long param_banks_sortbyindex(void *a, void *b)
{
    // Nonzero when a belongs before b, which gives ascending order.
    return static_cast<t_param_bank_info *>(a)->index < static_cast<t_param_bank_info *>(b)->index;
}

long param_banks_findindex(void *item, void *index)
{
    // The index travels in the pointer value itself; it is not an address to read from.
    return item && static_cast<t_param_bank_info *>(item)->index == reinterpret_cast<t_ptr_int>(index);
}

void param_banks_newbank_notify(t_object *hub, long index)
{
    tell_window(hub, index, "newbank");
}

void param_banks_editbank_notify(t_object *hub, long index)
{
    tell_window(hub, index, "editbank");
}

void param_banks_deletebank_notify(t_object *hub, long index)
{
    t_param_hub *x = hub_of(hub);
    // The bank is already gone, so unlike the other two notifications this one sends just the
    // number and looks nothing up.
    if (x && x->banks_window && index >= 0)
        object_method(x->banks_window, sym("deletebank"), reinterpret_cast<void *>(static_cast<t_ptr_int>(index)));
}

void param_banks_do_bankschanged(t_object *hub)
{
    t_param_hub *x = hub_of(hub);
    if (!x)
        return;
    t_object *device = nullptr;
    object_parameter_getplugdevice(hub, &device);
    // The host device need not know this message, so its method is looked up before the call. The
    // window gets the whole list and not a single change.
    if (device && zgetfn(device, sym("bankschanged")))
        object_method(device, sym("bankschanged"));
    if (x->banks_window)
        object_method(x->banks_window, sym("addsomerows"), x->banks);
}

long param_banks_getbankcount(t_object *hub)
{
    t_linklist *list = param_banks_getbanks(hub);
    t_param_bank_info *last = nullptr;
    if (!list || linklist_last(list, reinterpret_cast<void **>(&last)) != 0 || !last)
        return 0;
    // Taken from the last bank's index, which equals the size of a contiguous list; placeholders
    // count as banks.
    return last->index + 1;
}

t_symbol *param_banks_getbankname(t_object *hub, long index)
{
    t_param_bank_info *b = bank_at(param_banks_getbanks(hub), query_index(index));
    // Null is never returned: an index without a bank gives a symbol too.
    return b && b->name ? b->name : sym("");
}

t_zov_err param_banks_getbankparameters(t_object *hub, long index, long count, int32_t *indices)
{
    t_param_bank_info *b = bank_at(param_banks_getbanks(hub), query_index(index));
    // A missing bank is no error; it fills the caller's array with -1, just as a bank of empty
    // slots would.
    fill_indices(hub, b ? b->parameters : nullptr, count, indices);
    return ERR_NONE;
}

t_zov_err param_banks_getbankbuttonparameters(t_object *hub, long index, long count, int32_t *indices)
{
    t_param_bank_info *b = bank_at(param_banks_getbanks(hub), query_index(index));
    fill_indices(hub, b ? b->buttons : nullptr, count, indices);
    return ERR_NONE;
}

t_zov_err param_banks_getbankparamnames(t_object *hub, long index, long count, t_atom *names)
{
    if (!names || count <= 0)
        return ERR_NONE;
    t_param_bank_info *b = bank_at(param_banks_getbanks(hub), query_index(index));
    // Each requested atom gets a dash first, so the array is fully set even without a bank or when
    // more than 17 atoms are asked for.
    for (long i = 0; i < count; ++i)
        atom_setsym(names + i, dash());
    for (long i = 0; b && i < std::min<long>(count, PARAM_BANK_SLOTS); ++i)
        atom_setsym(names + i, slot_name(b->parameters[i]));
    if (count > PARAM_BANK_SLOTS)
        atom_setsym(names + PARAM_BANK_SLOTS, buttons_marker());
    // The buttons get what is left after eight parameters and the marker: a count of 12 leaves 12
    // - 9 = 3, written to atoms 9 to 11. With a count of 9 or less the loop does not run.
    for (long i = 0; b && i < std::min<long>(count - PARAM_BANK_SLOTS - 1, PARAM_BANK_SLOTS); ++i)
        atom_setsym(names + PARAM_BANK_SLOTS + 1 + i, slot_name(b->buttons[i]));
    return ERR_NONE;
}

// Asks the host device whether it takes button banks and keeps the answer for the whole process,
// shared by all hubs.
long dova_has_buttonsupport(t_object *hub)
{
    int known = s_buttonsupport.load();
    if (known >= 0)
        return known;
    t_object *device = nullptr;
    // Without a hub or device the answer is 0 but is not remembered, so the question is asked
    // again once there is a device.
    if (!hub_of(hub) || object_parameter_getplugdevice(hub, &device) != ERR_NONE || !device)
        return 0;
    int answer = 0;
    if (zgetfn(device, sym("dova_requested_api"))) {
        t_atom a, rv;
        atom_setsym(&a, sym("GetBankButtonParameters"));
        // Preset to 0, so a device that accepts the call without filling in a result counts as
        // having no support.
        atom_setlong(&rv, 0);
        if (object_method_typed(device, sym("dova_requested_api"), 1, &a, &rv) == ERR_NONE)
            answer = atom_getlong(&rv) > 0 ? 1 : 0;
    }
    // Remembered even when the device lacks the method altogether; from then on the device is not
    // asked again.
    s_buttonsupport.store(answer);
    return answer;
}

}

namespace {

// The wrappers from here on adapt the functions above to message methods, which return a pointer:
// numbers and error codes are packed into the pointer value and must be cast back by the caller.
void *hub_getbankcount(t_object *hub)
{
    return reinterpret_cast<void *>(static_cast<t_ptr_int>(param_banks_getbankcount(hub)));
}

void *hub_getbankname(t_object *hub, long index)
{
    return param_banks_getbankname(hub, index);
}

void *hub_getbankparameters(t_object *hub, long index, long count, int32_t *indices)
{
    return reinterpret_cast<void *>(static_cast<t_ptr_int>(param_banks_getbankparameters(hub, index, count, indices)));
}

void *hub_getbankbuttonparameters(t_object *hub, long index, long count, int32_t *indices)
{
    return reinterpret_cast<void *>(
        static_cast<t_ptr_int>(param_banks_getbankbuttonparameters(hub, index, count, indices)));
}

void *hub_getbankparamnames(t_object *hub, long index, long count, t_atom *names)
{
    return reinterpret_cast<void *>(static_cast<t_ptr_int>(param_banks_getbankparamnames(hub, index, count, names)));
}

void *hub_newbank(t_object *hub, t_object *x, long index, t_symbol *name, long ac, t_atom *av)
{
    return reinterpret_cast<void *>(static_cast<t_ptr_int>(param_banks_newbank(hub, x, index, name, ac, av)));
}

void *hub_editbank(t_object *hub, t_object *x, long index, t_symbol *name, long ac, t_atom *av)
{
    return reinterpret_cast<void *>(static_cast<t_ptr_int>(param_banks_editbank(hub, x, index, name, ac, av)));
}

void *hub_deletebank(t_object *hub, t_object *x, long index)
{
    return reinterpret_cast<void *>(static_cast<t_ptr_int>(param_banks_deletebank(hub, x, index)));
}

} // namespace

// Registers the queries and the saved state. The messages that change banks are registered
// separately below, so a class can offer the first set without the second.
void param_banks_hub_methods(t_class *c)
{
    class_addmethod(c, fn_cast<method>(hub_getbankcount), "getbankcount", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(hub_getbankname), "getbankname", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(hub_getbankparameters), "getbankparameters", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(hub_getbankparamnames), "getbankparamnames", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(hub_getbankbuttonparameters), "getbankbuttonparameters", ATOM_PRIVATE, 0);
    class_addattr(c, attribute_new("parameterbanks_state", _sym_object, 0, fn_cast<method>(param_banks_state_get),
                                   fn_cast<method>(param_banks_state_set)));
    // Marks the state attribute as invisible, as it carries a dictionary object for saving and
    // restoring and not a value to edit by hand.
    class_attr_addattr_parse(c, sym("parameterbanks_state"), "invisible", _sym_long, 0, "1");
}

// The wrappers pass their receiver on as the hub, so these messages only have an effect on objects
// that pass the hub check; others get -1.
void param_banks_editor_methods(t_class *c)
{
    class_addmethod(c, fn_cast<method>(hub_newbank), "newbank", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(hub_editbank), "editbank", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(hub_deletebank), "deletebank", ATOM_PRIVATE, 0);
}
