/*
 * Drives the patcherdomain helpers through a small box class and checks the multigraph they keep
 * for each patcher and domain. Creating a box adds a node to the graph registered under that
 * patcher, and patcher connect and disconnect messages reach the box's handlers, which turn cords
 * into edges. The tests then read nodes, edges and registrations directly from the shared graph.
 * The kernel and the box class have to be set up before a box is made. Later tests cover the inlet
 * proxies, the typed outlets and the registration of classes in a domain's own name space.
 */
#include "zov/multigraph.h"

#include "core/object/messages/dispatch.h"
#include "core/object/messages/outlet.h"
#include "patcher/cords/jpatchline.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/inlet.h"
#include "zov/jbox.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zov_test::box_dictionary;
using zov_test::console_capture;
using zov_test::patcher_fixture;

// Equal text gives the same symbol pointer, so the handlers below can compare names with ==.
t_symbol *s(const char *text)
{
    return gensym(text);
}

// The graph is registered under this name, and the query handlers answer only to it.
const char *kDomain = "zovtest_domain";

// A box of a domain: one node with two inlets and two outlets, its ports
// served by that node, its cords kept by the ready-made handlers.
struct domain_box {
    // Has to stay first: the code casts between domain_box, t_jbox and t_object pointers, which
    // works only while they share one address.
    t_jbox box;
    // Made by patcherdomain_node_new and given back in domain_free. The node points back at the
    // box but does not own it.
    t_multinode *node;
    // Filled in by patcherdomain_node_new. Boxes of one patcher share this pointer, so it goes
    // stale once the last of their nodes is freed.
    t_multigraph *graph;
};

// The answer travels in rv; the return value is only the error code.
t_zov_err domain_getdomain(domain_box *, t_symbol *, long, t_atom *, t_atom *rv)
{
    atom_setsym(rv, s(kDomain));
    return ERR_NONE;
}

// For another domain name rv is left as it came, still with ERR_NONE, so the caller sees no graph
// rather than an error. The count is tested before av is read.
t_zov_err domain_getmultigraph(domain_box *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    if (ac > 0 && atom_getsym(av) == s(kDomain))
        atom_setobj(rv, x->graph);
    return ERR_NONE;
}

// Asks for at least three arguments but reads only the name: a single node serves all ports of
// this box, so the remaining arguments cannot change the answer.
t_zov_err domain_getmultinode(domain_box *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    if (ac > 2 && atom_getsym(av) == s(kDomain))
        atom_setobj(rv, x->node);
    return ERR_NONE;
}

// Answers 1 to allow a cord and 0 to refuse it. The ready-made check refuses a cord that would
// close a loop in the graph.
long domain_connectionaccept(domain_box *x, t_object *dst, long outlet, long inlet, void *, void *)
{
    return patcherdomain_simple_connectionaccept(&x->box.b_ob, dst, outlet, inlet);
}

// Passes the notice on unchanged. The ready-made handler adds or removes the edge, finding graph
// and node through the patcherdomain messages registered in domain_class.
long domain_patchlineupdate(domain_box *x, t_object *cord, long kind, t_object *src, long outlet, t_object *dst,
                            long inlet)
{
    return patcherdomain_simple_patchlineupdate(&x->box.b_ob, cord, kind, src, outlet, dst, inlet);
}

// Builds the box in a fixed order: box part, ports, jbox_ready, then the node.
void *domain_new(t_symbol *s_, long argc, t_atom *argv)
{
    // The class is looked up by the name the box was created with, so domain_class has to have run
    // before.
    auto *x = static_cast<domain_box *>(object_alloc(class_findbyname(_sym_box, s_)));
    if (!x)
        return nullptr;
    if (jbox_new(&x->box, JBOX_DRAWFIRSTIN, argc, argv) != ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    // Messages to the first inlet go to the box itself, so only the second inlet has to be
    // appended below.
    x->box.b_firstin = &x->box.b_ob;
    inlet_append(x, x, nullptr, nullptr);
    outlet_append(x, nullptr, nullptr);
    outlet_append(x, nullptr, nullptr);
    jbox_ready(&x->box);
    // The counts have to match the ports made above, two inlets and two outlets, since a cord's
    // port number is also the index on the node: outlet 1 is the highest one. The call also stores
    // the patcher's graph in x->graph, creating it for the first box.
    x->node = patcherdomain_node_new(&x->box.b_ob, s(kDomain), 2, 2, &x->graph);
    return x;
}

void domain_free(domain_box *x)
{
    // Freeing the box frees its cords, which leave the graph first.
    jbox_free(&x->box);
    // Has to come after jbox_free: while the cords go, their updates still ask this box for its
    // node. If this was the last node of the domain, the graph goes too, so x->graph must not be
    // used afterwards.
    patcherdomain_node_free(&x->box.b_ob, s(kDomain), x->node);
}

// Classes outlive a single test, so a second call finds the name registered and leaves it alone.
void domain_class()
{
    if (class_findbyname(_sym_box, s("domainbox")))
        return;
    t_class *c = class_new("domainbox", fn_cast<method>(domain_new), fn_cast<method>(domain_free),
                           sizeof(domain_box), nullptr, ATOM_VARARGS, 0);
    jbox_initclass(c, JBOX_DRAWFIRSTIN);
    // The three queries are registered to take atoms and a result atom, matching their t_atom *rv
    // parameter. The two cord handlers below are private methods called with plain C arguments, so
    // their signatures have to match what the caller passes.
    class_addmethod(c, fn_cast<method>(domain_getdomain), "patcherdomain_getdomain", ATOM_VARARGS_RESULT, 0);
    class_addmethod(c, fn_cast<method>(domain_getmultigraph), "patcherdomain_getmultigraph", ATOM_VARARGS_RESULT, 0);
    class_addmethod(c, fn_cast<method>(domain_getmultinode), "patcherdomain_getmultinode", ATOM_VARARGS_RESULT, 0);
    class_addmethod(c, fn_cast<method>(domain_connectionaccept), "connectionaccept", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(domain_patchlineupdate), "patchlineupdate", ATOM_PRIVATE, 0);
    class_register(_sym_box, c);
}

// The boxes an outlet's edges lead to, in list order.
std::vector<t_object *> ends_of_outlet(const t_multinode *node, long outlet)
{
    std::vector<t_object *> out;
    // Each list item is an edge; its destination node leads back to the box through m_object. List
    // order is kept because one test checks exactly that.
    for (linklistelem *e = node->m_outlets[outlet]->l_head; e; e = e->le_next)
        out.push_back(static_cast<t_object *>(static_cast<t_multiedge *>(e->le_item)->e_dst->m_object));
    return out;
}

// Gives each test its own patcher, and so its own graph, while the box class is registered once
// for the suite.
class patcherdomain_test : public ::testing::Test {
protected:
    // The kernel has to be up before symbols and classes can be made.
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        domain_class();
    }

    domain_box *box_at(patcher_fixture &in, double x, double y)
    {
        // The position matters beyond layout, because outlet edges are sorted by where their cords
        // end. The size is the same for each box, 50 by 20.
        std::string rect = std::to_string(x) + " " + std::to_string(y) + " 50 20";
        // The cast holds because the class allocates sizeof(domain_box) and the box part sits at
        // its start.
        return reinterpret_cast<domain_box *>(in.make("domainbox", box_dictionary({{"patching_rect", rect}})));
    }
    domain_box *box_at(double x, double y) { return box_at(p, x, y); }

    // The patcher's "connect" or "disconnect" for one cord; its result.
    long cord_message(const char *selector, domain_box *from, long outlet, domain_box *to, long inlet)
    {
        // The patcher expects source, outlet, destination and inlet in this order. Its answer
        // comes back in rv, where 0 means the cord was made or removed.
        t_atom av[4], rv;
        atom_setobj(av, from);
        atom_setlong(av + 1, outlet);
        atom_setobj(av + 2, to);
        atom_setlong(av + 3, inlet);
        object_method_typed(p.patcher(), s(selector), 4, av, &rv);
        return atom_getlong(&rv);
    }
    long connect(domain_box *from, long outlet, domain_box *to, long inlet)
    {
        return cord_message("connect", from, outlet, to, inlet);
    }
    long disconnect(domain_box *from, long outlet, domain_box *to, long inlet)
    {
        return cord_message("disconnect", from, outlet, to, inlet);
    }

    t_multigraph *registered(patcher_fixture &in) const
    {
        // The patcher's address itself serves as the name space of the registration, which lets
        // two patchers use the same domain name without meeting.
        return static_cast<t_multigraph *>(
            object_findregistered(reinterpret_cast<t_symbol *>(in.patcher()), s(kDomain)));
    }

    static long edges(const t_multigraph *g) { return static_cast<long>(linklist_getsize(g->m_edges)); }

    patcher_fixture p;
};

TEST_F(patcherdomain_test, boxes_of_one_patcher_share_a_graph_that_goes_with_its_last_node)
{
    domain_box *a = box_at(10, 10), *b = box_at(10, 100);
    ASSERT_NE(a->node, nullptr);
    EXPECT_EQ(a->graph, b->graph);
    EXPECT_EQ(registered(p), a->graph);
    EXPECT_EQ(a->graph->m_owner, p.patcher());
    EXPECT_EQ(a->graph->m_flags, 1);
    EXPECT_EQ(a->node->m_object, a);
    EXPECT_EQ(a->node->m_flags, 1) << "the node does not own its box";
    EXPECT_EQ(linklist_getsize(a->graph->m_nodes), 2);

    // Same domain name in a second patcher: the lookup must not find the first patcher's graph.
    patcher_fixture other;
    domain_box *elsewhere = box_at(other, 10, 10);
    EXPECT_NE(elsewhere->graph, a->graph) << "each patcher names its own graphs";

    object_free(a);
    // From here only b->graph may be read, since a is gone.
    EXPECT_EQ(registered(p), b->graph);
    EXPECT_EQ(linklist_getsize(b->graph->m_nodes), 1);
    object_free(b);
    EXPECT_EQ(registered(p), nullptr) << "the last node took the graph with it";
    domain_box *later = box_at(10, 10);
    ASSERT_NE(later->graph, nullptr);
    EXPECT_EQ(registered(p), later->graph);
    // A count of 1 shows the graph is fresh. Comparing with the old pointer would prove nothing,
    // because the address could be used again.
    EXPECT_EQ(linklist_getsize(later->graph->m_nodes), 1);
}

TEST_F(patcherdomain_test, a_box_outside_a_patcher_gets_no_node)
{
    zov_test::kernel_init();
    // A linklist is an object without a patcher, so there is nothing to register a graph under.
    t_object *loose = static_cast<t_object *>(object_new(_sym_nobox, s("linklist")));
    t_multigraph *g = nullptr;
    EXPECT_EQ(patcherdomain_node_new(loose, s(kDomain), 1, 1, &g), nullptr);
    EXPECT_EQ(g, nullptr);
    // With no patcher and no node the call simply answers 0, so a failed node_new needs no special
    // case on the way out.
    EXPECT_EQ(patcherdomain_node_free(loose, s(kDomain), nullptr), 0);
    object_free(loose);
}

TEST_F(patcherdomain_test, cords_between_domain_boxes_are_the_graph_edges)
{
    domain_box *a = box_at(10, 10), *b = box_at(10, 100);
    t_multigraph *g = a->graph;
    // Outlet 1 and inlet 0 differ on purpose: swapped port numbers would show in the edge.
    ASSERT_EQ(connect(a, 1, b, 0), 0);
    ASSERT_EQ(edges(g), 1);
    auto *edge = static_cast<t_multiedge *>(linklist_getindex(g->m_edges, 0));
    EXPECT_EQ(edge->e_src, a->node);
    EXPECT_EQ(edge->e_outlet, 1);
    EXPECT_EQ(edge->e_dst, b->node);
    EXPECT_EQ(jpatchline_cast(static_cast<t_object *>(edge->e_data)) != nullptr, true) << "the cord is the data";
    EXPECT_EQ(edge->e_flags, 1);

    ASSERT_EQ(disconnect(a, 1, b, 0), 0);
    EXPECT_EQ(edges(g), 0);
    EXPECT_EQ(b->node->m_numincoming, 0);

    // Freeing a box frees its cords, and they leave the graph first.
    domain_box *c = box_at(10, 200);
    // A chain a to b to c puts b in the middle, with one edge coming in and one going out. Freeing
    // b has to remove both, so the counters on the surviving nodes a and c fall back to 0.
    connect(a, 0, b, 0);
    connect(b, 0, c, 1);
    object_free(b);
    EXPECT_EQ(edges(g), 0);
    EXPECT_EQ(a->node->m_numoutgoing, 0);
    EXPECT_EQ(c->node->m_numincoming, 0);
}

TEST_F(patcherdomain_test, a_cord_that_closes_a_loop_is_refused_and_stays_out_of_the_graph)
{
    domain_box *a = box_at(10, 10), *b = box_at(10, 100), *c = box_at(10, 200);
    // The graph is now a to b to c; the rows below ask about further cords against it.
    ASSERT_EQ(connect(a, 0, b, 0), 0);
    ASSERT_EQ(connect(b, 0, c, 0), 0);
    struct row {
        const char *name;
        domain_box *from;
        domain_box *to;
        long accepted;
    };
    // No row adds a cord, so each is judged against the same two edges. For example c to a is
    // refused because a already reaches c through b, while a to c only adds a shortcut.
    const row rows[] = {
        {"downstream", a, c, 1},
        {"back to the start", c, a, 0},
        {"back one step", b, a, 0},
        {"to itself", a, a, 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        // The cords asked about end at inlet 1, and the existing ones at inlet 0, so a refusal
        // cannot come from a cord that is already there.
        EXPECT_EQ(patcherdomain_simple_connectionaccept(&r.from->box.b_ob, &r.to->box.b_ob, 0, 1), r.accepted);
    }
    // The same pair as the accepted downstream row, where the handler answers 1. Here the good
    // answer is 0, so the two results must not be read alike.
    EXPECT_EQ(jbox_outletcanconnecttoinlet(&a->box, &c->box, 0, 1), 0) << "the editor asks the source object";

    // Made anyway (a script, a file): the cord exists, the edge does not.
    for (domain_box *from : {c, a}) {
        SCOPED_TRACE(from == c ? "from the end" : "to itself");
        // A new capture for each round keeps the messages of one cord apart from the next.
        console_capture console;
        // The connect message still reports 0: the refusal concerns the graph and not the
        // patcher's cord.
        ASSERT_EQ(connect(from, 0, a, 1), 0);
        // A cord to itself is told to its object as source and as destination.
        std::vector<std::string> texts = console.texts();
        // The number of messages is left open, since a cord to itself reports more than once; only
        // their text is fixed.
        ASSERT_FALSE(texts.empty());
        for (const std::string &text : texts)
            EXPECT_EQ(text, "infinite loop connecting outlet 0 to (domainbox) inlet 1");
    }
    // Still the two edges made at the start, and a has no incoming edge, so neither of the forced
    // cords got in.
    EXPECT_EQ(edges(a->graph), 2);
    EXPECT_EQ(a->node->m_numincoming, 0);
    t_multinode *loop = nullptr;
    // A graph without loops gives an ordered list and leaves loop null. The list belongs to the
    // caller, who frees it below.
    t_linklist *order = multigraph_dependency_chain(a->graph, &loop);
    ASSERT_NE(order, nullptr) << "the graph stays free of loops";
    EXPECT_EQ(loop, nullptr);
    object_free(order);
}

TEST_F(patcherdomain_test, the_edges_of_an_outlet_follow_where_their_cords_end)
{
    domain_box *src = box_at(10, 10);
    domain_box *left = box_at(10, 100), *right = box_at(200, 100), *middle = box_at(100, 100),
               *middle_low = box_at(100, 200);
    // Connected in an order that differs from the expected one, so the result can only come from
    // the positions. The ends are right at x 200, middle_low at 100 and y 200, middle at 100 and y
    // 100, and left at 10.
    for (domain_box *to : {left, right, middle_low, middle})
        connect(src, 0, to, 0);
    // Greatest x first, and lower down first at the same x: the order in
    // which the outlet sends.
    EXPECT_EQ(ends_of_outlet(src->node, 0),
              (std::vector<t_object *>{&right->box.b_ob, &middle_low->box.b_ob, &middle->box.b_ob, &left->box.b_ob}));
}

TEST_F(patcherdomain_test, proxies_for_the_inlets_after_the_first)
{
    domain_box *x = box_at(10, 10);
    long before = inlet_count(x);
    // A value that is not null, so the null expected after the call must have been written by it.
    void **proxies = reinterpret_cast<void **>(1);
    patcherdomain_makeinlets(&x->box.b_ob, 1, &proxies, nullptr);
    EXPECT_EQ(proxies, nullptr);
    // Three inlets need two proxies, because the first inlet is the box's own. The array ends with
    // a null entry, so proxies[2] is null, and proxies[k] serves inlet k + 1.
    patcherdomain_makeinlets(&x->box.b_ob, 3, &proxies, nullptr);
    ASSERT_NE(proxies, nullptr);
    ASSERT_NE(proxies[0], nullptr);
    ASSERT_NE(proxies[1], nullptr);
    EXPECT_EQ(proxies[2], nullptr);
    EXPECT_EQ(inlet_count(x), before + 2);
    EXPECT_EQ(proxy_getinletptr(proxies[0]), inlet_nth(x, 1)) << "made from the highest number down";
    EXPECT_EQ(proxy_getinletptr(proxies[1]), inlet_nth(x, 2));

    // The box has a first inlet of its own: 5 inlets are 4 proxies.
    void *kept = proxies[0];
    // The last argument is the old inlet count, 3. The array may move while growing, so it is
    // passed by address, but the proxies already made keep their identity.
    patcherdomain_inlets_resize(&x->box.b_ob, 5, &proxies, 3);
    ASSERT_NE(proxies, nullptr);
    EXPECT_EQ(proxies[0], kept);
    EXPECT_NE(proxies[3], nullptr);
    EXPECT_EQ(proxies[4], nullptr);
    EXPECT_EQ(inlet_count(x), before + 4);
    // Down from 5 inlets to 2 leaves one proxy: three are freed and the null end moves to index 1.
    patcherdomain_inlets_resize(&x->box.b_ob, 2, &proxies, 5);
    EXPECT_EQ(proxies[0], kept);
    EXPECT_EQ(proxies[1], nullptr);
    EXPECT_EQ(inlet_count(x), before + 1);
    patcherdomain_freeinlets(&x->box.b_ob, proxies);
}

std::vector<std::string> types_of(void **outlets)
{
    std::vector<std::string> out;
    // Stops at the closing null entry, and a null array counts as having no outlets. An outlet
    // without a type is written as a dash.
    for (long k = 0; outlets && outlets[k]; ++k) {
        t_symbol *t = outlet_cast(outlets[k])->o_type;
        out.push_back(t ? t->s_name : "-");
    }
    return out;
}

TEST_F(patcherdomain_test, outlets_take_their_types_by_position)
{
    t_symbol *two[] = {s("int"), s("float")};
    t_symbol *gap[] = {s("int"), nullptr, s("list")};
    struct row {
        const char *name;
        long count;
        // How many entries of types may be read. Outlets at or past this number get no type, while
        // -1 gives types[0] to all of them: 3 outlets with -1 become int, int, int.
        long ntypes;
        t_symbol **types;
        std::vector<std::string> made;
    };
    const row rows[] = {
        {"one type each", 2, 2, two, {"int", "float"}},
        {"no types", 2, 2, nullptr, {"-", "-"}},
        {"the first for all", 3, -1, two, {"int", "int", "int"}},
        {"fewer types than outlets", 3, 1, two, {"int", "-", "-"}},
        {"a null entry", 3, 3, gap, {"int", "-", "list"}},
        {"none", 0, 2, two, {}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        // A plain object will do as owner, since outlets do not need a box.
        t_object *owner = static_cast<t_object *>(object_new(_sym_nobox, s("linklist")));
        void **outlets = nullptr;
        patcherdomain_makeoutlets_with_types(owner, r.count, &outlets, r.ntypes, r.types);
        EXPECT_EQ(types_of(outlets), r.made);
        EXPECT_EQ(outlet_count(owner), r.count);
        // The array has to match the object's own outlet order. With a count of 0 the loop never
        // touches the array, which may be null.
        for (long k = 0; k < r.count; ++k)
            EXPECT_EQ(outlets[k], outlet_nth(owner, k)) << "left to right";
        patcherdomain_freeoutlets(owner, outlets);
        object_free(owner);
    }
}

TEST_F(patcherdomain_test, resizing_outlets_keeps_the_first_and_retypes_them)
{
    t_object *owner = static_cast<t_object *>(object_new(_sym_nobox, s("linklist")));
    void **outlets = nullptr;
    patcherdomain_makeoutlets(owner, 2, &outlets, s("int"));
    void *first = outlets[0], *second = outlets[1];
    // The kept outlets take the new type as well: both were int and now read signal, like the two
    // added ones.
    patcherdomain_outlets_resize(owner, 4, &outlets, 2, "signal");
    ASSERT_EQ(outlet_count(owner), 4);
    EXPECT_EQ(outlets[0], first);
    EXPECT_EQ(outlets[1], second);
    EXPECT_EQ(outlets[3], outlet_nth(owner, 3));
    EXPECT_EQ(types_of(outlets), (std::vector<std::string>{"signal", "signal", "signal", "signal"}));

    // Shrinking drops outlets from the right, so the first one survives, and the old count of 4
    // has to be passed for that.
    patcherdomain_outlets_resize(owner, 1, &outlets, 4, nullptr);
    ASSERT_EQ(outlet_count(owner), 1);
    EXPECT_EQ(outlets[0], first);
    EXPECT_EQ(outlets[1], nullptr);
    EXPECT_EQ(types_of(outlets), std::vector<std::string>{"-"}) << "no type name: no type";

    // Without types the kept outlets keep theirs.
    outlet_cast(first)->o_type = s("bang");
    patcherdomain_outlets_resize_with_types(owner, 2, &outlets, 1, 0, nullptr);
    EXPECT_EQ(outlets[0], first);
    EXPECT_EQ(types_of(outlets), (std::vector<std::string>{"bang", "-"}));

    // With no outlets left the array itself is freed and the pointer set to null.
    patcherdomain_outlets_resize(owner, 0, &outlets, 2, "int");
    EXPECT_EQ(outlets, nullptr);
    EXPECT_EQ(outlet_count(owner), 0);
    object_free(owner);
}

TEST_F(patcherdomain_test, a_domain_name_space_gets_the_text_boxes_once)
{
    t_symbol *ns = s("zovtest_domain_classes");
    // Whether the text boxes are registered depends on what the kernel set up, so the test
    // compares with that state instead of assuming it.
    bool box_has_newobj = class_findbyname(_sym_box, s("newobj")) != nullptr;
    patcherdomain_namespace_init(ns, nullptr);
    EXPECT_EQ(class_findbyname(ns, s("newobj")) != nullptr, box_has_newobj);
    if (box_has_newobj) {
        // A repeated call answers 0 and adds nothing, so callers may run it more than once.
        EXPECT_EQ(patcherdomain_namespace_init(ns, nullptr), 0) << "already there";
    }

    t_class *c = class_new("zovtest_domainclass", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    // Set before registering to show that registration leaves the flag on yet adds no box methods,
    // as the missing sendbox method below proves.
    c->c_flags |= CLASS_FLAG_BOX;
    EXPECT_EQ(patcherdomain_class_register(ns, c), 0);
    EXPECT_EQ(class_findbyname(ns, s("zovtest_domainclass")), c);
    EXPECT_TRUE(c->c_flags & CLASS_FLAG_BOX) << "the flag is set again";
    EXPECT_EQ(class_getmethod_object(c, s("sendbox")), nullptr) << "nothing of a box class was added";
}

}
