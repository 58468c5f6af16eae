// "script" sent by typed dispatch to a patcher loaded from a fixture, read
// back through names, attributes and the patcher's cords.
#include "patcher/record/jpatcher_script.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_internal.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/cords/jpatchline.h"
#include "support/atom_builders.h"
#include "support/console_capture.h"
#include "support/message_receiver.h"
#include "support/patcher_boxes.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/boxcolor.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/jpatchercontroller.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zov_test;

// gensym returns one symbol for each text, which is why the tests can compare symbols and class
// names by pointer.
t_symbol *s(const char *text)
{
    return gensym(text);
}

// What the hosted "srec" objects received: "selector atoms".
std::vector<std::string> g_heard;

// Has no fields of its own: the boxes are made by the patcher, so what they hear goes to the
// global g_heard, where a test can read it without finding the object.
struct srec {
    t_object ob;
};

// Writes one line per message, with the type shown before each atom: the integer 1 gives "int i1",
// the float 2.5 gives "float d2.5", and a bang gives its selector alone.
void heard(t_symbol *selector, long ac, const t_atom *av)
{
    g_heard.push_back(std::string(selector->s_name) + (ac > 0 ? " " + atoms_text_of(ac, av) : ""));
}

void srec_int(srec *, t_atom_long n)
{
    t_atom a;
    atom_setlong(&a, n);
    heard(_sym_int, 1, &a);
}

void srec_float(srec *, double f)
{
    t_atom a;
    atom_setfloat(&a, f);
    heard(_sym_float, 1, &a);
}

void srec_bang(srec *)
{
    heard(_sym_bang, 0, nullptr);
}

// Serves both list and anything, so the selector that arrives is recorded and tells the two apart.
void srec_anything(srec *, t_symbol *selector, long ac, t_atom *av)
{
    heard(selector, ac, av);
}

// The arguments are ignored, since the tests read them from the box text. The outlet is needed for
// the fixture's cord from rec to b; without it there would be nothing to connect from.
void *srec_new(t_symbol *, long, t_atom *)
{
    auto *x = static_cast<srec *>(object_alloc(class_findbyname(_sym_box, s("srec"))));
    if (x)
        outlet_new(x, nullptr);
    return x;
}

// Runs for each test but registers the class only once per process; the lookup at the top makes
// later calls do nothing.
void srec_class()
{
    if (class_findbyname(_sym_box, s("srec")))
        return;
    t_class *c = class_new("srec", fn_cast<method>(srec_new), nullptr, sizeof(srec), nullptr, ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(srec_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(srec_float), "float", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(srec_bang), "bang", 0);
    class_addmethod(c, fn_cast<method>(srec_anything), "list", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(srec_anything), "anything", ATOM_VARARGS, 0);
    class_register(_sym_box, c);
}

// Loads a new patcher from the same fixture for each test, so that box counts, names and cords
// start out the same. Boxes are looked up by name at each use, because many of the subcommands
// replace, rename or delete them.
class jpatcher_script_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The box classes must exist before the fixture is loaded, because loading creates their
        // objects. g_heard is cleared because it outlives the test.
        content_box_classes();
        srec_class();
        g_heard.clear();
        p = patcher_loaded_from_fixture("scripted_boxes.json");
        ASSERT_NE(p, nullptr);
    }

    void TearDown() override
    {
        // TearDown also runs when the load in SetUp has failed, so p may be null here.
        if (p)
            object_free(p);
    }

    void script(const char *text)
    {
        // The text decides the atom types: 5 becomes an integer but 5. a float, and many rows
        // depend on that difference. The result of the dispatch is dropped, so tests look at its
        // effects.
        std::vector<t_atom> av = atoms_from_text(text);
        object_method_typed(p, s("script"), static_cast<long>(av.size()), av.data(), nullptr);
    }

    void script(std::vector<t_atom> av) { object_method_typed(p, s("script"), static_cast<long>(av.size()), av.data(), nullptr); }

    t_object *named(const char *name) const { return jpatcher_getnamedbox(p, s(name)); }

    t_jpatcher *record() const { return jpatcher_cast(p); }

    long box_count() const { return static_cast<long>(linklist_getsize(record()->p_boxes)); }

    // An unknown name is passed on as a null box. Names are resolved at each call, so after a
    // replace this finds the cord of the new box.
    t_object *cord(const char *from, long out, const char *to, long in) const
    {
        return jpatcher_getpatchline(p, named(from), out, named(to), in);
    }

    std::string name_of(t_object *box) const
    {
        t_symbol *n = object_attr_getsym(box, _sym_varname);
        return n ? n->s_name : "";
    }

    // With the name x free, the message names the box of the text (null:
    // none).
    void expect_named_x(const char *message, const char *text)
    {
        // The name is taken away first, so a box left over from an earlier row cannot pass for a
        // new match.
        if (t_object *held = named("x"))
            object_attr_setsym(held, _sym_varname, s(""));
        script(message);
        t_object *box = named("x");
        if (!text) {
            EXPECT_EQ(box, nullptr);
            return;
        }
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box_text(box), text);
    }

    t_object *p = nullptr;
};

TEST_F(jpatcher_script_test, the_fixture_names_its_boxes)
{
    ASSERT_NE(named("a"), nullptr);
    ASSERT_NE(named("b"), nullptr);
    ASSERT_NE(named("rec"), nullptr);
    EXPECT_EQ(box_text(named("rec")), "srec 1");
    EXPECT_EQ(object_classname(jbox_getobject(named("rec"))), s("srec"));
    EXPECT_NE(cord("rec", 0, "b", 1), nullptr);
}

// Covers a number as the first atom, an empty message, an unknown word, and hidden followed by a
// number or by nothing. Each must be ignored silently, without moving box a or making a box.
TEST_F(jpatcher_script_test, messages_that_are_not_subcommands_change_nothing)
{
    console_capture console;
    std::vector<t_atom> number(1);
    atom_setlong(&number[0], 3);
    script(number);
    script("");
    script("nosuch a 1 2");
    script("hidden 5 move a 1 2");
    script("hidden");
    EXPECT_EQ(box_rect(named("a")), (std::vector<double>{10, 10, 50, 22}));
    EXPECT_EQ(box_count(), 5);
    EXPECT_TRUE(console.texts().empty());
}

// One float among the arguments refuses the whole message: "move a 10.5 20" leaves y at 10 as
// well. For offsetfrom, 1 measures from b's far corner, so 60 + 5 and 122 + 5 give 65 and 127,
// while 0 measures from its origin and gives 15 and 105.
TEST_F(jpatcher_script_test, geometry_subcommands_take_integers_only)
{
    struct row {
        const char *message;
        std::vector<double> rect; // of box a afterwards
    } rows[] = {
        {"move a 30 40", {30, 40, 50, 22}},
        {"move a 10.5 20", {10, 10, 50, 22}},
        {"move nosuch 30 40", {10, 10, 50, 22}},
        {"offset a 5 -5", {15, 5, 50, 22}},
        {"offset a 5. 5", {10, 10, 50, 22}},
        {"size a 80 30", {10, 10, 80, 30}},
        {"size a 80 30.", {10, 10, 50, 22}},
        // From b's origin (10, 100), past its corner (60, 122) when asked.
        {"offsetfrom a b 1 5 5", {65, 127, 50, 22}},
        {"offsetfrom a b 0 5 5", {15, 105, 50, 22}},
        {"offsetfrom a b 1 5. 5", {10, 10, 50, 22}},
        {"offsetfrom a nosuch 1 5 5", {10, 10, 50, 22}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.message);
        t_rect start{10, 10, 50, 22};
        // Each row starts from the same rectangle, so a refused message shows up as exactly these
        // numbers.
        jbox_set_rect_for_sym(named("a"), _sym_patching_rect, &start);
        script(r.message);
        EXPECT_EQ(box_rect(named("a")), r.rect);
    }
}

TEST_F(jpatcher_script_test, flag_subcommands_set_the_box_attributes)
{
    struct row {
        const char *message;
        const char *attr;
        long value;
    } rows[] = {
        {"hide a", "hidden", 1},          {"show a", "hidden", 0},
        {"ignoreclick a", "ignoreclick", 1}, {"respondtoclick a", "ignoreclick", 0},
        {"background a 7", "background", 1}, {"background a 0", "background", 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.message);
        // Starts from the opposite value, so the row passes only if the message really changes the
        // attribute. The 7 in "background a 7" must be stored as 1.
        object_attr_setlong(named("a"), s(r.attr), 1 - r.value);
        script(r.message);
        EXPECT_EQ(object_attr_getlong(named("a"), s(r.attr)), r.value);
    }
    // A float is refused here too, although 1. equals 1, so the attribute keeps its 0.
    object_attr_setlong(named("a"), s("background"), 0);
    script("background a 1.");
    EXPECT_EQ(object_attr_getlong(named("a"), s("background")), 0);
}

// The list runs from back to front: the last entry is the frontmost box and index 0 the rearmost.
TEST_F(jpatcher_script_test, bringtofront_and_sendtoback_restack_the_box)
{
    linklist *boxes = record()->p_boxes;
    script("bringtofront a");
    EXPECT_EQ(linklist_getindex(boxes, linklist_getsize(boxes) - 1), named("a"));
    script("sendtoback a");
    EXPECT_EQ(linklist_getindex(boxes, 0), named("a"));
}

// A single number goes out as int or float, several atoms that begin with a number go out as a
// list, and a leading symbol becomes the selector. With nothing to send, or no such box, the
// object hears nothing.
TEST_F(jpatcher_script_test, send_turns_a_list_into_a_message_for_the_boxes_object)
{
    struct row {
        const char *message;
        std::vector<std::string> heard;
    } rows[] = {
        {"send rec 1", {"int i1"}},
        {"send rec 2.5", {"float d2.5"}},
        {"send rec 1 2", {"list i1 i2"}},
        {"send rec 1.5 x", {"list d1.5 s:x"}},
        {"send rec bang", {"bang"}},
        {"send rec set 3 4", {"set i3 i4"}},
        {"send rec", {}},
        {"send nosuch 1", {}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.message);
        g_heard.clear();
        script(r.message);
        EXPECT_EQ(g_heard, r.heard);
    }
}

// The same word goes to two receivers. sendbox sets the box's attribute and the object hears
// nothing; send reaches the object as an unknown message and leaves the attribute at 1.
TEST_F(jpatcher_script_test, sendbox_goes_to_the_box_itself)
{
    script("sendbox rec hidden 1");
    EXPECT_TRUE(g_heard.empty());
    EXPECT_EQ(object_attr_getlong(named("rec"), s("hidden")), 1);
    script("send rec hidden 0");
    EXPECT_EQ(g_heard, (std::vector<std::string>{"hidden i0"}));
    EXPECT_EQ(object_attr_getlong(named("rec"), s("hidden")), 1);
}

// An object atom gives neither a number nor a selector to send. A count of 0 must also send
// nothing, whatever the array holds.
TEST_F(jpatcher_script_test, jpatcher_sendmessage_sends_nothing_for_an_object_first)
{
    t_atom av[2];
    atom_setobj(av, p);
    atom_setlong(av + 1, 1);
    jpatcher_sendmessage(jbox_getobject(named("rec")), 2, av);
    jpatcher_sendmessage(jbox_getobject(named("rec")), 0, av);
    EXPECT_TRUE(g_heard.empty());
}

// The third argument says how many types to check. Extra atoms are allowed, so 2 types pass
// against 3 atoms, but 3 types against 2 atoms fail, and an integer does not count as a float.
TEST_F(jpatcher_script_test, validate_args_wants_exact_types)
{
    std::vector<t_atom> av = atoms_from_text("x 1 2.5");
    struct row {
        long n;
        std::vector<int> types;
        long ok;
    } rows[] = {
        {3, {ATOM_SYMBOL, ATOM_LONG, ATOM_FLOAT}, 1},
        {2, {ATOM_SYMBOL, ATOM_LONG}, 1},
        {2, {ATOM_SYMBOL, ATOM_FLOAT}, 0},
        {3, {ATOM_SYMBOL, ATOM_LONG, ATOM_LONG}, 0},
        {0, {}, 1},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.n);
        // The call always passes three types, so short rows are padded with 0; the count keeps the
        // padding from being checked.
        auto t = r.types;
        t.resize(3, 0);
        EXPECT_EQ(jpatcher_script_validate_args(3, av.data(), r.n, t[0], t[1], t[2]), r.ok);
    }
    EXPECT_EQ(jpatcher_script_validate_args(2, av.data(), 3, ATOM_SYMBOL, ATOM_LONG, ATOM_FLOAT), 0);
}

// An unknown name deletes nothing. The cords are counted afterwards because rec's own cord can no
// longer be looked up by name; one is left.
TEST_F(jpatcher_script_test, delete_clears_the_name_and_removes_the_box)
{
    script("delete nosuch");
    EXPECT_EQ(box_count(), 5);
    script("delete rec");
    EXPECT_EQ(box_count(), 4);
    EXPECT_EQ(named("rec"), nullptr);
    EXPECT_EQ(jpatcher_cords_of(record()).size(), 1u);
}

// Separates two kinds of failure. A well-formed request that cannot be met posts one line, while
// wrong types or missing arguments are ignored without a word.
TEST_F(jpatcher_script_test, connect_makes_the_cord_or_says_why_not)
{
    console_capture console;
    script("connect a 0 b 1");
    EXPECT_NE(cord("a", 0, "b", 1), nullptr);
    EXPECT_TRUE(console.texts().empty());

    // The cord that stands already is no fault.
    script("connect a 0 b 1");
    EXPECT_TRUE(console.texts().empty());

    struct row {
        const char *message;
        const char *posted;
    } rows[] = {
        {"connect a 0 b 5", "script connect: can't make connection (a 0 -> b 5)"},
        {"connect a -1 b 0", "script connect: can't make connection (a -1 -> b 0)"},
        {"connect nosuch 0 b 0", "script connect: can't make connection (nosuch 0 -> b 0)"},
        {"connectcolor a 0 b 7 2", "script connect: can't make connection (a 0 -> b 7)"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.message);
        // Cleared for each row so that the size of 1 counts this row's line alone.
        console.clear();
        script(r.message);
        ASSERT_EQ(console.size(), 1u);
        EXPECT_EQ(console.rows()[0].kind, 0);
        EXPECT_EQ(console.rows()[0].object, nullptr);
        EXPECT_EQ(console.rows()[0].text, r.posted);
    }
    console.clear();
    script("connect a 0. b 0");
    script("connect a 0 b");
    EXPECT_TRUE(console.texts().empty());
    EXPECT_EQ(cord("a", 0, "b", 0), nullptr);
}

TEST_F(jpatcher_script_test, hidden_and_coloured_cords)
{
    script("hidden connect a 0 b 0");
    ASSERT_NE(cord("a", 0, "b", 0), nullptr);
    EXPECT_EQ(object_attr_getlong(cord("a", 0, "b", 0), s("hidden")), 1);

    script("connectcolor a 0 b 1 3");
    t_object *c = cord("a", 0, "b", 1);
    ASSERT_NE(c, nullptr);
    t_jrgba want, got;
    // Colour numbers in the message start at 1 and the table at 0, so 3 in the message is compared
    // with index 2.
    set_jrgba_from_boxcolor_index(2, &want);
    jpatchline_getcolor(jpatchline_cast(c), &got);
    EXPECT_EQ(std::vector<double>({got.red, got.green, got.blue}), std::vector<double>({want.red, want.green, want.blue}));
    // The hidden prefix holds for its own message only, so the next cord is visible.
    EXPECT_EQ(object_attr_getlong(c, s("hidden")), 0);

    // The colour index must be an integer.
    script("connectcolor rec 0 a 0 3.");
    EXPECT_EQ(cord("rec", 0, "a", 0), nullptr);
}

TEST_F(jpatcher_script_test, disconnect_frees_the_cord_or_reports_it_missing)
{
    console_capture console;
    script("disconnect rec 0 b 1");
    EXPECT_EQ(cord("rec", 0, "b", 1), nullptr);
    EXPECT_TRUE(console.texts().empty());
    script("disconnect rec 0 b 1");
    ASSERT_EQ(console.size(), 1u);
    // The expected row copies its flags from the actual one, which leaves them out of the
    // comparison; the kind, object and text must still match.
    EXPECT_EQ(console.rows()[0], (console_row{1, console.rows()[0].flags, nullptr, "",
                                              "script disconnect: connection not found"}));
}

TEST_F(jpatcher_script_test, sendpatchline_sends_to_the_cord)
{
    script("sendpatchline rec 0 b 1 hidden 1");
    EXPECT_EQ(object_attr_getlong(cord("rec", 0, "b", 1), s("hidden")), 1);
    // A number after the cord's address is not an attribute message, so hidden keeps the 1 set
    // above.
    script("sendpatchline rec 0 b 1 7");
    EXPECT_EQ(object_attr_getlong(cord("rec", 0, "b", 1), s("hidden")), 1);
}

// The first argument is the name, and the rest is a complete message that the patcher runs to make
// the box. The name then goes to the box that message made.
TEST_F(jpatcher_script_test, new_names_the_box_its_message_made_exactly)
{
    script("new fresh newex 30 40 70 196617 srec 5");
    t_object *box = named("fresh");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box_text(box), "srec 5");
    EXPECT_EQ(object_attr_getlong(box, s("hidden")), 0);

    // The name is taken from the box that held it.
    t_object *old = named("a");
    script("hidden new a newex 30 80 70 196617 srec 6");
    ASSERT_NE(named("a"), nullptr);
    EXPECT_NE(named("a"), old);
    EXPECT_EQ(name_of(old), "");
    EXPECT_EQ(object_attr_getlong(named("a"), s("hidden")), 1);
    // Both are temporary state for the creation. If the hidden flag stayed set, the next box would
    // be hidden too, and a leftover binding would still point at this patcher.
    EXPECT_EQ(record()->p_hiddennext, 0);
    EXPECT_EQ(s("#P")->s_thing, nullptr);
}

TEST_F(jpatcher_script_test, new_with_a_message_that_answers_no_object)
{
    console_capture console;
    // The count taken here must hold after both messages: an answer of 0 passes silently, while -1
    // posts a line, and neither makes a box or gives the name away.
    long before = box_count();
    // "getlinecount" answers 0: no object and no box made.
    script("new x getlinecount");
    EXPECT_TRUE(console.texts().empty());
    // "disconnect" without arguments answers -1.
    script("new x disconnect");
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"instantiating object via scripting: name=x"}));
    EXPECT_EQ(console.rows()[0].object, nullptr);
    EXPECT_EQ(box_count(), before);
    EXPECT_EQ(named("x"), nullptr);
}

TEST_F(jpatcher_script_test, newobject_makes_a_box_from_the_atoms)
{
    script("newobject srec 3");
    EXPECT_EQ(box_count(), 6);
    // A new box enters at index 0, which is why the subcommands that search from the newest box
    // begin there.
    t_object *newest = static_cast<t_object *>(linklist_getindex(record()->p_boxes, 0));
    EXPECT_EQ(box_text(newest), "srec 3");
    // The first atom must be a symbol, so a bare number makes no box.
    script("newobject 3");
    EXPECT_EQ(box_count(), 6);
}

// The position is optional, but its two numbers must have the same type: two integers or two
// floats are taken and written with six decimals, while a mix gives an empty text. So does a
// missing class or a name that is not a symbol.
TEST_F(jpatcher_script_test, newdefault_builds_the_attribute_text)
{
    struct row {
        const char *args;
        bool hidden;
        std::string text;
    } rows[] = {
        {"bar 10 10 srec", true, "@zovclass newobj @varname bar @hidden 1 @patching_position 10.000000 10.000000 @text \"srec\""},
        {"bar 1.5 2.5 srec 2", false,
         "@zovclass newobj @varname bar @hidden 0 @patching_position 1.500000 2.500000 @text \"srec 2\""},
        {"bar srec", false, "@zovclass newobj @varname bar @hidden 0 @text \"srec\""},
        {"bar 1 2.5 srec", false, ""},
        {"bar 1", false, ""},
        {"1 srec", false, ""},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.args);
        std::vector<t_atom> av = atoms_from_text(r.args);
        EXPECT_EQ(jpatcher_script_newdefault_text(static_cast<long>(av.size()), av.data(), r.hidden), r.text);
    }

    // The text's own escape of a double quote is escaped whole.
    std::vector<t_atom> av = atoms_from_text("q srec");
    // The symbol is set directly, so its quote does not pass through the text parser. Turning it
    // into text gives a backslash and a quote; escaping both for the attribute text gives three
    // backslashes and a quote.
    av.emplace_back();
    atom_setsym(&av.back(), s("say\"hi"));
    EXPECT_EQ(jpatcher_script_newdefault_text(3, av.data(), false),
              "@zovclass newobj @varname q @hidden 0 @text \"srec say\\\\\\\"hi\"");
}

TEST_F(jpatcher_script_test, a_newdefault_text_with_a_double_quote_makes_the_box_of_that_text)
{
    std::vector<t_atom> av = atoms_from_text("script newdefault q srec");
    av.emplace_back();
    atom_setsym(&av.back(), s("say\"hi"));
    // The first atom is the word script itself, which is passed as the selector, so the arguments
    // start one atom later and the count is one less.
    object_method_typed(p, s("script"), static_cast<long>(av.size()) - 1, av.data() + 1, nullptr);
    t_object *box = named("q");
    ASSERT_NE(box, nullptr);
    t_atombuf *text = reinterpret_cast<t_jbox *>(box)->b_binbuf;
    ASSERT_NE(text, nullptr);
    // After both levels of escaping are undone, the box must hold two atoms, the second with its
    // plain quote and no backslashes.
    ASSERT_EQ(text->a_argc, 2);
    EXPECT_STREQ(atom_getsym(text->a_argv + 1)->s_name, "say\"hi");
}

TEST_F(jpatcher_script_test, a_long_newdefault_text_is_cut_whole_with_its_closing_quote)
{
    // The positions move the cut through an escaped quote, which takes four characters. 45
    // characters come before the word, so with quotes from 4042 the plain part ends at 4087, one
    // escape fits up to 4091 and the closing quote makes 4092. A second escape would need 4096,
    // over the limit of 4095.
    for (size_t quotes_at : {4000u, 4040u, 4041u, 4042u, 4043u, 4066u, 4068u}) {
        SCOPED_TRACE(quotes_at);
        std::string word(5000, 'w');
        for (size_t i = quotes_at; i < word.size(); ++i)
            word[i] = '"';
        std::vector<t_atom> av = atoms_from_text("q srec");
        atom_setsym(&av[1], s(word.c_str()));
        std::string text = jpatcher_script_newdefault_text(2, av.data(), false);
        EXPECT_LE(text.size(), 4095u);
        EXPECT_GE(text.size(), 4092u);
        ASSERT_EQ(text.back(), '"');
        // An even run of backslashes before it: the closing quote stands.
        size_t backslashes = 0;
        // Counts the backslashes just before the last quote. An odd number would mean that this
        // quote is itself escaped and the text has no end.
        for (size_t i = text.size() - 1; i > 0 && text[i - 1] == '\\'; --i)
            ++backslashes;
        EXPECT_EQ(backslashes % 2, 0u);
    }
}

TEST_F(jpatcher_script_test, newdefault_makes_the_named_box)
{
    script("hidden newdefault bar 10 20 srec 4");
    t_object *box = named("bar");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box_text(box), "srec 4");
    EXPECT_EQ(object_attr_getlong(box, s("hidden")), 1);
    // Only the position is compared, since the message gives no width or height.
    std::vector<double> r = box_rect(box);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0], 10);
    EXPECT_EQ(r[1], 20);

    script("newdefault plain srec");
    ASSERT_NE(named("plain"), nullptr);
    EXPECT_EQ(object_attr_getlong(named("plain"), s("hidden")), 0);
}

TEST_F(jpatcher_script_test, class_names_the_newest_box_with_exactly_that_text)
{
    // Adds a box whose object is a patcher, so that matching by text is tried on a subpatcher too.
    script("newobject p sub");
    struct row {
        const char *message;
        const char *text; // of the box named x afterwards, null: none
    } rows[] = {
        {"class x srec 1 two", "srec 1 two"},
        {"class x srec 1", "srec 1"},
        {"class x srec", "srec"},
        {"class x srec 1.", nullptr},
        {"class x srec 1 two 3", nullptr},
        {"class x tplain", nullptr}, // boxes without text never match
        // A subpatcher's object is a patcher: its text alone decides.
        {"class x p sub", "p sub"},
        {"class x p", nullptr},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.message);
        expect_named_x(r.message, r.text);
    }
}

// Counting starts at 1 from the newest box: 1 is "srec", 2 is "srec 1 two" and 3 is "srec 1".
// Numbers below 1, past the last box or given as floats find nothing.
TEST_F(jpatcher_script_test, nth_counts_boxes_of_the_class_from_the_newest)
{
    struct row {
        const char *message;
        const char *text;
    } rows[] = {
        {"nth x srec 1", "srec"}, {"nth x srec 3", "srec 1"}, {"nth x srec 4", nullptr},
        {"nth x srec 0", nullptr}, {"nth x srec -1", nullptr}, {"nth x srec 1.", nullptr},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.message);
        expect_named_x(r.message, r.text);
    }
    // Called directly, the function takes the class and the number without the name that the
    // script message puts first.
    t_atom av[2];
    atom_setsym(av, s("srec"));
    atom_setlong(av + 1, 2);
    EXPECT_EQ(box_text(jpatcher_nthintobox(p, nullptr, av)), "srec 1 two");
}

// The 10 and 20 in the message are not used: the new box stands at 200, 10, where the old one was.
// It also takes over the name and the cord, so the box count stays at 5.
TEST_F(jpatcher_script_test, replace_from_an_object_record_keeps_the_name_place_and_cords)
{
    script("replace rec newex 10 20 70 196617 srec 9");
    t_object *box = named("rec");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box_text(box), "srec 9");
    EXPECT_EQ(box_count(), 5);
    std::vector<double> r = box_rect(box);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0], 200);
    EXPECT_EQ(r[1], 10);
    EXPECT_NE(cord("rec", 0, "b", 1), nullptr);
    EXPECT_EQ(s("#P")->s_thing, nullptr);
}

TEST_F(jpatcher_script_test, replace_through_any_other_message_uses_the_box_it_made)
{
    script("replace a user tplain");
    t_object *box = named("a");
    ASSERT_NE(box, nullptr);
    // Made without a box dictionary: no ports.
    EXPECT_EQ(object_classname(box), s("tplain"));
    EXPECT_EQ(jbox_numoutlets(reinterpret_cast<t_jbox *>(box)), 0);
    EXPECT_EQ(box_count(), 5);
    EXPECT_EQ(box_rect(box)[0], 10);
    EXPECT_EQ(box_rect(box)[1], 10);
    // The list of boxes collected during the creation must be empty again, or the next replace
    // could pick up this one.
    EXPECT_EQ(jpatcher_getnewobjectssize(p), 0);

    // With no box to replace, the message must not run at all, since it would leave an extra box
    // behind.
    script("replace nosuch user tplain");
    EXPECT_EQ(box_count(), 5);
}

// The source comes first and the targets follow; the number and the unknown name are passed over.
// The new a has the two inlets of b but stands at y 10, not at b's 100, and b itself stays.
TEST_F(jpatcher_script_test, pastereplace_puts_a_copy_of_the_source_in_place_of_each_target)
{
    script("pastereplace b a 5 nosuch");
    t_object *box = named("a");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(jbox_numinlets(reinterpret_cast<t_jbox *>(box)), 2);
    EXPECT_EQ(box_rect(box)[1], 10);
    ASSERT_NE(named("b"), nullptr);
    EXPECT_EQ(box_count(), 5);
}

TEST_F(jpatcher_script_test, duplicate_copies_the_boxes_and_their_cord_down_and_right_leaving_no_undo_step)
{
    console_capture console;
    const long cords = static_cast<long>(linklist_getsize(record()->p_lines));
    script("duplicate a nosuch b");
    script("duplicate nosuch");
    EXPECT_EQ(box_count(), 7);
    EXPECT_EQ(static_cast<long>(linklist_getsize(record()->p_lines)), cords + 1);
    // The copies are found by their place: each is moved by 15, so x goes from 10 to 25. Their
    // order in the list is not assumed, so the y values 25 and 115 are checked by their sum.
    std::vector<std::vector<double>> copies;
    for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b))
        if (b != named("a") && b != named("b") && box_rect(b)[0] == 25)
            copies.push_back(box_rect(b));
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0][1] + copies[1][1], 25 + 115);
    EXPECT_FALSE(jpatchercontroller_canundo(record()->p_controller));
    EXPECT_TRUE(console.texts().empty());
}

// The last two arguments are offsets and may be fractions, unlike those of the script messages: 10
// + 2.5 gives 12.5 and 10 - 1 gives 9, with the size unchanged.
TEST_F(jpatcher_script_test, movebox_and_forwarded_messages)
{
    EXPECT_EQ(jpatcher_movebox(nullptr, named("a"), _sym_patching_rect, 2.5, -1), 0);
    EXPECT_EQ(box_rect(named("a")), (std::vector<double>{12.5, 9, 50, 22}));

    t_atom one;
    atom_setlong(&one, 4);
    // Holds a selector, a count and a pointer to the atoms, so the atom must stay alive until the
    // call below has returned.
    t_jpatcher_typedmessage m{_sym_int, 1, &one};
    jpatcher_call_object_method_typed(jbox_getobject(named("rec")), &m);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"int i4"}));
}

}
