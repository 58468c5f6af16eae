/*
 * Registers two operator classes that connect geometries with dictionaries and matrices. The first
 * keeps incoming data as pending input under a mutex, and its compute method turns that input into
 * the output geometry once. The second writes one dictionary per mesh in compute(); notifyOutput()
 * then gathers them into a single registered dictionary and sends a notification with its name.
 * Two hash tables carry the dictionaries between passes: fresh_ collects the current pass,
 * published_ holds what the registered dictionary points at.
 */
#include "externals/geometry/convert/geom_io_ops.h"

#include "externals/geometry/convert/geom_dict.h"
#include "externals/geometry/interface/geom_interface.h"
#include "externals/geometry/value/geom_syms.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/dataobj.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <utility>
#include <vector>

namespace jutil {

namespace {

using TG = VdrObjectWrapper<ToGeomOp, ToGeomAttrs>;
using TD = VdrObjectWrapper<ToDictOp, ToDictAttrs>;

VdrGeom *outputOf(void *op) { return geometryOf(vdr_attr_getsym(op, gensym("name"))); }

// An attribute without a setter of its own gets the interface's shared filter. One with a setter
// has to report the change itself, as togeomSetType does with dirtygeom.
void addAttr(void *c, const char *name, const char *type, long offset, method set = nullptr)
{
    void *attr = offsetAttr(name, type, kGeomAttrFlags, nullptr, set, offset);
    if (!set)
        vdr_attr_addfilterset_proc(attr, toMethod(vdr_geom_interface_attr_filter));
    vdr_class_addattr(c, attr);
}

} // namespace

// ---- vdr_geom_togeom

ToGeomOp::~ToGeomOp()
{
    // A clone that convert() did not take is still owned here.
    if (pendingDict_)
        object_free(pendingDict_);
}

jc::Result<void> ToGeomOp::init()
{
    if (auto *gi = static_cast<GeomInterface *>(wrapper_->iface))
        gi->geomoptype = 1;
    return {};
}

bool ToGeomOp::takeMatrix(t_symbol *name)
{
    // Copied before the lock, so that a refused object changes nothing.
    GeomMatrix copy = GeomMatrix::fromVdrMatrix(GeomMatrix::matrixOf(vdr_object_findregistered(name)));
    if (copy.isEmpty())
        return false;
    std::lock_guard<std::mutex> lock(mutex_);
    converter_.setPending(std::move(copy));
    // The latest message wins. A dictionary clone still waiting stays in pendingDict_, is passed
    // over by convert(), and is freed by the next takeDictionary() or the destructor.
    source_ = Source::matrix;
    return true;
}

// Works on a clone that belongs to this operator, so the named dictionary may change or vanish
// before convert() runs. Without a clone there is no source. The target kind turns to surface
// because a dictionary is read into a mesh.
void ToGeomOp::takeDictionary(t_symbol *name)
{
    t_dictionary *clone = dictobj_findregistered_clone(name);
    std::lock_guard<std::mutex> lock(mutex_);
    converter_.setTargetKind(geom_kind::surface);
    if (pendingDict_)
        object_free(pendingDict_);
    pendingDict_ = clone;
    source_ = clone ? Source::dictionary : Source::none;
}

bool ToGeomOp::setKind(t_symbol *kind)
{
    // The value none doubles as the marker for an unknown name, so the converter keeps its kind
    // unless one of the three names matches.
    GeomKind k = geom_kind::none;
    if (kind == gensym("matrix"))
        k = geom_kind::matrix;
    else if (kind == gensym("points"))
        k = geom_kind::points;
    else if (kind == gensym("surface"))
        k = geom_kind::surface;
    if (k == geom_kind::none) {
        vdr_object_error(wrapper_, "Invalid geometry kind: %s", kind ? kind->s_name : "");
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    converter_.setTargetKind(k);
    return true;
}

GeomKind ToGeomOp::targetKind()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return converter_.targetKind();
}

jc::Result<void> ToGeomOp::convert()
{
    VdrGeom *out = outputOf(wrapper_);
    std::lock_guard<std::mutex> lock(mutex_);
    // Taking the source out makes an input count once: a second compute without new input succeeds
    // and leaves the geometry alone.
    const Source s = std::exchange(source_, Source::none);
    if (s == Source::none || !out)
        return {};
    if (s == Source::dictionary) {
        // Moved out of the member before the build, so it is freed once, below, and the destructor
        // finds null.
        t_dictionary *d = std::exchange(pendingDict_, nullptr);
        auto r = buildMeshFromDict(*out, d);
        if (d)
            object_free(d);
        return r;
    }
    return converter_.convertMatrix(*out);
}

namespace {

t_symbol *firstSym(long ac, t_atom *av) { return ac > 0 && atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av) : nullptr; }

void togeomMatrix(TG *x, t_symbol *, long ac, t_atom *av)
{
    // A message that is empty or starts with a number is ignored, and a refused matrix triggers no
    // output.
    if (t_symbol *name = firstSym(ac, av)) {
        if (x->op->takeMatrix(name))
            vdr_object_method_typed(x, geomSyms().output, 0, nullptr, nullptr);
    }
}

void togeomDictionary(TG *x, t_symbol *, long ac, t_atom *av)
{
    if (t_symbol *name = firstSym(ac, av)) {
        x->op->takeDictionary(name);
        vdr_object_method_typed(x, geomSyms().output, 0, nullptr, nullptr);
    }
}

void togeomCompute(TG *x)
{
    auto r = x->op->convert();
    if (!r)
        vdr_object_error(x, "%s", r.error().message.c_str());
}

t_zov_err togeomSetType(TG *x, void *, long ac, t_atom *av)
{
    t_symbol *kind = ac > 0 ? atom_getsym(av) : _vdr_sym_nothing;
    x->op->setKind(kind);
    x->attrs.type = kind;
    vdr_object_method(x, geomSyms().dirtygeom);
    return ERR_NONE;
}

// Method results travel as pointers, so 1 and null stand for yes and no.
void *answerTrue(TG *) { return reinterpret_cast<void *>(1); }
void *answerFalse(TG *) { return nullptr; }
const char *togeomInletAssist(TG *, void *) { return "matrix or dictionary to convert"; }

} // namespace

void vdr_geom_togeom_init()
{
    void *c = geomOpClassNew<ToGeomOp, ToGeomAttrs>("vdr_geom_togeom", false);
    addAttr(c, "type", "symbol", attrOffset<TG>(offsetof(ToGeomAttrs, type)), toMethod(togeomSetType));
    classAttrStyle(c, "type", "enum");
    classAttrLabel(c, "type", "Type");
    // These names must match the ones setKind() compares with, since it refuses others.
    class_attr_addattr_parse(static_cast<t_class *>(c), gensym("type"), "enumvals", gensym("atom"), 0,
                             "surface points matrix");
    class_attr_addattr_parse(static_cast<t_class *>(c), gensym("type"), "basic", gensym("long"), 0, "1");
    vdr_class_addmethod(c, toMethod(togeomMatrix), "vdr_matrix", ATOM_VARARGS, 0);
    vdr_class_addmethod(c, toMethod(togeomDictionary), "dictionary", ATOM_VARARGS, 0);
    vdr_class_addmethod(c, toMethod(togeomCompute), "compute", VDR_METHOD_PRIVATE, 0);
    vdr_class_addmethod(c, toMethod(answerTrue), "acceptsmatrix", VDR_METHOD_PRIVATE, 0);
    vdr_class_addmethod(c, toMethod(answerFalse), "acceptsgeom", VDR_METHOD_PRIVATE, 0);
    vdr_class_addmethod(c, toMethod(togeomInletAssist), "getinletassist", VDR_METHOD_PRIVATE, 0);
    vdr_class_register(c);
}

// ---- vdr_geom_todict

ToDictOp::ToDictOp(Wrapper *w) : GeomOp(w), published_(hashtab_new(0)), fresh_(hashtab_new(0)) {}

ToDictOp::~ToDictOp()
{
    // Unregistered before it is freed, so the name cannot lead to a dead object, and ahead of the
    // tables, whose dictionaries its geomlist points at.
    if (output_) {
        dictobj_unregister(output_);
        object_free(output_);
    }
    object_free(fresh_);
    object_free(published_);
}

// A geometry without a mesh stores nothing, so notifyOutput() falls back on its published
// dictionary, if there is one.
jc::Result<void> ToDictOp::compute(VdrGeom &g)
{
    jgeom::Mesh *mesh = g.tryGetMesh();
    if (!mesh)
        return {};
    t_dictionary *d = dictionary_new();
    ToDict::buildDictFromMesh(mesh->pmpMesh(), d, attrs().vertex_dict != 0);
    hashtab_store(fresh_, g.name(), d);
    // Set after the table holds the entry; until a first mesh is written, announce() stays silent.
    ready_.store(true);
    return {};
}

void ToDictOp::announce()
{
    if (ready_.load() && outputName_)
        vdr_object_notify(wrapper_, gensym("dictionary"), outputName_);
}

void ToDictOp::notifyOutput()
{
    const auto *list = static_cast<const GeomList *>(vdr_object_method(wrapper_, gensym("getoutputlist")));
    if (!list || list->empty())
        return;
    // Created once and then refilled, so receivers can keep using one name. Registration gets a
    // pointer to name, which is why outputName_ is read from it afterwards.
    if (!output_) {
        t_symbol *name = symbol_unique();
        output_ = dictobj_register(dictionary_new(), &name);
        outputName_ = name;
    }
    if (!output_)
        return;
    // The dictionaries the new list points at: this pass's, else the ones
    // published before for a geometry this pass left alone.
    std::vector<t_atom> listed;
    // Same order as keys below: vertices, faces, half-edges, edges.
    t_atom_long totals[4] = {0, 0, 0, 0};
    for (GeomObject *g : *list) {
        t_symbol *name = g->attrs.name;
        void *d = nullptr;
        // Say fresh_ holds A, published_ holds A and B, and the list names both. A comes from
        // fresh_; B is taken out of published_ without being freed and moves to fresh_. After the
        // swap at the end published_ holds the new A and B, and the old A goes with the old table.
        if (hashtab_lookup(fresh_, name, &d) != ERR_NONE &&
            hashtab_lookup(published_, name, &d) == ERR_NONE && d) {
            hashtab_chuckkey(published_, name);
            hashtab_store(fresh_, name, d);
        }
        if (!d)
            continue;
        listed.emplace_back();
        atom_setobj(&listed.back(), d);
        const char *keys[4] = {"vertices_size", "faces_size", "halfedges_size", "edges_size"};
        for (int k = 0; k < 4; ++k) {
            t_atom_long v = 0;
            dictionary_getlong(static_cast<t_dictionary *>(d), gensym(keys[k]), &v);
            totals[k] += v;
        }
    }
    dictionary_appendlong(output_, gensym("geomlist_size"), t_atom_long(list->size()));
    dictionary_appendlong(output_, gensym("total_vertices"), totals[0]);
    dictionary_appendlong(output_, gensym("total_faces"), totals[1]);
    dictionary_appendlong(output_, gensym("total_halfedges"), totals[2]);
    dictionary_appendlong(output_, gensym("total_edges"), totals[3]);
    // Made without the owned flag, unlike the writer's record lists: the hash tables own these
    // dictionaries, and an owning array would free them a second time.
    t_atomarray *arr = atomarray_new(long(listed.size()), listed.data());
    dictionary_appendatomarray(output_, gensym("geomlist"), reinterpret_cast<t_object *>(arr));
    // Only now may the dictionaries the old list pointed at go.
    object_free(std::exchange(published_, std::exchange(fresh_, hashtab_new(0))));
    // Comes after the swap, so receivers find the new list in place.
    announce();
}

void ToDictOp::output() { announce(); }

namespace {

void todictNotifyOutput(TD *x) { x->op->notifyOutput(); }
void todictOutput(TD *x, t_symbol *, long, t_atom *) { x->op->output(); }
void *todictOutType(TD *) { return gensym("dictionary"); }
const char *todictOutletAssist(TD *, void *index)
{
    // The outlet index arrives in the pointer itself: 0 is the dictionary outlet.
    return reinterpret_cast<std::intptr_t>(index) ? "dumpout" : "geometry dictionary";
}

} // namespace

void vdr_geom_todict_init()
{
    void *c = geomOpClassNew<ToDictOp, ToDictAttrs>("vdr_geom_todict");
    addAttr(c, "vertex_dict", "char", attrOffset<TD>(offsetof(ToDictAttrs, vertex_dict)));
    classAttrStyle(c, "vertex_dict", "onoff");
    classAttrLabel(c, "vertex_dict", "Include vertex dictionary");
    vdr_class_addmethod(c, toMethod(todictNotifyOutput), "notify_output", VDR_METHOD_PRIVATE, 0);
    vdr_class_addmethod(c, toMethod(todictOutput), "output", VDR_METHOD_DEFER_LOW, 0);
    vdr_class_addmethod(c, toMethod(todictOutType), "getouttype", VDR_METHOD_PRIVATE, 0);
    vdr_class_addmethod(c, toMethod(todictOutletAssist), "getoutletassist", VDR_METHOD_PRIVATE, 0);
    vdr_class_register(c);
}

} // namespace jutil
