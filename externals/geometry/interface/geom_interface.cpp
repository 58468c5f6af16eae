/*
 * Copies an operator's input geometries into outputs of its own and has the owner object compute
 * on those copies. Connections are kept by name in one table per inlet, and changing them marks
 * both the animator's graph and the interface. In a pass the animator calls do_geometry, which
 * resolves the names and fills inlets[0] with the outputs that need work, then do_compute, which
 * sends them to the owner. Recompute requests go through geomInterfaceRequestDirty, which parks
 * them while an async pass is running. Output 0 lives as long as the interface; further outputs
 * come and go with the inputs.
 */
#include "externals/geometry/interface/geom_interface.h"

#include "externals/geometry/interface/geom_animator.h"
#include "externals/geometry/value/geom_op.h"
#include "externals/geometry/value/geom_syms.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/clock.h"
#include "zov/dispatch.h"
#include "zov/obex.h"
#include "zov/qelem.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace jutil {

namespace {

t_class *s_class = nullptr;

constexpr long kUserHidden = VDR_ATTR_GET_OPAQUE_USER | VDR_ATTR_SET_OPAQUE_USER;
// Users may read the name but not set it.
constexpr long kNameFlags = VDR_ATTR_GET_DEFER_LOW | VDR_ATTR_SET_OPAQUE_USER;

GeomObject *newGeometry() { return static_cast<GeomObject *>(vdr_object_new(gensym("vdr_geometry"))); }

// Method arguments and results are untyped pointers, so inlet numbers and truth values travel
// inside the pointer itself; zero becomes null, which callers read as false.
void *asPtr(long v) { return reinterpret_cast<void *>(std::intptr_t(v)); }
long asLong(void *p) { return long(reinterpret_cast<std::intptr_t>(p)); }

// Tests against the size of the arrays, not inlet_count, so an accepted index fits the tables even
// when the operator declares fewer inlets.
bool validInlet(long inlet) { return inlet >= 0 && inlet < kGeomMaxInlets; }

// A changed connection affects both the order of the pass and this operator's result, so both are
// marked.
void markSourceChange(GeomInterface *x)
{
    if (x->st->animator)
        vdr_geom_animator_graph_dirty(x->st->animator);
    geomInterfaceRequestDirty(x);
}

auto findSource(std::vector<std::pair<t_symbol *, void *>> &table, t_symbol *name)
{
    return std::find_if(table.begin(), table.end(), [name](const auto &e) { return e.first == name; });
}

// A name occurs once per table. Connecting it again replaces the pointer but keeps its position,
// which matters because the first input is the one paired with output 0.
void connectSource(GeomInterface *x, t_symbol *name, void *source, long inlet)
{
    auto &table = x->st->sources[inlet];
    x->st->hasTable[inlet] = true;
    auto it = findSource(table, name);
    if (it != table.end())
        it->second = source;
    else
        table.emplace_back(name, source);
    markSourceChange(x);
}

// Returns false and marks nothing when the name is not in the table, so ifaceNotify can try each
// inlet without causing a recompute.
bool removeSource(GeomInterface *x, t_symbol *name, long inlet)
{
    auto &table = x->st->sources[inlet];
    auto it = findSource(table, name);
    if (!x->st->hasTable[inlet] || it == table.end())
        return false;
    table.erase(it);
    markSourceChange(x);
    return true;
}

// Output 0 stays because the interface took its name from it. Callers clear outputMap first, as
// its entries would otherwise point at freed geometries.
void freeExtraOutputs(GeomInterfaceState *st)
{
    for (std::size_t i = 1; i < st->outputs.size(); ++i)
        vdr_object_free(st->outputs[i]);
    st->outputs.resize(1);
}

void clearInletLists(GeomInterfaceState *st)
{
    for (auto &l : st->inlets)
        l.clear();
}

// A found box is cached, but a failed lookup is not, so an owner that gets its box later is still
// picked up.
void *boxOf(GeomInterface *x)
{
    if (!x->st->boxLooked) {
        t_object *box = nullptr;
        object_obex_lookup(x->st->owner, gensym("zovwrapper"), &box);
        x->st->box = box;
        x->st->boxLooked = box != nullptr;
    }
    return x->st->box;
}

t_object *patcherBoxOf(void *box)
{
    t_object *b = nullptr;
    if (box)
        object_obex_lookup(box, gensym("#B"), &b);
    return b;
}

// Enabled, non-empty geometries of the sources of one table, in its order.
GeomList inputList(const std::vector<std::pair<t_symbol *, void *>> &table)
{
    GeomList out;
    for (const auto &[name, source] : table) {
        (void)source;
        // Resolved by name on each pass instead of through the stored pointer, so a source that
        // has since been freed is skipped.
        void *o = vdr_object_findregistered(name);
        if (!o || vdr_attr_getlong(o, gensym("enable")) == 0)
            continue;
        if (isGeomObject(o)) {
            auto *g = static_cast<GeomObject *>(o);
            if (!g->op->isEmpty())
                out.push_back(g);
            continue;
        }
        // An operator answers with its whole list, so one connection can bring several inputs:
        // three outputs of which one is empty add two.
        auto *list = static_cast<GeomList *>(vdr_object_method(o, gensym("getoutputlist")));
        if (!list)
            continue;
        for (GeomObject *g : *list)
            if (!g->op->isEmpty())
                out.push_back(g);
    }
    return out;
}

// Pairs each input with an output by name and queues the outputs that need work. Inputs a and b
// give a output 0 and b a new one; if later only b is dirty, only b's output is copied and queued.
// Expects do_geometry to have cleared seen and the inlet lists.
void buildComputeList(GeomInterface *x, const GeomList &inputs)
{
    GeomInterfaceState *st = x->st;
    // For types 3 and 4 one dirty input puts all of them to work again, since dirty on the
    // interface forces the copy below for each input.
    if (!st->dirty && (x->geomoptype == 3 || x->geomoptype == 4))
        for (GeomObject *in : inputs)
            if (in->op->isDirty()) {
                st->dirty = true;
                break;
            }
    // A different first input drops all pairings so that it can take output 0. With a, b turned
    // into b, a, the extra output is freed, b gets output 0 and a gets a new one.
    if (st->firstInput != _vdr_sym_nothing && !inputs.empty() && st->firstInput != inputs[0]->attrs.name) {
        st->outputMap.clear();
        freeExtraOutputs(st);
    }
    GeomList &compute = st->inlets[0];
    for (GeomObject *in : inputs) {
        t_symbol *name = in->attrs.name;
        if (in->op->isEmpty()) {
            vdr_object_error(boxOf(x), "error vdr_geometry %s has no data", name->s_name);
            break;
        }
        GeomObject *out;
        auto found = st->outputMap.find(name);
        if (found != st->outputMap.end()) {
            out = found->second;
        } else if (st->outputMap.empty()) {
            out = st->outputs[0];
            st->firstInput = name;
        } else {
            out = newGeometry();
            st->outputs.push_back(out);
        }
        st->outputMap[name] = out;
        if (st->dirty || in->op->isDirty() || out->op->isDirty()) {
            // Overwrites the previous result, so the owner starts from the input's data and does
            // not apply its operation twice.
            out->op->copyDataFrom(*in->op);
            compute.push_back(out);
            if (jgeom::Mesh *m = out->op->tryGetMesh())
                m->pmpMesh().cancel_requested.exchange(false);
        }
        // Recorded for unchanged inputs as well; prune would otherwise drop their outputs.
        st->seen.insert(name);
    }
}

// Drops the outputs whose input was not seen in this pass. Output 0 loses its pairing at most and
// is never freed here.
void prune(GeomInterfaceState *st)
{
    for (auto it = st->outputMap.begin(); it != st->outputMap.end();) {
        if (st->seen.count(it->first)) {
            ++it;
            continue;
        }
        GeomObject *out = it->second;
        it = st->outputMap.erase(it);
        if (out == st->outputs[0])
            continue;
        // Taken out of the list before it is freed, so outputs holds no dead pointer.
        st->outputs.erase(std::remove(st->outputs.begin(), st->outputs.end(), out), st->outputs.end());
        vdr_object_free(out);
    }
}

// ---- methods ----

void *ifaceNew(void *owner)
{
    auto *x = static_cast<GeomInterface *>(vdr_object_alloc(s_class));
    if (!x)
        return nullptr;
    x->geomoptype = 0;
    x->copy = 1;
    x->enable = 1;
    x->bypass = 0;
    x->automatic = 1;
    x->active_inlet = 0;
    x->inlet_count = 1;
    x->st = new GeomInterfaceState;
    GeomInterfaceState *st = x->st;
    st->owner = owner;
    st->ownerClass = vdr_object_classname(owner);
    // Made before the name is set, because the interface goes by the name of its output 0.
    GeomObject *out0 = newGeometry();
    st->outputs.push_back(out0);
    x->name = out0->attrs.name;
    // A lookup of the name finds the operator; the name stays bound to
    // output 0.
    vdr_object_unregister(out0);
    vdr_object_register(owner, x->name);
    st->firstInput = _vdr_sym_nothing;
    st->external.fill(_vdr_sym_nothing);
    // Inlet 0 has a table from the start; the others get theirs on their first connection.
    st->hasTable[0] = true;
    // The clock only sets the qelem, and the qelem writes progress, so the write is done from the
    // queue and not in the clock's own callback.
    st->progressClock = clock_new(x, toMethod(+[](GeomInterface *i) { qelem_set(i->st->progressQelem); }));
    st->progressQelem = qelem_new(x, toMethod(+[](GeomInterface *i) { i->st->progress = 2.0; }));
    // With no patcher the animator stays null, and the other methods test for that.
    if (gensym("#P")->s_thing)
        st->animator = vdr_geom_animator_addclient(x);
    return x;
}

} // namespace

// Does nothing unless an async pass holds busy. The flag belongs to the animator, so the rest of
// the pass stops too, not just this operator.
void vdr_geom_interface_cancel(GeomInterface *x)
{
    GeomInterfaceState *st = x->st;
    if (st->busy.load() == 0)
        return;
    if (st->animator)
        st->animator->st->cancel.exchange(1);
    // do_geometry rebuilds inlets[0] under this mutex, so the list cannot change during the loop.
    // The call waits if do_geometry is still at work on this interface.
    std::lock_guard<std::mutex> lock(st->computeMutex);
    for (GeomObject *g : st->inlets[0])
        if (jgeom::Mesh *m = g->op->tryGetMesh())
            m->pmpMesh().cancel_requested.exchange(true);
}

namespace {

// The order matters: dying is set before the join so that finalize leaves the owner alone, and the
// join comes before the outputs are freed because the worker may be using them.
void ifaceFree(GeomInterface *x)
{
    GeomInterfaceState *st = x->st;
    st->dying = true;
    vdr_geom_interface_cancel(x);
    if (st->animator && st->animator->st->task)
        vdr_geom_animator_join(st->animator);
    if (st->animator)
        vdr_geom_animator_removeclient(st->animator, x);
    vdr_geom_animator_forget(x);
    for (int i = 0; i < kGeomMaxInlets; ++i)
        if (st->external[i] != _vdr_sym_nothing)
            vdr_object_detach(st->external[i], x);
    // Unregisters only if the name still leads to this owner.
    if (vdr_object_findregistered(x->name) == st->owner)
        vdr_object_unregister(st->owner);
    for (GeomObject *g : st->outputs)
        vdr_object_free(g);
    // The clock goes before the qelem, since its callback sets the qelem.
    clock_unset(st->progressClock);
    object_free(st->progressClock);
    qelem_free(st->progressQelem);
    delete st;
    x->st = nullptr;
}

void *ifaceGetInterface(GeomInterface *x) { return x; }

// A geometry is stored as it is, any other source by its interface; a source that yields none is
// ignored. The table key is the source's name in both cases.
void ifaceConnect(GeomInterface *x, void *source, void *inlet)
{
    const long i = asLong(inlet);
    if (!source || !validInlet(i))
        return;
    void *stored = isGeomObject(source) ? source : vdr_object_method(source, gensym("getinterface"));
    if (!stored)
        return;
    connectSource(x, vdr_attr_getsym(source, gensym("name")), stored, i);
}

void ifaceDisconnect(GeomInterface *x, void *source, void *inlet)
{
    const long i = asLong(inlet);
    if (source && validInlet(i))
        removeSource(x, vdr_attr_getsym(source, gensym("name")), i);
}

// Looks through the declared inlets, so a geometry already connected to one is not added a second
// time by message.
bool knownSource(GeomInterface *x, t_symbol *name)
{
    for (long i = 0; i < x->inlet_count && i < kGeomMaxInlets; ++i)
        if (x->st->hasTable[i] && findSource(x->st->sources[i], name) != x->st->sources[i].end())
            return true;
    return false;
}

// Connects a geometry by name at the active inlet. Each inlet holds one such external geometry,
// and a new one takes the place of the old.
void ifaceVdrGeometry(GeomInterface *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return;
    t_symbol *name = atom_getsym(av);
    if (!geomObjectOf(name) || knownSource(x, name))
        return;
    void *registered = vdr_object_findregistered(name);
    if (!registered)
        return;
    // An active_inlet outside the tables, such as -1, falls back to inlet 0.
    const long inlet = validInlet(x->active_inlet) ? long(x->active_inlet) : 0;
    t_symbol *previous = x->st->external[inlet];
    if (previous != _vdr_sym_nothing) {
        if (vdr_object_findregistered(previous))
            removeSource(x, previous, inlet);
        vdr_object_detach(previous, x);
    }
    x->st->external[inlet] = name;
    // Attached so that ifaceNotify hears when the geometry is freed.
    vdr_object_attach(name, x);
    connectSource(x, name, registered, inlet);
}

// Marks the operator as due and computes nothing itself; the work is done in the animator's next
// pass.
void ifaceOutput(GeomInterface *x, t_symbol *, long, t_atom *)
{
    if (x->automatic)
        geomInterfaceRequestDirty(x);
}

void ifaceCancelMessage(GeomInterface *x, t_symbol *, long, t_atom *) { vdr_geom_interface_cancel(x); }

void ifaceNotifyOutput(GeomInterface *x)
{
    // A type 4 operator announces its joined geometries; when bypassed it announces the plain
    // copies instead.
    const GeomList &list = x->geomoptype == 4 && !x->bypass ? x->st->joinOutputs : x->st->outputs;
    std::vector<t_atom> names(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        atom_setsym(&names[i], list[i]->attrs.name);
    t_atomarray *aa = atomarray_new(long(names.size()), names.data());
    vdr_object_notify(x->st->owner, geomSyms().geomlist, aa);
    // The array belongs to this method and is released as soon as the notification has returned.
    object_free(aa);
}

void ifaceNotifyReset(GeomInterface *) {}

void *ifaceAccepts(GeomInterface *, void *kind) { return asPtr(asLong(kind) == geom_kind::surface); }
void *ifaceTrue(GeomInterface *) { return asPtr(1); }
void *ifaceFalse(GeomInterface *) { return nullptr; }
void *ifaceOutType(GeomInterface *) { return geomSyms().vdr_geometry; }
void ifaceDirtyGeom(GeomInterface *x) { geomInterfaceRequestDirty(x); }

// Returns a pointer to the interface's own list, not a copy. For type 4 the joined list is seeded
// with output 0 when empty, so a caller finds at least one entry.
void *ifaceOutputList(GeomInterface *x)
{
    if (x->geomoptype == 4 && !x->bypass) {
        if (x->st->joinOutputs.empty())
            x->st->joinOutputs.push_back(x->st->outputs[0]);
        return &x->st->joinOutputs;
    }
    return &x->st->outputs;
}

// Null for an index outside the tables. Index 0 gives the outputs queued for work, while higher
// ones give the geometries of the sources themselves.
void *ifaceInputList(GeomInterface *x, void *index)
{
    const long i = asLong(index);
    return validInlet(i) ? &x->st->inlets[i] : nullptr;
}

const char *ifaceInletAssist(GeomInterface *, void *) { return "geometry input"; }
const char *ifaceOutletAssist(GeomInterface *, void *index) { return asLong(index) ? "dumpout" : "geometry output"; }

// Reacts to a freed sender by removing its name from each declared inlet, then from the external
// slots so that ifaceFree does not detach from it later.
t_zov_err ifaceNotify(GeomInterface *x, t_symbol *sender, t_symbol *msg, void *, void *)
{
    if (msg != _vdr_sym_free || !sender)
        return ERR_NONE;
    for (long i = 0; i < x->inlet_count && i < kGeomMaxInlets; ++i)
        removeSource(x, sender, i);
    for (t_symbol *&e : x->st->external)
        if (e == sender)
            e = _vdr_sym_nothing;
    return ERR_NONE;
}

// The setting lives on the animator, so all its clients share one value; without an animator it
// reads 0.
t_zov_err asyncGet(GeomInterface *x, void *, long *ac, t_atom **av)
{
    if (!ac || !av)
        return ERR_BAD_POINTER;
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != ERR_NONE)
        return ERR_FAILED;
    atom_setlong(*av, x->st->animator ? x->st->animator->st->async : 0);
    return ERR_NONE;
}

// Takes effect with the next pass, because updateAnim latches the value when it starts one.
t_zov_err asyncSet(GeomInterface *x, void *, long ac, t_atom *av)
{
    if (x->st->animator && ac > 0 && av)
        x->st->animator->st->async = atom_getlong(av) != 0;
    return ERR_NONE;
}

void addAttr(void *c, const char *name, const char *type, long flags, std::size_t offset, method get = nullptr,
             method set = nullptr)
{
    vdr_class_addattr(c, offsetAttr(name, type, flags, get, set, long(offset)));
}

void markGeomAttribute(void *c, const char *name)
{
    class_attr_addattr_parse(static_cast<t_class *>(c), gensym(name), "vdrgeomattribute", gensym("long"), 0, "1");
}

} // namespace

// While busy is raised, finalize will overwrite dirty, so the request is parked in pendingDirty. A
// change made halfway through a pass sets pendingDirty, finalize moves it to dirty, and the next
// pass recomputes.
void geomInterfaceRequestDirty(GeomInterface *x)
{
    if (x->st->busy.load() != 0)
        x->st->pendingDirty = true;
    else
        x->st->dirty = true;
}

// Attached to attributes whose value affects the result: setting one sends dirtygeom, which
// requests a recompute.
t_zov_err vdr_geom_interface_attr_filter(void *x, void *, long, t_atom *)
{
    vdr_object_method(x, geomSyms().dirtygeom);
    return ERR_NONE;
}

// Registers the classes on first use; later calls find them in place.
void *geomInterfaceNew(void *owner)
{
    vdr_geom_interface_init();
    return vdr_object_new(gensym("vdr_geom_interface"), owner);
}

// Takes either an interface or an operator that hands out its interface through getinterface. Null
// gives null.
GeomInterface *geomInterfaceOf(void *o)
{
    if (!o)
        return nullptr;
    if (vdr_object_classname(o) == gensym("vdr_geom_interface"))
        return static_cast<GeomInterface *>(o);
    return static_cast<GeomInterface *>(vdr_object_method(o, gensym("getinterface")));
}

// do_geometry calls this in each pass while the operator is disabled or has no input. isReset lets
// only the first call act; without it the operator would be dirty again in each pass.
void vdr_geom_interface_reset(GeomInterface *x)
{
    GeomInterfaceState *st = x->st;
    if (st->isReset)
        return;
    st->outputMap.clear();
    freeExtraOutputs(st);
    st->outputs[0]->op->reset();
    clearInletLists(st);
    st->dirty = true;
    st->resetNotifyPending = true;
    st->isReset = true;
}

void vdr_geom_interface_do_geometry(GeomInterface *x)
{
    GeomInterfaceState *st = x->st;
    std::lock_guard<std::mutex> lock(st->computeMutex);
    if (!x->enable) {
        vdr_geom_interface_reset(x);
        return;
    }
    // Type 1 computes right here, under the lock, and returns before any inputs are gathered.
    if (x->geomoptype == 1) {
        if (st->dirty) {
            vdr_object_method(st->owner, geomSyms().compute);
            st->computed = true;
        }
        return;
    }
    st->seen.clear();
    GeomList inputs = inputList(st->sources[0]);
    if (inputs.empty()) {
        vdr_geom_interface_reset(x);
        return;
    }
    st->resetNotifyPending = false;
    st->isReset = false;
    clearInletLists(st);
    // With 3 inputs and 2 outputs the operator becomes dirty and buildComputeList adds a third
    // output. With 1 input and 3 outputs, prune frees those no longer paired.
    const bool countsDiffer = inputs.size() != st->outputs.size();
    if (countsDiffer)
        st->dirty = true;
    // Has to come before buildComputeList: a dirty geometry on a side inlet sets dirty, which
    // makes the main inputs be copied and computed again.
    for (int i = 1; i < kGeomMaxInlets; ++i) {
        if (!st->hasTable[i])
            continue;
        st->inlets[i] = inputList(st->sources[i]);
        if (!st->dirty)
            for (GeomObject *g : st->inlets[i])
                if (g->op->isDirty()) {
                    st->dirty = true;
                    break;
                }
    }
    buildComputeList(x, inputs);
    // Must follow buildComputeList, which fills the seen set that prune goes by.
    if (countsDiffer)
        prune(st);
    // Queued work counts as a change, so finalize will announce the outputs.
    if (!st->inlets[0].empty())
        st->dirty = true;
}

void vdr_geom_interface_do_compute(GeomInterface *x)
{
    GeomInterfaceState *st = x->st;
    void *owner = st->owner;
    // A join is a single message for the whole set of inputs instead of one compute per output.
    if (x->geomoptype == 4) {
        vdr_object_method(owner, gensym("computejoin"));
        st->computed = true;
        return;
    }
    for (GeomObject *out : st->inlets[0]) {
        const GeomKind kind = out->op->kind();
        // One refused kind ends the loop, so the outputs after it are not computed either.
        if (!vdr_object_method(owner, geomSyms().accepts, asPtr(kind))) {
            vdr_object_error(owner, "geom kind %s not accepted by %s", geomKindName(kind), st->ownerClass->s_name);
            return;
        }
        vdr_object_method(owner, geomSyms().compute, out->attrs.name);
        if (jgeom::Mesh *m = out->op->tryGetMesh())
            m->pmpMesh().cancel_requested.exchange(false);
        st->computed = true;
    }
}

void vdr_geom_interface_start_async(GeomInterface *x)
{
    GeomInterfaceState *st = x->st;
    void *box = boxOf(x);
    if (!box) {
        // Also makes async_finalize skip its part, as no progress was started.
        st->progressEnabled = false;
        return;
    }
    t_object *b = patcherBoxOf(box);
    if (b && st->progressEnabled) {
        // The clock fires only if the pass is still going after 100 ms; async_finalize unsets it
        // otherwise.
        clock_fdelay(st->progressClock, 100);
        st->progress = 0;
        object_method(b, gensym("startprogress"), &st->progress);
    }
}

void vdr_geom_interface_async_finalize(GeomInterface *x)
{
    GeomInterfaceState *st = x->st;
    void *box = st->box;
    t_object *b = patcherBoxOf(box);
    if (box && st->progressEnabled && b) {
        // Clock first, then qelem: in the other order the clock could set the qelem again.
        clock_unset(st->progressClock);
        qelem_unset(st->progressQelem);
        st->progress = 0;
        object_method(b, gensym("stopprogress"), &st->progress);
    }
}

// s_class doubles as the guard, so repeated calls return at once.
void vdr_geom_interface_init()
{
    if (s_class)
        return;
    void *c = vdr_class_new("vdr_geom_interface", toMethod(ifaceNew), toMethod(ifaceFree), sizeof(GeomInterface),
                            VDR_METHOD_PRIVATE, 0);
    s_class = static_cast<t_class *>(c);
    const struct {
        const char *name;
        method fn;
        long type;
    } methods[] = {
        {"getinterface", toMethod(ifaceGetInterface), VDR_METHOD_PRIVATE},
        {"connectgeomsrc", toMethod(ifaceConnect), VDR_METHOD_PRIVATE},
        {"disconnectgeomsrc", toMethod(ifaceDisconnect), VDR_METHOD_PRIVATE},
        {"vdr_geometry", toMethod(ifaceVdrGeometry), ATOM_VARARGS},
        {"output", toMethod(ifaceOutput), VDR_METHOD_DEFER_LOW},
        {"cancel", toMethod(ifaceCancelMessage), VDR_METHOD_DEFER_LOW},
        {"notify_output", toMethod(ifaceNotifyOutput), VDR_METHOD_PRIVATE},
        {"notify_reset", toMethod(ifaceNotifyReset), VDR_METHOD_PRIVATE},
        {"accepts", toMethod(ifaceAccepts), VDR_METHOD_PRIVATE},
        {"acceptsgeom", toMethod(ifaceTrue), VDR_METHOD_PRIVATE},
        {"acceptsmatrix", toMethod(ifaceFalse), VDR_METHOD_PRIVATE},
        {"getouttype", toMethod(ifaceOutType), VDR_METHOD_PRIVATE},
        {"dirtygeom", toMethod(ifaceDirtyGeom), VDR_METHOD_PRIVATE},
        {"getoutputlist", toMethod(ifaceOutputList), VDR_METHOD_PRIVATE},
        {"getinputlist", toMethod(ifaceInputList), VDR_METHOD_PRIVATE},
        {"getinletassist", toMethod(ifaceInletAssist), VDR_METHOD_PRIVATE},
        {"getoutletassist", toMethod(ifaceOutletAssist), VDR_METHOD_PRIVATE},
        {"notify", toMethod(ifaceNotify), VDR_METHOD_PRIVATE},
    };
    for (const auto &m : methods)
        vdr_class_addmethod(c, m.fn, m.name, m.type, 0);
    for (const char *name : {"output", "cancel"})
        if (t_object *mo = class_getmethod_object(s_class, gensym(name)))
            object_addattr_parse(mo, "vdrgeommethod", gensym("long"), 0, "1");

    using I = GeomInterface;
    addAttr(c, "geomoptype", "long", kUserHidden, offsetof(I, geomoptype));
    addAttr(c, "copy", "char", kUserHidden, offsetof(I, copy));
    addAttr(c, "automatic", "char", kUserHidden, offsetof(I, automatic));
    addAttr(c, "active_inlet", "long", kUserHidden, offsetof(I, active_inlet));
    addAttr(c, "inlet_count", "long", kUserHidden, offsetof(I, inlet_count));
    // These two change the result, so setting them goes through the filter and requests a
    // recompute; async below gets no filter.
    for (const auto &[name, offset] : {std::pair{"enable", offsetof(I, enable)}, std::pair{"bypass", offsetof(I, bypass)}}) {
        void *a = offsetAttr(name, "char", kGeomAttrFlags, nullptr, nullptr, long(offset));
        vdr_attr_addfilterset_proc(a, toMethod(vdr_geom_interface_attr_filter));
        vdr_class_addattr(c, a);
    }
    // The offset of 0 is not used for storage here, as both accessors go to the animator.
    vdr_class_addattr(c, offsetAttr("async", "long", kGeomAttrFlags, toMethod(asyncGet), toMethod(asyncSet), 0));
    addAttr(c, "name", "symbol", kNameFlags, offsetof(I, name));
    for (const char *name : {"enable", "bypass", "async"}) {
        classAttrStyle(c, name, "onoff");
        markGeomAttribute(c, name);
    }
    markGeomAttribute(c, "name");
    vdr_class_register(c);

    VdrGeom::initVidraClass();
    // ifaceNew reaches the animator class through addclient, so it is registered before the first
    // interface is made.
    vdr_geom_animator_initclass();
}

} // namespace jutil
