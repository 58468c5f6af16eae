/*
 * Lays out small graphs of boxes, cords and nested patchers and checks the queries and walks that
 * run over them. Queries hand back an atom array that objects_of turns into a vector and frees,
 * while walks report to log_visit or log_patcher, which record the order of visits and decide when
 * to answer nonzero. Many expected lists are newest first, so the order in which a test creates
 * its boxes matters. Temporary marks are shared state on the patcher and its boxes: each push
 * needs its pop, and several tests check that the level is back at 0.
 */
#include "patcher/record/jpatcher_traverse.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "support/console_capture.h"
#include "support/patcher_fixture.h"
#include "support/ui_box.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/hashtab.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using zov_test::box_dictionary;
using zov_test::console_capture;
using zov_test::patcher_fixture;

// A box that shows a patcher of its own (an embedded patcher): it is its own
// object and answers "subpatcher" with that patcher.
struct host_box {
    // The box record comes first, so the same pointer serves as a host_box, a t_jbox and a
    // t_object.
    t_jbox box;
    // Owned by the box: host_new creates this patcher and host_free frees it.
    t_object *sub;
};

// The box holds one patcher, so an index other than 0 answers null.
void *host_subpatcher(host_box *x, long index, void *)
{
    return index == 0 ? x->sub : nullptr;
}

void *host_new(t_symbol *s, long argc, t_atom *argv)
{
    return zov_test::ui_box_new<host_box>(s, argc, argv, [](host_box *x) {
        x->sub = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        // The back link makes the new patcher a subpatcher of this box rather than a top-level
        // one.
        reinterpret_cast<t_jpatcher *>(x->sub)->p_box = &x->box.b_ob;
    });
}

void host_free(host_box *x)
{
    jbox_free(&x->box);
    object_free(x->sub);
}

void host_class()
{
    // The fixture calls this before each test. A null result ends the setup, so the method is
    // added and the class registered only when there is a class to fill.
    t_class *c = zov_test::ui_box_class("traversehost", sizeof(host_box), fn_cast<method>(host_new),
                                        fn_cast<method>(host_free));
    if (!c)
        return;
    class_addmethod(c, fn_cast<method>(host_subpatcher), "subpatcher", ATOM_PRIVATE, 0);
    class_register(_sym_box, c);
}

// A box of the class in any patcher.
t_object *make_in(t_object *patcher, const char *cls)
{
    // The patcher travels as the only constructor argument. This reaches patchers that have no
    // fixture, such as the one inside a host_box.
    t_atom a;
    atom_setobj(&a, patcher);
    return static_cast<t_object *>(object_new_typed(_sym_box, gensym(cls), 1, &a));
}

// Takes over the array: it copies the object pointers out and frees av, so a caller must not touch
// av afterwards. An empty result with a null av gives an empty vector.
std::vector<t_object *> objects_of(long n, t_atom *av)
{
    std::vector<t_object *> out;
    for (long i = 0; i < n; ++i)
        out.push_back(static_cast<t_object *>(atom_getobj(av + i)));
    if (av)
        sysmem_freeptr(av);
    return out;
}

std::vector<t_atom> atoms_of(std::initializer_list<t_object *> objs)
{
    // The vector gets its full size first, and each atom is then filled in place. The calls take a
    // mutable pointer to its data, so callers keep the vector in a variable.
    std::vector<t_atom> out(objs.size());
    size_t i = 0;
    for (t_object *o : objs)
        atom_setobj(&out[i++], o);
    return out;
}

class jpatcher_traverse_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Cords in these tests use ports 0 and 1 on both sides of travbox, so it needs two inlets
        // and two outlets. The second class has no inlet, which the neighbour search has to
        // notice.
        zov_test::test_box_class("travbox", JBOX_DRAWFIRSTIN, 1, 2);
        zov_test::test_box_class("travbox_noinlet", 0, 0, 1);
        host_class();
    }

    // Makes a 40 by 20 box at the given corner; box(0, 30) sends the rectangle "0.000000 30.000000
    // 40 20". A null fixture means the test's own patcher.
    t_object *box(double x, double y, const char *cls = "travbox", patcher_fixture *in = nullptr)
    {
        std::string rect = std::to_string(x) + " " + std::to_string(y) + " 40 20";
        return &(in ? in : &p)->make(cls, box_dictionary({{"patching_rect", rect}}))->b_ob;
    }

    // Both boxes must lie in the fixture's own patcher, since the cord is made there.
    t_object *connect(t_object *a, long out, t_object *b, long in)
    {
        return jpatcher_doconnectobj(p.patcher(), a, out, b, in);
    }

    patcher_fixture p;
};

TEST_F(jpatcher_traverse_test, cord_queries_select_by_the_ends_in_the_set)
{
    t_object *a = box(0, 0), *b = box(0, 100), *c = box(100, 0);
    t_object *ab = connect(a, 0, b, 0);
    // This cord touches neither A nor B, so it must not turn up in any of the results.
    connect(c, 0, c, 1);
    using query = long (*)(t_object *, long, t_atom *, long *, t_atom **);
    struct row {
        const char *name;
        query fn;
        bool with_a;  // does the set {A} give the cord A -> B
        bool with_ab; // does the set {A, B}
        bool with_b;  // does the set {B}
    };
    const row rows[] = {
        {"semi", jpatcher_getsemiconnectedlines, true, true, true},
        {"fully", jpatcher_getfullyconnectedlines, false, true, false},
        {"inlet", jpatcher_getinletlines, false, true, true},
        {"outlet", jpatcher_getoutletlines, true, true, false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        // The cord runs from A to B. With the set {A} its source is inside and its destination
        // outside, so the semi and outlet queries return it while the fully and inlet queries do
        // not. The set {B} swaps the last two, and {A, B} satisfies all four.
        for (auto [set, expected] : {std::pair{atoms_of({a}), r.with_a}, std::pair{atoms_of({a, b}), r.with_ab},
                                     std::pair{atoms_of({b}), r.with_b}}) {
            long n = -1;
            t_atom *av = nullptr;
            ASSERT_EQ(r.fn(p.patcher(), static_cast<long>(set.size()), set.data(), &n, &av), 0);
            std::vector<t_object *> got = objects_of(n, av);
            EXPECT_EQ(got, expected ? std::vector<t_object *>{ab} : std::vector<t_object *>{});
        }
        // A query leaves no level open behind it.
        EXPECT_EQ(p.record()->p_tempmark, 0);
    }
    // Missing output pointers are refused with -1.
    EXPECT_EQ(jpatcher_getsemiconnectedlines(p.patcher(), 0, nullptr, nullptr, nullptr), -1);
}

TEST_F(jpatcher_traverse_test, connection_counts_and_ports)
{
    t_object *a = box(0, 0), *b = box(0, 100);
    t_object *self = connect(a, 1, a, 1);
    t_object *ab0 = connect(a, 0, b, 0);
    t_object *ab1 = connect(a, 0, b, 1);
    long into = -1, outof = -1;
    jpatcher_getboxconnectioncounts(p.patcher(), a, &into, &outof);
    EXPECT_EQ(into, 1); // the cord to itself counts once each way
    // Three cords leave the box: the one to itself and the two that go to b.
    EXPECT_EQ(outof, 3);
    jpatcher_getboxconnectioncounts(p.patcher(), b, &into, &outof);
    EXPECT_EQ(into, 2);
    EXPECT_EQ(outof, 0);

    long n = 0;
    t_atom *av = nullptr;
    // The fourth argument chooses the side, 1 for outlets and 0 for inlets, and the third is the
    // port on that side. Outlet 0 of a feeds both cords to b, and inlet 1 of a receives only the
    // cord to itself.
    jpatcher_getconnectedlines(p.patcher(), a, 0, 1, &n, &av);
    EXPECT_EQ(objects_of(n, av), (std::vector<t_object *>{ab1, ab0})); // newest first
    jpatcher_getconnectedlines(p.patcher(), a, 1, 0, &n, &av);
    EXPECT_EQ(objects_of(n, av), (std::vector<t_object *>{self}));
    // Outlet 1 of b has no cord. An empty result leaves av null, so there is nothing to free.
    jpatcher_getconnectedlines(p.patcher(), b, 1, 1, &n, &av);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(av, nullptr);
}

TEST_F(jpatcher_traverse_test, mark_levels_nest_without_disturbing_each_other)
{
    t_object *a = box(0, 0), *b = box(0, 50);
    t_object *po = p.patcher();
    // Two pushes take p_tempmark from 0 to 1 to 2, and the two pops bring it back the same way.
    // Marks on a box belong to the level that was open when they were set.
    jpatcher_box_pushtemp(po);
    EXPECT_EQ(p.record()->p_tempmark, 1);
    // Clearing the level first makes the later checks rest only on the marks set here.
    jpatcher_box_cleartemp(po);
    jpatcher_box_settemp(po, a, 1);

    jpatcher_box_pushtemp(po);
    EXPECT_EQ(p.record()->p_tempmark, 2);
    jpatcher_box_cleartemp(po);
    EXPECT_FALSE(jpatcher_box_checktemp(po, a)); // the inner level sees its own bit only
    jpatcher_box_settemp(po, b, 1);
    EXPECT_TRUE(jpatcher_box_checktemp(po, b));
    jpatcher_box_poptemp(po);

    // After the inner pop the outer level is current again: its mark on a is intact, and the inner
    // mark on b no longer shows.
    EXPECT_EQ(p.record()->p_tempmark, 1);
    EXPECT_TRUE(jpatcher_box_checktemp(po, a));
    EXPECT_FALSE(jpatcher_box_checktemp(po, b));
    EXPECT_FALSE(jpatcher_box_checktemp(po, nullptr));
    jpatcher_box_poptemp(po);
    EXPECT_EQ(p.record()->p_tempmark, 0);
}

TEST_F(jpatcher_traverse_test, marking_outside_a_level_is_an_internal_error)
{
    t_object *a = box(0, 0);
    std::vector<t_atom> set = atoms_of({a});
    // Capturing starts after the box is made, so the single row expected below comes from the
    // marking call.
    console_capture console;
    jpatcher_box_marktemp(p.patcher(), 1, set.data());
    ASSERT_EQ(console.size(), 1u);
    EXPECT_EQ(console.rows()[0].kind, 3);
    EXPECT_NE(console.texts()[0].find("jpatcher_box_marktemp: not inside jpatcher_box_pushtemp!"), std::string::npos);
    // The call gives up before it touches a box, since no level is open whose mark it could set.
    EXPECT_EQ(reinterpret_cast<t_jbox *>(a)->b_tempmark, 0);
}

TEST_F(jpatcher_traverse_test, marking_resolves_ids_and_ignores_other_patchers)
{
    t_object *a = box(0, 0), *b = box(0, 50);
    patcher_fixture other;
    t_object *foreign = box(0, 0, "travbox", &other);
    // The set mixes three cases: a box named by its id, a box object from another patcher and an
    // id that no box has. Only the first gets a mark; the others are passed over without stopping
    // the call.
    t_atom set[3];
    atom_setsym(set, reinterpret_cast<t_jbox *>(a)->b_id);
    atom_setobj(set + 1, foreign);
    atom_setsym(set + 2, gensym("obj-none"));
    jpatcher_box_pushtemp(p.patcher());
    jpatcher_box_marktemp(p.patcher(), 3, set);
    EXPECT_TRUE(jpatcher_box_checktemp(p.patcher(), a));
    EXPECT_FALSE(jpatcher_box_checktemp(p.patcher(), b));
    EXPECT_EQ(reinterpret_cast<t_jbox *>(foreign)->b_tempmark, 0);
    jpatcher_box_poptemp(p.patcher());
}

TEST_F(jpatcher_traverse_test, excluding_boxes_compacts_in_order)
{
    t_object *a = box(0, 0), *b = box(0, 50), *c = box(0, 100);
    // The list is filtered in place. Taking {a} out of {a, b, null, c, a} drops both copies of a
    // and the null entry, so n falls from 5 to 2 and b and c move to the front in their old order.
    std::vector<t_atom> list = atoms_of({a, b, nullptr, c, a});
    std::vector<t_atom> set = atoms_of({a});
    long n = static_cast<long>(list.size());
    ASSERT_EQ(jpatcher_excludeboxes(p.patcher(), 1, set.data(), &n, list.data()), 0);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(atom_getobj(&list[0]), b);
    EXPECT_EQ(atom_getobj(&list[1]), c);
    EXPECT_EQ(p.record()->p_tempmark, 0);
    // A count of 1 with a null set is refused.
    EXPECT_EQ(jpatcher_excludeboxes(p.patcher(), 1, nullptr, &n, list.data()), -1);
}

TEST_F(jpatcher_traverse_test, findconnected_follows_cords_downstream)
{
    // The cords form the chain loop, pp, q, r, with one more from r back to q. Only downstream
    // boxes are found: starting at q never reaches pp, and starting at r reaches q through the way
    // back.
    t_object *pp = box(0, 0), *q = box(0, 50), *r = box(0, 100), *loop = box(100, 0);
    connect(pp, 0, q, 0);
    connect(q, 0, r, 0);
    connect(r, 1, q, 1); // a cycle back up does not run forever
    connect(loop, 0, pp, 0);
    struct row {
        // The given boxes are part of the answer too, so {q} finds q as well as r.
        std::vector<t_object *> given;
        std::set<t_object *> found;
    };
    const row rows[] = {
        {{q}, {q, r}},
        {{pp}, {pp, q, r}},
        {{r}, {r, q}},
        {{loop}, {loop, pp, q, r}},
    };
    for (const row &c : rows) {
        std::vector<t_atom> set(c.given.size());
        for (size_t i = 0; i < c.given.size(); ++i)
            atom_setobj(&set[i], c.given[i]);
        long n = 0;
        t_atom *av = nullptr;
        jpatcher_findconnected(p.patcher(), static_cast<long>(set.size()), set.data(), &n, &av);
        std::vector<t_object *> got = objects_of(n, av);
        // Compared as sets, because this test does not fix the order of the result.
        EXPECT_EQ(std::set<t_object *>(got.begin(), got.end()), c.found);
        EXPECT_EQ(p.record()->p_tempmark, 0);
        // The search must leave no mark on a box, or a later query could take it for one of its
        // own.
        for (t_jbox *b : p.boxes())
            EXPECT_EQ(b->b_tempmark, 0);
    }
}

TEST_F(jpatcher_traverse_test, findconnected_inside_a_mark_level_keeps_the_levels_marks)
{
    t_object *a = box(0, 0), *b = box(0, 50);
    connect(a, 0, b, 0);
    // The level opened here belongs to the caller. While it is open the search reports nothing,
    // with n set from -1 to 0, and b stays marked and a unmarked as before.
    jpatcher_box_pushtemp(p.patcher());
    jpatcher_box_cleartemp(p.patcher());
    jpatcher_box_settemp(p.patcher(), b, 1);
    std::vector<t_atom> set = atoms_of({a});
    long n = -1;
    t_atom *av = nullptr;
    jpatcher_findconnected(p.patcher(), 1, set.data(), &n, &av);
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(jpatcher_box_checktemp(p.patcher(), b));
    EXPECT_FALSE(jpatcher_box_checktemp(p.patcher(), a));
    jpatcher_box_poptemp(p.patcher());
}

TEST_F(jpatcher_traverse_test, neighbours_keep_the_nearest_in_retained_order)
{
    // The reference is the middle of the bottom edge of the origin box:
    // (20, 20). Candidates' top-edge middles at distances 10, 30 and 20.
    t_object *origin = box(0, 0);
    // Each candidate's top edge has its middle at x 20, so only the height counts: y 30 lies 10
    // below the reference, y 50 lies 30 below and y 40 lies 20 below.
    t_object *d10 = box(0, 30);
    t_object *d30 = box(0, 50);
    t_object *d20 = box(0, 40);
    box(0, 21, "travbox_noinlet"); // nearest, but no inlet
    long n = 0;
    t_atom *av = nullptr;
    // The limit is 2 boxes. A nearer box takes over the slot of the farthest one kept, so the
    // result is not sorted by distance: the box at 20 stays ahead of the box at 10.
    jpatcher_getneighbors(p.patcher(), origin, 0, 2, nullptr, &n, &av);
    std::vector<t_object *> got = objects_of(n, av);
    // Newest first: d20 is visited first, then d30 (kept), then d10 replaces d30.
    EXPECT_EQ(got, (std::vector<t_object *>{d20, d10}));

    t_symbol *excluded[] = {gensym("travbox"), gensym("")};
    // The third argument is now 1, and in this direction a box without inlets qualifies. Excluding
    // travbox removes all the others, so one box comes back although two are allowed.
    jpatcher_getneighbors(p.patcher(), origin, 1, 2, excluded, &n, &av);
    got = objects_of(n, av);
    ASSERT_EQ(got.size(), 1u); // only the box without inlets is left
    EXPECT_EQ(object_classname(got[0]), gensym("travbox_noinlet"));
    (void)d30;
}

TEST_F(jpatcher_traverse_test, nearest_inlet_prefers_the_box_under_the_point)
{
    // The point lies inside the big box, near the inlet of the small box
    // below it: the big box's far inlet wins because the point is over it.
    t_object *big = box(0, 0);
    // The big box now covers x 0 to 300 and y 0 to 100, and the small box starts at y 110. The
    // point (160, 98) is inside the big box yet only 12 above the small one.
    jbox_setrect(reinterpret_cast<t_jbox *>(big), _sym_patching_rect, 0, 0, 300, 100);
    t_object *small = box(150, 110);
    std::vector<t_atom> set = atoms_of({big, small});
    t_object *found = nullptr;
    // Starts at -2, which is neither a port index nor the -1 that stands for nothing found, so an
    // untouched output would show.
    long index = -2;
    ASSERT_EQ(jpatcher_nearestinlet(p.patcher(), nullptr, 2, set.data(), &found, &index, 160, 98), 0);
    EXPECT_EQ(found, big);
    EXPECT_GE(index, 0);
    // Outside both boxes the nearest port wins.
    ASSERT_EQ(jpatcher_nearestinlet(p.patcher(), nullptr, 2, set.data(), &found, &index, 152, 105), 0);
    EXPECT_EQ(found, small);
    EXPECT_EQ(index, 0);
    // An empty set is a valid question with the answer null and -1. A null set with a count of 2
    // is an error, returned as -1.
    EXPECT_EQ(jpatcher_nearestinlet(p.patcher(), nullptr, 0, set.data(), &found, &index, 0, 0), 0);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(jpatcher_nearestinlet(p.patcher(), nullptr, 2, nullptr, &found, &index, 0, 0), -1);
}

struct visit_log {
    std::vector<t_object *> seen;
    // Both this object and reject make the visitor answer 1. What that answer does, ending the
    // walk or skipping a branch, is up to the walk and its flags.
    t_object *stop_at = nullptr;
    t_object *reject = nullptr;
};

long log_visit(void *arg, t_object *x)
{
    auto *log = static_cast<visit_log *>(arg);
    // Recorded before the answer is given, so the object that stops a walk is the last one in
    // seen.
    log->seen.push_back(x);
    return x == log->stop_at || x == log->reject;
}

// The traversals pass the patcher first and the argument second, the reverse of log_visit, so this
// swaps them.
long log_patcher(t_object *patcher, void *arg)
{
    return log_visit(arg, patcher);
}

TEST_F(jpatcher_traverse_test, iterate_reports_the_top_level_box_that_held_the_stop)
{
    t_object *plain = box(0, 0);
    auto *host = reinterpret_cast<host_box *>(box(100, 0, "traversehost"));
    // The host is newer than plain, so the walk enters the host first and meets this box before it
    // would reach plain.
    t_object *inner = make_in(host->sub, "travbox");
    visit_log log;
    log.stop_at = inner;
    t_object *result = nullptr;
    // The stop happens inside the host, so the output names the host, the top-level box on the way
    // there, and not the box that answered. The returned patcher is null.
    EXPECT_EQ(jpatcher_iterate(p.patcher(), log_visit, &log, JPATCHER_ITERATE_SUBPATCHERS | JPATCHER_ITERATE_BOXES,
                               &result),
              nullptr);
    EXPECT_EQ(result, &host->box.b_ob);
    EXPECT_EQ(log.seen, (std::vector<t_object *>{&host->box.b_ob, inner}));

    // Without subpatchers the walk ends at the top and reports no box.
    visit_log flat;
    // A preset value makes the difference visible: a walk that runs to its end overwrites it with
    // null, while a stop at the top patcher below leaves it as it is.
    result = plain;
    jpatcher_iterate(p.patcher(), log_visit, &flat, JPATCHER_ITERATE_BOXES, &result);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(flat.seen, (std::vector<t_object *>{&host->box.b_ob, plain}));

    // Flag 0x10 asks the top first: a yes there returns the patcher itself.
    visit_log top;
    top.stop_at = p.patcher();
    result = plain;
    EXPECT_EQ(jpatcher_iterate(p.patcher(), log_visit, &top, JPATCHER_ITERATE_PATCHERS, &result), p.patcher());
    EXPECT_EQ(result, plain);
}

TEST_F(jpatcher_traverse_test, traversals_visit_patchers_by_their_flags)
{
    auto *first = reinterpret_cast<host_box *>(box(0, 0, "traversehost"));
    auto *second = reinterpret_cast<host_box *>(box(100, 0, "traversehost"));
    // The tree is now top holding first and second, with nested inside first. Boxes are walked
    // newest first, so second's patcher comes before first's, and nested's follows first's.
    auto *nested = reinterpret_cast<host_box *>(make_in(first->sub, "traversehost"));
    t_object *top = p.patcher();

    visit_log pre;
    long result = -1;
    jpatcher_traverse(top, log_patcher, &pre, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(pre.seen, (std::vector<t_object *>{top, second->sub, first->sub, nested->sub}));

    visit_log post;
    // In postorder a patcher comes after those inside it: nested before first, and top last.
    jpatcher_traverse_flags(top, log_patcher, &post, &result, JPATCHER_TRAVERSE_POSTORDER);
    EXPECT_EQ(post.seen, (std::vector<t_object *>{second->sub, nested->sub, first->sub, top}));

    // A rejected subpatcher is skipped with its contents, its siblings not.
    visit_log skip;
    skip.reject = first->sub;
    jpatcher_traverse_flags(top, log_patcher, &skip, &result, JPATCHER_TRAVERSE_SKIPONLY);
    // Skipping is not stopping: the result stays 0, and nested's patcher is missing from the list
    // only because its parent was rejected.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(skip.seen, (std::vector<t_object *>{top, second->sub, first->sub}));

    // Without 0x4 the same answer stops everything.
    visit_log stop;
    stop.reject = second->sub;
    jpatcher_traverse(top, log_patcher, &stop, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(stop.seen, (std::vector<t_object *>{top, second->sub}));

    // Patchers from files are passed over with 0x1.
    reinterpret_cast<t_jpatcher *>(first->sub)->p_path = 7;
    visit_log nofiles;
    // The nonzero p_path makes first's patcher count as one from a file. It is passed over
    // together with nested's patcher, although nested's own path was not set.
    jpatcher_traverse_flags(top, log_patcher, &nofiles, &result, JPATCHER_TRAVERSE_NOFILES);
    EXPECT_EQ(nofiles.seen, (std::vector<t_object *>{top, second->sub}));

    // Every patcher is visited once per table, however it is reached.
    hashtab *visited = hashtab_new(0);
    visit_log unique;
    // The caller owns the table and passes it to both walks. The first walk enters all four
    // patchers, so the second, which starts lower down, adds nothing.
    jpatcher_traverseunique(top, log_patcher, &unique, visited, &result);
    jpatcher_traverseunique(first->sub, log_patcher, &unique, visited, &result);
    EXPECT_EQ(unique.seen, (std::vector<t_object *>{top, second->sub, first->sub, nested->sub}));
    object_free(visited);

    // The flags are set by hand at the top and two levels down, so the clearing has to reach the
    // whole tree.
    reinterpret_cast<t_jpatcher *>(nested->sub)->p_visited = 1;
    reinterpret_cast<t_jpatcher *>(top)->p_visited = 1;
    jpatcher_traverseclear(top);
    EXPECT_EQ(reinterpret_cast<t_jpatcher *>(nested->sub)->p_visited, 0);
    EXPECT_EQ(reinterpret_cast<t_jpatcher *>(top)->p_visited, 0);
}

TEST_F(jpatcher_traverse_test, boxes_by_position_newest_first)
{
    t_object *a = box(0, 0), *b = box(0, 50);
    long n = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(jpatcher_getboxes(p.patcher(), &n, &av), 0);
    EXPECT_EQ(objects_of(n, av), (std::vector<t_object *>{b, a}));
    EXPECT_EQ(jpatcher_getnthobject(p.patcher(), 0), b);
    // With two boxes the valid positions are 0 and 1; position 2 answers null.
    EXPECT_EQ(jpatcher_getnthobject(p.patcher(), 2), nullptr);
    EXPECT_EQ(jpatcher_getboxes(p.patcher(), nullptr, &av), -1);
    patcher_fixture empty;
    ASSERT_EQ(jpatcher_getboxes(empty.patcher(), &n, &av), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(av, nullptr);
}

// An object whose save writes the keys it is told to.
struct writer {
    t_object ob;
    // Set by the test before the object is saved; 0 makes it write nothing.
    long keys;
};

void writer_append(writer *x, t_dictionary *d)
{
    for (long i = 0; i < x->keys; ++i)
        dictionary_appendlong(d, gensym(("k" + std::to_string(i)).c_str()), i);
}

TEST_F(jpatcher_traverse_test, collectors_keep_only_what_wrote_something)
{
    static t_class *c = [] {
        t_class *k = class_new("jptraversewriter", nullptr, nullptr, sizeof(writer), nullptr, 0);
        class_addmethod(k, fn_cast<method>(writer_append), "appendtodictionary", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    struct row {
        long keys;
        bool kept;
    } rows[] = {{0, false}, {1, true}, {3, true}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.keys);
        auto *x = static_cast<writer *>(object_alloc(c));
        x->keys = r.keys;
        t_atom slots[1];
        // The collector starts with a count of 0 and room for one entry in slots, which the test
        // provides.
        t_jpatcher_collector col{p.patcher(), gensym("box"), 0, slots, 1};
        jpatcher_appendobjtoatomarray(&x->ob, &col);
        // An object that wrote nothing must not use up a slot, so the count stays 0 and slots is
        // not read.
        ASSERT_EQ(col.count, r.kept ? 1 : 0);
        if (r.kept) {
            // The entry is a dictionary with the single key "box", and the keys the object wrote
            // lie one level below it.
            auto *outer = static_cast<t_dictionary *>(atom_getobj(slots));
            t_object *inner = nullptr;
            ASSERT_EQ(dictionary_getdictionary(outer, gensym("box"), &inner), ERR_NONE);
            EXPECT_EQ(dictionary_getentrycount(reinterpret_cast<t_dictionary *>(inner)), r.keys);
            // The collected dictionary is left to the caller, so the test frees it.
            object_free(outer);
        }
        object_free(x);
    }
}

TEST_F(jpatcher_traverse_test, collectors_take_marked_boxes_until_full)
{
    t_object *a = box(0, 0), *b = box(0, 50), *c = box(0, 100);
    t_atom slots[1];
    t_jpatcher_collector col{p.patcher(), gensym("box"), 0, slots, 1};
    jpatcher_box_pushtemp(p.patcher());
    jpatcher_box_cleartemp(p.patcher());
    // Only a and c are marked. The first takes the one slot, b is skipped without a message, and c
    // is turned away with the overflow message while the count stays 1.
    jpatcher_box_settemp(p.patcher(), a, 1);
    jpatcher_box_settemp(p.patcher(), c, 1);
    console_capture console;
    for (t_object *x : {a, b, c})
        jpatcher_maybeappendboxtoatomarray(x, &col);
    // Popped before the assertions, because a failed ASSERT leaves the test at once and would
    // leave the level open.
    jpatcher_box_poptemp(p.patcher());
    ASSERT_EQ(col.count, 1);
    auto *outer = static_cast<t_dictionary *>(atom_getobj(slots));
    EXPECT_TRUE(dictionary_entryisdictionary(outer, gensym("box")));
    ASSERT_EQ(console.size(), 1u); // the third found no room
    EXPECT_NE(console.texts()[0].find("jpatcher_appendobjtoatomarray: overflow"), std::string::npos);
    object_free(outer);
}

}
