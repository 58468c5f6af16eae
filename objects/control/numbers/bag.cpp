// "bag": a collection of numbers, newest first; the right inlet says
// whether the left one adds or removes.
#include "objects/control/common/assist_text.h"
#include "objects/control/expr/expr.h"
#include "objects/control/common/small_object_class.h"
#include "objects/control/common/small_objects.h"
#include "zov/atom.h"
#include "zov/dispatch.h"
#include "zov/inlet.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <algorithm>
#include <deque>
#include <new>

namespace {

struct t_bag {
    t_object ob;
    // Non-zero adds, zero removes. bag_new does not assign it, so the starting value is what
    // object_alloc leaves there.
    t_atom_long add;
    // Owned by the object: made with new in bag_new and deleted in bag_free, because object_alloc
    // runs no constructor for the struct.
    std::deque<t_atom_long> *items; // front: the newest
    // Non-zero allows the same number to be held more than once.
    short duplicates;
    void *outlet;
};

t_class *s_class = nullptr;

void bag_int(t_bag *x, t_atom_long n)
{
    std::deque<t_atom_long> &items = *x->items;
    // The search starts at the newest item, so a removal takes the newest match: 5 3 5 without 5
    // leaves 3 5, and the older 5 stays.
    const auto found = std::find(items.begin(), items.end(), n);
    if (x->add) {
        // Without duplicates, a number already held keeps its place and is not moved to the front.
        if (x->duplicates || found == items.end())
            items.push_front(n);
    } else if (found != items.end()) {
        items.erase(found);
    }
}

void bag_float(t_bag *x, double f)
{
    bag_int(x, ex_toint(f));
}

void bag_in1(t_bag *x, t_atom_long n)
{
    // Takes effect with the next number at the left inlet; items already held do not change.
    x->add = n;
}

void bag_clear(t_bag *x)
{
    x->items->clear();
}

// The items are copied first: a receiver may change the bag while it is sent.
void bag_bang(t_bag *x)
{
    const std::deque<t_atom_long> items = *x->items;
    for (t_atom_long v : items)
        outlet_int(x->outlet, v);
}

void bag_cut(t_bag *x)
{
    if (x->items->empty())
        return;
    const t_atom_long v = x->items->back();
    // The oldest item leaves the bag before it is sent, so a receiver that calls back finds it
    // already gone.
    x->items->pop_back();
    outlet_int(x->outlet, v);
}

void bag_length(t_bag *x)
{
    outlet_int(x->outlet, static_cast<t_atom_long>(x->items->size()));
}

void bag_send(t_bag *x, t_symbol *, long ac, t_atom *av)
{
    using small_object::send_int;
    void *to = small_object::send_target(x, ac, av);
    if (!to)
        return;
    // With a target alone, the items go to it newest first; with "length" after it, just their
    // count. Any other second argument sends nothing.
    if (ac == 1) {
        // Sent from a copy for the same reason as in bag_bang.
        const std::deque<t_atom_long> items = *x->items;
        for (t_atom_long v : items)
            send_int(to, v);
    } else if (av[1].a_type == ATOM_SYMBOL && av[1].a_w.w_sym == gensym("length")) {
        send_int(to, static_cast<t_atom_long>(x->items->size()));
    }
}

void bag_assist(t_bag *, void *, long kind, long index, char *dst)
{
    if (kind == control_assist::kOutlet)
        control_assist::write(dst, " Output for Items When bang is Received");
    else
        control_assist::write(dst, index == 0 ? " list Adds Items, bang Dumps Items" : " Item Value in List");
}

void bag_free(t_bag *x)
{
    // May also run from bag_new's failure path with items still null, which delete accepts.
    delete x->items;
}

void *bag_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_bag *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    // The nothrow form turns a failed allocation into a null that can be tested here, so no
    // exception passes through the caller.
    x->items = new (std::nothrow) std::deque<t_atom_long>;
    if (!x->items) {
        object_free(x);
        return nullptr;
    }
    // Any symbol among the arguments, whatever its text, turns duplicates on; numbers are skipped
    // and do not become items.
    for (long i = 0; i < ac && av; ++i)
        if (av[i].a_type == ATOM_SYMBOL)
            x->duplicates = 1;
    inlet4(x, x, "int", "in1");
    x->outlet = outlet_new(x, "int");
    return x;
}

}

extern "C" void bag_initclass(void)
{
    using small_object::as_method;
    t_class *c = class_new("bag", as_method(bag_new), as_method(bag_free), sizeof(t_bag), nullptr, ATOM_VARARGS, 0);
    class_addmethod(c, as_method(bag_int), "int", ATOM_LONG, 0);
    class_addmethod(c, as_method(bag_float), "float", ATOM_FLOAT, 0);
    class_addmethod(c, as_method(bag_clear), "clear", 0);
    class_addmethod(c, as_method(bag_bang), "bang", 0);
    class_addmethod(c, as_method(bag_cut), "cut", 0);
    class_addmethod(c, as_method(bag_in1), "in1", ATOM_LONG, 0);
    class_addmethod(c, as_method(bag_length), "length", 0);
    class_addmethod(c, as_method(bag_send), "send", ATOM_VARARGS, 0);
    class_addmethod(c, as_method(bag_assist), "assist", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(stdinletinfo), "inletinfo", ATOM_PRIVATE, 0);
    s_class = small_object::finish(c);
}
