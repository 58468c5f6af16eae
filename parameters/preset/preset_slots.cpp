// Preset slots: capture through the "_preset" binding, recall, mixing and
// the saved form.
#include "parameters/preset/preset_slots.h"

#include "core/object/messages/dispatch.h"
#include "parameters/preset/preset_entry_dict.h"
#include "zov/atom.h"
#include "zov/binbuf.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <cmath>
#include <cstdarg>
#include <algorithm>
#include <cstdint>
#include <deque>

namespace zov_preset {

namespace {

// Captures the state of objects as entries, replays or mixes those entries, and converts them to
// and from flat atom records. During a capture the "_preset" symbol is bound to a buffer, into
// which the asked object writes through preset_store, preset_set or preset_int; the buffer is then
// split into entries. Recalls and mixes send messages that may lead back into the bank, so busy is
// set while they run and makes store and further recalls refuse. Loaded entries have no object,
// and are not sent until resolve or rebind has bound them.
t_symbol *sym_preset()
{
    static t_symbol *s = gensym("_preset");
    return s;
}

// Null outside a capture, which turns the preset_ functions at the end into no-ops. The validity
// check guards against the symbol being bound to something that is no longer an object.
t_binbuf *capture_buffer()
{
    auto *buf = static_cast<t_binbuf *>(sym_preset()->s_thing);
    return buf && object_valid(buf) ? buf : nullptr;
}

t_symbol *empty()
{
    return gensym("");
}

t_symbol *sym_list()
{
    static t_symbol *s = gensym("list");
    return s;
}

// Argument space for the messages sent, one buffer per nesting level: a
// receiver may start another box's recall while it still reads its atoms.
class scratch_lease {
public:
    // Takes the buffer at the current depth, or appends one when this depth is reached for the
    // first time. A deque keeps references to its elements valid when it grows at the end, so
    // buffers held by outer leases stay put. The buffer still has its last user's atoms, so the
    // taker must resize or assign it.
    scratch_lease() : buffer_(pool().size() > depth() ? pool()[depth()] : pool().emplace_back()) { ++depth(); }
    ~scratch_lease() { --depth(); }
    // A copy would lower the depth a second time and let two active leases share a buffer.
    scratch_lease(const scratch_lease &) = delete;
    scratch_lease &operator=(const scratch_lease &) = delete;
    std::vector<t_atom> &get() { return buffer_; }

private:
    static std::deque<std::vector<t_atom>> &pool()
    {
        thread_local std::deque<std::vector<t_atom>> p;
        return p;
    }
    static size_t &depth()
    {
        thread_local size_t d = 0;
        return d;
    }
    std::vector<t_atom> &buffer_;
};

// An open-addressing table from (object, message) to the first entry of a
// slot holding it; "list" entries are keyed with a null message. Reused
// between calls, so indexing allocates nothing once it has grown.
class entry_index {
public:
    void build(const std::vector<entry> &content, bool by_message)
    {
        size_t want = 16;
        // The size is a power of two, so that mask_ can wrap the index, and at least twice the
        // entry count, so that probing meets an empty cell. For 20 entries it grows 16, 32, 64, as
        // 32 is still below 40.
        while (want < content.size() * 2)
            want <<= 1;
        if (cells_.size() < want)
            cells_.resize(want);
        mask_ = want - 1;
        // Only the part in use is cleared. A table grown by an earlier, larger slot keeps old
        // cells above it, which the mask makes unreachable.
        std::fill(cells_.begin(), cells_.begin() + static_cast<std::ptrdiff_t>(want), cell{});
        for (const entry &e : content) {
            if (!e.object)
                continue;
            // Without by_message each object has one key, the null message. With it, an entry that
            // has no message is keyed as "list", the selector send uses for it.
            t_symbol *m = !by_message || e.is_list() ? nullptr : (e.message ? e.message : sym_list());
            size_t i = slot_of(e.object, m);
            while (cells_[i].e && !(cells_[i].object == e.object && cells_[i].message == m))
                i = (i + 1) & mask_;
            // A key already present is kept, so the first entry wins. The cell points into the
            // content vector, which must not change while the index is in use.
            if (!cells_[i].e)
                cells_[i] = cell{e.object, m, &e};
        }
    }

    // build must have run before, since an index that was never built has no cells to read. The
    // search ends at the first empty cell.
    const entry *find(t_object *object, t_symbol *message) const
    {
        size_t i = slot_of(object, message);
        while (cells_[i].e) {
            if (cells_[i].object == object && cells_[i].message == message)
                return cells_[i].e;
            i = (i + 1) & mask_;
        }
        return nullptr;
    }

private:
    struct cell {
        t_object *object = nullptr;
        t_symbol *message = nullptr;
        const entry *e = nullptr;
    };
    size_t slot_of(t_object *o, t_symbol *m) const
    {
        auto h = reinterpret_cast<uintptr_t>(o) * 0x9E3779B97F4A7C15ull ^ reinterpret_cast<uintptr_t>(m) * 0xC2B2AE3D27D4EB4Full;
        // Multiplying carries the pointers' differences into higher bits, so the index is taken
        // from bit 17 upward instead of from the low bits, which alignment makes alike.
        return static_cast<size_t>(h >> 17) & mask_;
    }
    std::vector<cell> cells_;
    size_t mask_ = 0;
};


bool is_number(const t_atom &a)
{
    return a.a_type == ATOM_LONG || a.a_type == ATOM_FLOAT;
}

// Halves away from zero.
t_atom_long round_half_away(double v)
{
    return static_cast<t_atom_long>(std::round(v));
}

// An object without a box, or whose box has no id, gets the empty id. Its entries can be recalled,
// but load drops their saved records.
t_symbol *box_id_of(t_object *o)
{
    t_object *box = nullptr;
    if (o && object_obex_lookup(o, gensym("#B"), &box) == ERR_NONE && box)
        if (t_symbol *id = jbox_get_id(box))
            return id;
    return empty();
}

entry single(t_object *o, t_symbol *classname, t_symbol *message, std::vector<t_atom> args)
{
    entry e;
    bind(e, o);
    e.id = box_id_of(o);
    e.classname = classname;
    e.message = message;
    e.args = std::move(args);
    return e;
}

void send(t_object *o, t_symbol *message, std::vector<t_atom> &args)
{
    object_method_typed(o, message ? message : sym_list(), static_cast<long>(args.size()), args.data(), nullptr);
}

// Mixes one message of slot a with its counterpart in slot b.
void mix_message(const entry &a, const entry &b, double f)
{
    size_t p = a.args.size(), q = b.args.size();
    scratch_lease lease;
    std::vector<t_atom> &out = lease.get();
    out.resize(std::max(p, q));
    for (size_t i = 0; i < out.size(); ++i) {
        // Slot a decides the type. Integers 10 and 15 at f = 0.25 give 11.25, sent as 11; a float
        // 10 would be sent as 11.25. A number facing a non-number is mixed towards 0.
        if (i < p && i < q && is_number(a.args[i])) {
            double v = atom_getfloat(&a.args[i]);
            double w = is_number(b.args[i]) ? atom_getfloat(&b.args[i]) : 0.0;
            double r = v + (w - v) * f;
            if (a.args[i].a_type == ATOM_LONG)
                atom_setlong(&out[i], round_half_away(r));
            else
                atom_setfloat(&out[i], r);
        } else {
            // Symbols come from slot a, and arguments beyond the shorter list come unchanged from
            // the longer one.
            out[i] = i < p ? a.args[i] : b.args[i];
        }
    }
    send(a.object, a.message, out);
}

// An object answering "presetinterp" mixes its own entries; it is handed
// them as dictionaries, freed after the call.
bool calls_interp(t_object *o, const entry &a, const entry &b, double f)
{
    static t_symbol *const name = gensym("presetinterp");
    method m = zgetfn(o, name);
    if (!m)
        return false;
    // Both dictionaries are freed on return, so the receiver must not keep them.
    dictionary_ptr da = entry_dictionary(a), db = entry_dictionary(b);
    fn_cast<void (*)(t_object *, t_dictionary *, t_dictionary *, double)>(m)(o, da.get(), db.get(), f);
    return true;
}

// The same for "presetinterpmulti": one dictionary per atom, null where that
// atom's slot has no entry for the object.
bool calls_interp_multi(t_object *o, const std::vector<const entry *> &per_slot, long ac, const t_atom *av,
                        double k)
{
    static t_symbol *const name = gensym("presetinterpmulti");
    method m = zgetfn(o, name);
    if (!m)
        return false;
    // owned keeps the dictionaries alive during the call, while entries is the plain pointer array
    // handed over, with the same positions as the atoms.
    std::vector<dictionary_ptr> owned(per_slot.size());
    std::vector<t_dictionary *> entries(per_slot.size(), nullptr);
    for (size_t j = 0; j < per_slot.size(); ++j)
        if (per_slot[j]) {
            owned[j] = entry_dictionary(*per_slot[j]);
            entries[j] = owned[j].get();
        }
    fn_cast<void (*)(t_object *, t_dictionary **, long, const t_atom *, double)>(m)(o, entries.data(), ac, av, k);
    return true;
}

void mix_lists(const entry &a, const entry &b, double f)
{
    // The object gets the first chance to mix the whole list. Otherwise elements are paired by
    // position, and those beyond the shorter list are not sent.
    if (calls_interp(a.object, a, b, f))
        return;
    size_t n = std::min(a.list.size(), b.list.size());
    for (size_t i = 0; i < n; ++i) {
        const entry &x = a.list[i], &y = b.list[i];
        if (x.is_list())
            mix_lists(x, y, f);
        else if (x.message && x.object)
            mix_message(x, y, f);
    }
}

}

struct bank::index_tables {
    // Growing a deque with resize leaves existing tables where they are, so a reference to one
    // table survives a request for another. Table 0 serves interpolate, and table j + 1 serves
    // atom j of recall_multi.
    std::deque<entry_index> tables;
    entry_index &operator[](size_t which)
    {
        if (tables.size() <= which)
            tables.resize(which + 1);
        return tables[which];
    }
};

bank::index_tables &bank::tables()
{
    if (!tables_)
        tables_ = std::make_shared<index_tables>();
    return *tables_;
}

// Slots count from 1. Null for a number outside the bank also serves callers as their range check.
slot *bank::at(long n)
{
    return n >= 1 && n <= count() ? &slots_[static_cast<size_t>(n - 1)] : nullptr;
}

// n must be at least 1. Growing may move the slots, so slot pointers taken earlier must not be
// used afterwards.
slot &bank::grow(long n)
{
    if (count() < n)
        slots_.resize(static_cast<size_t>(n));
    return slots_[static_cast<size_t>(n - 1)];
}

bool bank::store(long n, const std::vector<t_object *> &objects, t_symbol *name)
{
    // Refused while busy, because clearing the content would pull it from under the loop that is
    // sending it.
    if (n < 0 || n > k_slot_limit || busy)
        return false;
    // Slot 0 stands for the current slot, or slot 1 when there is none yet. Storing into a
    // numbered slot does not change current.
    if (n == 0) {
        if (current <= 0)
            current = 1;
        n = current;
    }
    slot &s = grow(n);
    s.content.clear();
    for (t_object *o : objects)
        for (entry &e : capture(o))
            s.content.push_back(std::move(e));
    s.stored = true;
    // A null name keeps the slot's present name, unlike load, which replaces it.
    if (name)
        s.name = name;
    return true;
}

bool bank::recall(long n)
{
    slot *s = at(n);
    if (!s || !s->stored || s->content.empty() || busy)
        return false;
    // The messages can make a receiver call back into the bank while this loop walks the content;
    // a nested store, recall or mix returns at once.
    busy = true;
    for (const entry &e : s->content)
        execute(e);
    busy = false;
    current = n;
    // 0 after a plain recall, 1 after a mix of two slots, 2 after weights for several.
    weights_shown = 0;
    return true;
}

void bank::interpolate(long a, long b, double f)
{
    if (a <= 0 || b <= 0 || busy)
        return;
    slot *sa = at(a);
    if (!sa || sa->content.empty())
        return;
    slot *sb = at(b);
    // With nothing in b to mix towards, a is recalled as it is, which also makes it current. With
    // nothing in a, no message is sent at all.
    if (!sb || sb->content.empty()) {
        recall(a);
        return;
    }
    // Slot b indexed once per call: (object, message) to its first entry.
    entry_index &index = tables()[0];
    index.build(sb->content, true);
    busy = true;
    // Slot a leads. Its messages without a counterpart in b are sent as stored, its lists without
    // one are skipped, and entries found only in b are not sent.
    for (const entry &e : sa->content) {
        if (!e.object)
            continue;
        if (e.is_list()) {
            if (const entry *r = index.find(e.object, nullptr))
                mix_lists(e, *r, f);
            continue;
        }
        if (const entry *r = index.find(e.object, e.message ? e.message : sym_list()))
            mix_message(e, *r, f);
        else
            execute(e);
    }
    busy = false;
    for (slot &s : slots_)
        s.weight = 0;
    // At f = 0.25 slot a shows 0.75 and slot b 0.25.
    sa->weight = 1 - f;
    sb->weight = f;
    weights_shown = 1;
}

void bank::recall_multi(long ac, const t_atom *av)
{
    if (busy || ac <= 0 || !av)
        return;
    std::vector<long> slot_of(static_cast<size_t>(ac));
    std::vector<double> weight_of(static_cast<size_t>(ac));
    std::vector<const slot *> content(static_cast<size_t>(ac));
    double total = 0;
    const slot *templ = nullptr;
    for (long j = 0; j < ac; ++j) {
        double v = atom_getfloat(av + j);
        // The whole part names the slot and the fraction is its weight: 2.25 means slot 2 at 0.25,
        // while 3.0 gives slot 3 no weight.
        slot_of[j] = static_cast<long>(std::trunc(v));
        weight_of[j] = v - std::trunc(v);
        total += weight_of[j];
        const slot *s = at(slot_of[j]);
        content[j] = s && !s->content.empty() ? s : nullptr;
        // The first atom whose slot has content supplies the template, whose entries decide which
        // objects are sent to and how many arguments each message has.
        if (!templ && content[j])
            templ = content[j];
    }
    if (!templ)
        return;
    // Scales the fractions to a sum of 1: 1.5, 2.5 and 3.5 total 1.5, so each slot counts for a
    // third. Fractions of empty slots are part of the total too. A total of 0 would divide by
    // zero, so k stays 1.
    double k = total == 0 ? 1.0 : 1.0 / total;
    // Each slot indexed once per call: object to its first entry.
    for (long j = 0; j < ac; ++j)
        if (content[j])
            tables()[static_cast<size_t>(j) + 1].build(content[j]->content, false);
    busy = true;
    std::vector<const entry *> per_slot(static_cast<size_t>(ac));
    scratch_lease lease;
    std::vector<t_atom> &out = lease.get();
    for (const entry &t : templ->content) {
        if (!t.object)
            continue;
        bool any = false;
        for (long j = 0; j < ac; ++j) {
            // Looked up with a null message, because these tables were built by object alone.
            per_slot[j] = content[j] ? tables()[static_cast<size_t>(j) + 1].find(t.object, nullptr) : nullptr;
            any = any || per_slot[j];
        }
        if (!any)
            continue;
        if (t.is_list()) {
            // The object receives the unscaled atoms and k, and does its own weighting.
            if (calls_interp_multi(t.object, per_slot, ac, av, k))
                continue;
            // Each message weighted like a single-message entry.
            for (size_t m = 0; m < t.list.size(); ++m) {
                const entry &msg = t.list[m];
                out.assign(msg.args.size(), t_atom{});
                for (size_t i = 0; i < out.size(); ++i) {
                    double sum = 0;
                    bool first_int = false, seen = false;
                    for (long j = 0; j < ac; ++j) {
                        const entry *e = per_slot[j];
                        // A slot adds nothing where it lacks this element or argument, or holds
                        // something other than a number there.
                        if (!e || m >= e->list.size() || i >= e->list[m].args.size() ||
                            !is_number(e->list[m].args[i]))
                            continue;
                        // The first slot that contributes a number decides whether the result is
                        // sent as an integer. Integers 10 and 21 at equal weights give 15.5, sent
                        // as 16.
                        if (!seen)
                            first_int = e->list[m].args[i].a_type == ATOM_LONG;
                        seen = true;
                        sum += atom_getfloat(&e->list[m].args[i]) * weight_of[j] * k;
                    }
                    if (seen && first_int)
                        atom_setlong(&out[i], round_half_away(sum));
                    else
                        atom_setfloat(&out[i], seen ? sum : 0.0);
                }
                send(msg.object ? msg.object : t.object, msg.message, out);
            }
            continue;
        }
        out.assign(t.args.size(), t_atom{});
        for (size_t i = 0; i < out.size(); ++i) {
            double sum = 0;
            bool first_int = false, seen = false;
            for (long j = 0; j < ac; ++j) {
                const entry *e = per_slot[j];
                // A list entry keeps its arguments in its elements and has none itself, so it adds
                // nothing to a single message.
                if (!e || i >= e->args.size() || !is_number(e->args[i]))
                    continue;
                if (!seen)
                    first_int = e->args[i].a_type == ATOM_LONG;
                seen = true;
                sum += atom_getfloat(&e->args[i]) * weight_of[j] * k;
            }
            if (seen && first_int)
                atom_setlong(&out[i], round_half_away(sum));
            else
                atom_setfloat(&out[i], seen ? sum : 0.0);
        }
        send(t.object, t.message, out);
    }
    busy = false;
    set_multigains(ac, av);
}

// Sets the weights shown for the slots without sending any message. The first pass adds up the
// fractions of existing slots, the second divides by that sum: 1.5 and 2.25 give 0.667 and 0.333.
// A slot named twice keeps its last weight.
void bank::set_multigains(long ac, const t_atom *av)
{
    for (slot &s : slots_)
        s.weight = 0;
    double fractions = 0;
    for (long j = 0; j < ac; ++j) {
        double v = atom_getfloat(av + j);
        if (at(static_cast<long>(std::trunc(v))))
            fractions += v - std::trunc(v);
    }
    // Avoids dividing by zero; the weights stay 0 and weights_shown keeps its value.
    if (fractions == 0)
        return;
    for (long j = 0; j < ac; ++j) {
        double v = atom_getfloat(av + j);
        if (slot *s = at(static_cast<long>(std::trunc(v))))
            s->weight = (v - std::trunc(v)) / fractions;
    }
    weights_shown = 2;
}

// Zero or a negative number wipes every slot, but the slots themselves remain, so count does not
// shrink. busy is not tested here, so callers must check it first, as the mouse handler does.
void bank::clear(long n)
{
    auto wipe = [](slot &s) {
        s.content.clear();
        s.stored = false;
        s.name = nullptr;
    };
    if (n <= 0) {
        for (slot &s : slots_)
            wipe(s);
    } else if (slot *s = at(n)) {
        wipe(*s);
    }
}

std::vector<t_atom> bank::records(long n) const
{
    std::vector<t_atom> out;
    if (n < 1 || n > count())
        return out;
    auto add = [&](const entry &owner, const entry &e) {
        t_atom a;
        // The length covers the four leading atoms and the arguments, so a message with two
        // arguments is saved as 6.
        atom_setlong(&a, static_cast<t_atom_long>(4 + e.args.size()));
        out.push_back(a);
        // List elements are written under the id of the entry they belong to. These equal ids let
        // load put the list together again.
        atom_setsym(&a, owner.id ? owner.id : empty());
        out.push_back(a);
        atom_setsym(&a, e.classname ? e.classname : empty());
        out.push_back(a);
        atom_setsym(&a, e.message ? e.message : gensym("list"));
        out.push_back(a);
        out.insert(out.end(), e.args.begin(), e.args.end());
    };
    for (const entry &e : slots_[static_cast<size_t>(n - 1)].content) {
        // An entry without an object is left out of the saved form, even if it still has an id.
        if (!e.object)
            continue;
        if (e.is_list())
            for (const entry &m : e.list)
                add(e, m);
        else
            add(e, e);
    }
    return out;
}

bool bank::load(long n, long ac, const t_atom *av, t_symbol *name)
{
    if (n < 1 || n > k_slot_limit)
        return false;
    slot &s = grow(n);
    s.content.clear();
    long i = 0;
    std::vector<entry> leaves;
    while (i < ac) {
        long len = atom_gettype(av + i) == ATOM_LONG ? static_cast<long>(atom_getlong(av + i)) : 0;
        // A wrong type, a length below 4 or one running past the end stops the reading, since the
        // start of the next record is then unknown. Records read before it are kept.
        if (len < 4 || i + len > ac)
            break;
        entry e;
        e.id = atom_getsym(av + i + 1);
        e.classname = atom_getsym(av + i + 2);
        e.message = atom_getsym(av + i + 3);
        e.args.assign(av + i + 4, av + i + len);
        i += len;
        // Without an id the entry could not be matched to a box later.
        if (e.id && *e.id->s_name)
            leaves.push_back(std::move(e));
    }
    // Consecutive records of one id form one object's entry.
    for (size_t k = 0; k < leaves.size();) {
        size_t end = k + 1;
        // Ids A, A, B give one list entry with two elements for A and a single entry for B.
        // Symbols are unique per string, so comparing pointers is enough.
        while (end < leaves.size() && leaves[end].id == leaves[k].id)
            ++end;
        if (end - k == 1) {
            s.content.push_back(std::move(leaves[k]));
        } else {
            entry group;
            group.id = leaves[k].id;
            group.classname = leaves[k].classname;
            for (size_t m = k; m < end; ++m)
                group.list.push_back(std::move(leaves[m]));
            s.content.push_back(std::move(group));
        }
        k = end;
    }
    // Marked stored even when no record was usable; recall then returns false because the content
    // is empty.
    s.stored = true;
    s.name = name;
    return true;
}

// Entries for a slot outside the bank are dropped, and the slot's stored flag is left as it is.
void bank::append(long n, std::vector<entry> entries)
{
    if (slot *s = at(n))
        for (entry &e : entries)
            s->content.push_back(std::move(e));
}

void bank::resolve(const resolver &find)
{
    for (slot &s : slots_) {
        for (entry &e : s.content) {
            // Entries already bound keep their object, so resolve can be repeated after more
            // objects have appeared.
            if (e.object)
                continue;
            if (t_object *o = find(e.id, e.classname)) {
                bind(e, o);
                for (entry &m : e.list)
                    bind(m, o);
            }
        }
    }
}

void bank::rebind(const renamer &find)
{
    for (slot &s : slots_) {
        for (entry &e : s.content) {
            if (e.object)
                continue;
            t_symbol *newid = nullptr;
            t_object *o = find(e.id, e.classname, &newid);
            if (!o) {
                e.regname = nullptr;
                continue;
            }
            bind(e, o);
            // find must have set newid when it returns an object, as the id is overwritten here
            // without a check. Elements take the same object and id as their entry.
            e.id = newid;
            for (entry &m : e.list) {
                bind(m, o);
                m.id = newid;
            }
        }
    }
}

std::vector<bank::pruned> bank::prune(long n)
{
    std::vector<pruned> names;
    auto gone = [&names](entry &e) {
        if (!e.object)
            return;
        // The stored pointer may belong to a freed object, so it is only compared with what the
        // registry now has under the name, and not followed.
        auto *holder = e.regname ? static_cast<t_object *>(object_findregistered(gensym("box"), e.regname)) : nullptr;
        if (holder != e.object) {
            // The entry stays in the slot with its id, so resolve or rebind can bind it again
            // later.
            e.object = nullptr;
            // The flag tells whether the name now belongs to another object. Elements report
            // separately, so a lost list entry with three elements adds four names.
            names.push_back({e.regname ? e.regname : gensym(""), holder != nullptr});
        }
    };
    auto each = [&gone](slot &s) {
        for (entry &e : s.content) {
            gone(e);
            for (entry &m : e.list)
                gone(m);
        }
    };
    if (n > 0) {
        if (slot *s = at(n))
            each(*s);
    } else {
        for (slot &s : slots_)
            each(s);
    }
    return names;
}

// Besides the pointer, notes the name under which the object is registered in "box", registering
// it under a fresh one if needed, because prune recognizes a lost object by that name. A null
// object only unbinds the entry.
void bind(entry &e, t_object *o)
{
    e.object = o;
    if (!o)
        return;
    t_symbol *ns = nullptr, *name = nullptr;
    if (object_findregisteredbyptr(&ns, &name, o) == ERR_NONE && ns == gensym("box") && name) {
        e.regname = name;
        return;
    }
    name = symbol_unique();
    if (object_register(gensym("box"), name, o) == o)
        e.regname = name;
}

std::vector<entry> capture(t_object *object)
{
    // An object without a "preset" method contributes nothing to the slot.
    if (!object || !zgetfn(object, gensym("preset")))
        return {};
    return capture_with([object] { object_method(object, gensym("preset")); });
}

std::vector<entry> capture_with(const std::function<void()> &ask)
{
    std::vector<entry> out;
    t_binbuf *buf = binbuf_new();
    // Saved and put back around ask, so that a capture started inside another writes to its own
    // buffer and the outer one then continues with its own.
    auto *previous = sym_preset()->s_thing;
    sym_preset()->s_thing = reinterpret_cast<decltype(previous)>(buf);
    ask();
    sym_preset()->s_thing = previous;
    // Records split at the semicolons: [object, class, selector, args...].
    std::vector<entry> leaves;
    std::vector<t_atom> record;
    long type_at = 0, stuff_at = 0;
    t_atom a;
    auto flush = [&] {
        // Records with fewer than three atoms, or not beginning with an object, are dropped. An
        // object, its class, "int" and 64 become the message "int" with the argument 64.
        if (record.size() >= 3 && record[0].a_type == ATOM_OBJECT) {
            auto *o = static_cast<t_object *>(atom_getobj(&record[0]));
            leaves.push_back(single(o, atom_getsym(&record[1]), atom_getsym(&record[2]),
                                    std::vector<t_atom>(record.begin() + 3, record.end())));
        }
        record.clear();
    };
    while (binbuf_getatom(buf, &type_at, &stuff_at, &a) == 0) {
        if (a.a_type == ATOM_SEMICOLON)
            flush();
        else
            record.push_back(a);
    }
    // Takes in a last record that has no closing semicolon; after a closed one, the record is
    // empty and nothing is added.
    flush();
    object_free(buf);
    for (size_t k = 0; k < leaves.size();) {
        size_t end = k + 1;
        // Neighbouring records of one object become one list entry in the order written. The same
        // object appearing again after another one starts a new entry.
        while (end < leaves.size() && leaves[end].object == leaves[k].object)
            ++end;
        if (end - k == 1) {
            out.push_back(std::move(leaves[k]));
        } else {
            entry group;
            bind(group, leaves[k].object);
            group.id = leaves[k].id;
            group.classname = object_classname(group.object);
            for (size_t m = k; m < end; ++m)
                group.list.push_back(std::move(leaves[m]));
            out.push_back(std::move(group));
        }
        k = end;
    }
    return out;
}

void execute(const entry &e)
{
    if (!e.object)
        return;
    if (e.is_list()) {
        for (const entry &m : e.list)
            execute(m);
        return;
    }
    // Leased per call, since the receiver may trigger another send before this one returns. The
    // arguments are copied, so a receiver that alters its atoms leaves the slot unchanged.
    scratch_lease lease;
    std::vector<t_atom> &args = lease.get();
    args.assign(e.args.begin(), e.args.end());
    send(e.object, e.message, args);
}

}

extern "C" {

void preset_store(const char *fmt, ...)
{
    t_binbuf *buf = zov_preset::capture_buffer();
    if (!buf || !fmt)
        return;
    va_list ap;
    va_start(ap, fmt);
    binbuf_valistinsert(buf, fmt, ap);
    va_end(ap);
}

// Writes a record in the layout capture_with expects: object, class, selector, value. A recall
// then sends "set" with the value.
void preset_set(t_object *object, t_atom_long value)
{
    if (t_binbuf *buf = zov_preset::capture_buffer()) {
        t_atom a[4];
        atom_setobj(a, object);
        atom_setsym(a + 1, object_classname(object));
        atom_setsym(a + 2, gensym("set"));
        atom_setlong(a + 3, value);
        binbuf_insert(buf, nullptr, 4, a);
    }
}

// Like preset_set, but a recall sends "int".
void preset_int(t_object *object, t_atom_long value)
{
    if (t_binbuf *buf = zov_preset::capture_buffer()) {
        t_atom a[4];
        atom_setobj(a, object);
        atom_setsym(a + 1, object_classname(object));
        atom_setsym(a + 2, gensym("int"));
        atom_setlong(a + 3, value);
        binbuf_insert(buf, nullptr, 4, a);
    }
}

}
