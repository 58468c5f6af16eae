// The command line box headless: its buttons after "init", entering lines,
// receiver buttons, target look-up, its own commands through the
// dispatcher, documentation look-ups and the saved button state.
#include "ui/console/repler.h"

#include "database/help_open.h"
#include "database/refpage.h"
#include "ui/console/genericrepl.h"
#include "ui/console/repler_history.h"
#include "ui/console/repler_shortcuts.h"

#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/patcher_boxes.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/hashtab.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/jtextfield_api.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/zstring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zov_test::box_dictionary;

// Hears "repler_enter" from the box it attaches to.
struct listener {
    // Has to be the first member, since the object is handled through a t_object pointer.
    t_object ob;
    // Belongs to the test that attaches the listener and has to be set before that, as the notify
    // method uses it unchecked.
    std::vector<std::string> *heard;
};

t_class *s_listener_class = nullptr;

// The data is read as a string object only for "repler_enter"; other notices may carry something
// else and are skipped.
void listener_notify(listener *x, t_symbol *, t_symbol *msg, void *, void *data)
{
    if (msg == gensym("repler_enter"))
        x->heard->emplace_back(string_getptr(static_cast<t_string *>(data)));
}

// Builds its own box with no set rectangle and without pointer helpers. Tests act on it by keys,
// by messages and by lines run through the dispatcher.
class repler_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::content_box_classes();
        genericrepl_initclass();
        repler_initclass();
        t_class *c = class_new("replerlistener", nullptr, nullptr, sizeof(listener), nullptr, 0);
        class_addmethod(c, fn_cast<method>(listener_notify), "notify", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), c);
        // Kept so that tests can allocate listeners straight from the class.
        s_listener_class = c;
    }
    void SetUp() override
    {
        // The history is shared by the whole program, and lines from an earlier test would change
        // the counts and the steps of the arrow keys.
        repler_history_clear();
        box = newobject_sprintf(p.patcher(), "@zovclass repler @fontsize 12");
        ASSERT_NE(box, nullptr);
        object_method(box, gensym("init"), nullptr, 0L, nullptr);
        // If the record is missing, the class name in the message tells whether another kind of
        // box was made.
        ASSERT_NE(repler_getshortcuts(box), nullptr) << object_classname(box)->s_name;
    }

    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const repler_shortcut &sc : repler_getshortcuts(box)->list)
            out.push_back(sc.name);
        return out;
    }
    const repler_shortcut &button(const char *name) const
    {
        const repler_shortcuts *s = repler_getshortcuts(box);
        // An unknown name gives a negative index, which becomes a huge one in the cast, so at()
        // throws.
        return s->list.at(static_cast<size_t>(repler_shortcuts_find(*s, name)));
    }
    std::string highlighted() const
    {
        const repler_shortcuts *s = repler_getshortcuts(box);
        return s->highlighted < 0 ? "" : s->list[static_cast<size_t>(s->highlighted)].name;
    }
    std::string line() const
    {
        char *text = nullptr;
        object_method(jbox_get_textfield(box), gensym("gettextptr"), &text, nullptr);
        return text ? text : "";
    }
    void type(const char *text) const { object_method(jbox_get_textfield(box), gensym("settext"), text); }
    // Gives back the box's answer: 0 if it consumed the key, 1 if the key passes on. The three
    // values go in by address, as the message expects, and 13, 30 and 31 serve as Return, Up and
    // Down.
    long key(long character, long modifiers = 0) const
    {
        long code = 0;
        return reinterpret_cast<long>(
            object_method(box, gensym("keyfilter"), nullptr, &code, &modifiers, &character));
    }
    // Hands a line straight to the dispatcher with this box as its source, without typing it or
    // pressing Return, so the text in the field is not changed by the helper itself.
    void run(const char *text) const
    {
        object_method(gensym("##genericrepl##")->s_thing, gensym("exec"), nullptr, box, text, nullptr, nullptr,
                      nullptr);
    }

    // Takes the box with it when it goes, so the fixture frees nothing itself.
    zov_test::patcher_fixture p;
    t_object *box = nullptr;
};

TEST_F(repler_test, init_makes_the_built_in_buttons_with_the_add_button_last)
{
    const std::vector<std::string> n = names();
    // Fatal, because the checks after it rely on the full set of buttons.
    ASSERT_EQ(n.size(), 4u);
    EXPECT_EQ(n.back(), "+");
    const struct {
        const char *name;
        const char *label;
        bool fixed;
    } expected[] = {{"?", "Documentation", true}, {"_", "REPL", true}, {"man", "man", false},
                    {"+", "Add Shortcut Menu", true}};
    // Buttons are found by name, so this loop checks what they are, while their order is left to
    // the check on the last one.
    for (const auto &e : expected) {
        const repler_shortcut &b = button(e.name);
        EXPECT_EQ(b.label, e.label) << e.name;
        EXPECT_EQ(b.fixed, e.fixed) << e.name;
        EXPECT_FALSE(b.saved) << e.name;
    }
    // The box is its own target under "_", which is how lines such as "_ add bar" get back to it.
    EXPECT_EQ(object_method(box, gensym("target"), gensym("_")), box);
}

TEST_F(repler_test, return_enters_the_line_for_the_clients_and_the_history)
{
    auto *l = static_cast<listener *>(object_alloc(s_listener_class));
    std::vector<std::string> heard;
    // Set before attaching, because a notice could arrive as soon as the listener is registered.
    l->heard = &heard;
    object_attach_byptr_register(l, box, gensym("box"));

    type("print hello");
    EXPECT_EQ(key(13), 0) << "Return is consumed";
    type("print hello");
    key(13);
    type("metro 100");
    key(13);
    EXPECT_EQ(key('a'), 1) << "other keys pass";
    // Three Returns reach the client three times, but the history stores the repeated line once
    // and so has two entries.
    EXPECT_EQ(heard, (std::vector<std::string>{"print hello", "print hello", "metro 100"}));
    ASSERT_EQ(repler_history_count(), 2);
    EXPECT_STREQ(repler_history_entry(0), "metro 100");

    // Starts the walk from an empty line, so each text that follows comes from the history.
    type("");
    key(30);
    EXPECT_EQ(line(), "metro 100");
    key(30);
    EXPECT_EQ(line(), "print hello");
    // With two lines stored, one Down from the older one is enough to get back to the newest.
    key(31);
    EXPECT_EQ(line(), "metro 100");
    key(31);
    EXPECT_EQ(line(), "") << "down on the newest line empties it";

    // Detached first, so that the box does not notify a freed object or write to a vector that is
    // gone.
    object_detach_byptr(l, box);
    object_free(l);
}

TEST_F(repler_test, shift_return_makes_a_saved_highlighted_button_of_the_first_word)
{
    type("foo 1 2");
    // With the modifier 0x02, Return turns the line's first word into a button: "foo 1 2" gives
    // "foo", and the rest has no part in the name.
    key(13, 0x02);
    EXPECT_EQ(highlighted(), "foo");
    EXPECT_TRUE(button("foo").saved);
    EXPECT_EQ(names().back(), "+");

    // The field is emptied so that the inserted prefix, with its blank, is all that shows. The
    // second insertion finds the line already starting with it and adds nothing.
    type("");
    object_method(box, gensym("inserthilitedshortcut"));
    EXPECT_EQ(line(), "foo ");
    object_method(box, gensym("inserthilitedshortcut"));
    EXPECT_EQ(line(), "foo ") << "a line starting with the prefix is left alone";
}

TEST_F(repler_test, finds_targets_in_its_own_table_then_the_global_one_by_name_part_first)
{
    // This table outlives the test, so the keys stored in it are taken out again at the end.
    auto *global = static_cast<t_hashtab *>(gensym("##repler_globaltargets##")->s_thing);
    auto *a = static_cast<t_object *>(object_alloc(s_listener_class));
    auto *b = static_cast<t_object *>(object_alloc(s_listener_class));
    object_method(box, gensym("addtarget"), nullptr, gensym("own"), a);
    hashtab_store(global, gensym("glob"), b);
    // A decoy: the full name leads to b, while its part before the dot leads to a in the box's own
    // table. The look-up has to give a.
    hashtab_store(global, gensym("own.x"), b);

    // The key has 1102 characters and is stored whole, yet the look-up must find nothing; the part
    // before the dot is in neither table.
    const std::string longname = std::string(1100, 'n') + ".x";
    hashtab_store(global, gensym(longname.c_str()), b);
    // "own.x" is found as "own" in the box's table and "glob.y" as "glob" in the global one.
    // "nothing.y" has no such part anywhere and gives null.
    const struct {
        const char *name;
        t_object *target;
    } cases[] = {
        {"own", a}, {"glob", b}, {"own.x", a}, {"glob.y", b}, {"nothing", nullptr}, {"nothing.y", nullptr},
        {longname.c_str(), nullptr},
    };
    for (const auto &c : cases)
        EXPECT_EQ(object_method(box, gensym("target"), gensym(c.name)), c.target) << c.name;

    // Replacing a target in the box's table leaves the old one alive.
    object_method(box, gensym("addtarget"), nullptr, gensym("own"), b);
    EXPECT_EQ(object_method(box, gensym("target"), gensym("own")), b);
    hashtab_chuckkey(global, gensym("glob"));
    hashtab_chuckkey(global, gensym("own.x"));
    hashtab_chuckkey(global, gensym(longname.c_str()));
    // Replacing a did not free it, so the test still owns it and has to do so.
    object_free(a);
    // b stays in the box's table until the box goes with the patcher.
}

TEST_F(repler_test, own_commands_through_the_dispatcher)
{
    zov_test::console_capture posts;
    run("_ help");
    // Fatal, because the next checks read the first row.
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts.rows()[0].text, "commands are: add <button> or del <button>");
    // The message is posted in the name of the box, so the console can lead back to it.
    EXPECT_EQ(posts.rows()[0].object, box);

    run("_ add bar");
    // A number is not taken as a button name, so the two commands raise the count only from 4 to
    // 5.
    run("_ add 12");
    EXPECT_EQ(names().size(), 5u);
    EXPECT_TRUE(button("bar").saved);

    // "bar" exists but is not highlighted, and the command changes nothing.
    run("_ del bar");
    EXPECT_EQ(names().size(), 5u) << "del needs a highlighted button";

    // Return with 0x02 on a line that starts with "bar" highlights the button that is already
    // there; no second one is made, as the count of 5 below shows.
    type("bar x");
    key(13, 0x02);
    ASSERT_EQ(highlighted(), "bar");
    // Typed again so that the prefix is certainly in the line when the button is deleted.
    type("bar x");
    run("_ del ?");
    EXPECT_EQ(names().size(), 5u) << "fixed buttons stay";
    // Deleting also clears the highlight and takes the prefix out, so "bar x" becomes "x".
    run("_ del bar");
    EXPECT_EQ(highlighted(), "");
    EXPECT_EQ(names().size(), 4u);
    EXPECT_EQ(line(), "x");
}

TEST_F(repler_test, documentation_look_ups)
{
    // A small reference page: a digest for the class and one method, "stop", two levels down. The
    // inner dictionaries become part of the outer one, and the test does not free them.
    t_dictionary *info = dictionary_new();
    dictionary_appendstring(info, gensym("digest"), "Output a bang");
    t_dictionary *methods = dictionary_new();
    t_dictionary *stop = dictionary_new();
    dictionary_appendstring(stop, gensym("description"), "Stop the clock");
    dictionary_appenddictionary(methods, gensym("stop"), reinterpret_cast<t_object *>(stop));
    dictionary_appenddictionary(info, gensym("methods"), reinterpret_cast<t_object *>(methods));
    object_refpage_register_class_info(gensym("box"), gensym("replmetro"), info);

    // "whatis" and "what is" are skipped as filler before the class name. "what" without "is" is
    // skipped too, but then only the class digest comes and "stop" is not looked up. An unknown
    // class gets a message, whereas an unknown method, an unknown word after "doc" and a bare "?"
    // post nothing.
    const struct {
        const char *line;
        std::vector<std::string> posts;
    } cases[] = {
        {"? replmetro", {"replmetro: Output a bang"}},
        {"man replmetro stop", {"replmetro - stop (method): Stop the clock"}},
        {"? whatis replmetro stop", {"replmetro - stop (method): Stop the clock"}},
        {"? replmetro start", {}},
        {"? unknownthing", {"no documentation available for unknownthing"}},
        {"_ doc replmetro", {"replmetro: Output a bang"}},
        {"_ doc what is replmetro stop", {"replmetro - stop (method): Stop the clock"}},
        {"_ doc what replmetro stop", {"replmetro: Output a bang"}},
        {"_ doc other replmetro", {}},
        {"?", {}},
    };
    for (const auto &c : cases) {
        // A new capture for each line, so that one look-up's posts are not counted for the next.
        zov_test::console_capture posts;
        run(c.line);
        EXPECT_EQ(posts.texts(), c.posts) << c.line;
    }
    // Null takes the page out again, since the registration would outlast this test.
    object_refpage_register_class_info(gensym("box"), gensym("replmetro"), nullptr);
}

TEST_F(repler_test, saved_state_brings_back_user_buttons_and_the_highlighted_one)
{
    // "one" is saved but not highlighted and "two" is both, so the test can tell the two parts of
    // the saved state apart.
    run("_ add one");
    type("two");
    key(13, 0x02);
    t_dictionary *d = dictionary_new();
    object_method(box, gensym("appendtodictionary"), d);

    t_object *again = newobject_sprintf(p.patcher(), "@zovclass repler @fontsize 12");
    ASSERT_NE(again, nullptr);
    // The saved dictionary goes in as the last argument of "init", where SetUp passes null.
    object_method(again, gensym("init"), nullptr, 0L, d);
    const repler_shortcuts *s = repler_getshortcuts(again);
    // The index is checked before it is used, as -1 would mean that no highlight came back.
    ASSERT_GE(repler_shortcuts_find(*s, "one"), 0);
    ASSERT_GE(s->highlighted, 0);
    EXPECT_EQ(s->list[static_cast<size_t>(s->highlighted)].name, "two");
    // Restored buttons go in front of "+", just like new ones.
    EXPECT_EQ(s->list.back().name, "+");
    char *text = nullptr;
    object_method(jbox_get_textfield(again), gensym("gettextptr"), &text, nullptr);
    // The text is not copied from the first box: the highlighted button puts its prefix with a
    // blank into the new line.
    EXPECT_STREQ(text, "two ");
    object_free(d);
}

TEST_F(repler_test, colours_start_white_and_the_text_colour_reaches_the_text_field)
{
    const char *names[] = {"textcolor", "bgcolor", "hilitecolor", "buttoncolor", "framecolor"};
    // This box never gets "init", so the colours checked are those it is created with.
    t_object *fresh = newobject_sprintf(p.patcher(), "@zovclass repler");
    ASSERT_NE(fresh, nullptr);
    for (const char *name : names) {
        t_jrgba c{};
        object_attr_getcolor(fresh, gensym(name), &c);
        // Colour parts go up to 1, so a sum of 4 means that red, green, blue and alpha are all 1.
        EXPECT_EQ(c.red + c.green + c.blue + c.alpha, 4) << name;
    }
    const t_jrgba red{1, 0, 0, 1};
    object_attr_setcolor(box, gensym("textcolor"), &red);
    t_jrgba field{};
    // Read from the text field and not from the box, to show that the attribute is passed on.
    textfield_get_textcolor(jbox_get_textfield(box), &field);
    EXPECT_EQ(field.red, 1);
    EXPECT_EQ(field.green, 0);
    // Two numbers are too few for a colour. The whole value is refused, so red stays at 1 and does
    // not become 0.5.
    double two[2] = {0.5, 0.5};
    object_attr_setdouble_array(box, gensym("bgcolor"), 2, two);
    t_jrgba bg{};
    object_attr_getcolor(box, gensym("bgcolor"), &bg);
    EXPECT_EQ(bg.red, 1) << "fewer than three numbers are refused";
}

}
