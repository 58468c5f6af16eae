// The input and dictionary output operators over engine objects: matrices
// and dictionaries in by name, the target kind and its refusals, and the
// published dictionary with its counts, its list and its announcements.
#include "externals/geometry/convert/geom_io_ops.h"

#include "externals/geometry/convert/geom_dict.h"

#include "externals/geometry/interface/geom_interface.h"

#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/dataobj.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using jutil::GeomObject;
using jutil::VdrGeom;

// Messages the listener has heard, as "dictionary <name>". It is global because the notify method
// has no access to the fixture; SetUp empties it so tests do not see each other's notes.
std::vector<std::string> g_notes;

// Just the object header: the listener has no state of its own and records into g_notes.
struct t_listener {
    t_object ob;
};

// Treats data as a symbol only after the message is known to be "dictionary"; other messages are
// ignored, so their data is never read.
t_zov_err listenerNotify(t_listener *, t_symbol *, t_symbol *msg, void *, void *data)
{
    if (msg == gensym("dictionary"))
        g_notes.push_back(std::string("dictionary ") + static_cast<t_symbol *>(data)->s_name);
    return ERR_NONE;
}

// x moves the first corner only, so triangle(0) and triangle(2) differ in shape but have the same
// counts. Avoid x = 1, which would put the first two corners on the same point.
jgeom::Mesh triangle(float x)
{
    pmp::SurfaceMesh s;
    const auto a = s.add_vertex({x, 0, 0}), b = s.add_vertex({1, 0, 0}), c = s.add_vertex({0, 1, 0});
    s.add_triangle(a, b, c);
    return jgeom::Mesh(s);
}

// Fixture that drives operators the way a patch does, by messages, names and attributes. The
// classes are registered once per suite, before op() creates the first object, and objects_ keeps
// what has to be freed after each test.
class GeomIoOpsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        vidra_init();
        jutil::vdr_geom_interface_init();
        jutil::vdr_geom_togeom_init();
        jutil::vdr_geom_todict_init();
        // The unary plus turns the lambda into a plain function pointer. It cannot capture c, so
        // it finds the class again by name on each call; that name must match the one registered
        // here.
        void *c = vdr_class_new("vdr_test_dictlistener", jutil::toMethod(+[] {
                                    return vdr_object_alloc(vdr_class_findbyname(gensym("vdr_test_dictlistener")));
                                }),
                                nullptr, sizeof(t_listener), 0);
        vdr_class_addmethod(c, jutil::toMethod(listenerNotify), "notify", VDR_METHOD_PRIVATE, 0);
        vdr_class_register(c);
    }
    void SetUp() override { g_notes.clear(); }
    void TearDown() override
    {
        for (void *o : objects_)
            vdr_object_free(o);
    }

    // The fixture keeps ownership and frees the object in TearDown.
    void *op(const char *cls)
    {
        t_symbol *s = gensym(cls);
        objects_.push_back(vdr_object_new(s, s, nullptr, nullptr));
        return objects_.back();
    }
    // A registered 1-D float32 matrix of 3-plane cells.
    t_symbol *matrix(const std::vector<float> &cells, long planes = 3)
    {
        // The length follows from the data: 9 floats in 3 planes make 3 cells, 18 make 6. The size
        // of cells must be a multiple of planes, because the division drops a remainder while the
        // copy below does not.
        t_vdr_matrix_info info;
        vdr_matrix_info_default(&info);
        info.type = gensym("float32");
        info.planecount = planes;
        info.dimcount = 1;
        info.dim[0] = long(cells.size()) / planes;
        void *m = vdr_object_new(gensym("vdr_matrix"), &info);
        void *data = nullptr;
        vdr_object_method(m, _vdr_sym_getdata, &data);
        std::memcpy(data, cells.data(), cells.size() * sizeof(float));
        // A unique name per matrix lets several exist in one test without one hiding another.
        t_symbol *name = symbol_unique();
        vdr_object_register(m, name);
        objects_.push_back(m);
        return name;
    }
    // Passes the input by name, so the operator has to look the object up itself.
    static void send(void *x, const char *msg, t_symbol *name)
    {
        t_atom a;
        atom_setsym(&a, name);
        vdr_object_method_typed(x, gensym(msg), 1, &a, nullptr);
    }
    // Finds the output geometry through the operator's name attribute. The result is dereferenced
    // unchecked, so the name must belong to a geometry.
    static VdrGeom &out(void *x) { return *jutil::geometryOf(vdr_attr_getsym(x, gensym("name"))); }
    static void compute(void *x) { vdr_object_method(x, gensym("compute")); }

    std::vector<void *> objects_;
};

// Three cells, the points (0,0,0), (1,0,0) and (0,1,0), which convert to one face.
const std::vector<float> kTriangle = {0, 0, 0, 1, 0, 0, 0, 1, 0};

TEST_F(GeomIoOpsTest, togeom_converts_the_last_input_by_kind)
{
    void *x = op("vdr_geom_togeom");
    EXPECT_EQ(jutil::geomInterfaceOf(x)->geomoptype, 1);
    EXPECT_NE(vdr_object_method(x, gensym("acceptsmatrix")), nullptr);
    EXPECT_EQ(vdr_object_method(x, gensym("acceptsgeom")), nullptr);
    EXPECT_STREQ(static_cast<const char *>(vdr_object_method(x, gensym("getinletassist"), nullptr)),
                 "matrix or dictionary to convert");

    zov_test::console_capture console;
    // Names that resolve to nothing are dropped silently: the output stays empty and nothing is
    // posted.
    send(x, "vdr_matrix", gensym("no_such_matrix"));
    send(x, "dictionary", gensym("no_such_dictionary"));
    compute(x);
    EXPECT_TRUE(out(x).isEmpty());
    EXPECT_TRUE(console.texts().empty());

    // Two matrices before one compute: only the second counts.
    send(x, "vdr_matrix", matrix({0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 5, 5, 6, 5, 5, 5, 6, 5}));
    send(x, "vdr_matrix", matrix(kTriangle));
    compute(x);
    ASSERT_EQ(out(x).kind(), jutil::geom_kind::surface);
    // The first matrix has six cells and would have given two faces, so a count of one shows that
    // the second was used.
    EXPECT_EQ(out(x).tryGetMesh()->pmpMesh().n_faces(), 1u);

    vdr_attr_setsym(x, gensym("type"), gensym("points"));
    send(x, "vdr_matrix", matrix(kTriangle));
    compute(x);
    EXPECT_EQ(out(x).kind(), jutil::geom_kind::points);

    vdr_attr_setsym(x, gensym("type"), gensym("lines"));
    EXPECT_EQ(console.texts(), std::vector<std::string>{"Invalid geometry kind: lines"});
    // The attribute keeps the refused word, while the operator goes on with the last valid kind.
    // Reading the attribute therefore does not tell which kind is in force.
    EXPECT_EQ(vdr_attr_getsym(x, gensym("type")), gensym("lines"));
    using TG = jutil::VdrObjectWrapper<jutil::ToGeomOp, jutil::ToGeomAttrs>;
    EXPECT_EQ(static_cast<TG *>(x)->op->targetKind(), jutil::geom_kind::points);

    vdr_attr_setsym(x, gensym("type"), gensym("matrix"));
    send(x, "vdr_matrix", matrix(kTriangle));
    compute(x);
    EXPECT_EQ(out(x).kind(), jutil::geom_kind::matrix);
}

TEST_F(GeomIoOpsTest, togeom_reads_a_wrapped_matrix_and_nothing_that_is_no_matrix)
{
    void *x = op("vdr_geom_togeom");
    // The output operator's wrapper, found by its name, stands for its matrix.
    void *wrapper = vdr_object_new(gensym("vdr_matrix_wrapper"));
    objects_.push_back(wrapper);
    void *inner = vdr_object_method(wrapper, _vdr_sym_getmatrix);
    void *source = vdr_object_findregistered(matrix(kTriangle));
    t_vdr_matrix_info info{};
    vdr_object_method(source, _vdr_sym_getinfo, &info);
    // The inner matrix takes over type, planes and size before the data is copied, so the copy has
    // the same layout as the source.
    vdr_object_method(inner, _vdr_sym_setinfo, &info);
    vdr_object_method(inner, _vdr_sym_frommatrix, source, nullptr);
    // The name sent is the wrapper's own, not that of the matrix inside it.
    send(x, "vdr_matrix", static_cast<t_symbol *>(vdr_object_method(wrapper, gensym("getname"))));
    compute(x);
    ASSERT_EQ(out(x).kind(), jutil::geom_kind::surface);
    EXPECT_EQ(out(x).tryGetMesh()->pmpMesh().n_faces(), 1u);

    // An object under the name that answers as no matrix changes nothing:
    // the matrix sent before it is still the one converted.
    void *listener = vdr_object_new(gensym("vdr_test_dictlistener"));
    objects_.push_back(listener);
    t_symbol *notMatrix = symbol_unique();
    vdr_object_register(listener, notMatrix);
    zov_test::console_capture console;
    send(x, "vdr_matrix", matrix({0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 5, 5, 6, 5, 5, 5, 6, 5}));
    send(x, "vdr_matrix", notMatrix);
    compute(x);
    // Two faces come from the six-cell matrix. The output held one face before, so this also
    // proves that the compute converted again.
    EXPECT_EQ(out(x).tryGetMesh()->pmpMesh().n_faces(), 2u);
    EXPECT_TRUE(console.texts().empty());
    vdr_object_unregister(listener);
}

TEST_F(GeomIoOpsTest, togeom_reads_dictionaries_and_then_converts_matrices_as_surfaces)
{
    void *x = op("vdr_geom_togeom");
    // Points are asked for up front, so the surface results below can only be due to the
    // dictionary, which changes the target kind without touching the attribute.
    vdr_attr_setsym(x, gensym("type"), gensym("points"));
    t_dictionary *d = dictionary_new();
    jutil::ToDict::buildDictFromMesh(triangle(0).pmpMesh(), d, true);
    t_symbol *name = symbol_unique();
    // Work goes on with the returned pointer and the name as registration left it, since both may
    // differ from what was passed in.
    d = dictobj_register(d, &name);
    send(x, "dictionary", name);
    compute(x);
    ASSERT_EQ(out(x).kind(), jutil::geom_kind::surface);
    EXPECT_EQ(out(x).tryGetMesh()->pmpMesh().n_faces(), 1u);

    send(x, "vdr_matrix", matrix(kTriangle));
    compute(x);
    EXPECT_EQ(out(x).kind(), jutil::geom_kind::surface);
    EXPECT_EQ(vdr_attr_getsym(x, gensym("type")), gensym("points"));

    // A refused input is posted whole; the output keeps what it held.
    zov_test::console_capture console;
    // Edits the registered dictionary in place, then sends the same name again so that the reader
    // meets the missing list.
    dictionary_deleteentry(d, gensym("faces"));
    send(x, "dictionary", name);
    compute(x);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"No faces structure found"});
    EXPECT_EQ(out(x).kind(), jutil::geom_kind::surface);
    // The name is withdrawn before the dictionary is freed, so it cannot lead to freed memory.
    dictobj_unregister(d);
    object_free(d);
}

TEST_F(GeomIoOpsTest, todict_publishes_the_listed_geometries)
{
    auto *x = static_cast<jutil::VdrObjectWrapper<jutil::ToDictOp, jutil::ToDictAttrs> *>(op("vdr_geom_todict"));
    EXPECT_EQ(vdr_object_method(x, gensym("getouttype")), gensym("dictionary"));
    void *listener = vdr_object_new(gensym("vdr_test_dictlistener"));
    objects_.push_back(listener);
    vdr_object_attach(vdr_attr_getsym(x, gensym("name")), listener);

    // Nothing has been computed yet, so output() must stay silent; the same call at the end of the
    // test announces once.
    x->op->output();
    EXPECT_TRUE(g_notes.empty());

    std::vector<GeomObject *> g;
    for (int i = 0; i < 3; ++i) {
        // Three geometries, of which the middle one is left empty and never computed.
        g.push_back(static_cast<GeomObject *>(vdr_object_new(gensym("vdr_geometry"))));
        objects_.push_back(g.back());
    }
    g[0]->op->setMesh(triangle(0));
    g[2]->op->setMesh(triangle(2));
    ASSERT_TRUE(x->op->compute(*g[0]->op));
    ASSERT_TRUE(x->op->compute(*g[2]->op));
    jutil::GeomInterfaceState *st = jutil::geomInterfaceOf(x)->st;
    // The operator's own output list is set aside while the test's geometries take its place, and
    // it is put back at the end, before TearDown frees the operator.
    const jutil::GeomList own = st->outputs;
    st->outputs = {g[0], g[1], g[2]};
    vdr_object_method(x, gensym("notify_output"));
    ASSERT_EQ(g_notes, std::vector<std::string>{std::string("dictionary ") + x->op->outputName()->s_name});
    // The lookup adds a reference, which the release below gives back. The pointer stays usable
    // afterwards because the operator itself still holds this dictionary.
    t_dictionary *published = dictobj_findregistered_retain(x->op->outputName());
    ASSERT_EQ(published, x->op->outputDict());
    dictobj_release(published);

    long n = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(published, &n, &keys);
    std::vector<std::string> order;
    for (long i = 0; i < n; ++i)
        order.push_back(keys[i]->s_name);
    sysmem_freeptr(keys);
    EXPECT_EQ(order, (std::vector<std::string>{"geomlist_size", "total_vertices", "total_faces", "total_halfedges",
                                               "total_edges", "geomlist"}));
    const struct {
        const char *key;
        t_atom_long value;
    } counts[] = {{"geomlist_size", 3}, {"total_vertices", 6}, {"total_faces", 2}, {"total_halfedges", 12}, {"total_edges", 6}};
    // geomlist_size counts all three geometries, the empty one included, though the list holds two
    // dictionaries. The totals add two triangles: 2 × 3 vertices, 2 × 1 faces, 2 × 6 half-edges
    // and 2 × 3 edges.
    for (const auto &c : counts) {
        t_atom_long v = -1;
        dictionary_getlong(published, gensym(c.key), &v);
        EXPECT_EQ(v, c.value) << c.key;
    }
    // Fetches the list anew on each call, because publishing may change it. It returns the
    // dictionaries' addresses, so comparing two results tests identity, not equal content.
    auto listed = [&] {
        t_object *arr = nullptr;
        dictionary_getatomarray(published, gensym("geomlist"), &arr);
        long ac = 0;
        t_atom *av = nullptr;
        atomarray_getatoms(reinterpret_cast<t_atomarray *>(arr), &ac, &av);
        std::vector<t_dictionary *> out;
        for (long i = 0; i < ac; ++i)
            out.push_back(static_cast<t_dictionary *>(atom_getobj(av + i)));
        return out;
    };
    std::vector<t_dictionary *> before = listed();
    ASSERT_EQ(before.size(), 2u);
    EXPECT_TRUE(dictionary_hasentry(before[0], gensym("vertices")));

    // A new pass leaves the published dictionaries alone until it is published.
    x->attrs.vertex_dict = 0;
    // The attribute is written directly, so the operator has to be told to take over the new value
    // before the next compute.
    x->op->cacheAttrState();
    ASSERT_TRUE(x->op->compute(*g[0]->op));
    EXPECT_EQ(listed(), before);
    t_atom_long size = 0;
    // Reading through the old pointer confirms that the published dictionary still has its content
    // after the new pass.
    EXPECT_EQ(dictionary_getlong(before[0], gensym("vertices_size"), &size), ERR_NONE);
    EXPECT_EQ(size, 3);
    vdr_object_method(x, gensym("notify_output"));
    std::vector<t_dictionary *> after = listed();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_FALSE(dictionary_hasentry(after[0], gensym("vertices")));
    // The third geometry was not computed again, so its dictionary is reused as it is, vertices
    // included; only the first was replaced.
    EXPECT_EQ(after[1], before[1]);

    g_notes.clear();
    x->op->output();
    EXPECT_EQ(g_notes.size(), 1u);
    st->outputs = own;
    vdr_object_detach(vdr_attr_getsym(x, gensym("name")), listener);
}

} // namespace
