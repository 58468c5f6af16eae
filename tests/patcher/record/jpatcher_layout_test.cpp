/*
 * Sends a patcher its layout messages and reads the effect back from box rectangles, stacking
 * order, font sizes and record fields. Messages that name boxes are put together with `args` and
 * go out through `send`; the scale, font, offset and border tests call or send with typed values
 * instead. The cord tests override "offsetmidpoints" on the loaded cords, so calls land in the
 * global `g_offsets`, which `SetUp` has to empty. The default rectangle tests steer the code
 * through the `s_thing` of two global symbols, which `bindings` sets and clears again.
 */
#include "patcher/record/jpatcher_layout.h"

#include "core/object/messages/dispatch.h"
#include "core/object/interfaces/logging_support.h"
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_traverse.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/patcher_boxes.h"
#include "support/patcher_fixture.h"
#include "support/recording_view.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/linklist.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace {

using zov_test::box_dictionary;
using zov_test::box_rect;
using zov_test::patcher_fixture;
using rect = std::vector<double>;

t_symbol *s(const char *text)
{
    return gensym(text);
}

// A message with its arguments as atoms: symbols for words, numbers and
// box objects.
struct args {
    std::vector<t_atom> atoms;

    // Returns the same object so that calls can be chained; the atom is appended first and then
    // filled in place.
    args &word(const char *w)
    {
        atoms.emplace_back();
        atom_setsym(&atoms.back(), s(w));
        return *this;
    }
    // Stores a float even for whole numbers, so a delta of 10 travels as 10.0.
    args &number(double v)
    {
        atoms.emplace_back();
        atom_setfloat(&atoms.back(), v);
        return *this;
    }
    args &box(void *b)
    {
        atoms.emplace_back();
        atom_setobj(&atoms.back(), b);
        return *this;
    }
};

// The selector is passed twice: once to look the method up and once as the method's own first
// argument, followed by the atom count and the array. Taking `a` by value keeps the atoms alive
// for the whole call.
long send(t_object *p, const char *selector, args a)
{
    return reinterpret_cast<long>(object_method(p, s(selector), s(selector), reinterpret_cast<void *>(a.atoms.size()),
                                                a.atoms.data()));
}

// The "offsetmidpoints" calls a cord received, as "dx dy".
std::vector<std::string> g_offsets;

void record_offset(t_object *, double dx, double dy)
{
    // Cutting to whole numbers keeps the strings short; the deltas used here are whole, so 10.0
    // and 5.0 give "10 5".
    g_offsets.push_back(std::to_string(static_cast<int>(dx)) + " " + std::to_string(static_cast<int>(dy)));
}

// The fixture's boxes obj-1 .. obj-4 and its cords; the cord from obj-1 to
// obj-2 has two midpoints.
class moveboxes_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        zov_test::content_box_classes();
        p = zov_test::patcher_loaded_from_fixture("cords.json");
        ASSERT_NE(p, nullptr);
        boxes.clear();
        // The order of this list is what makes `box(1)` mean obj-1.
        for (const char *id : {"obj-1", "obj-2", "obj-3", "obj-4"})
            boxes.push_back(jpatcher_getboxfromid(p, s(id)));
        t_object *bent = jpatcher_getpatchline(p, boxes[0], 0, boxes[1], 0);
        ASSERT_NE(bent, nullptr);
        // The tests on midpoints mean nothing unless the loaded cord really has some, so the setup
        // stops here otherwise.
        ASSERT_EQ(object_attr_getlong(bent, _sym_nummidpoints), 2);
        // Added to this one cord object, not to its class, so the cord can be told apart from the
        // others.
        object_addmethod(bent, fn_cast<method>(record_offset), "offsetmidpoints", ATOM_FLOAT, ATOM_FLOAT, 0);
        linklist *cords = reinterpret_cast<t_jpatcher *>(p)->p_lines;
        // The remaining cords log a different text, which makes a row fail if a cord other than
        // the bent one is asked to shift. The `+` turns the lambda into a plain function pointer
        // for `fn_cast`.
        for (t_atom_long i = 0; i < linklist_getsize(cords); ++i)
            if (auto *cord = static_cast<t_object *>(linklist_getindex(cords, i)); cord != bent)
                object_addmethod(cord, fn_cast<method>(+[](t_object *, double, double) {
                                     g_offsets.push_back("other cord");
                                 }),
                                 "offsetmidpoints", ATOM_FLOAT, ATOM_FLOAT, 0);
        // The list is global and outlives the fixture, so leftovers from an earlier test or row
        // are dropped here.
        g_offsets.clear();
    }
    void TearDown() override
    {
        object_free(p);
        p = nullptr;
    }

    // Counts from 1 to match the ids: `box(2)` is obj-2.
    t_object *box(int n) const { return boxes[static_cast<size_t>(n - 1)]; }

    t_object *p = nullptr;
    std::vector<t_object *> boxes;
};

// Midpoints shift when both ends of the cord are named, in either order; with obj-1 alone they
// stay. Where an end is named twice, the rows expect two shifts, whichever end it is. An unknown
// id such as obj-9 is passed over and the other boxes still move.
TEST_F(moveboxes_test, moves_the_named_boxes_and_the_midpoints_between_them)
{
    struct row {
        std::vector<const char *> ids;
        rect one, two;
        std::vector<std::string> offsets;
    };
    const row rows[] = {
        {{"obj-1", "obj-2"}, {110, 15, 50, 22}, {20, 85, 50, 22}, {"10 5"}},
        {{"obj-1"}, {110, 15, 50, 22}, {10, 80, 50, 22}, {}},
        {{"obj-2", "obj-1"}, {110, 15, 50, 22}, {20, 85, 50, 22}, {"10 5"}},
        // Once per time the destination is named; a box named twice moves twice.
        {{"obj-1", "obj-2", "obj-2"}, {110, 15, 50, 22}, {30, 90, 50, 22}, {"10 5", "10 5"}},
        {{"obj-1", "obj-1", "obj-2"}, {120, 20, 50, 22}, {20, 85, 50, 22}, {"10 5", "10 5"}},
        {{"obj-9", "obj-2"}, {100, 10, 50, 22}, {20, 85, 50, 22}, {}},
    };
    for (const row &r : rows) {
        // Reloads the patcher for each row, since the expected rectangles are absolute and a move
        // left from the previous row would add to them.
        TearDown();
        SetUp();
        args a;
        // The list is the rectangle's name, the two deltas, then the boxes. obj-1 starts at 100,
        // 10, so 10 and 5 take it to 110, 15 with its size unchanged.
        a.word("patching_rect").number(10).number(5);
        for (const char *id : r.ids)
            a.word(id);
        EXPECT_EQ(send(p, "moveboxes", a), 0);
        EXPECT_EQ(box_rect(box(1)), r.one) << r.ids.size();
        EXPECT_EQ(box_rect(box(2)), r.two) << r.ids.size();
        // obj-3 is not named in these rows and must stay where the file put it.
        EXPECT_EQ(box_rect(box(3)), (rect{110, 80, 50, 22}));
        EXPECT_EQ(g_offsets, r.offsets) << r.ids.size();
    }
}

// Both ends of the bent cord are named, yet no midpoint shifts, because this move leaves the
// patching rectangles as they were. Box 1 goes from 1, 2 to 4, 6.
TEST_F(moveboxes_test, the_presentation_rectangle_leaves_the_cords_alone)
{
    object_attr_setlong(box(1), s("presentation"), 1);
    object_attr_setdouble_array(box(1), _sym_presentation_rect, 4, std::vector<double>{1, 2, 30, 40}.data());
    EXPECT_EQ(send(p, "moveboxes", args().word("presentation_rect").number(3).number(4).box(box(1)).box(box(2))), 0);
    EXPECT_EQ(box_rect(box(1), "presentation_rect"), (rect{4, 6, 30, 40}));
    EXPECT_EQ(box_rect(box(1)), (rect{100, 10, 50, 22}));
    EXPECT_TRUE(g_offsets.empty());
}

// A list without a box, or a rectangle other than the two box ones, returns -1. A box id that does
// not exist is no error: the result is 0 and nothing moves.
TEST_F(moveboxes_test, refuses_short_lists_and_other_rectangles)
{
    EXPECT_EQ(send(p, "moveboxes", args().word("patching_rect").number(3).number(4)), -1);
    EXPECT_EQ(send(p, "sizeboxes", args().word("patching_rect").number(3).number(4)), -1);
    EXPECT_EQ(send(p, "moveboxes", args().word("window_rect").number(3).number(4).word("obj-1")), -1);
    EXPECT_EQ(send(p, "sizeboxes", args().word("window_rect").number(3).number(4).word("obj-1")), -1);
    EXPECT_EQ(send(p, "moveboxes", args().word("patching_rect").number(3).number(4).word("obj-9")), 0);
    EXPECT_EQ(box_rect(box(1)), (rect{100, 10, 50, 22}));
    EXPECT_TRUE(g_offsets.empty());
}

// Takes the same list as "moveboxes", but the numbers are added to width and height: 50 + 10 and
// 22 + 3 give 60 by 25. Ids and box objects can be mixed in one list.
TEST_F(moveboxes_test, sizeboxes_grows_the_named_rectangles)
{
    EXPECT_EQ(send(p, "sizeboxes", args().word("patching_rect").number(10).number(3).word("obj-1").box(box(2))), 0);
    EXPECT_EQ(box_rect(box(1)), (rect{100, 10, 60, 25}));
    EXPECT_EQ(box_rect(box(2)), (rect{10, 80, 60, 25}));
    EXPECT_EQ(box_rect(box(3)), (rect{110, 80, 50, 22}));
    EXPECT_TRUE(g_offsets.empty());
}

class jpatcher_layout_test : public ::testing::Test {
protected:
    // Two classes are needed because "scalefonts" must cope with boxes that have font attributes
    // and with boxes that have none.
    void SetUp() override
    {
        zov_test::test_box_class("layoutplain", 0);
        zov_test::test_box_class("layouttext", JBOX_TEXTFIELD | JBOX_FONTATTR);
    }

    patcher_fixture p{1};
};

// Boxes a, b, c, d made in that order: the list holds d c b a.
std::vector<t_jbox *> four(const patcher_fixture &p)
{
    std::vector<t_jbox *> made;
    for (int i = 0; i < 4; ++i)
        made.push_back(p.make("layoutplain"));
    return made;
}

// The list from back to front, each box by its letter.
std::string order(const patcher_fixture &p, const std::vector<t_jbox *> &named)
{
    // A box that is not in `named` adds no letter, so the string shows the relative order of the
    // known boxes.
    std::string out;
    for (t_jbox *b : p.boxes())
        for (size_t i = 0; i < named.size(); ++i)
            if (named[i] == b)
                out += static_cast<char>('a' + i);
    return out;
}

// Boxes b and d are named, b first, but they keep their order in the list, d before b. From
// "dcba", "bringtofront" leaves c and a behind and puts d and b at the end: "cadb". "bringforward"
// lets each pass one neighbour: "cdab". For "sendbackward" d is already at the back and stays,
// while b passes c: "dbca".
TEST_F(jpatcher_layout_test, restacking_keeps_the_named_boxes_in_their_order)
{
    struct row {
        const char *message;
        std::string after;
    };
    const row rows[] = {
        {"bringtofront", "cadb"},
        {"sendtoback", "dbca"},
        {"bringforward", "cdab"},
        {"sendbackward", "dbca"},
    };
    for (const row &r : rows) {
        patcher_fixture q{1};
        std::vector<t_jbox *> b = four(q);
        ASSERT_EQ(order(q, b), "dcba");
        // The unknown id is there to show that it neither fails the message nor disturbs the
        // order.
        EXPECT_EQ(send(q.patcher(), r.message, args().box(b[1]).box(b[3]).word("obj-99")), 0);
        EXPECT_EQ(order(q, b), r.after) << r.message;
        // The temporary mark used while restacking has to be given back, so the record must show 0
        // afterwards.
        EXPECT_EQ(q.record()->p_tempmark, 0);
    }
}

TEST_F(jpatcher_layout_test, includebg_and_excludebg_set_the_background_flag)
{
    std::vector<t_jbox *> b = four(p);
    EXPECT_EQ(send(p.patcher(), "includebg", args().box(b[1]).box(b[3])), 0);
    // The named boxes b and d have the odd indexes 1 and 3, so the flag is expected exactly there.
    for (size_t i = 0; i < b.size(); ++i)
        EXPECT_EQ(b[i]->b_background, i % 2 ? 1 : 0) << i;
    // Removing d alone shows that the message clears the flag on named boxes and leaves b as it
    // was.
    EXPECT_EQ(send(p.patcher(), "excludebg", args().box(b[3])), 0);
    EXPECT_EQ(b[3]->b_background, 0);
    EXPECT_EQ(b[1]->b_background, 1);
    // The marks are gone again.
    EXPECT_EQ(jpatcher_box_checktemp(p.patcher(), &b[1]->b_ob), 0);
    EXPECT_EQ(p.record()->p_tempmark, 0);
}

TEST_F(jpatcher_layout_test, scale_is_clamped_and_relative_to_the_last_value)
{
    t_jbox *b = p.make("layoutplain", box_dictionary({{"patching_rect", "10 20 30 40"},
                                                      {"presentation", "1"},
                                                      {"presentation_rect", "1 2 30 40"}}));
    // Looked up and cast to its real signature so that the value is passed as a C double.
    auto scale = fn_cast<void (*)(t_object *, double)>(zgetfn(p.patcher(), s("scale")));
    ASSERT_NE(scale, nullptr);
    struct row {
        double value;
        rect patching, presentation;
    };
    const row rows[] = {
        {2, {20, 40, 60, 80}, {2, 4, 60, 80}},   {2, {20, 40, 60, 80}, {2, 4, 60, 80}},
        {0.5, {10, 20, 30, 40}, {1, 2, 30, 40}}, {20, {100, 200, 300, 400}, {10, 20, 300, 400}},
        {1, {10, 20, 30, 40}, {1, 2, 30, 40}},
    };
    for (const row &r : rows) {
        scale(p.patcher(), r.value);
        EXPECT_EQ(box_rect(&b->b_ob), r.patching) << r.value;
        EXPECT_EQ(box_rect(&b->b_ob, "presentation_rect"), r.presentation) << r.value;
    }
}

// Follows the same limits as "scale": from 12 points, 2 gives 24 and 3 gives 36 rather than 72, 0
// counts as 1 and gives 12, and 40 counts as 10 and gives 120.
TEST_F(jpatcher_layout_test, scalefonts_is_a_float_message_relative_to_the_last_value)
{
    t_jbox *b = p.make("layouttext", box_dictionary({{"fontsize", "12"}}));
    // Has no font attributes and is there so that the message meets such a box on its way.
    t_jbox *plain = p.make("layoutplain");
    const double rows[][2] = {{2, 24}, {3, 36}, {0, 12}, {40, 120}};
    for (const auto &r : rows) {
        t_atom a;
        atom_setfloat(&a, r[0]);
        EXPECT_EQ(object_method_typed(p.patcher(), s("scalefonts"), 1, &a, nullptr), ERR_NONE);
        EXPECT_DOUBLE_EQ(b->b_fontsize, r[1]) << r[0];
    }
    EXPECT_NE(plain, nullptr);
}

// An enclosing box that shows its patcher: attributes "offset" and "border".
struct shower {
    // Must be the first member, since the allocated block is used both as a `shower` and as an
    // object.
    t_object ob;
    t_atom_long offset[2];
    t_atom_long border;
};

t_class *shower_class()
{
    static t_class *c = [] {
        t_class *k = class_new("layoutshower", nullptr, nullptr, sizeof(shower), nullptr, 0);
        // The attributes store straight into the struct through `offsetof`, so the test can read
        // the fields without asking for the attribute.
        class_addattr(k, attr_offset_array_new("offset", _sym_long, 2, 0, nullptr, nullptr, 0,
                                               offsetof(shower, offset)));
        class_addattr(k, attr_offset_new("border", _sym_long, 0, nullptr, nullptr, offsetof(shower, border)));
        class_register(_sym_nobox, k);
        return k;
    }();
    return c;
}

// Goes through three situations: no enclosing box, a box lacking the attributes, and one that has
// them. The first two must succeed without doing anything.
TEST_F(jpatcher_layout_test, offset_and_border_reach_an_enclosing_box_that_has_them)
{
    t_atom ab[2];
    atom_setlong(ab, 5);
    atom_setlong(ab + 1, 7);
    // At the top level and in a box without them, nothing happens.
    EXPECT_EQ(object_method_typed(p.patcher(), s("offset"), 2, ab, nullptr), ERR_NONE);
    t_jbox *plain = p.make("layoutplain");
    p.record()->p_box = &plain->b_ob;
    EXPECT_EQ(object_method_typed(p.patcher(), s("offset"), 2, ab, nullptr), ERR_NONE);
    EXPECT_EQ(object_method_typed(p.patcher(), s("border"), 1, ab, nullptr), ERR_NONE);

    auto *box = static_cast<shower *>(object_alloc(shower_class()));
    p.record()->p_box = &box->ob;
    EXPECT_EQ(object_method_typed(p.patcher(), s("offset"), 2, ab, nullptr), ERR_NONE);
    // Sends the second atom, 7, so that a border mistakenly filled with the first offset value, 5,
    // would be noticed.
    EXPECT_EQ(object_method_typed(p.patcher(), s("border"), 1, ab + 1, nullptr), ERR_NONE);
    EXPECT_EQ(box->offset[0], 5);
    EXPECT_EQ(box->offset[1], 7);
    EXPECT_EQ(box->border, 7);
    // Cleared before the object is freed, because the patcher itself lives on until the fixture is
    // destroyed.
    p.record()->p_box = nullptr;
    object_free(box);
}

TEST_F(jpatcher_layout_test, snaptogrid_notify_tells_the_views)
{
    zov_test::recording_patcherview *v = zov_test::link_view(p.patcher());
    object_method(p.patcher(), s("snaptogrid_notify"));
    // Exactly one entry is expected: a missing notice and a repeated one both fail.
    EXPECT_EQ(zov_test::log_with(v, "patchernotify snaptogrid").size(), 1u);
    zov_test::free_view(v);
}

// The display the stand-in service reports.
t_rect g_display;

// Checks the arguments as well as answering: the layout code has to ask for the work area of
// display 0.
void standin_display(long workarea, long index, t_rect *r)
{
    EXPECT_EQ(workarea, 1);
    EXPECT_EQ(index, 0);
    *r = g_display;
}

// Binds the size preference and the display service for one scope. The destructor sets both
// symbols back to null, so a later test begins with neither bound.
struct bindings {
    bindings(long size, bool display)
    {
        // The number itself is stored in the pointer field, not the address of an object. A size
        // of 0 is therefore the same as no preference at all.
        s(JPATCHER_DEFAULTSIZE_BINDING)->s_thing = reinterpret_cast<t_object *>(static_cast<t_ptr_int>(size));
        s(JMONITOR_DISPLAYRECT_BINDING)->s_thing = display ? reinterpret_cast<t_object *>(standin_display) : nullptr;
    }
    ~bindings()
    {
        s(JPATCHER_DEFAULTSIZE_BINDING)->s_thing = nullptr;
        s(JMONITOR_DISPLAYRECT_BINDING)->s_thing = nullptr;
    }
};

// Sizes 1 and 2 take 70% of the display's width and 80% of its height: 1200 by 900 gives 840 by
// 720. Size 1 is capped at 1000 by 780, which is also its answer without a display; size 2 has no
// such cap in these rows, and without a display falls back to 640 by 480. Size 0 and the unknown
// size 7 give 640 by 480 whatever the display.
TEST(jpatcher_default_defrect, follows_the_size_preference_and_the_display)
{
    zov_test::kernel_init();
    struct row {
        long size;
        t_rect display; // width 0: no service
        rect expected;
    };
    const row rows[] = {
        {0, {0, 0, 1200, 900}, {0, 0, 640, 480}},   {0, {}, {0, 0, 640, 480}},
        {1, {0, 0, 1200, 900}, {0, 0, 840, 720}},   {1, {0, 0, 2560, 1440}, {0, 0, 1000, 780}},
        {1, {}, {0, 0, 1000, 780}},                 {2, {0, 0, 2000, 1000}, {0, 0, 1400, 800}},
        {2, {}, {0, 0, 640, 480}},                  {7, {0, 0, 1200, 900}, {0, 0, 640, 480}},
    };
    for (const row &r : rows) {
        bindings bound(r.size, r.display.width > 0);
        g_display = r.display;
        // Starts at -1 in each field, so a field that is never written, including the zero origin,
        // shows up.
        t_rect got{-1, -1, -1, -1};
        jpatcher_get_default_defrect(&got);
        EXPECT_EQ((rect{got.x, got.y, got.width, got.height}), r.expected) << r.size << " " << r.display.width;
    }
}

TEST(jpatcher_default_defrect, a_new_patcher_takes_it)
{
    zov_test::kernel_init();
    // Bound before the patcher is made, because the rectangle is expected to be taken over at
    // creation.
    bindings bound(1, true);
    g_display = {0, 0, 1200, 900};
    patcher_fixture q;
    double v[4] = {};
    ASSERT_EQ(object_attr_getdouble_array(q.patcher(), s("defrect"), 4, v), 4);
    EXPECT_EQ((rect{v[0], v[1], v[2], v[3]}), (rect{0, 0, 840, 720}));
}

// Creates no `bindings`, so the display symbol is null and the lookup has to fail.
TEST(jpatcher_default_defrect, without_the_display_service_the_log_says_so)
{
    zov_test::kernel_init();
    logging_shutdown();
    zov_test::log_session log({"--log", "trace"});
    t_rect r;
    jpatcher_get_default_defrect(&r);
    const std::vector<zov_test::log_line> lines = log.finish();
    // Looks for the exact pair of level and text anywhere in the log, since a trace session may
    // hold other lines too.
    EXPECT_NE(std::find(lines.begin(), lines.end(), zov_test::log_line{"error", "couldn't get jmonitor_getdisplayrect"}),
              lines.end());
}

}
