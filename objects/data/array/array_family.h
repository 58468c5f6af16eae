// What the array processing objects share: class set-up with their
// assistance texts, the lock over their values, and writing output arrays
// that hold one more reference to every object they take.
#pragma once

#include "objects/data/value_kind.h"
#include "zov/atomarray.h"
#include "zov/dataobj.h"

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace dataobj::arrays {

// A class of the family in the making: class_new plus the value slots'
// methods, "bang" and "assist" from the texts given. Register it with
// finish().
t_class *begin_class(const char *name, method newfn, method freefn, size_t size, long incount, long outcount,
                     method bang, std::initializer_list<const char *> inlets,
                     std::initializer_list<const char *> outlets);
void finish(t_class *c, std::initializer_list<const char *> aliases = {});

// An on/off char attribute at offset with its label.
void add_onoff(t_class *c, const char *name, long offset, const char *label);
void add_long(t_class *c, const char *name, long offset, const char *label);
void add_label(t_class *c, const char *name, const char *label);
// Limits of a number attribute: shown to the inspector as "min" and "zez"
// and enforced on every setting (null: no limit on that side).
void add_limits(t_class *c, const char *name, const char *min, const char *max);
// Disables and hides attributes that the name a box was made under does not
// use.
void hide_attributes(t_object *x, std::initializer_list<const char *> names);

// The object's class counts, and the instance's slots.
long incount_of(t_object *x);
long outcount_of(t_object *x);
void setup_object(t_object *x);

// Holds the object's lock and its values' locks for one computation, with
// the class's counts or with counts of the object's own (any number).
class value_lock {
public:
    explicit value_lock(t_object *x);
    value_lock(t_object *x, long incount, long outcount);
    ~value_lock() { release(); }
    value_lock(const value_lock &) = delete;
    value_lock &operator=(const value_lock &) = delete;
    t_atomarray *in(long n) const { return n >= 0 && n < incount_ ? ins_[n] : nullptr; }
    t_atomarray *out(long n) const { return n >= 0 && n < outcount_ ? outs_[n] : nullptr; }
    void release();

private:
    t_object *x_;
    long incount_, outcount_;
    bool wide_;
    t_atomarray *table_[16] = {};
    t_atomarray **ins_ = table_;
    t_atomarray **outs_ = table_ + 8;
    std::vector<t_atomarray *> wide_table_;
    bool held_ = true;
};

// Stores clones of the atoms into input slot n, as an arriving value is
// stored: under the object's mutex, with the value's own write lock.
void in_store(t_object *x, long n, long ac, t_atom *av);

// Replaces the output's atoms by n atoms from av, each object retained
// first (so an object already held survives its own replacement). Writes
// straight into the output's storage: no allocation once it is big enough.
void out_set(t_atomarray *out, long n, const t_atom *av);
// Appends, retaining objects.
void out_append(t_atomarray *out, long n, const t_atom *av);
// The output emptied and made room for n atoms; fill them and call
// out_commit(out, filled). Atoms written must have their objects retained.
t_atom *out_begin(t_atomarray *out, long n);
void out_commit(t_atomarray *out, long filled);
void retain_objects(long n, const t_atom *av);

// Sends one prepared element by its type; unknown is the selector for
// atoms that are neither numbers nor symbols.
void send_element(void *outlet, const t_atom *a, const char *unknown = "<unknown>");

// A work buffer from the object's "atomcache", given back when it goes.
class work_buffer {
public:
    work_buffer(t_object *x, long n) : x_(x), av_(n > 0 ? arrayobj_acquireatomcache_ext(x, n, nullptr) : nullptr) {}
    ~work_buffer()
    {
        if (av_)
            arrayobj_returnatomcache_ext(x_, av_, nullptr);
    }
    work_buffer(const work_buffer &) = delete;
    work_buffer &operator=(const work_buffer &) = delete;
    t_atom *get() const { return av_; }

private:
    t_object *x_;
    t_atom *av_;
};

// The name the object was made under (its box text's first word).
t_symbol *created_as(t_symbol *s);

// Two prepared atoms are the same element: same type and word, or floats
// within a millionth.
bool same_prepared(const t_atom *a, const t_atom *b);

// The built-in order: true when a goes before b.
bool sort_before(const t_atom *a, const t_atom *b);
// The merge sort by the built-in order: ascending takes an equal element of
// the later run first, descending keeps equal elements in their order.
void builtin_sort(std::vector<t_atom> &atoms, bool ascending);

// Class set-up of each group.
void basic_init();
void select_init();
void sort_init();
void iterate_init();
void generate_init();
void stats_init();
void accumulate_init();
void buffer_init();
void group_init();
void routepass_init();

}
