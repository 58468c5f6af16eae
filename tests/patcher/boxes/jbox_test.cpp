#include "zov/jbox.h"

#include "core/object/instances/object.h"
#include "core/object/interfaces/jboxview_interface.h"
#include "core/object/messages/dispatch.h"
#include "support/console_capture.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/atomarray.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "patcher/boxes/jbox_layout_waiting.h"
#include "patcher/record/jpatcher.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

using zov_test::box_dictionary;
using zov_test::patcher_fixture;

t_symbol *s(const char *text)
{
    return gensym(text);
}

// Puts a rectangle into a vector so that one expectation compares all four numbers and prints them
// on failure. The comparison is exact, which suits the whole numbers used here.
std::vector<double> rect_of(const t_rect &r)
{
    return {r.x, r.y, r.width, r.height};
}

// Sets the patcher's arguments from text. They must be in place before a box is made, since "#1"
// and the like are replaced while the box reads its dictionary.
void set_arguments(patcher_fixture &p, const char *text)
{
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, text);
    object_attr_setvalueof(p.patcher(), s("arguments"), ac, av);
    sysmem_freeptr(av);
}

class jbox_test : public ::testing::Test {
protected:
    // Runs before each test, so the same two class names are asked for again and again within one
    // process.
    void SetUp() override
    {
        zov_test::test_box_class("jboxtestplain", 0);
        zov_test::test_box_class("jboxtesttext", JBOX_TEXTFIELD | JBOX_BINBUF | JBOX_FONTATTR);
    }
};

TEST_F(jbox_test, new_takes_the_patchers_defaults_and_an_id)
{
    patcher_fixture p(1);
    t_jbox *b = p.make("jboxtestplain", box_dictionary({{"patching_rect", "10 20 30 40"}}));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->b_patcher, p.patcher());
    EXPECT_STREQ(b->b_fontname->s_name, "Arial");
    EXPECT_DOUBLE_EQ(b->b_fontsize, 12);
    // The dictionary names no id, so the patcher gives its first box obj-1 and can find the box by
    // it.
    EXPECT_EQ(b->b_id, s("obj-1"));
    EXPECT_EQ(jpatcher_getboxfromid(p.patcher(), s("obj-1")), &b->b_ob);
    EXPECT_EQ(rect_of(b->b_patching_rect), (std::vector<double>{10, 20, 30, 40}));
    EXPECT_EQ(b->b_color.alpha, 1);
    EXPECT_EQ(b->b_useimagebuffer, 1);
    EXPECT_EQ(b->b_mark & JBOX_MARK_READY, JBOX_MARK_READY);
    EXPECT_EQ(jbox_getobject(&b->b_ob), &b->b_ob);
    EXPECT_EQ(jbox_get_bogus(&b->b_ob), 0);
    EXPECT_EQ(jpatcher_getjboxfromobj(p.patcher(), &b->b_ob), &b->b_ob);
}

TEST_F(jbox_test, rectangles_come_from_rect_or_the_class_prototype)
{
    patcher_fixture p(1);
    // There is no patching_rect here, so rect is used in its place.
    t_jbox *from_rect = p.make("jboxtestplain", box_dictionary({{"rect", "1 2 50 60"}}));
    EXPECT_EQ(rect_of(from_rect->b_patching_rect), (std::vector<double>{1, 2, 50, 60}));

    t_class *c = zov_test::test_box_class("jboxtestproto", 0);
    t_atom r[4];
    // Fills in 5, 10, 15 and 20, numbers that differ from one another so that a swapped coordinate
    // would show.
    for (int i = 0; i < 4; ++i)
        atom_setfloat(r + i, 5.0 * (i + 1));
    dictionary_appendatoms(dictionary_prototypefromclass(c), _sym_rect, 4, r);
    // This dictionary holds no rectangle under either key, which leaves the class prototype as the
    // source.
    t_jbox *from_proto = p.make("jboxtestproto", box_dictionary({{"hidden", "0"}}));
    EXPECT_EQ(rect_of(from_proto->b_patching_rect), (std::vector<double>{5, 10, 15, 20}));
}

// The id and the rectangle read alike however the box dictionary holds them.
TEST_F(jbox_test, id_and_rectangle_are_read_from_any_box_dictionary)
{
    struct read_case {
        const char *name;
        const char *arguments; // the patcher's, or null
        // A function rather than a dictionary, so each case builds its own just before its box is
        // made.
        t_dictionary *(*make)();
        const char *id;
        std::vector<double> rect;
    };
    const read_case cases[] = {
        {"more keys than are held in place", nullptr,
         [] {
             t_dictionary *d = box_dictionary({{"id", "obj-3"}, {"patching_rect", "1 2 30 40"}});
             // Forty unrelated keys come after id and patching_rect, so the two must still be
             // found among 42 entries.
             for (int i = 0; i < 40; ++i)
                 dictionary_appendlong(d, s(("key" + std::to_string(i)).c_str()), i);
             return d;
         },
         "obj-3", {1, 2, 30, 40}},
        {"id saved as a string", nullptr,
         [] {
             t_dictionary *d = box_dictionary({{"patching_rect", "5 6 70 80"}});
             dictionary_appendstring(d, s("id"), "obj-4");
             return d;
         },
         "obj-4", {5, 6, 70, 80}},
        {"arguments replaced in the dictionary", "0 7",
         [] { return box_dictionary({{"id", "obj-5"}, {"patching_rect", "#1 2 30 40"}}); }, "obj-5",
         {7, 2, 30, 40}},
    };
    for (const read_case &c : cases) {
        patcher_fixture p(1);
        if (c.arguments) {
            long ac = 0;
            t_atom *av = nullptr;
            atom_setparse(&ac, &av, c.arguments);
            object_attr_setvalueof(p.patcher(), s("arguments"), ac, av);
            sysmem_freeptr(av);
        }
        t_jbox *b = p.make("jboxtestplain", c.make());
        ASSERT_NE(b, nullptr) << c.name;
        EXPECT_EQ(b->b_id, s(c.id)) << c.name;
        EXPECT_EQ(rect_of(b->b_patching_rect), c.rect) << c.name;
    }
}

TEST_F(jbox_test, empty_presentation_rectangles_are_not_applied)
{
    patcher_fixture p(1);
    // The second rectangle has a place and a width but no height, and still counts as empty: the
    // box keeps four zeros, not the 10 10 given.
    for (const char *pr : {"0 0 0 0", "10 10 50 0"}) {
        t_jbox *b = p.make("jboxtestplain", box_dictionary({{"patching_rect", "0 0 40 40"}, {"presentation_rect", pr}}));
        EXPECT_EQ(rect_of(b->b_presentation_rect), (std::vector<double>{0, 0, 0, 0})) << pr;
    }
}

TEST_F(jbox_test, a_taken_id_is_replaced_and_the_change_recorded)
{
    patcher_fixture p(1);
    // The test supplies the dictionary that collects id changes; each entry leads from the id
    // asked for to the id given instead.
    p.record()->p_namechanges = dictionary_new();
    t_jbox *a = p.make("jboxtestplain", box_dictionary({{"id", "obj-7"}}));
    t_jbox *b = p.make("jboxtestplain", box_dictionary({{"id", "obj-7"}}));
    EXPECT_EQ(a->b_id, s("obj-7"));
    // The new id itself is not fixed by the test, only that it differs and matches the recorded
    // change.
    EXPECT_NE(b->b_id, s("obj-7"));
    t_symbol *changed = nullptr;
    EXPECT_EQ(dictionary_getsym(p.record()->p_namechanges, s("obj-7"), &changed), ERR_NONE);
    EXPECT_EQ(changed, b->b_id);
}

TEST_F(jbox_test, clashing_scripting_names_get_a_suffix)
{
    patcher_fixture p(1);
    t_jbox *a = p.make("jboxtestplain");
    t_jbox *b = p.make("jboxtestplain");
    t_jbox *c = p.make("jboxtestplain");
    jbox_setname(a, s("foo"));
    jbox_setname(b, s("foo"));
    EXPECT_EQ(b->b_name, s("foo[1]"));
    // foo[1] is taken by b, so the number is counted up to foo[2]; a second suffix, as in
    // foo[1][1], is not added.
    jbox_setname(c, s("foo[1]"));
    EXPECT_EQ(c->b_name, s("foo[2]"));
    EXPECT_EQ(jpatcher_getnamedbox(p.patcher(), s("foo[2]")), &c->b_ob);
    zov_test::recording_view *v = p.add_view();
    // Giving a box the name it already has must not count as a clash with itself, and the views
    // hear nothing.
    jbox_setname(a, s("foo"));
    EXPECT_TRUE(v->words->empty());
}

TEST_F(jbox_test, renaming_tells_the_views_unset_then_set)
{
    patcher_fixture p(1);
    t_jbox *a = p.make("jboxtestplain");
    jbox_setname(a, s("one"));
    // The view is added after the first naming, so the words it records come from the rename
    // alone.
    zov_test::recording_view *v = p.add_view();
    jbox_setname(a, s("two"));
    EXPECT_EQ(*v->words, (std::vector<std::string>{"varname_unset", "varname_set"}));
    // The old name must stop leading to the box, or a later lookup would find it under a name it
    // no longer has.
    EXPECT_EQ(jpatcher_getnamedbox(p.patcher(), s("one")), nullptr);
    EXPECT_EQ(jpatcher_getnamedbox(p.patcher(), s("two")), &a->b_ob);
}

TEST_F(jbox_test, message_resends_to_the_hosted_object)
{
    patcher_fixture p(1);
    // The cast reaches the recording part of the test box, which lies around the t_jbox that make
    // returns.
    auto *b = reinterpret_cast<zov_test::test_box *>(p.make("jboxtestplain"));
    struct {
        const char *args;
        // The first atoms decide the message: a lone number is sent as int or float, several
        // numbers as list, and a leading symbol becomes the message name with the rest as its
        // arguments.
        const char *received;
    } cases[] = {{"5", "int i5"}, {"1 2", "list i1 i2"}, {"set 7", "set i7"}, {"2.5", "float d2.5"}};
    for (const auto &c : cases) {
        long ac = 0;
        t_atom *av = nullptr;
        atom_setparse(&ac, &av, c.args);
        jbox_message(&b->box, s("message"), ac, av);
        sysmem_freeptr(av);
        // Stops here if nothing arrived, because back() on an empty vector is undefined.
        ASSERT_FALSE(b->received->empty()) << c.args;
        EXPECT_EQ(b->received->back(), c.received);
    }
    size_t before = b->received->size();
    // A message without atoms sends nothing, so the number of received messages stays the same.
    jbox_message(&b->box, s("message"), 0, nullptr);
    EXPECT_EQ(b->received->size(), before);
}

TEST_F(jbox_test, boxatoms_write_argument_references_with_a_trailing_space)
{
    patcher_fixture p(1);
    t_jbox *b = p.make("jboxtesttext", box_dictionary({{"text", "counter 2 $1"}}));
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(object_attr_getvalueof(b, s("boxatoms"), &ac, &av), ERR_NONE);
    ASSERT_EQ(ac, 3);
    EXPECT_EQ(atom_getsym(av), s("counter"));
    EXPECT_EQ(atom_getlong(av + 1), 2);
    // The reference comes back as a symbol with a space after it, "$1 ", while the 2 before it
    // stays a number.
    EXPECT_STREQ(atom_getsym(av + 2)->s_name, "$1 ");
    sysmem_freeptr(av);
}

TEST_F(jbox_test, without_a_visible_view_layout_waits_until_the_patcher_is_shown)
{
    // With 0 the patcher has no visible view, which is what makes the layout wait.
    patcher_fixture p(0);
    t_jbox *b = p.make("jboxtestplain", box_dictionary({{"patching_rect", "0 0 3 3"}}));
    EXPECT_EQ(b->b_mark & JBOX_MARK_DEFERRED_LAYOUT, JBOX_MARK_DEFERRED_LAYOUT);
    EXPECT_EQ(rect_of(b->b_patching_rect), (std::vector<double>{0, 0, 3, 3}));
    t_rect r{0, 0, 3, 3};
    // The size check, the rectangle check and the font change would each be a chance to apply the
    // minimum size; while the layout waits, all three must leave 3 by 3 alone.
    jbox_checksize(b, _sym_patching_rect, &r);
    EXPECT_EQ(rect_of(r), (std::vector<double>{0, 0, 3, 3}));
    jbox_validaterects(b);
    jbox_fontchanged(b, s("fontsize"));
    EXPECT_EQ(rect_of(b->b_patching_rect), (std::vector<double>{0, 0, 3, 3}));

    // This is the step taken just before the patcher is shown. It clears the mark and runs the
    // layout, which raises 3 by 3 to the 10 by 10 minimum.
    jpatcher_update_box_before_vis(&b->b_ob);
    EXPECT_EQ(b->b_mark & JBOX_MARK_DEFERRED_LAYOUT, 0);
    EXPECT_EQ(rect_of(b->b_patching_rect), (std::vector<double>{0, 0, 10, 10}));
}

TEST_F(jbox_test, with_a_visible_view_size_rules_apply_when_ready)
{
    patcher_fixture p(1);
    // The same dictionary as in the waiting case, but a visible view lets the layout run while the
    // box is made, so the mark is already clear.
    t_jbox *b = p.make("jboxtestplain", box_dictionary({{"patching_rect", "0 0 3 3"}}));
    EXPECT_EQ(b->b_mark & JBOX_MARK_DEFERRED_LAYOUT, 0);
    EXPECT_EQ(rect_of(b->b_patching_rect), (std::vector<double>{0, 0, 10, 10}));
}

TEST_F(jbox_test, value_popups_are_disabled_on_boxes_whose_target_has_no_value)
{
    t_class *valued = zov_test::test_box_class("jboxtestvalued", 0);
    // The method body does nothing, because only the presence of getvalueof decides whether the
    // popups stay enabled.
    class_addmethod(valued, fn_cast<method>(+[](void *, long *, t_atom **) {}), "getvalueof", ATOM_PRIVATE, 0);
    patcher_fixture p(1);
    // Every box of the class, not only the first one made.
    t_jbox *first = p.make("jboxtestplain");
    t_jbox *second = p.make("jboxtestplain");
    t_jbox *with_value = p.make("jboxtestvalued");
    for (const char *name : {"valuepopup", "valuepopuplabel"}) {
        EXPECT_EQ(object_attr_getdisabled(first, s(name)), 1) << name;
        EXPECT_EQ(object_attr_getdisabled(second, s(name)), 1) << name;
        EXPECT_EQ(object_attr_getdisabled(with_value, s(name)), 0) << name;
    }
}

TEST_F(jbox_test, summary_names_the_class_the_name_and_the_text)
{
    patcher_fixture p(1);
    t_jbox *b = p.make("jboxtesttext", box_dictionary({{"text", "hello world"}}));
    jbox_setname(b, s("greeting"));
    t_object *out = nullptr;
    // The summary is a new string object that the caller frees.
    jbox_summary(b, &out);
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(string_getptr(reinterpret_cast<t_string *>(out)), "jboxtesttext (greeting): hello world");
    object_free(out);
}

TEST_F(jbox_test, frozen_text_keeps_the_unreplaced_text)
{
    patcher_fixture p(1);
    // "#n" takes atom n of the arguments; atom 0 stands for "#0".
    set_arguments(p, "0 7");
    t_jbox *b = p.make("jboxtesttext", box_dictionary({{"text", "foo #1"}}));
    // The frozen text is read from the box and is not freed here.
    t_object *frozen = object_attr_getobj(b, _sym_frozen_text);
    ASSERT_NE(frozen, nullptr);
    EXPECT_STREQ(string_getptr(reinterpret_cast<t_string *>(frozen)), "foo #1");
    // Atom 0 of the box's own text is foo and atom 1 is where "#1" stood, so the box works with 7
    // while the frozen text keeps the reference.
    EXPECT_EQ(atom_getlong(b->b_binbuf->a_argv + 1), 7);
}

TEST_F(jbox_test, the_text_comes_from_the_text_key_else_the_textfield_dictionary)
{
    enum class kind { string, symbol, number, in_field };
    struct text_case {
        kind stored;
        const char *expected;
    };
    const text_case cases[] = {
        {kind::string, "hello world"},
        {kind::symbol, "hello"},
        {kind::number, ""},
        {kind::in_field, "from the field"},
    };
    for (const text_case &c : cases) {
        SCOPED_TRACE(c.expected);
        patcher_fixture p(1);
        t_dictionary *d = box_dictionary({});
        switch (c.stored) {
        case kind::string:
            dictionary_appendstring(d, _sym_text, c.expected);
            break;
        case kind::symbol:
            dictionary_appendsym(d, _sym_text, s(c.expected));
            break;
        case kind::number:
            // A number under the text key is not taken as text, so the field stays empty and does
            // not show 5.
            dictionary_appendlong(d, _sym_text, 5);
            break;
        case kind::in_field: {
            // The text key is missing from the box dictionary itself, so the nested textfield
            // dictionary is the only place it can come from.
            t_dictionary *field = dictionary_new();
            dictionary_appendstring(field, _sym_text, c.expected);
            dictionary_appenddictionary(d, _sym_textfield, reinterpret_cast<t_object *>(field));
            break;
        }
        }
        t_jbox *b = p.make("jboxtesttext", d);
        ASSERT_NE(b, nullptr);
        ASSERT_NE(b->b_textfield, nullptr);
        auto *ptr = static_cast<const char *>(object_method(b->b_textfield, s("getptr")));
        // An empty field may hand back a null pointer, which is compared as the empty string.
        EXPECT_STREQ(ptr ? ptr : "", c.expected);
    }
}

// A box read while no view shows its patcher keeps its fixed width and
// line counts for its first layout; a box with none keeps no entry in its
// extension store, only a mark, and its layout still waits.
TEST_F(jbox_test, the_waiting_layout_is_kept_per_box_and_zeros_store_nothing)
{
    struct row {
        const char *name;
        std::vector<std::pair<std::string, std::string>> keys;
        // The numbers stand in the order fixwidth, linecount, presentation_linecount, the order in
        // which waiting() below returns them.
        std::vector<t_atom_long> info;
        bool stored;
    } rows[] = {
        {"none", {}, {0, 0, 0}, false},
        {"fixed width", {{"fixwidth", "1"}}, {1, 0, 0}, true},
        {"two lines", {{"linecount", "2"}}, {0, 2, 0}, true},
        {"presentation lines", {{"presentation_linecount", "3"}}, {0, 0, 3}, true},
    };
    // Looks in the box's extension store directly, because a waiting layout of three zeros and one
    // with an entry there cannot be told apart by the mark alone.
    auto stored = [](t_jbox *b) {
        t_object *info = nullptr;
        object_obex_lookup(b, s("boxtextinfo"), &info);
        return info != nullptr;
    };
    // An empty vector means that no layout waits, which differs from {0, 0, 0}, a layout that
    // waits with nothing kept. The fields start at -1 so that a value left unfilled would show.
    auto waiting = [](t_jbox *b) {
        jbox_waiting_layout l{-1, -1, -1};
        if (!jbox_layout_waiting(&b->b_ob, &l))
            return std::vector<t_atom_long>{};
        return std::vector<t_atom_long>{l.fixwidth, l.linecount, l.presentation_linecount};
    };
    patcher_fixture p(0);
    // This box is made before the rows and stays waiting through all of them, so the check at the
    // end of each round shows that taking or freeing another box's layout does not touch it.
    t_jbox *plain = p.make("jboxtesttext", box_dictionary({{"text", "plain"}}));
    ASSERT_NE(plain, nullptr);
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        auto keys = r.keys;
        keys.emplace_back("text", "some words");
        t_jbox *b = p.make("jboxtesttext", box_dictionary(keys));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(waiting(b), r.info);
        EXPECT_EQ(stored(b), r.stored);
        jpatcher_update_box_before_vis(&b->b_ob);
        EXPECT_EQ(waiting(b), std::vector<t_atom_long>{}) << "the first layout takes it";
        // Taking the layout also removes the entry, so nothing of it stays on the box after the
        // first layout.
        EXPECT_FALSE(stored(b));
        object_free(b);
        EXPECT_EQ(waiting(plain), (std::vector<t_atom_long>{0, 0, 0}));
    }
    // A layout taken before the first view (a rectangle set by an undo)
    // leaves nothing for the view.
    jbox_waiting_layout taken{};
    EXPECT_TRUE(jbox_layout_take(&plain->b_ob, &taken));
    // A layout can be taken once: the second call finds nothing and reports false.
    EXPECT_FALSE(jbox_layout_take(&plain->b_ob, &taken));
    EXPECT_EQ(waiting(plain), std::vector<t_atom_long>{});
}

TEST_F(jbox_test, patcher_arguments_replace_only_values_that_name_one)
{
    struct value_case {
        const char *key;
        const char *value;
        bool as_string; // stored as a string object, as the JSON reader stores text
        bool replaced;
    };
    const value_case cases[] = {
        {"varname", "#1", false, true},
        {"varname", "#1", true, true},
        {"patching_rect", "10 #1 30 40", false, true},
        {"varname", "a#1", false, false},
        {"unread", "obj-1", true, false},
        {"unread", "#", true, false},
        {"unread", "#2", true, true},
        {"patching_rect", "10 20 30 40", false, false},
    };
    for (const value_case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.value);
        patcher_fixture p(1);
        // "#1" and "#2" both give 7, so one search for a 7 serves every case. None of the values
        // in the table holds a 7 before replacement.
        set_arguments(p, "0 7 7");
        t_dictionary *d = c.as_string ? box_dictionary({}) : box_dictionary({{c.key, c.value}});
        if (c.as_string)
            dictionary_appendstring(d, s(c.key), c.value);
        // The extra reference keeps the dictionary for the checks below, since making the box
        // gives up the one it was passed.
        object_retain(reinterpret_cast<t_object *>(d));
        ASSERT_NE(p.make("jboxtestplain", d), nullptr);
        EXPECT_EQ(dictionary_hasentry(d, s("replaced_args")) != 0, c.replaced);
        // A value left alone is left as it was saved.
        if (c.as_string && !c.replaced) {
            EXPECT_TRUE(dictionary_entryisstring(d, s(c.key)));
        }
        long n = 0;
        t_atom *now = nullptr;
        ASSERT_EQ(dictionary_getatoms(d, s(c.key), &n, &now), ERR_NONE);
        // Looks for 7 as a number, not as text, and in any place, because the rectangle case
        // replaces its second atom: "10 #1 30 40" becomes 10 7 30 40.
        bool holds_seven = false;
        for (long i = 0; i < n; ++i)
            holds_seven = holds_seven || (atom_gettype(now + i) == ATOM_LONG && atom_getlong(now + i) == 7);
        EXPECT_EQ(holds_seven, c.replaced);
        object_release(reinterpret_cast<t_object *>(d));
    }
}

// The contained-view code as the box reaches it: what it was asked, a
// record of its own it keeps on the box, and one key it saves.
class recording_jboxview final : public interface_jboxview {
public:
    // Installs itself as the one contained-view interface for as long as it lives and clears it
    // again when it goes, so only one can be in use at a time.
    recording_jboxview() { set_jboxview_interface(this); }
    ~recording_jboxview() { set_jboxview_interface(nullptr); }
    // Notes the viewx it finds, so the recorded call also proves that the box's dictionary came
    // along.
    void jboxview_cachejboxviewattributes(_jbox *, dictionary *d) override
    {
        t_atom_long x = 0;
        calls.push_back(dictionary_getlong(d, gensym("viewx"), &x) == ERR_NONE ? "cache " + std::to_string(x)
                                                                                 : std::string("cache"));
    }
    bool jboxview_can_display_containingview(_jbox *) override
    {
        calls.push_back("can");
        return can;
    }
    // Stores an object in the box's extension store under jboxview. The box then owns it, and the
    // count of freed objects shows whether it goes when the box does.
    long jboxview_restorejboxviewattributes(_jbox *box) override
    {
        calls.push_back("restore");
        object_obex_store(box, gensym("jboxview"), static_cast<t_object *>(object_alloc(record_class())));
        return 1;
    }
    void jboxview_updatescrollbars(_jbox *) override { calls.push_back("scrollbars"); }
    void jboxview_notifybgcolor(_jbox *) override { calls.push_back("bgcolor"); }
    void jboxview_dictionary_appendattributes(_jbox *, dictionary *d) override
    {
        dictionary_appendlong(d, gensym("viewx"), 20);
    }
    // The class of that stored object, made on first use. Its free method does nothing but raise
    // the counter.
    static t_class *record_class()
    {
        static t_class *c = [] {
            t_class *k = class_new("jboxviewprobe", nullptr, fn_cast<method>(+[](t_object *) { ++freed; }),
                                   sizeof(t_object), nullptr, 0);
            class_register(_sym_nobox, k);
            return k;
        }();
        return c;
    }
    // Static because the free method gets only the object and has no way back to the recorder; the
    // test sets it to 0 before each round.
    static inline long freed = 0;
    bool can = true;
    std::vector<std::string> calls;
};

TEST_F(jbox_test, a_box_that_can_show_a_contained_view_hands_its_view_keys_to_the_view_code)
{
    for (bool can : {true, false}) {
        SCOPED_TRACE(can);
        patcher_fixture p(1);
        // Must exist before the box is made, since the calls it records happen during the making.
        recording_jboxview views;
        views.can = can;
        recording_jboxview::freed = 0;
        t_jbox *b = p.make("jboxtestplain", box_dictionary({{"viewx", "20"}, {"varname", "v"}}));
        ASSERT_NE(b, nullptr);
        // The keys are cached and the question asked in both rounds; restoring follows only when
        // the answer is yes.
        EXPECT_EQ(views.calls, can ? (std::vector<std::string>{"cache 20", "can", "restore"})
                                   : (std::vector<std::string>{"cache 20", "can"}));

        t_dictionary *saved = dictionary_new();
        jbox_appendtodictionary(b, saved);
        long n = 0;
        t_symbol **keys = nullptr;
        dictionary_getkeys_ordered(saved, &n, &keys);
        std::vector<std::string> names;
        // The first three names are enough: they show that the view's keys come right after
        // varname and ahead of the rectangles.
        for (long i = 0; i < n && names.size() < 3; ++i)
            names.push_back(keys[i]->s_name);
        if (keys)
            dictionary_freekeys(saved, n, keys);
        object_free(saved);
        EXPECT_EQ(names, can ? (std::vector<std::string>{"zovclass", "varname", "viewx"})
                             : (std::vector<std::string>{"zovclass", "varname", "patching_rect"}));

        views.calls.clear();
        for (const char *name : {"bgmode", "locked_bgcolor", "enablehscroll", "enablevscroll", "border"})
            object_addattr(b, attribute_new(name, _sym_long, 0, nullptr, nullptr));
        for (const char *name : {"bgmode", "locked_bgcolor", "enablehscroll", "enablevscroll", "border"})
            jbox_notify(b, nullptr, _sym_attr_modified, b, object_attr_get(b, gensym(name)));
        // The sender here is the patcher, not the box. bgmode from the box itself leads to a
        // bgcolor call, so a fifth call would show that the sender is not looked at.
        jbox_notify(b, nullptr, _sym_attr_modified, p.patcher(), object_attr_get(b, gensym("bgmode")));
        // Five attributes give four calls: the two colour ones lead to bgcolor, the two scroll
        // ones to scrollbars, and border to none. The result is the same whether or not the box
        // can show a view.
        EXPECT_EQ(views.calls, (std::vector<std::string>{"bgcolor", "bgcolor", "scrollbars", "scrollbars"}));
        object_free(b);
        EXPECT_EQ(recording_jboxview::freed, can ? 1 : 0) << "the record goes with the box";
    }
}

TEST_F(jbox_test, freeing_a_box_unlinks_it_and_tells_the_views)
{
    patcher_fixture p(1);
    t_jbox *b = p.make("jboxtestplain");
    // The view is added after the box, so what it records comes from the freeing.
    zov_test::recording_view *v = p.add_view();
    object_free(b);
    EXPECT_TRUE(p.boxes().empty());
    ASSERT_FALSE(v->words->empty());
    // Only the last word is fixed; other words may come before it while the box is taken apart.
    EXPECT_EQ(v->words->back(), "free");
}

}

namespace {

// Returns sixty numbers, 1000 to 1059. Written with spaces between them they take 60 * 4 + 59 =
// 299 characters, well over the 128 a summary keeps.
t_zov_err long_value(void *, long *ac, t_atom **av)
{
    char alloc = 0;
    atom_alloc_array(60, ac, av, &alloc);
    for (long i = 0; i < 60; ++i)
        atom_setlong(*av + i, 1000 + i);
    *ac = 60;
    return ERR_NONE;
}

TEST_F(jbox_test, summaries_cut_long_values_to_128_characters)
{
    static t_class *c = [] {
        t_class *k = zov_test::test_box_class("jboxtestvalue", 0);
        class_addmethod(k, reinterpret_cast<method>(reinterpret_cast<void (*)()>(long_value)), "getvalueof",
                        ATOM_PRIVATE, 0);
        return k;
    }();
    ASSERT_NE(c, nullptr);
    patcher_fixture p(1);
    t_jbox *b = p.make("jboxtestvalue");
    t_object *out = nullptr;
    jbox_summary(b, &out);
    // Copied into a string so that the summary object can be freed before the checks.
    std::string text = string_getptr(reinterpret_cast<t_string *>(out));
    object_free(out);
    // A result of 0 from rfind started at 0 means that the text begins with these words.
    EXPECT_EQ(text.rfind("jboxtestvalue: 1000 1001 ", 0), 0u);
    // The limit counts the value alone: the class name and colon come on top of the 128
    // characters, and so do the three dots.
    EXPECT_EQ(text.size(), std::string("jboxtestvalue: ").size() + 128 + 3);
    EXPECT_EQ(text.substr(text.size() - 3), "...");
}

TEST_F(jbox_test, dump_posts_the_name_class_and_layer)
{
    patcher_fixture p(1);
    t_jbox *b = p.make("jboxtestplain");
    jbox_setname(b, s("knob"));
    // Capturing starts after the naming, just before the dump.
    zov_test::console_capture console;
    jbox_dump(b);
    ASSERT_FALSE(console.texts().empty());
    EXPECT_EQ(console.texts().back(), "jbox: varname=[knob] zovclass=[jboxtestplain] background=[0]");
}

// A view with the two states boxes ask about.
struct state_view {
    // The object header comes first so that the class system can treat the struct as a t_object;
    // the two states after it are reached as attributes by their offsets.
    t_object ob;
    t_atom_long locked;
    t_atom_long presentation;
};

TEST_F(jbox_test, hidden_boxes_disappear_from_locked_views_and_others_from_presentations)
{
    static t_class *vc = [] {
        t_class *k = class_new("jboxtestview", nullptr, nullptr, sizeof(state_view), nullptr, 0);
        class_addattr(k, attr_offset_new("locked", _sym_long, 0, nullptr, nullptr, offsetof(state_view, locked)));
        class_addattr(k, attr_offset_new("presentation", _sym_long, 0, nullptr, nullptr,
                                          offsetof(state_view, presentation)));
        class_register(_sym_nobox, k);
        return k;
    }();
    patcher_fixture p(1);
    t_jbox *b = p.make("jboxtestplain");
    // The first check relies on both states being 0 in a newly allocated view.
    auto *v = static_cast<state_view *>(object_alloc(vc));
    EXPECT_EQ(jbox_hiddenforview(b, &v->ob), 0);
    b->b_hidden = 1;
    // Hiding alone is not enough: in an unlocked view a hidden box still shows.
    EXPECT_EQ(jbox_hiddenforview(b, &v->ob), 0);
    v->locked = 1;
    // The answer for a hidden box is all bits set, not 1, so a comparison with 1 would fail.
    EXPECT_EQ(jbox_hiddenforview(b, &v->ob), ~0L);
    b->b_hidden = 0;
    // The view is still locked, but the box is no longer marked hidden, so what hides it now is
    // that it does not belong to the presentation.
    v->presentation = 1;
    EXPECT_EQ(jbox_hiddenforview(b, &v->ob), ~0L);
    b->b_presentation = 1;
    // Once the box is part of the presentation neither reason holds, though the view is both
    // locked and in presentation.
    EXPECT_EQ(jbox_hiddenforview(b, &v->ob), 0);
    object_free(v);
}

}
