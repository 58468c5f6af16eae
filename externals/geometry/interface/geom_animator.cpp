/*
 * Runs the geometry operators of each patcher in dependency order. Interfaces enrol as clients;
 * update_anim turns their connections into an order with sources ahead of consumers, runs pass
 * over it, then finalize, either inline or as a background task with finalize as its completion.
 * The order is cached until graphDirty is set, so a change to clients or connections has to set
 * that flag. An animator whose render context already has another one hands its clients over and
 * stays behind as a merged shell.
 */
#include "externals/geometry/interface/geom_animator.h"

#include "externals/geometry/value/geom_syms.h"
#include "externals/geometry/value/vdr_object_wrapper.h"
#include "zov/attr.h"
#include "zov/sched.h"
#include "zov/symbol.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace jutil {

namespace {

t_class *s_class = nullptr;

// Main thread only. Keyed by the patcher itself: a patcher being loaded
// need not be registered under a name yet.
std::unordered_map<void *, GeomAnimator *> s_patchers;
// Context name to the animator that serves it; follow looks here to decide whether to merge.
std::unordered_map<t_symbol *, GeomAnimator *> s_drawto;
// Holds merged animators too, from animatorNew to animatorFree.
std::unordered_set<GeomAnimator *> s_live;

// Removes all entries equal to value and keeps the order of the rest; a missing value changes
// nothing.
template <typename T> void eraseValue(std::vector<T> &v, T value)
{
    v.erase(std::remove(v.begin(), v.end(), value), v.end());
}

void follow(GeomAnimator *x, t_symbol *context);

void *animatorNew()
{
    auto *x = static_cast<GeomAnimator *>(vdr_object_alloc(s_class));
    if (!x)
        return nullptr;
    x->animIface = nullptr;
    x->st = new GeomAnimatorState;
    x->st->implicit = vdr_object_new(gensym("vdr_gl_implicit"));
    s_live.insert(x);
    if (x->st->implicit) {
        // Attached by name so that animatorNotify hears when the implicit object's drawto changes.
        vdr_object_attach(vdr_attr_getsym(x->st->implicit, gensym("name")), x);
        // A patcher whose context was set before this animator existed.
        t_symbol *context = vdr_attr_getsym(x->st->implicit, _vdr_sym_drawto);
        if (context && context != _vdr_sym_nothing)
            follow(x, context);
    }
    return x;
}

// Background work is purged first because passTask and passDone read x->st, which is deleted
// below.
void animatorFree(GeomAnimator *x)
{
    backgroundtask_purge_object(&x->ob);
    s_live.erase(x);
    GeomAnimatorState *st = x->st;
    if (st->implicit) {
        vdr_object_detach(vdr_attr_getsym(st->implicit, gensym("name")), x);
        vdr_object_free(st->implicit);
    }
    if (st->waitedNode)
        vdr_object_detach(vdr_attr_getsym(st->waitedNode, gensym("name")), x);
    if (x->animIface)
        vdr_object_free(x->animIface);
    delete st;
    x->st = nullptr;
}

// Queued by follow instead of done there, since follow can be running inside a notification sent
// by this same implicit object.
void freeImplicitLater(GeomAnimator *x)
{
    if (x->st && x->st->implicit) {
        vdr_object_detach(vdr_attr_getsym(x->st->implicit, gensym("name")), x);
        vdr_object_free(x->st->implicit);
        x->st->implicit = nullptr;
    }
}

// Depth-first, appending an interface after its sources. If A feeds B and C and both feed D, a
// walk from D gives A, B, C, D. Names are marked before recursing, so a loop of connections ends.
void walk(GeomAnimatorState *st, std::unordered_set<t_symbol *> &visited, GeomInterface *i)
{
    if (!visited.insert(i->name).second)
        return;
    for (long k = 0; k < i->inlet_count && k < kGeomMaxInlets; ++k) {
        for (const auto &[name, source] : i->st->sources[k]) {
            (void)source;
            // Looked up again: a source freed since it connected is gone.
            void *o = vdr_object_findregistered(name);
            if (!o || isGeomObject(o)) {
                // A plain geometry has nothing to compute, so it is marked as seen but gets no
                // place in the order.
                visited.insert(name);
                continue;
            }
            if (GeomInterface *si = geomInterfaceOf(o))
                walk(st, visited, si);
        }
    }
    st->ordered.push_back(i);
}

// On the background task when async, which is why the progress calls go through defer_low. Cancel
// is tested after each interface: the current one finishes its turn and the rest are skipped.
void pass(GeomAnimator *x)
{
    GeomAnimatorState *st = x->st;
    for (GeomInterface *i : st->ordered) {
        vdr_geom_interface_do_geometry(i);
        // do_geometry has just filled inlets[0] with the outputs that need work; a bypassed
        // operator keeps them as plain copies of its input.
        if (i->enable && !i->bypass && !i->st->inlets[0].empty()) {
            if (st->asyncLatched)
                defer_low(i, toMethod(vdr_geom_interface_start_async), nullptr, 0, nullptr);
            vdr_geom_interface_do_compute(i);
            if (st->asyncLatched)
                defer_low(i, toMethod(vdr_geom_interface_async_finalize), nullptr, 0, nullptr);
        }
        if (st->cancel.load())
            break;
    }
}

void finalize(GeomAnimator *x)
{
    GeomAnimatorState *st = x->st;
    const bool cancelled = st->cancel.load() != 0;
    for (GeomInterface *i : st->ordered) {
        GeomInterfaceState *is = i->st;
        // Freeing an interface joins the task and so gets here; its owner must not be messaged any
        // more.
        if (!is->dying) {
            if (is->dirty && !cancelled) {
                vdr_object_method(is->owner, geomSyms().notify_output);
            } else if (is->resetNotifyPending) {
                vdr_object_method(is->owner, geomSyms().notify_reset);
                is->resetNotifyPending = false;
            }
        }
        // Consumers test these dirty marks during the pass, so they are cleared only once it is
        // over.
        for (GeomObject *g : is->outputs)
            g->op->markClean();
        // Cancelled work stays due; requests made meanwhile are kept too.
        is->dirty = cancelled ? (is->dirty || is->pendingDirty) : is->pendingDirty.load();
        is->pendingDirty = false;
        is->computed = false;
        // Lowered after pendingDirty has been folded into dirty; once busy is back at zero,
        // requests set dirty directly.
        if (st->asyncLatched)
            is->busy.fetch_sub(1);
    }
    st->cancel.exchange(0);
    st->task = nullptr;
}

void passTask(GeomAnimator *x, void *, t_backgroundtask *) { pass(x); }
void passDone(GeomAnimator *x, void *, t_backgroundtask *) { finalize(x); }

// A call that comes while a task is pending does nothing, so the order is not rebuilt under the
// worker.
void updateAnim(GeomAnimator *x)
{
    GeomAnimatorState *st = x->st;
    if (st->task)
        return;
    if (st->graphDirty) {
        st->graphDirty = false;
        st->ordered.clear();
        // Shared by all clients, so an interface reached from several of them is listed once.
        std::unordered_set<t_symbol *> visited;
        for (GeomInterface *i : st->clients)
            walk(st, visited, i);
    }
    if (st->ordered.empty())
        return;
    // The async attribute can change during a pass; the latched copy keeps the busy increments and
    // decrements paired.
    st->asyncLatched = st->async;
    for (GeomInterface *i : st->ordered)
        if (i->st->dirty)
            vdr_object_method(i->st->owner, geomSyms().cache_attr_state);
    if (!st->asyncLatched) {
        pass(x);
        finalize(x);
        return;
    }
    // Raised before the task can start, so that a request made during the pass lands in
    // pendingDirty and is not overwritten by finalize.
    for (GeomInterface *i : st->ordered)
        i->st->busy.fetch_add(1);
    if (backgroundtask_execute(&x->ob, nullptr, toMethod(passTask), toMethod(passDone), &st->task,
                               BACKGROUNDTASK_FLAG_MAINTHREAD)
        != ERR_NONE) {
        // The task did not start: busy is undone and dirty left alone, so the next update tries
        // again.
        for (GeomInterface *i : st->ordered)
            i->st->busy.fetch_sub(1);
        st->task = nullptr;
    }
}

// Reads the old context from animIface, so it must run before drawto is changed there. An entry
// that belongs to another animator is left in place.
void eraseDrawto(GeomAnimator *x)
{
    if (!x->animIface)
        return;
    t_symbol *old = vdr_attr_getsym(x->animIface, _vdr_sym_drawto);
    auto it = s_drawto.find(old);
    if (it != s_drawto.end() && it->second == x)
        s_drawto.erase(it);
}

// Follows a chain of nodes to the context at its end: a node drawing to a second node that draws
// to W ends at W. A node with no drawto yet is remembered, and animatorNotify resumes from it.
void follow(GeomAnimator *x, t_symbol *context)
{
    GeomAnimatorState *st = x->st;
    void *o = vdr_object_findregistered(context);
    while (o && vdr_object_classname(o) == gensym("vdr_gl_node")) {
        t_symbol *next = vdr_attr_getsym(o, _vdr_sym_drawto);
        if (!next || next == _vdr_sym_nothing) {
            st->waitedNode = o;
            vdr_object_attach(vdr_attr_getsym(o, gensym("name")), x);
            return;
        }
        context = next;
        o = vdr_object_findregistered(context);
    }
    auto known = s_drawto.find(context);
    if (known != s_drawto.end() && known->second != x && !st->mergedInto) {
        GeomAnimator *other = known->second;
        st->mergedInto = other;
        other->st->merged.push_back(x);
        // Redirecting each client's pointer makes its later join and remove calls reach the
        // surviving animator.
        for (GeomInterface *i : st->clients) {
            i->st->animator = other;
            other->st->clients.push_back(i);
        }
        st->clients.clear();
        st->ordered.clear();
        other->st->graphDirty = true;
        defer_low(x, toMethod(freeImplicitLater), nullptr, 0, nullptr);
        return;
    }
    if (x->animIface)
        eraseDrawto(x);
    else
        x->animIface = vdr_object_new(gensym("vdr_anim_animator"), x);
    vdr_attr_setsym(x->animIface, _vdr_sym_drawto, context);
    s_drawto[context] = x;
}

t_zov_err animatorNotify(GeomAnimator *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    GeomAnimatorState *st = x->st;
    if (!st || msg != _vdr_sym_attr_modified || !data || !sender)
        return ERR_NONE;
    if (sender != st->implicit && sender != st->waitedNode)
        return ERR_NONE;
    if (reinterpret_cast<t_attr *>(data)->name != _vdr_sym_drawto)
        return ERR_NONE;
    t_symbol *context = vdr_attr_getsym(sender, _vdr_sym_drawto);
    if (!context || context == _vdr_sym_nothing)
        return ERR_NONE;
    if (sender == st->waitedNode) {
        // Detached first because follow may attach to a further node that is still waiting.
        vdr_object_detach(vdr_attr_getsym(sender, gensym("name")), x);
        st->waitedNode = nullptr;
    }
    follow(x, context);
    return ERR_NONE;
}

} // namespace

void vdr_geom_animator_initclass()
{
    if (s_class)
        return;
    void *c = vdr_class_new("vdr_geom_animator", toMethod(animatorNew), toMethod(animatorFree), sizeof(GeomAnimator),
                            VDR_METHOD_PRIVATE, 0);
    s_class = static_cast<t_class *>(c);
    vdr_class_addinterface(c, vdr_class_findbyname(gensym("vdr_anim_animator")), long(offsetof(GeomAnimator, animIface)),
                           0);
    vdr_class_addmethod(c, toMethod(animatorNotify), "notify", VDR_METHOD_PRIVATE, 0);
    vdr_class_addmethod(c, toMethod(updateAnim), "update_anim", VDR_METHOD_PRIVATE, 0);
    vdr_class_register(c);
}

// Works only while #P is bound to a patcher; otherwise returns null and the interface has no
// animator.
GeomAnimator *vdr_geom_animator_addclient(GeomInterface *x)
{
    void *patcher = gensym("#P")->s_thing;
    if (!patcher)
        return nullptr;
    GeomAnimator *a;
    auto it = s_patchers.find(patcher);
    if (it != s_patchers.end()) {
        a = it->second;
    } else {
        a = static_cast<GeomAnimator *>(vdr_object_new(gensym("vdr_geom_animator")));
        if (!a)
            return nullptr;
        a->st->patcher = patcher;
        s_patchers[patcher] = a;
    }
    // The patcher map still names the merged animator, so go on to the one that took its clients.
    if (a->st->mergedInto)
        a = a->st->mergedInto;
    a->st->clients.push_back(x);
    a->st->graphDirty = true;
    return a;
}

// Removing the last client frees the animator and those merged into it, so a must not be used
// after that.
void vdr_geom_animator_removeclient(GeomAnimator *a, GeomInterface *x)
{
    GeomAnimatorState *st = a->st;
    auto before = st->clients.size();
    eraseValue(st->clients, x);
    if (st->clients.size() != before)
        st->graphDirty = true;
    eraseValue(st->ordered, x);
    if (!st->clients.empty())
        return;
    eraseDrawto(a);
    for (GeomAnimator *m : st->merged) {
        s_patchers.erase(m->st->patcher);
        vdr_object_free(m);
    }
    st->merged.clear();
    s_patchers.erase(st->patcher);
    vdr_object_free(a);
}

void vdr_geom_animator_join(GeomAnimator *a)
{
    if (!a->st->task)
        return;
    a->st->cancel.exchange(1);
    // Raises the cancel flag on meshes being worked on, so a long computation can end before its
    // interface is done.
    for (GeomInterface *i : a->st->clients)
        vdr_geom_interface_cancel(i);
    // Runs the completion too, so the pass is finalised when this returns.
    backgroundtask_join_object(&a->ob);
}

void vdr_geom_animator_graph_dirty(GeomAnimator *a) { a->st->graphDirty = true; }

// An order can hold interfaces that are not clients of its animator, because walk follows sources
// wherever they live; hence the search through all live animators.
void vdr_geom_animator_forget(GeomInterface *x)
{
    for (GeomAnimator *a : s_live) {
        auto before = a->st->ordered.size();
        eraseValue(a->st->ordered, x);
        if (a->st->ordered.size() != before)
            a->st->graphDirty = true;
    }
}

} // namespace jutil
