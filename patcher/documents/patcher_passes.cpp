// Load, close, free and save passes over a patcher's boxes. Each pass walks
// the box list newest first; the tree-wide ones reach subpatchers first.
#include "patcher/documents/patcher_passes.h"

#include "core/object/classes/class.h"
#include "core/object/messages/dispatch.h"
#include "core/object/instances/object.h"
#include "patcher/boxes/attr_flag_cache.h"
#include "patcher/record/jpatcher_internal.h"
#include "patcher/record/jpatcher_traverse.h"
#include "patcher/documents/patcher_hierarchy.h"
#include "parameters/parameter_hub.h"
#include "parameters/snapshotlist.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/deprecated.h"
#include "zov/dispatch.h"
#include "zov/eventcontext.h"
#include "zov/jbox.h"
#include "zov/linklist.h"
#include "zov/nametab.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/registration.h"

#include <algorithm>
#include <vector>

namespace {

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// The pass that sends "loadbang" to objects of the class.
long pass_of(t_symbol *classname)
{
    // Asked three times of every box in a load: the names are looked up once.
    static t_symbol *const preset = gensym("preset"), *const loadbang = gensym("loadbang"),
                           *const loadmess = gensym("loadmess"), *const patcherargs = gensym("patcherargs");
    if (classname == preset)
        return 0;
    if (classname == loadbang || classname == loadmess || classname == patcherargs)
        return 2;
    return 1;
}

// The boxes of a patcher as a pass found them, newest first. A box's method
// may free boxes, its own or others': reading a freed box's neighbour would
// touch freed memory, so a pass walks this copy, and once the list has
// changed it calls only the boxes still in it. Boxes made during the pass
// are not visited.
class box_walk {
public:
    explicit box_walk(t_jpatcher *x) : x_(x), serial_(x->p_boxserial) { copy(boxes_); }

    template <class Fn> void each(Fn fn)
    {
        for (t_object *b : boxes_) {
            if (x_->p_boxserial != serial_) {
                serial_ = x_->p_boxserial;
                copy(live_);
                std::sort(live_.begin(), live_.end());
            }
            if (serial_ == initial_ || std::binary_search(live_.begin(), live_.end(), b))
                fn(b);
        }
    }

private:
    void copy(std::vector<t_object *> &to) const
    {
        linklist *list = x_->p_boxes;
        t_atom_long n = list ? linklist_getsize(list) : 0;
        to.resize(static_cast<size_t>(n));
        if (n > 0 && linklist_makearray(list, reinterpret_cast<void **>(to.data()), n) == n)
            return;
        // A removal waiting for a walk of the list to end leaves a slot
        // the array cannot show: the list is walked instead.
        to.clear();
        for (t_object *b = jpatcher_get_firstobject(&x_->p_ob); b; b = jbox_get_nextobject(b))
            to.push_back(b);
    }

    t_jpatcher *x_;
    t_atom_long serial_;
    const t_atom_long initial_ = serial_;
    std::vector<t_object *> boxes_, live_;
};

bool holds_subpatcher(t_object *obj)
{
    // Asked of every box a load-bang pass reaches: a class without the
    // method is told by its remembered answer.
    long index = 0;
    return obj && jpatcher_may_hold_subpatcher(obj) && object_subpatcher(obj, &index, nullptr) != nullptr;
}

// What a pass asks of a box's class and of its object's class,
// kept while the next box has the same two and the method count stays: a
// patcher's boxes are mostly of a few classes, and each pass asks all of
// them. Classes whose objects may carry methods of their own are asked
// box by box.
class class_pair_answers {
public:
    struct answers {
        long pass;
        bool may_hold_subpatcher;
        method box_fn, obj_fn; // the selector's method of each class
    };

    // The answers for the box and its object (the box when it hosts none),
    // or null when they must be asked of the objects themselves.
    const answers *of(t_object *box, t_object *obj, t_symbol *selector)
    {
        t_class *bc = object_is_valid(box) ? object_class_of(box) : nullptr;
        t_class *oc = object_is_valid(obj) ? object_class_of(obj) : nullptr;
        t_atom_long generation = class_methods_generation();
        if (bc == box_ && oc == obj_ && generation == generation_ && selector == selector_)
            return &answers_;
        box_ = obj_ = nullptr;
        if (!bc || !oc || ((bc->c_flags | oc->c_flags) & CLASS_FLAG_INSTANCE_METHODS))
            return nullptr;
        answers_ = {pass_of(oc->c_sym), jpatcher_may_hold_subpatcher(obj), zgetfn(box, selector),
                    zgetfn(obj, selector)};
        box_ = bc;
        obj_ = oc;
        generation_ = generation;
        selector_ = selector;
        return &answers_;
    }

private:
    t_class *box_ = nullptr, *obj_ = nullptr;
    t_atom_long generation_ = 0;
    t_symbol *selector_ = nullptr;
    answers answers_{};
};

// jpatcher_loadbangfun with the classes' answers.
void loadbang_box(t_object *box, long pass, class_pair_answers &known)
{
    t_object *obj = object_is_valid(box) ? jbox_getobject(box) : nullptr;
    if (!obj)
        obj = box;
    const class_pair_answers::answers *a = known.of(box, obj, _sym_loadbang);
    if (!a) {
        jpatcher_loadbangfun(box, pass);
        return;
    }
    long index = 0;
    if (a->pass != pass || (a->may_hold_subpatcher && object_subpatcher(obj, &index, nullptr)))
        return;
    if (a->box_fn)
        object_method(box, _sym_loadbang);
    else if (obj != box && a->obj_fn)
        object_method(obj, _sym_loadbang);
}

// Calls the method on every box's object (the box when it hosts none) that
// has it, in list order.
void call_on_objects(t_jpatcher *x, t_symbol *selector)
{
    class_pair_answers known;
    box_walk(x).each([selector, &known](t_object *b) {
        t_object *o = jbox_getobject(b);
        if (!o)
            o = b;
        const class_pair_answers::answers *a = known.of(o, o, selector);
        if (a ? a->obj_fn != nullptr : zgetfn_remembered(o, selector) != nullptr)
            object_method(o, selector);
    });
}


void after_snapshot_restore(t_jpatcher *x)
{
    t_object *list = nullptr;
    object_obex_lookup(x, sym("jpatcher_snapshotlist"), &list);
    if (list && snapshotlist_initial_restore(list))
        return;
    t_symbol *after = sym("aftersnapshotrestore");
    object_notify(x, after, nullptr);
    class_pair_answers known;
    box_walk(x).each([after, &known](t_object *b) {
        t_object *o = jbox_getobject(b);
        const class_pair_answers::answers *a = o ? known.of(b, o, after) : nullptr;
        if (a ? a->box_fn != nullptr : zgetfn_remembered(b, after) != nullptr)
            object_method(b, after);
        else if (o && o != b && (a ? a->obj_fn != nullptr : zgetfn_remembered(o, after) != nullptr))
            object_method(o, after);
    });
}

bool device_host_sets_parameters(t_object *patcher)
{
    t_object *holder = jpatcher_get_hubholder_ext(patcher, 0);
    t_object *device = nullptr;
    if (!holder || object_obex_lookup(holder, sym("##plugdevice##"), &device) != ERR_NONE || !device)
        return false;
    t_symbol *cls = object_classname(device);
    return cls == sym("zovtilde_plugdevice") || cls == sym("dovaowner") || cls == sym("zfd_device");
}

void loadbang_method(t_jpatcher *x)
{
    jpatcher_loadbang(&x->p_ob);
}

void closebang_method(t_jpatcher *x)
{
    jpatcher_closebang(&x->p_ob);
}

}

extern "C" {

void jpatcher_loadbang(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x)
        return;
    auto now = static_cast<t_atom_long>(serialno());
    if (x->p_loadbangserial == now)
        return;
    x->p_loadbangserial = now;
    const char *before[] = {"loadbang_pattr", "loadbang_internal", "loadbang_loadbang"};
    object_notify(x, sym("loadbang_start"), nullptr);
    for (long pass = 0; pass < 3; ++pass) {
        object_notify(x, sym(before[pass]), nullptr);
        class_pair_answers known;
        box_walk(x).each([pass, &known](t_object *b) { loadbang_box(b, pass, known); });
    }
    object_notify(x, sym("loadbang_end"), nullptr);
    after_snapshot_restore(x);
}

void jpatcher_loadbangfun(t_object *box, long pass)
{
    t_object *obj = box ? jbox_getobject(box) : nullptr;
    if (!obj)
        obj = box;
    // The pass first: a box belongs to one pass of three, and the
    // subpatcher query is the dearer test.
    if (!obj || pass_of(object_classname(obj)) != pass || holds_subpatcher(obj))
        return;
    if (zgetfn_remembered(box, _sym_loadbang))
        object_method(box, _sym_loadbang);
    else if (obj != box && zgetfn_remembered(obj, _sym_loadbang))
        object_method(obj, _sym_loadbang);
}

void jpatcher_getnextloadbang(t_object *patcher, t_object **next)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (next)
        *next = x ? x->p_nextloadbang : nullptr;
}

void jpatcher_setnextloadbang(t_object *patcher, t_object *next)
{
    if (t_jpatcher *x = jpatcher_cast(patcher))
        x->p_nextloadbang = next;
}

long jpatcher_in_toplevel_load(t_object *patcher)
{
    if (!jpatcher_cast(patcher))
        return 0;
    t_object *top = jpatcher_gettoppatcher(patcher);
    for (t_eventcontext *ec = eventcontext_get(); ec; ec = ec->ec_previous)
        if (ec->ec_class == EVENTCONTEXT_CLASS_LOADING && ec->ec_object == top)
            return 1;
    return 0;
}

long jpatcher_loadbang_parameter_prepare(t_object *patcher)
{
    object_notify(patcher, sym("loadbang_parameter"), nullptr);
    return 0;
}

void jpatcher_loadbang_parameter(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x)
        return;
    jpatcher_each_childrenfirst(patcher, jpatcher_loadbang_parameter_prepare);
    if (device_host_sets_parameters(patcher) || !jpatcher_in_toplevel_load(patcher))
        return;
    t_object *hub = parameter_get_hub_for_patcher(jpatcher_gettoppatcher(patcher), 0);
    if (hub && !object_method(hub, sym("has_gathered")))
        object_method(hub, sym("quicksetup"));
}

void jpatcher_closebang(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x)
        return;
    t_symbol *closebang = sym("closebang");
    box_walk(x).each([closebang](t_object *b) {
        // A subpatcher in a box answers closebang too; it must not pass it on.
        if (t_object *o = jbox_getobject(b); o && !jpatcher_cast(o) && zgetfn(o, closebang))
            object_method(o, closebang);
    });
}

void jpatcher_freebang(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x)
        return;
    for (t_jpatcher *p = jpatcher_cast(jpatcher_getparentpatcher(patcher)); p;
         p = jpatcher_cast(jpatcher_getparentpatcher(&p->p_ob)))
        if (p->p_freed)
            return;
    jpatcher_each_childrenfirst(&x->p_ob, jpatcher_freebang_traversefn);
}

void jpatcher_savebang(t_object *patcher)
{
    jpatcher_each_childrenfirst(patcher, jpatcher_savebang_traversefn);
}

long jpatcher_savebang_traversefn(t_object *patcher)
{
    if (t_jpatcher *x = jpatcher_cast(patcher))
        call_on_objects(x, sym("savebang"));
    return 0;
}

long jpatcher_freebang_traversefn(t_object *patcher)
{
    if (t_jpatcher *x = jpatcher_cast(patcher))
        call_on_objects(x, sym("freebang"));
    return 0;
}

}

void jpatcher_each_childrenfirst(t_object *patcher, long (*fn)(t_object *))
{
    long result = 0;
    jpatcher_traverse_flags(
        patcher, [](t_object *p, void *f) { return reinterpret_cast<long (*)(t_object *)>(f)(p); },
        reinterpret_cast<void *>(fn), &result, JPATCHER_TRAVERSE_POSTORDER);
}

void jpatcher_passmethods_init(t_class *c)
{
    class_addmethod(c, fn_cast<method>(loadbang_method), "loadbang", 0);
    class_addmethod(c, fn_cast<method>(closebang_method), "closebang", 0);
    class_addmethod(c, fn_cast<method>(jpatcher_getnextloadbang), "getnextloadbang", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpatcher_setnextloadbang), "setnextloadbang", ATOM_PRIVATE, 0);
}
