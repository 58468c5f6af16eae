// Inlet and outlet boxes: the ports they give a subpatcher's box, in the
// order of the boxes' x, what passes through them, their index, comment,
// assistance and saving, their removal and their old-format records.
#include "ui/newobj/jinoutlet.h"

#include "core/object/messages/dispatch.h"
#include "core/object/messages/inlet.h"
#include "core/object/messages/outlet.h"
#include "patcher/boxes/jbox_internal.h"
#include "patcher/documents/jpatcher_legacy.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher_internal.h"
#include "support/atom_builders.h"
#include "support/console_capture.h"
#include "support/patcher_boxes.h"
#include "support/patcher_fixture.h"
#include "support/recording_view.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/binbuf.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/inlet.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchline.h"
#include "zov/linklist.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

// Equal texts give the same symbol pointer, so the tests can compare symbols with == instead of
// comparing strings.
t_symbol *s(const char *text)
{
    return gensym(text);
}

// A port box inside a subpatcher text: class, x and comment.
struct port_spec {
    // The class and the comment go into the JSON text as they stand, so neither may hold a quote
    // or a backslash.
    const char *cls;
    double x;
    const char *comment;
};

// Ids count from obj-1 in list order, not in x order, and inner cords refer to them. They restart
// inside the subpatcher, so an inner obj-1 and the parent's obj-1 are different boxes.
std::string port_boxes(const std::vector<port_spec> &ports, const std::string &extra = "")
{
    std::string out;
    int id = 1;
    for (const port_spec &p : ports) {
        // The comma goes before each box but the first. The extra text is appended untouched, so
        // it has to bring its own leading comma.
        out += std::string(out.empty() ? "" : ",") + "{\"box\":{\"id\":\"obj-" + std::to_string(id++) +
               "\",\"zovclass\":\"" + p.cls + "\",\"comment\":\"" + p.comment + "\",\"patching_rect\":[" +
               std::to_string(p.x) + ",10.0,30.0,30.0]}}";
    }
    return out + extra;
}

// A top patcher holding "p sub" (obj-1) with the given contents, and the
// parent's own boxes and cords after it.
std::string patcher_text(const std::string &inner_boxes, const std::string &inner_lines,
                         const std::string &outer_boxes = "", const std::string &outer_lines = "")
{
    // Outer boxes follow obj-1 in the same array, so the comma is added here when there are some.
    // The inner boxes and both cord lists are pasted in whole and must already be comma-separated.
    return "{\"patcher\":{\"fileversion\":1,\"classnamespace\":\"box\",\"boxes\":["
           "{\"box\":{\"id\":\"obj-1\",\"zovclass\":\"newobj\",\"text\":\"p sub\",\"patching_rect\":[100.0,100.0,80.0,"
           "22.0],\"patcher\":{\"fileversion\":1,\"classnamespace\":\"box\",\"boxes\":[" +
           inner_boxes + "],\"lines\":[" + inner_lines + "]}}}" + (outer_boxes.empty() ? "" : "," + outer_boxes) +
           "],\"lines\":[" + outer_lines + "]}}";
}

std::string cord(const char *from, long outlet, const char *to, long inlet)
{
    return "{\"patchline\":{\"source\":[\"" + std::string(from) + "\"," + std::to_string(outlet) +
           "],\"destination\":[\"" + to + "\"," + std::to_string(inlet) + "]}}";
}

std::string comment_of(t_object *box)
{
    t_symbol *c = object_attr_getsym(box, s("comment"));
    return c ? c->s_name : "<none>";
}

// The buffer is filled with 'x' so that text written without its terminator would show stray
// characters in the comparison. The first byte is zero, so a method that writes nothing reads as
// an empty string.
std::string assist_of(t_object *box)
{
    char text[512];
    std::memset(text, 'x', sizeof(text));
    text[0] = 0;
    object_method(box, s("assist"), nullptr, reinterpret_cast<void *>(1), nullptr, text);
    return text;
}

// A port box made in a patcher as a loader makes it.
t_jbox *port(const patcher_fixture &p, const char *cls, const char *rect)
{
    // The dictionary is needed only while the box is made and is freed here; the box stays in the
    // patcher.
    t_dictionary *d = box_dictionary({{"zovclass", cls}, {"patching_rect", rect}});
    auto *b = reinterpret_cast<t_jbox *>(newobject_fromdictionary(p.patcher(), d));
    object_free(d);
    return b;
}

class jinoutlet_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Besides the real box classes the tests need two of their own: tjsend has an outlet to
        // send from, and tjrecv records what reaches it. Both must be registered before a patcher
        // text naming them is loaded.
        content_box_classes();
        test_box_class("tjrecv", JBOX_DRAWFIRSTIN);
        test_box_class("tjsend", 0, 0, 1);
    }
    void TearDown() override
    {
        // Tests that use a patcher_fixture instead of load() leave this null.
        if (top)
            object_free(top);
    }

    // The patcher goes into top, which pbox(), sub() and the helpers built on them read, so call
    // this before any of them. TearDown frees the one patcher held there, so load once per test.
    t_object *load(const std::string &text)
    {
        t_dictionary *d = dictionary_fromjson(text.c_str());
        EXPECT_NE(d, nullptr);
        top = patcher_from_dictionary(d);
        object_free(d);
        return top;
    }

    t_jbox *boxnamed(t_object *patcher, const char *id)
    {
        return reinterpret_cast<t_jbox *>(jpatcher_getboxfromid(patcher, s(id)));
    }

    t_jbox *pbox() { return boxnamed(top, "obj-1"); }
    // A box that hosts a patcher keeps that patcher in b_firstin. A port box holds itself there
    // instead, so this is meaningful for the parent box alone.
    t_object *sub() { return pbox()->b_firstin; }

    // The boxes of the subpatcher whose comment is the given one.
    t_jinoutlet *port_box(const char *comment)
    {
        // The first match wins, so the comments within one subpatcher have to differ. Without a
        // match the result is null, and the callers use it unchecked.
        for (t_object *o = jpatcher_get_firstobject(sub()); o; o = jbox_get_nextobject(o))
            if (comment_of(o) == comment)
                return reinterpret_cast<t_jinoutlet *>(o);
        return nullptr;
    }

    // The comments of the makers of the parent box's inlets (or outlets),
    // left to right.
    std::vector<std::string> order(bool outlets)
    {
        // Walks the parent box's ports by number and finds for each the inner box whose port
        // pointer is the same. A port that no box claims shows as "?". The cast holds because
        // these subpatchers contain nothing but inlet and outlet boxes.
        std::vector<std::string> out;
        t_jbox *b = pbox();
        long n = outlets ? jbox_numoutlets(b) : jbox_numinlets(b);
        for (long i = 0; i < n; ++i) {
            void *port = outlets ? jbox_getoutlet(b, i) : jbox_getinlet(b, i);
            std::string found = "?";
            for (t_object *o = jpatcher_get_firstobject(sub()); o; o = jbox_get_nextobject(o))
                if (reinterpret_cast<t_jinoutlet *>(o)->port == port)
                    found = comment_of(o);
            out.push_back(found);
        }
        return out;
    }

    std::vector<long> indexes(const std::vector<const char *> &comments)
    {
        // getindex hands its number back in the pointer-sized return value, hence the cast.
        // Indexes start at 1 and inlets and outlets are counted separately, so an inlet and an
        // outlet can both be 1.
        std::vector<long> out;
        for (const char *c : comments)
            out.push_back(reinterpret_cast<t_atom_long>(object_method(port_box(c), s("getindex"))));
        return out;
    }

    t_object *top = nullptr;
};

TEST_F(jinoutlet_test, ports_follow_the_boxes_x_whatever_the_file_order)
{
    // The file gives the inlets at x 200, 10 and 90, so by x they must come out as a, b, c. The
    // outlets at 50 and 20 come out as x, y.
    load(patcher_text(port_boxes({{"inlet", 200, "c"},
                                  {"outlet", 50, "y"},
                                  {"inlet", 10, "a"},
                                  {"outlet", 20, "x"},
                                  {"inlet", 90, "b"}}),
                      ""));
    t_jbox *b = pbox();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->b_drawfirstin, 0) << "a box hosting a patcher has no first inlet of its own";
    EXPECT_EQ(order(false), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(order(true), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(indexes({"a", "b", "c", "x", "y"}), (std::vector<long>{1, 2, 3, 1, 2}));
    // Laid out once they are all in place: left to right across the box.
    std::vector<short> at;
    for (long i = 0; i < 3; ++i)
        at.push_back(static_cast<t_inlet *>(jbox_getinlet(b, i))->i_position);
    // Strictly increasing positions show that the layout ran with all three inlets present; ports
    // left at one shared position would fail here.
    EXPECT_LT(at[0], at[1]);
    EXPECT_LT(at[1], at[2]);

    // The boxes themselves: an inlet box has one outlet, an outlet box one inlet.
    for (const char *c : {"a", "x"}) {
        SCOPED_TRACE(c);
        t_jbox *port = &port_box(c)->box;
        bool inlet = c[0] == 'a';
        EXPECT_EQ(jbox_numinlets(port), inlet ? 0 : 1);
        EXPECT_EQ(jbox_numoutlets(port), inlet ? 1 : 0);
        // Unlike the parent box checked above, a port box is its own first inlet object.
        EXPECT_EQ(port->b_firstin, &port->b_ob);
        EXPECT_EQ(object_attr_getobj(port, s(inlet ? "inlet" : "outlet")), port_box(c)->port);
    }

    // Moving a box renumbers the ports.
    jbox_setrect(&port_box("c")->box, _sym_patching_rect, 0, 10, 30, 30);
    EXPECT_EQ(order(false), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(indexes({"c", "a", "b"}), (std::vector<long>{1, 2, 3}));
}

TEST_F(jinoutlet_test, at_equal_x_the_port_moved_last_goes_first)
{
    load(patcher_text(port_boxes({{"inlet", 40, "first"}, {"inlet", 40, "second"}}), ""));
    // The parent box takes the ports in the patcher's box order.
    std::vector<std::string> moved;
    // The expected order is read from the patcher's own list, not assumed from the file. The ports
    // are placed one at a time in that order and a newcomer goes before a port of equal x, so the
    // result is the list reversed.
    for (t_object *o = jpatcher_get_firstobject(sub()); o; o = jbox_get_nextobject(o))
        moved.push_back(comment_of(o));
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_EQ(order(false), (std::vector<std::string>{moved[1], moved[0]}));
}

TEST_F(jinoutlet_test, messages_pass_through_unchanged)
{
    // The path is tjsend, the parent box's inlet, the inner inlet box, the inner outlet box, the
    // parent box's outlet, tjrecv. The first cord uses the subpatcher's ids, while the two at the
    // end use the top patcher's, where obj-1 is the parent box.
    load(patcher_text(port_boxes({{"inlet", 10, "in"}, {"outlet", 10, "out"}}), cord("obj-1", 0, "obj-2", 0),
                      "{\"box\":{\"id\":\"obj-2\",\"zovclass\":\"tjsend\",\"patching_rect\":[100.0,20.0,50.0,20.0]}},"
                      "{\"box\":{\"id\":\"obj-3\",\"zovclass\":\"tjrecv\",\"patching_rect\":[100.0,200.0,50.0,20.0]}}",
                      cord("obj-2", 0, "obj-1", 0) + "," + cord("obj-1", 0, "obj-3", 0)));
    auto *sender = reinterpret_cast<test_box *>(boxnamed(top, "obj-2"));
    auto *receiver = reinterpret_cast<test_box *>(boxnamed(top, "obj-3"));
    ASSERT_NE(sender, nullptr);
    ASSERT_NE(receiver, nullptr);
    void *out = outlet_nth(&sender->box.b_ob, 0);
    outlet_int(out, 7);
    outlet_float(out, 0.5);
    t_atom list[2] = {L(1), S("two")};
    outlet_list(out, nullptr, 2, list);
    // The count of 1 sends just the first atom of the list, hence "set i1" without the symbol.
    outlet_anything(out, s("set"), 1, list);
    EXPECT_EQ(*receiver->received,
              (std::vector<std::string>{"int i7", "float d0.5", "list i1 s:two", "set i1"}));
}

TEST_F(jinoutlet_test, a_box_without_parent_has_index_0_and_a_port_of_its_patcher)
{
    patcher_fixture p;
    t_jbox *in = port(p, "inlet", "10 10 30 30");
    t_jbox *out = port(p, "outlet", "60 10 30 30");
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    // The patcher has one inlet of its own at number 0, which is subtracted here; the new port is
    // number 1. Outlets have no such offset.
    EXPECT_EQ(inlet_count(p.patcher()) - 1, 1);
    EXPECT_EQ(outlet_count(p.patcher()), 1);
    // Indexes within a parent box start at 1, so 0 tells that there is no parent box.
    EXPECT_EQ(reinterpret_cast<t_atom_long>(object_method(in, s("getindex"))), 0);
    EXPECT_EQ(reinterpret_cast<t_atom_long>(object_method(out, s("getindex"))), 0);
    // Double clicks have no parent to show.
    object_method(in, s("dblclick"));
    object_free(in);
    object_free(out);
    // Freeing the boxes must take their ports off the patcher too: number 1 is gone and the outlet
    // count is back to 0.
    EXPECT_EQ(inlet_nth(p.patcher(), 1), nullptr);
    EXPECT_EQ(outlet_count(p.patcher()), 0);
}

TEST_F(jinoutlet_test, a_double_click_shows_the_box_that_holds_the_patcher)
{
    load(patcher_text(port_boxes({{"inlet", 10, "a"}, {"outlet", 20, "x"}}), ""));
    ASSERT_NE(pbox(), nullptr);
    zov_test::recording_patcherview *v = zov_test::link_view(top);
    for (const char *port : {"a", "x"})
        for (const char *selector : {"dblclick", "mousedoubleclick"}) {
            SCOPED_TRACE(std::string(port) + " " + selector);
            // Each selector starts with an empty log, so the count below belongs to this one
            // click.
            v->log->clear();
            object_method(port_box(port), s(selector));
            // rfind with position 0 tests for a prefix. One match exactly means the click reached
            // the view and did so once.
            EXPECT_EQ(std::count_if(v->log->begin(), v->log->end(),
                                    [](const std::string &e) { return e.rfind("tinge 1 ", 0) == 0; }),
                      1);
        }
    zov_test::free_view(v);
}

TEST_F(jinoutlet_test, comment_reads_as_one_symbol_and_is_saved_with_the_index)
{
    patcher_fixture p;
    t_jbox *in = port(p, "inlet", "10 10 30 30");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(comment_of(&in->b_ob), "");
    struct row {
        std::vector<t_atom> value;
        const char *comment;
    } rows[] = {
        {{S("left input")}, "left input"},
        {{S("freq"), L(2), F(0.5)}, "freq 2 0.5"},
        {{L(440)}, "440"},
        {{}, ""},
    };
    for (row &r : rows) {
        SCOPED_TRACE(r.comment);
        // Several atoms are joined with single spaces: freq, 2 and 0.5 become the one symbol "freq
        // 2 0.5". A number alone becomes the symbol "440", and no atoms at all give the empty
        // symbol.
        object_attr_setvalueof(in, s("comment"), static_cast<long>(r.value.size()), r.value.data());
        long ac = 0;
        // Starting from a null pointer makes the getter allocate the atoms, which are then freed
        // below for each row.
        t_atom *av = nullptr;
        object_attr_getvalueof(in, s("comment"), &ac, &av);
        ASSERT_EQ(ac, 1);
        EXPECT_EQ(atom_gettype(av), ATOM_SYMBOL);
        EXPECT_STREQ(atom_getsym(av)->s_name, r.comment);
        sysmem_freeptr(av);
        t_dictionary *d = dictionary_new();
        object_method(in, s("jsave"), d);
        t_symbol *saved = nullptr;
        dictionary_getsym(d, s("comment"), &saved);
        EXPECT_EQ(saved, s(r.comment));
        t_atom_long index = -1;
        dictionary_getlong(d, s("index"), &index);
        // The box sits in a patcher without a parent box, so the index saved is 0.
        EXPECT_EQ(index, 0);
        object_free(d);
    }

    // The box saves its comment once, itself.
    object_attr_setsym(in, s("comment"), s("kept"));
    t_dictionary *d = dictionary_new();
    jbox_appendtodictionary(in, d);
    std::string json = dictionary_json(d);
    EXPECT_NE(json.find("\"comment\" : \"kept\""), std::string::npos) << json;
    // Searches again from one past the first hit: a second "comment" key would mean that the
    // general attribute saving wrote it as well as the box.
    EXPECT_EQ(json.find("\"comment\"", json.find("\"comment\"") + 1), std::string::npos) << json;
    // And reads it back, the saved index with it, saying nothing.
    console_capture console;
    // The dictionary also carries the saved index, so a complaint about that key would land in the
    // console capture, which has to exist before the box is made.
    t_jbox *again = reinterpret_cast<t_jbox *>(newobject_fromdictionary(p.patcher(), d));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(comment_of(&again->b_ob), "kept");
    EXPECT_EQ(console.texts(), std::vector<std::string>{});
    object_free(d);
}

TEST_F(jinoutlet_test, assistance_quotes_the_comment_or_tells_the_direction)
{
    patcher_fixture p;
    t_jbox *in = port(p, "inlet", "10 10 30 30");
    t_jbox *out = port(p, "outlet", "60 10 30 30");
    EXPECT_EQ(assist_of(&in->b_ob), "Outputs Incoming Messages to Patcher");
    EXPECT_EQ(assist_of(&out->b_ob), "Sends Messages Out Patcher's Outlet");
    object_attr_setsym(in, s("comment"), s("freq"));
    EXPECT_EQ(assist_of(&in->b_ob), "\"freq\"");

    // A long comment is cut to fit the 500 bytes, never inside a character.
    std::string ascii(600, 'a');
    // The quotes take two bytes and the terminator one, which leaves 497 of the 500 for the
    // comment.
    object_attr_setsym(in, s("comment"), s(ascii.c_str()));
    EXPECT_EQ(assist_of(&in->b_ob), "\"" + std::string(497, 'a') + "\"");
    // Cutting at 497 bytes would keep 496 letters and the first half of the é, so the whole
    // character is dropped. The "bbb" must stay a separate literal: b is a hex digit and would be
    // read as part of the escape before it.
    std::string wide = std::string(496, 'a') + "\xC3\xA9" + "bbb"; // é across bytes 497 and 498
    object_attr_setsym(in, s("comment"), s(wide.c_str()));
    EXPECT_EQ(assist_of(&in->b_ob), "\"" + std::string(496, 'a') + "\"");
}

TEST_F(jinoutlet_test, deleting_a_port_box_takes_its_port_and_cords)
{
    load(patcher_text(port_boxes({{"outlet", 10, "left"}, {"outlet", 80, "right"}, {"inlet", 10, "in"}}), "",
                      "{\"box\":{\"id\":\"obj-2\",\"zovclass\":\"tjrecv\",\"patching_rect\":[100.0,200.0,50.0,20.0]}},"
                      "{\"box\":{\"id\":\"obj-3\",\"zovclass\":\"tjrecv\",\"patching_rect\":[200.0,200.0,50.0,20.0]}}",
                      cord("obj-1", 0, "obj-2", 0) + "," + cord("obj-1", 1, "obj-3", 0)));
    t_jpatcher *p = jpatcher_cast(top);
    ASSERT_EQ(linklist_getsize(p->p_lines), 2);
    // Kept to compare by identity: the outlet that moves into the first place must be the same
    // object, not a new one.
    void *right = port_box("right")->port;
    object_free(port_box("left"));
    EXPECT_EQ(jbox_numoutlets(pbox()), 1);
    EXPECT_EQ(jbox_getoutlet(pbox(), 0), right);
    // With left gone, right drops from index 2 to 1, and its cord must follow from outlet 1 to
    // outlet 0. The cord to obj-2 goes with the deleted outlet.
    EXPECT_EQ(reinterpret_cast<t_atom_long>(object_method(port_box("right"), s("getindex"))), 1);
    ASSERT_EQ(linklist_getsize(p->p_lines), 1);
    auto *l = static_cast<t_object *>(linklist_getindex(p->p_lines, 0));
    EXPECT_EQ(jpatchline_get_box2(l), &boxnamed(top, "obj-3")->b_ob);
    EXPECT_EQ(jpatchline_get_outletnum(l), 0);

    object_free(port_box("in"));
    EXPECT_EQ(jbox_numinlets(pbox()), 0);
}

TEST_F(jinoutlet_test, a_box_added_to_a_hosted_subpatcher_shows_its_port_at_once)
{
    load(patcher_text(port_boxes({{"inlet", 10, "a"}, {"inlet", 100, "c"}}), ""));
    t_dictionary *d = box_dictionary({{"zovclass", "inlet"}, {"patching_rect", "50 10 30 30"}, {"comment", "b"}});
    ASSERT_NE(newobject_fromdictionary(sub(), d), nullptr);
    object_free(d);
    // The box at x 50 was added after the load and still lands between those at 10 and 100.
    EXPECT_EQ(order(false), (std::vector<std::string>{"a", "b", "c"}));

    // A parent box that refuses them leaves the new port unplaced, where
    // the patcher's list took it.
    object_obex_storelong(pbox(), s("##noimbedinoutlets##"), 1);
    d = box_dictionary({{"zovclass", "inlet"}, {"patching_rect", "200 10 30 30"}, {"comment", "d"}});
    ASSERT_NE(newobject_fromdictionary(sub(), d), nullptr);
    object_free(d);
    EXPECT_EQ(order(false), (std::vector<std::string>{"d", "a", "b", "c"}));
}

TEST_F(jinoutlet_test, an_old_format_record_takes_its_size_and_the_comment_left_for_it)
{
    patcher_fixture p;
    t_binbuf *comment = binbuf_new();
    t_atom words[2] = {S("left"), S("input")};
    binbuf_set(comment, nullptr, 2, words);
    // The comment travels outside the arguments, hung on a shared symbol for the next port box to
    // pick up. That box must clear it, as checked below, or the outlet made afterwards would get
    // the same words.
    _sym_g_inout_binlet->s_thing = comment;
    // These are x, y and size: 40 and 30 place the box, and the single 15 becomes both its width
    // and its height.
    t_atom args[3] = {L(40), L(30), L(15)};
    auto *in = static_cast<t_object *>(jpatcher_newinstance(p.patcher(), s("inlet"), 3, args));
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(object_classname(in), s("inlet"));
    EXPECT_EQ(box_rect(in), (std::vector<double>{40, 30, 15, 15}));
    EXPECT_EQ(comment_of(in), "left input");
    EXPECT_EQ(_sym_g_inout_binlet->s_thing, nullptr);

    // Without a comment left: an empty one.
    auto *out = static_cast<t_object *>(jpatcher_newinstance(p.patcher(), s("outlet"), 3, args));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(comment_of(out), "");
}

TEST_F(jinoutlet_test, the_double_click_is_labelled_open_parent)
{
    for (const char *name : {"inlet", "outlet"}) {
        SCOPED_TRACE(name);
        // The label is an attribute of the method's own object, so the test looks up the class in
        // the box name space and then its dblclick method, without making a box.
        t_object *mo = class_getmethod_object(class_findbyname(_sym_box, s(name)), s("dblclick"));
        ASSERT_NE(mo, nullptr);
        EXPECT_EQ(object_attr_getsym(mo, s("label")), s("Open Parent"));
    }
}

TEST_F(jinoutlet_test, typed_into_an_object_box_it_becomes_an_inlet_box)
{
    patcher_fixture p;
    console_capture console;
    t_dictionary *d = box_dictionary({{"zovclass", "newobj"}, {"text", "inlet"}});
    auto *b = reinterpret_cast<t_jbox *>(newobject_fromdictionary(p.patcher(), d));
    object_free(d);
    ASSERT_NE(b, nullptr);
    // The object box must give way to a real inlet box, not merely hold one, so the class of the
    // returned box is checked.
    EXPECT_EQ(object_classname(b), s("inlet"));
    // Number 1, because number 0 is the patcher's own inlet.
    EXPECT_NE(inlet_nth(p.patcher(), 1), nullptr);
}

TEST_F(jinoutlet_test, freeing_the_parent_box_frees_the_subpatcher_ports)
{
    load(patcher_text(port_boxes({{"inlet", 10, "a"}, {"outlet", 10, "b"}}), cord("obj-1", 0, "obj-2", 0),
                      "{\"box\":{\"id\":\"obj-2\",\"zovclass\":\"tjrecv\",\"patching_rect\":[100.0,200.0,50.0,20.0]}}",
                      cord("obj-1", 0, "obj-2", 0)));
    // Port boxes reach into the parent box when they are freed, and here they are freed because
    // that box is going away. The inner cord and the outer one hang on those ports, and the outer
    // patcher must end with no cords. The top patcher itself stays for TearDown to free.
    object_free(pbox());
    EXPECT_EQ(linklist_getsize(jpatcher_cast(top)->p_lines), 0);
}

}
