// The slots of a preset box: capture of objects' states as messages, recall,
// two-slot interpolation, weighted recall and the saved record form.
#pragma once

#include "zov/types.h"

#include <functional>
#include <memory>
#include <vector>

extern "C" {

// Used by objects answering "preset": append one message to the capture
// that is running (format letters l f s o); nothing outside a capture.
ZOV_API void preset_store(const char *fmt, ...);
ZOV_API void preset_set(t_object *object, t_atom_long value);
ZOV_API void preset_int(t_object *object, t_atom_long value);

}

namespace zov_preset {

// One object's stored state: one message, or several ("list").
struct entry {
    t_object *object = nullptr; // bound object; null until found again
    t_symbol *regname = nullptr; // its name in the "box" name space
    t_symbol *id = nullptr;     // its box id, or the empty symbol
    t_symbol *classname = nullptr;
    t_symbol *message = nullptr; // null for a "list" entry
    std::vector<t_atom> args;
    std::vector<entry> list;

    bool is_list() const { return !message && !list.empty(); }
};

struct slot {
    bool stored = false;
    std::vector<entry> content;
    double weight = 0;
    t_symbol *name = nullptr;
};

constexpr long k_slot_limit = 2048;

class bank {
public:
    // Box id to object: binds entries loaded without objects.
    using resolver = std::function<t_object *(t_symbol *id, t_symbol *classname)>;

    // Stores the states of the objects into slot n (0: `current`, or 1).
    // false when refused (out of range or busy).
    bool store(long n, const std::vector<t_object *> &objects, t_symbol *name = nullptr);
    // Recalls slot n; false when it has no content.
    bool recall(long n);
    // Mixes slots a and b by f; slot a alone when b is empty.
    void interpolate(long a, long b, double f);
    // Weighted recall: each atom is slot.weight.
    void recall_multi(long ac, const t_atom *av);
    // Clears slot n; n <= 0 all.
    void clear(long n);
    // The display weights of a weighted recall: each existing slot's share
    // of the atoms' fractions; nothing when they sum to 0.
    void set_multigains(long ac, const t_atom *av);
    // Slot n, made (with the slots below it) when missing; n in 1 .. 2048.
    slot &grow(long n);

    // Saved records of slot n: [4 + count, id, class, selector, args...]...
    std::vector<t_atom> records(long n) const;
    // Fills slot n from saved records; a bad record ends the slot's records.
    // false for a slot outside 1 .. 2048.
    bool load(long n, long ac, const t_atom *av, t_symbol *name);
    // Appends entries to slot n (after a store began it).
    void append(long n, std::vector<entry> entries);
    // Binds every unbound entry through the resolver.
    void resolve(const resolver &find);
    // Box id to object after renaming: sets the new id when found.
    using renamer = std::function<t_object *(t_symbol *id, t_symbol *classname, t_symbol **newid)>;
    void rebind(const renamer &find);
    // Unbinds the entries of slot n (n <= 0: of all slots) whose objects
    // are gone (no longer registered under their names); answers the
    // names of those objects, each with whether another object now holds
    // the name.
    struct pruned {
        t_symbol *name;
        bool taken;
    };
    std::vector<pruned> prune(long n = 0);

    slot *at(long n);
    long count() const { return static_cast<long>(slots_.size()); }
    long current = 0;
    bool busy = false;
    char weights_shown = 0;

private:
    struct index_tables;
    index_tables &tables();
    std::vector<slot> slots_;
    // Lookup tables of the slots being mixed, kept between calls.
    std::shared_ptr<index_tables> tables_;
};

// Capture: the messages an object appends when asked "preset".
std::vector<entry> capture(t_object *object);
// The messages appended while ask runs (a "preset" sent out of an outlet).
std::vector<entry> capture_with(const std::function<void()> &ask);
// Binds the entry to the object, registering it in "box" when it has no
// name there.
void bind(entry &e, t_object *o);
// Sends an entry's message (or each message of a "list") to its object.
void execute(const entry &e);

}
