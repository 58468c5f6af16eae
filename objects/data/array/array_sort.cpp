// array.sort: a bottom-up merge sort that either orders elements by the
// built-in order at once or asks the patcher for every comparison, pausing
// until the answer comes back (at once, later, or from another thread).
#include "objects/data/array/array_family.h"

#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/inlet.h"
#include "zov/outlet.h"

#include <cstddef>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace dataobj::arrays {

namespace {

// The merge over positions of a private copy. A merge takes from run p or
// run q; when both still have items it needs a comparison.
struct merge_sort {
    std::vector<t_atom> items; // owns one reference to each object
    std::vector<long> cur, next;
    long n = 0, k = 1, p = 0, q = 0, psize = 0, qsize = 0, merges = 0;
    bool in_merge = false;

    ~merge_sort()
    {
        for (const t_atom &a : items)
            if (t_object *o = object_of(&a))
                object_release(o);
    }

    void start(long count, const t_atom *av)
    {
        n = count;
        items.assign(av, av + count);
        retain_objects(count, items.data());
        cur.resize(static_cast<size_t>(count));
        for (long i = 0; i < count; ++i)
            cur[static_cast<size_t>(i)] = i;
        next.clear();
        next.reserve(static_cast<size_t>(count));
    }

    void take_p()
    {
        next.push_back(cur[static_cast<size_t>(p++)]);
        --psize;
    }

    void take_q()
    {
        next.push_back(cur[static_cast<size_t>(q++)]);
        --qsize;
    }

    // Runs until a comparison is needed (true) or the sort is done (false;
    // the order is in next).
    bool advance()
    {
        for (;;) {
            if (!in_merge) {
                if (p >= n) {
                    if (merges <= 1)
                        return false;
                    k *= 2;
                    cur.swap(next);
                    next.clear();
                    p = 0;
                    merges = 0;
                }
                ++merges;
                q = p;
                psize = 0;
                while (psize < k && q < n) {
                    ++q;
                    ++psize;
                }
                qsize = k;
                in_merge = true;
            }
            if (psize > 0 || (qsize > 0 && q < n)) {
                if (psize == 0)
                    take_q();
                else if (qsize == 0 || q >= n)
                    take_p();
                else
                    return true;
            } else {
                in_merge = false;
                p = q;
            }
        }
    }

    const t_atom *at_p() const { return &items[static_cast<size_t>(cur[static_cast<size_t>(p)])]; }
    const t_atom *at_q() const { return &items[static_cast<size_t>(cur[static_cast<size_t>(q)])]; }
};

}

void builtin_sort(std::vector<t_atom> &atoms, bool ascending)
{
    merge_sort m;
    m.n = static_cast<long>(atoms.size());
    m.items.swap(atoms);
    m.cur.resize(m.items.size());
    for (long i = 0; i < m.n; ++i)
        m.cur[static_cast<size_t>(i)] = i;
    m.next.reserve(m.items.size());
    while (m.n > 0 && m.advance()) {
        const bool before = sort_before(m.at_p(), m.at_q());
        // The earlier item goes first exactly when the order says so.
        if (ascending ? before : !before)
            m.take_p();
        else
            m.take_q();
    }
    atoms.resize(m.items.size());
    for (size_t i = 0; i < atoms.size(); ++i)
        atoms[i] = m.items[static_cast<size_t>(m.next[i])];
    m.items.clear(); // the caller's atoms: no references to give back
}

namespace {

struct t_sort {
    t_object ob;
    void *out1;
    void *out2;
    std::recursive_mutex *mutex;
    merge_sort *state;
    long generation; // counts iterations begun, so a send sees its own abandoned
    long pending;    // -1 waiting, else the answer
    char sending;
    t_atom_long simple;
};

t_class *s_sort;

void *sort_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_sort *>(object_alloc(s_sort));
    if (!x)
        return nullptr;
    x->mutex = new std::recursive_mutex;
    x->pending = -1;
    // Each outlet made goes to the front: the comparison outlets first, so
    // that the value outlet is outlet 0.
    intin(x, 1);
    x->out2 = outlet_new(x, nullptr);
    x->out1 = outlet_new(x, nullptr);
    setup_object(&x->ob);
    attr_args_process(x, ac, av);
    return x;
}

void sort_free(t_sort *x)
{
    delete x->state;
    delete x->mutex;
}

void send_prepared(void *outlet, const t_atom *a)
{
    t_atom p;
    t_object *held = nullptr;
    arrayobj_prep_atom_for_output(const_cast<t_atom *>(a), &p, 0, &held);
    send_element(outlet, &p);
    if (held)
        object_release(held);
}

// Writes the sorted order and sends it; called with the mutex held once.
void finish_sort(t_sort *x, std::unique_lock<std::recursive_mutex> &hold)
{
    std::unique_ptr<merge_sort> m(x->state);
    x->state = nullptr;
    {
        value_lock l(&x->ob);
        if (t_atomarray *out = l.out(0)) {
            const long n = m->n;
            if (t_atom *dst = out_begin(out, n)) {
                for (long i = 0; i < n; ++i)
                    dst[i] = m->items[static_cast<size_t>(m->next[static_cast<size_t>(i)])];
                retain_objects(n, dst);
                out_commit(out, n);
            }
        }
    }
    hold.unlock();
    m.reset();
    arrayobj_outlet_send(&x->ob, 0);
}

// Goes on with the patcher's comparisons until one is awaited or the sort
// ends.
void sort_run(t_sort *x, std::unique_lock<std::recursive_mutex> &hold)
{
    const long generation = x->generation;
    while (x->state) {
        merge_sort &m = *x->state;
        if (x->pending >= 0) {
            if (x->pending == 0)
                m.take_p();
            else
                m.take_q();
            x->pending = -1;
        }
        if (!m.advance()) {
            finish_sort(x, hold);
            return;
        }
        const t_atom qa = *m.at_q(), pa = *m.at_p();
        x->sending = 1;
        hold.unlock();
        send_prepared(x->out2, &qa);
        send_prepared(x->out1, &pa);
        hold.lock();
        if (x->generation != generation)
            return; // a bang or cancel during the send took over
        x->sending = 0;
        if (x->pending < 0)
            return; // the answer comes later
    }
}

void sort_bang(t_sort *x)
{
    std::unique_lock<std::recursive_mutex> hold(*x->mutex);
    ++x->generation;
    delete x->state;
    x->state = nullptr;
    x->pending = -1;
    x->sending = 0;
    auto m = std::make_unique<merge_sort>();
    {
        value_lock l(&x->ob);
        if (t_atomarray *in = l.in(0))
            m->start(static_cast<long>(in->ac), in->av);
    }
    if (m->n == 0)
        return;
    if (x->simple == 1 || x->simple == 2) {
        hold.unlock();
        std::vector<t_atom> atoms = m->items;
        builtin_sort(atoms, x->simple == 1);
        {
            value_lock l(&x->ob);
            out_set(l.out(0), static_cast<long>(atoms.size()), atoms.data());
        }
        m.reset();
        arrayobj_outlet_send(&x->ob, 0);
        return;
    }
    x->state = m.release();
    sort_run(x, hold);
}

void sort_in1(t_sort *x, t_atom_long answer)
{
    std::unique_lock<std::recursive_mutex> hold(*x->mutex);
    if (x->simple == 1 || x->simple == 2 || !x->state || x->pending >= 0)
        return;
    x->pending = answer == 0 ? 0 : 1;
    if (!x->sending)
        sort_run(x, hold);
}

void sort_cancel(t_sort *x)
{
    std::lock_guard<std::recursive_mutex> hold(*x->mutex);
    ++x->generation;
    delete x->state;
    x->state = nullptr;
    x->pending = -1;
    x->sending = 0;
}

t_zov_err sort_setsimple(t_sort *x, void *, long ac, t_atom *av)
{
    t_atom_long v = ac > 0 && av ? atom_getlong(av) : 0;
    x->simple = v < 0 ? 0 : v > 2 ? 2 : v;
    return ERR_NONE;
}

void sort_assist(t_sort *x, void *, long io, long index, char *s)
{
    const bool simple = x->simple == 1 || x->simple == 2;
    if (io == 1)
        std::snprintf(s, 512, "%s",
                      index == 0 ? "array in"
                                 : simple ? "disabled in simple sort mode" : "sort comparison response (0/1)");
    else if (index == 0)
        std::snprintf(s, 512, "sorted array out");
    else
        std::snprintf(s, 512, "sort comparison output %ld%s", index, simple ? " (inactive)" : "");
}

}

void sort_init()
{
    s_sort = begin_class("array.sort", as_method(sort_new), as_method(sort_free), sizeof(t_sort), 1, 1,
                         as_method(sort_bang), {}, {});
    class_addmethod(s_sort, as_method(sort_assist), "assist", ATOM_PRIVATE, 0);
    class_addmethod(s_sort, as_method(sort_in1), "in1", ATOM_LONG, 0);
    class_addmethod(s_sort, as_method(sort_cancel), "cancel", 0);
    class_addattr(s_sort, attr_offset_new("simple", _sym_long, 0, nullptr, as_method(sort_setsimple),
                                          offsetof(t_sort, simple)));
    class_attr_addattr_parse(s_sort, gensym("simple"), "style", _sym_symbol, 0, "enumindex");
    class_attr_addattr_parse(s_sort, gensym("simple"), "enumvals", _sym_atom, 0, "Off Ascending Descending");
    add_label(s_sort, "simple", "Simple sorting mode");
    finish(s_sort);
}

}
