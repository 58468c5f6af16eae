// The animation node: its world transform's order (translate, then z, y
// and x rotations, then scale), its defaults, and a notice on every set.
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/vidra.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Lives outside the listener, for the whole process, so a test must set it to zero before the sets
// it wants to count.
int g_modified = 0;

struct t_listener {
    t_object ob;
};

// Counts attribute changes alone; other messages the node may send pass without effect.
t_zov_err listenerNotify(t_listener *, t_symbol *, t_symbol *msg, void *, void *)
{
    if (msg == gensym("attr_modified"))
        ++g_modified;
    return ERR_NONE;
}

// Goes through void (*)(), the generic function type that compilers accept without a cast warning.
// A lambda must first become a function pointer, hence the unary plus at the call below.
template <typename F> method to_method(F f) { return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f)); }

class AnimNode : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        vidra_init();
        // The lambda can't capture c and still turn into a plain function pointer, so it finds the
        // class by name when an object is made.
        void *c = vdr_class_new("vdr_test_nodelistener", to_method(+[] {
                                    return vdr_object_alloc(vdr_class_findbyname(gensym("vdr_test_nodelistener")));
                                }),
                                nullptr, sizeof(t_listener), 0);
        vdr_class_addmethod(c, to_method(listenerNotify), "notify", VDR_METHOD_PRIVATE, 0);
        vdr_class_register(c);
    }
    // Hands over all three values in one call, so one use of set3 is one set and one notice, not
    // three.
    static void set3(void *x, const char *name, float a, float b, float c)
    {
        t_atom av[3];
        atom_setfloat(av, a);
        atom_setfloat(av + 1, b);
        atom_setfloat(av + 2, c);
        object_attr_setvalueof(x, gensym(name), 3, av);
    }
    // (x, y, z, 1) through the node's world transform.
    static std::vector<float> apply(void *x, float px, float py, float pz)
    {
        // The update runs before the read, so the matrix takes in the sets made since the last
        // one.
        vdr_object_method(x, gensym("update_node"));
        long ac = 0;
        t_atom *av = nullptr;
        object_attr_getvalueof(x, gensym("worldtransform"), &ac, &av);
        EXPECT_EQ(ac, 16);
        // Sixteen zeros from the start keep the indexing below in range even if fewer values come
        // back.
        std::vector<float> m(16);
        for (long i = 0; i < 16 && i < ac; ++i)
            m[size_t(i)] = float(atom_getfloat(av + i));
        // av went in as null, so the values came back in memory obtained for this call, which the
        // caller has to release.
        if (av)
            sysmem_freeptr(av);
        // The matrix is stored column by column: the translation sits in m[12] to m[14], and x' =
        // m[0]x + m[4]y + m[8]z + m[12].
        return {m[0] * px + m[4] * py + m[8] * pz + m[12], m[1] * px + m[5] * py + m[9] * pz + m[13],
                m[2] * px + m[6] * py + m[10] * pz + m[14]};
    }
};

void expectNear(const std::vector<float> &got, std::vector<float> want)
{
    // Ends this helper before unequal sizes could make the loop read past want.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-5) << i;
}

TEST_F(AnimNode, world_transform_translates_rotates_z_y_x_then_scales)
{
    void *x = vdr_object_new(gensym("vdr_anim_node"));
    ASSERT_NE(x, nullptr);
    expectNear(apply(x, 1, 2, 3), {1, 2, 3});

    set3(x, "position", 1, 2, 3);
    set3(x, "rotatexyz", 0, 0, 90);
    set3(x, "scale", 2, 1, 1);
    // Scale comes first: (1, 0, 0) → (2, 0, 0), the turn about z gives (0, 2, 0), and the position
    // makes it (1, 4, 3). Scaling after the turn would give (1, 3, 3).
    expectNear(apply(x, 1, 0, 0), {1, 4, 3});

    // x first, then z: (0, 1, 0) → (0, 0, 1) → (0, 0, 1).
    set3(x, "position", 0, 0, 0);
    set3(x, "scale", 1, 1, 1);
    set3(x, "rotatexyz", 90, 0, 90);
    expectNear(apply(x, 0, 1, 0), {0, 0, 1});
    vdr_object_free(x);
}

TEST_F(AnimNode, every_set_is_announced)
{
    void *x = vdr_object_new(gensym("vdr_anim_node"));
    t_symbol *name = object_attr_getsym(x, gensym("name"));
    ASSERT_EQ(vdr_object_findregistered(name), x);
    void *l = vdr_object_new(gensym("vdr_test_nodelistener"));
    vdr_object_attach(name, l);
    // Reset after attaching, so the two sets below are all that is counted.
    g_modified = 0;
    set3(x, "position", 1, 1, 1);
    set3(x, "scale", 1, 1, 1);
    EXPECT_EQ(g_modified, 2);
    // The listener is detached while it still exists; freeing it first would leave the node's name
    // tied to a dead client.
    vdr_object_detach(name, l);
    vdr_object_free(l);
    vdr_object_free(x);
    EXPECT_EQ(vdr_object_findregistered(name), nullptr);
}

} // namespace
