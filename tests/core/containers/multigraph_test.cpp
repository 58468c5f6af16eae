#include "core/containers/multigraph.h"

#include "core/object/dispatch.h"
#include "support/kernel_fixture.h"
#include "zov/class.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

namespace {

class Multigraph : public testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
};

TEST_F(Multigraph, start_up_registers_the_graph_class)
{
    t_class *c = class_findbyname(gensym("nobox"), gensym("graph"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->c_newmess->m_fun, fn_cast<method>(multigraph_new));
    EXPECT_EQ(c->c_newmess->m_type[0], ATOM_VARARGS);
    EXPECT_EQ(c->c_freefun, fn_cast<method>(multigraph_free));
    EXPECT_NE(gensym("add"), nullptr);
    multigraph_initclass();
    EXPECT_EQ(class_findbyname(gensym("nobox"), gensym("graph")), c) << "made once";
}

TEST_F(Multigraph, a_new_graph_is_empty_and_keeps_its_owner_and_flags)
{
    t_object owner{};
    for (bool through_class : {false, true}) {
        SCOPED_TRACE(through_class ? "object_new" : "multigraph_new");
        auto *g = static_cast<t_multigraph *>(
            through_class ? object_new(gensym("nobox"), gensym("graph"), &owner, static_cast<t_atom_long>(7))
                          : multigraph_new(&owner, 7));
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(object_classname(g), gensym("graph"));
        EXPECT_EQ(g->m_owner, &owner);
        EXPECT_EQ(g->m_flags, 7);
        for (t_linklist *list : {g->m_nodes, g->m_edges, g->m_sources, g->m_sinks}) {
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(linklist_getsize(list), 0);
        }
        object_free(g);
    }
}

int s_node_frees = 0;

void count_free(t_object *)
{
    ++s_node_frees;
}

TEST_F(Multigraph, freeing_a_graph_frees_the_nodes_it_holds_but_not_its_owner)
{
    // Until there are nodes, an object of a class of its own stands in for one.
    static t_class *node_class = class_new("mg_test_node", nullptr, fn_cast<method>(count_free), sizeof(t_object),
                                           nullptr, 0);
    auto *owner = static_cast<t_object *>(object_alloc(node_class));
    auto *node = static_cast<t_object *>(object_alloc(node_class));
    t_multigraph *g = multigraph_new(owner, 0);
    ASSERT_NE(g, nullptr);
    linklist_append(g->m_nodes, node);
    linklist_append(g->m_sources, node);
    linklist_append(g->m_sinks, node);
    s_node_frees = 0;
    object_free(g);
    EXPECT_EQ(s_node_frees, 1) << "freed by the node list alone";
    s_node_frees = 0;
    object_free(owner);
    EXPECT_EQ(s_node_frees, 1) << "the owner was left alone";
    multigraph_free(nullptr);
}

} // namespace
