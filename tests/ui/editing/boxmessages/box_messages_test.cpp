// The editor's box messages: assistance texts (the object's own with the
// box's description, or made from the class's messages and ports),
// descriptions, help names, references and quick-reference objects.
#include "ui/editing/boxmessages/box_editor.h"

#include "patcher/documents/jpatcher_newobject.h"
#include "support/console_capture.h"
#include "tests/ui/editing/editing_fixture.h"
#include "zov/attr.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/inlet.h"
#include "zov/outlet.h"
#include "patcher/record/jpatcher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// A box whose object speaks for itself: its assist text is what the test
// sets, its second inlet is cold.
struct speaking_box {
    t_jbox box;
};

// Outlives a test, so each test that reads a speaking box's text sets or clears it first.
std::string g_spoken;

void speaking_assist(speaking_box *, void *, long, long, char *dst)
{
    std::snprintf(dst, 512, "%s", g_spoken.c_str());
}

void speaking_inletinfo(speaking_box *, void *, long index, char *cold)
{
    *cold = index == 1;
}

// Looks its class up by name because speaking_class is defined further down. The class must be
// registered by then, which make ensures by taking the class as its argument.
void *speaking_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<speaking_box *>(object_alloc(class_findbyname(_sym_box, S("tcls_speaking"))));
    jbox_new(&x->box, 0, ac, av);
    // The box is its own first inlet, so the inlet appended next is the second, the one with index
    // 1 that is reported cold.
    x->box.b_firstin = &x->box.b_ob;
    inlet_append(x, x, nullptr, nullptr);
    outlet_append(x, nullptr, nullptr);
    jbox_ready(&x->box);
    return x;
}

void speaking_free(speaking_box *x)
{
    jbox_free(&x->box);
}

// One handler serves all the messages, since the generated texts use their names and not what they
// do.
void nothing(t_object *) {}

// A silent box whose class has these messages, in this order.
void *silent_new(t_symbol *, long ac, t_atom *av);

// The class is built and registered on the first call. Later calls return the same one.
t_class *silent_class()
{
    static t_class *c = [] {
        t_class *k = class_new("tcls_silent", fn_cast<method>(silent_new), fn_cast<method>(jbox_free),
                               sizeof(t_jbox), nullptr, ATOM_VARARGS, 0);
        jbox_initclass(k, JBOX_DRAWFIRSTIN);
        // The order shows in the generated text: four names are listed, with "..." for the rest.
        // ft1 is left out, so "clear" is the fourth and "list" falls under the dots.
        class_addmethod(k, fn_cast<method>(nothing), "bang", 0);
        class_addmethod(k, fn_cast<method>(nothing), "int", ATOM_LONG, 0);
        class_addmethod(k, fn_cast<method>(nothing), "ft1", ATOM_FLOAT, 0);
        class_addmethod(k, fn_cast<method>(nothing), "set", ATOM_VARARGS, 0);
        class_addmethod(k, fn_cast<method>(nothing), "clear", 0);
        class_addmethod(k, fn_cast<method>(nothing), "list", ATOM_VARARGS, 0);
        class_register(_sym_box, k);
        return k;
    }();
    return c;
}

void *silent_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_jbox *>(object_alloc(silent_class()));
    jbox_new(x, JBOX_DRAWFIRSTIN, ac, av);
    x->b_firstin = &x->b_ob;
    inlet_append(x, x, S("signal"), nullptr);
    // One typed and one untyped outlet, so that both forms of the port text can be checked.
    outlet_append(x, nullptr, S("signal"));
    outlet_append(x, nullptr, nullptr);
    jbox_ready(x);
    return x;
}

t_class *speaking_class()
{
    static t_class *c = [] {
        t_class *k = class_new("tcls_speaking", fn_cast<method>(speaking_new), fn_cast<method>(speaking_free),
                               sizeof(speaking_box), nullptr, ATOM_VARARGS, 0);
        jbox_initclass(k, 0);
        // Having this method is what sets the class apart from the silent one: the text comes from
        // the object and is not made from messages and ports.
        class_addmethod(k, fn_cast<method>(speaking_assist), "assist", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(speaking_inletinfo), "inletinfo", ATOM_PRIVATE, 0);
        class_register(_sym_box, k);
        return k;
    }();
    return c;
}

class box_messages_test : public editing_test {
protected:
    // The patcher internals are set up in a static's initialiser, so this happens once per process
    // and not for each test.
    void SetUp() override
    {
        editing_test::SetUp();
        // The object box, message box and placeholders.
        static const bool internals = (zov_patcher_internals_init(), true);
        (void)internals;
    }
    // Taking the class and not its name means it is registered before the fixture looks it up by
    // that name.
    t_object *make(t_class *c, const char *varname = nullptr)
    {
        t_dictionary *d = dictionary_new();
        t_atom r[4];
        for (int i = 0; i < 4; ++i)
            atom_setfloat(r + i, i < 2 ? 100.0 : 60.0);
        dictionary_appendatoms(d, S("patching_rect"), 4, r);
        if (varname)
            dictionary_appendsym(d, S("varname"), S(varname));
        return &fixture->make(c->c_sym->s_name, d)->b_ob;
    }
    static std::string assist(t_object *box, long kind, long index, long *cold = nullptr)
    {
        char text[500];
        // Filled with a visible character and no terminator, so text that was not written or not
        // ended would show in the comparison.
        std::memset(text, 'x', sizeof text);
        assist_getstring(box, kind, index, text, cold);
        return text;
    }
};

TEST_F(box_messages_test, generated_texts_list_messages_and_port_types)
{
    t_object *box = make(silent_class());
    const std::string d = jbox_getdescription(box)->s_name;
    EXPECT_EQ(d, "tcls_silent");
    // Kind 1 is an inlet and kind 2 an outlet, with indexes from 0 and printed numbers from 1. An
    // outlet without a type keeps the space after its number, and kind 3 gives an empty text.
    struct row {
        long kind, index;
        std::string expected;
    } rows[] = {
        {1, 0, "tcls_silent inlet 1 (bang,int,set,clear...)"},
        {1, 1, "tcls_silent inlet 2 (signal)"},
        {2, 0, "tcls_silent outlet 1 (signal)"},
        {2, 1, "tcls_silent outlet 2 "},
        {3, 0, ""},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.expected);
        // Starts at 7 so that the 0 below proves it was written, for outlets and the unknown kind
        // too.
        long cold = 7;
        EXPECT_EQ(assist(box, r.kind, r.index, &cold), r.expected);
        EXPECT_EQ(cold, 0);
    }
    t_object *named = make(silent_class(), "osc");
    EXPECT_EQ(assist(named, 1, 1), "tcls_silent (osc) inlet 2 (signal)");
}

TEST_F(box_messages_test, an_objects_own_text_gets_the_description_and_name_before_it)
{
    t_object *box = make(speaking_class());
    t_object *named = make(speaking_class(), "lfo");
    g_spoken = "frequency";
    struct row {
        t_object *box;
        long kind, index;
        std::string expected;
        long cold;
    } rows[] = {
        {box, 1, 0, "tcls_speaking: frequency", 0},
        {box, 1, 1, "tcls_speaking: frequency", 1},
        {named, 2, 0, "tcls_speaking (lfo): frequency", 0},
    };
    for (const row &r : rows) {
        long cold = 9;
        EXPECT_EQ(assist(r.box, r.kind, r.index, &cold), r.expected);
        // The cold flag is compared for inlets alone; the outlet row's 0 is a filler.
        if (r.kind == 1) {
            EXPECT_EQ(cold, r.cold);
        }
    }
}

TEST_F(box_messages_test, a_long_text_is_cut_inside_the_buffer_on_a_whole_character)
{
    t_object *box = make(speaking_class());
    g_spoken.clear();
    // 600 bytes behind a 15-byte prefix do not fit in the 499 that leave room for the terminator.
    // At most 484 remain, or 242 whole characters.
    for (int i = 0; i < 300; ++i)
        g_spoken += "\xC3\xA9"; // two bytes each
    char text[500];
    std::memset(text, 'x', sizeof text);
    assist_getstring(box, 1, 0, text, nullptr);
    const size_t n = std::strlen(text);
    EXPECT_LE(n, 499u);
    EXPECT_EQ(std::string(text, 15), "tcls_speaking: ");
    EXPECT_EQ((n - 15) % 2, 0u) << "no half character at the end";
}

TEST_F(box_messages_test, a_subpatcher_box_shows_only_its_description)
{
    t_object *box = newobject_sprintf(patcher(), "@zovclass newobj @text \"p inner\" @patching_position 10 10");
    ASSERT_NE(box, nullptr);
    const std::string d = jbox_getdescription(box)->s_name;
    // The description is the first word, without the name "inner" that follows it.
    EXPECT_EQ(d, "p");
    // The object adds no text of its own, so the separator ends the line.
    EXPECT_EQ(assist(box, 1, 0), d + ": ");
}

TEST_F(box_messages_test, help_names_come_from_the_object_or_the_box_text)
{
    t_object *box = make(silent_class());
    char name[64], display[64];
    jbox_get_helpname_for_namespace(box, _sym_box, name, display, sizeof name);
    EXPECT_STREQ(name, "tcls_silent");
    EXPECT_STREQ(display, "");
    t_object *route = newobject_sprintf(patcher(), "@zovclass newobj @text \"route a b\" @patching_position 10 50");
    ASSERT_NE(route, nullptr);
    jbox_get_helpname_for_namespace(route, _sym_box, name, display, sizeof name);
    EXPECT_STREQ(name, "route");
    // The length counts the terminator: 4 leaves three letters of "route".
    jbox_get_helpname_for_namespace(route, S("vdr.tarn"), name, display, 4);
    EXPECT_STREQ(name, "rou") << "other name spaces take the first word, cut to the length";
}

TEST_F(box_messages_test, reference_of_a_placeholder_names_no_page)
{
    t_object *bogus =
        newobject_sprintf(patcher(), "@zovclass newobj @text \"nosuchclass_xyz\" @patching_position 10 10");
    ASSERT_NE(bogus, nullptr);
    // Opened after the box is made, so that lines posted by its failed creation are not among
    // those checked.
    console_capture console;
    object_method(bogus, S("reference"));
    ASSERT_FALSE(console.texts().empty());
    EXPECT_EQ(console.texts().back(), "no reference for jbogus");
}

TEST_F(box_messages_test, quick_reference_picks_make_a_connected_box_in_one_step)
{
    t_object *target = make(silent_class());
    // "clear" takes no argument, so its text is complete and no editor opens. The other two take
    // arguments, so they get a "$1" and open for editing.
    struct row {
        const char *name;
        const char *zovclass;
        std::string text; // "" for none
        bool edited;
    } rows[] = {
        {"clear", "message", "clear", false},
        {"set", "message", "set $1", true},
        {"ft1", "message", "ft1 $1", true},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        // The log is counted for each row, so the earlier rows' entries must go.
        view->log->clear();
        jbox_quickref_makeobject(target, &view->ob, 0, S(r.name));
        t_object *made = nullptr;
        // Undo takes the new box away at the end of each row, so apart from the target the patcher
        // holds just the one made here.
        for (t_jbox *b : fixture->boxes())
            if (&b->b_ob != target)
                made = &b->b_ob;
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(jbox_getclassname(made), S(r.zovclass));
        t_rect rect{};
        jbox_get_patching_rect(made, &rect);
        // The target's top is at 100, so the new box lands 30 above it.
        EXPECT_EQ(rect.y, 70);
        EXPECT_NE(jpatcher_getpatchline(patcher(), made, 0, target, 0), nullptr);
        EXPECT_EQ(log_with(view, "begineditbox").size(), r.edited ? 1u : 0u);
        if (r.edited) {
            // Quoted text T; the region runs from the first "$" to the end.
            const long len = static_cast<long>(r.text.size()) + 2;
            // For "set $1" the quoted length is 8 and " $" is found at 3, so the region runs from
            // 4 to 6 and covers "$1".
            const long i = static_cast<long>(r.text.find(" $")) + 1;
            EXPECT_EQ(log_with(view, "seteditboxhighlightedregion"),
                      std::vector<std::string>{"seteditboxhighlightedregion i" + std::to_string(i) + " i" +
                                               std::to_string(len - 2)});
        }
        jpatchercontroller_undo(controller());
        EXPECT_EQ(jpatcher_getpatchline(patcher(), made, 0, target, 0), nullptr) << "one step takes both back";
    }
}

}
