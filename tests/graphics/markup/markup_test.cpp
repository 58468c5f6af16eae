/*
 * Drives a markup box by messages and attributes, then checks its source text, the styled text
 * made from it and what its links send out. SetUp() builds a patcher, a box inside it, a fake view
 * and a fake listener. The first shown() makes the box hand its component to the view; show() sets
 * new markup, after which text(), run_at() and getLinks() read the result, while source() reads
 * the markup back. Some tests call the zov_markup helpers directly.
 */
#include "graphics/markup/markup.h"
#include "graphics/markup/markup_component.h"
#include "support/console_capture.h"
#include "tests/graphics/draw/draw_fixture.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using strings = std::vector<std::string>;

// A view that takes the contained component, and a listener for clicks.
struct fake_view {
    t_object ob;
    // Null until the box has been asked for a view. The test owns the component and deletes it in
    // TearDown().
    juce::Component *component;
};
struct fake_listener {
    t_object ob;
    // A pointer because object_alloc() hands out plain memory and runs no C++ constructor; SetUp()
    // creates the vector and TearDown() deletes it.
    std::vector<std::string> *heard;
};
// The classes are registered by the first test and kept for the later ones; only the instances are
// new each time.
t_class *s_view = nullptr;
t_class *s_listener = nullptr;

void view_setcontained(fake_view *x, t_object *, juce::Component *c)
{
    x->component = c;
}

// Records the number of atoms as well as their text, so a test can see how a target was split:
// "target 5" is heard as "2: target 5".
void listener_clicked(fake_listener *x, long ac, t_atom *av)
{
    long size = 0;
    char *text = nullptr;
    atom_gettext(ac, av, &size, &text, 0);
    x->heard->push_back(std::to_string(ac) + ": " + (text ? text : ""));
    sysmem_freeptr(text);
}

// Receives the target as one C string, not as atoms, which is how it arrives when preservehref is
// on.
void listener_raw(fake_listener *x, const char *target)
{
    x->heard->push_back(std::string("raw: ") + target);
}

class markup_test : public zov_test::draw_test {
protected:
    void SetUp() override
    {
        zov_patcher_init();
        markup_initclass();
        if (!s_view) {
            s_view = class_new("mkuptest_view", nullptr, nullptr, sizeof(fake_view), nullptr, 0, 0);
            class_addmethod(s_view, fn_cast<method>(view_setcontained), "setcontainedcomponent", ATOM_PRIVATE, 0);
            s_listener = class_new("mkuptest_listener", nullptr, nullptr, sizeof(fake_listener), nullptr, 0, 0);
            class_addmethod(s_listener, fn_cast<method>(listener_clicked), "clicked", ATOM_PRIVATE, 0);
            class_addmethod(s_listener, fn_cast<method>(listener_raw), "raw", ATOM_PRIVATE, 0);
        }
        view = static_cast<fake_view *>(object_alloc(s_view));
        // shown() takes a null component to mean that no view has been made yet.
        view->component = nullptr;
        listener = static_cast<fake_listener *>(object_alloc(s_listener));
        listener->heard = new std::vector<std::string>;
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        t_dictionary *d = dictionary_new();
        // The dictionary only carries the patcher to the box. It is freed at the end of SetUp(),
        // while the patcher must live until TearDown() frees it.
        dictionary_appendobject_flags(d, gensym("#P"), patcher, 1);
        t_atom a;
        atom_setobj(&a, d);
        box = static_cast<t_object *>(object_new_typed(_sym_box, gensym("markup"), 1, &a));
        object_free(d);
    }
    void TearDown() override
    {
        // The box goes first, while the component, view, listener and patcher it was connected to
        // still exist. In tests that never showed the box the component is null, and deleting null
        // does nothing.
        object_free(box);
        delete view->component;
        object_free(view);
        delete listener->heard;
        object_free(listener);
        object_free(patcher);
    }

    // The box allocates the text and the caller frees it; a null result is read as an empty
    // source.
    std::string source()
    {
        long length = 0;
        char *text = nullptr;
        object_method(box, gensym("getattrtext"), _sym_text, nullptr, nullptr, &length, &text);
        std::string out = text ? text : "";
        sysmem_freeptr(text);
        return out;
    }
    // The arguments are parsed like message text, so a quoted phrase becomes one atom: "\"two
    // words\" 3" is sent as two atoms.
    void send(const char *selector, const std::string &args)
    {
        long ac = 0;
        t_atom *av = nullptr;
        atom_setparse(&ac, &av, args.c_str());
        object_method_typed(box, gensym(selector), ac, av, nullptr);
        sysmem_freeptr(av);
    }
    HypertextComponent *shown()
    {
        // The view is made on first use and reused afterwards. The size gives the layout room
        // before any text is read from it.
        if (!view->component) {
            object_method(box, gensym("newpatcherview"), view);
            view->component->setSize(400, 300);
        }
        // The cast relies on the box having passed a MarkupComponent to the view.
        return static_cast<MarkupComponent *>(view->component)->getLayout();
    }
    void show(const char *markup)
    {
        // The component has to exist before the text is set, so that the change reaches something
        // that is already on show.
        shown();
        t_atom a;
        // The whole markup goes into a single symbol, which keeps its spaces, quotes and line
        // breaks from being split into atoms.
        atom_setsym(&a, gensym(markup));
        object_attr_setvalueof(box, _sym_text, 1, &a);
    }
    juce::String text() { return shown()->getText().getText(); }
    // The attribute of the run that holds character `index`.
    const juce::AttributedString::Attribute &run_at(int index)
    {
        const auto &t = shown()->getText();
        for (int i = 0; i < t.getNumAttributes(); ++i)
            if (t.getAttribute(i).range.contains(index))
                return t.getAttribute(i);
        // Reached when no run holds the index; the text must have at least one run even then.
        return t.getAttribute(0);
    }

    t_object *patcher = nullptr;
    t_object *box = nullptr;
    fake_view *view = nullptr;
    fake_listener *listener = nullptr;
};

TEST_F(markup_test, needs_a_box_dictionary)
{
    EXPECT_EQ(object_new_typed(_sym_box, gensym("markup"), 0, nullptr), nullptr);
}

TEST_F(markup_test, text_messages_build_the_source)
{
    EXPECT_EQ(source(), "");
    send("append", "one");
    EXPECT_EQ(source(), " one"); // also on an empty box
    send("set", "");
    send("prepend", "first");
    EXPECT_EQ(source(), "first"); // no space on an empty box
    send("prepend", "zero");
    EXPECT_EQ(source(), "zero first");
    send("appendset", "\"two words\"");
    EXPECT_EQ(source(), "zero first two words");
    // Quotes depend on the number of atoms: the single phrase appended above lost them, but beside
    // a second atom they are kept so the two can still be told apart.
    send("set", "\"two words\" 3");
    EXPECT_EQ(source(), "\"two words\" 3");
    // Only the new text is escaped, not the source already there. Each special character becomes
    // its decimal code in four digits, such as 60 for the less-than sign, and one space joins the
    // two parts.
    object_method(box, gensym("escapeandprepend"), const_cast<char *>("a<b & c>"));
    EXPECT_EQ(source(), "a&#0060;b &#0038; c&#0062; \"two words\" 3");
}

TEST_F(markup_test, escaping)
{
    // Existing entities are not recognised: in the last case the leading ampersand is escaped
    // again, so escaping a text twice changes it twice.
    struct {
        const char *text, *expected;
    } cases[] = {{"plain", "plain"}, {"&", "&#0038;"}, {"<&>", "&#0060;&#0038;&#0062;"}, {"&#0038;", "&#0038;#0038;"}};
    for (const auto &c : cases) {
        char *out = nullptr;
        object_method(box, gensym("escapedtext"), const_cast<char *>(c.text), &out);
        ASSERT_NE(out, nullptr);
        EXPECT_STREQ(out, c.expected);
        sysmem_freeptr(out);
    }
}

TEST_F(markup_test, styled_runs_are_separated_by_one_space)
{
    // In the resulting text "bold" covers indexes 6 to 9, the second "plain" 11 to 15 and "it" 17
    // to 18; the indexes checked below fall inside those words.
    show("plain <b>bold</b> plain <i>it</i>");
    EXPECT_EQ(text(), "plain bold plain it");
    EXPECT_FALSE(run_at(0).font.isBold());
    EXPECT_TRUE(run_at(7).font.isBold());
    EXPECT_FALSE(run_at(12).font.isBold());
    EXPECT_TRUE(run_at(18).font.isItalic());
    // Element names are matched without regard to case.
    show("<B>up</B> down");
    EXPECT_TRUE(run_at(0).font.isBold());
    EXPECT_FALSE(run_at(4).font.isBold());
    // The parser hands over each line of text as its own piece, and each
    // piece collapses its own whitespace.
    show("a  \t b<br/>c");
    // The break becomes one carriage return with no space on either side.
    EXPECT_EQ(text(), "a b\rc");
    show("a\n\n   b");
    EXPECT_EQ(text(), "a   b");
}

TEST_F(markup_test, font_elements_stack_and_restore)
{
    show("a <font color=\"808080\" size=\"20\">grey</font> b <font color=\"#12345\">black</font>");
    // Index 3 lies inside "grey", which covers 2 to 5, and hexadecimal 80 is 128.
    const juce::Colour grey = run_at(3).colour;
    EXPECT_EQ(grey.getRed(), 128);
    EXPECT_EQ(grey.getGreen(), 128);
    EXPECT_EQ(run_at(9).colour, juce::Colours::black); // the text colour again
    EXPECT_EQ(run_at(12).colour, juce::Colours::black);
    // A colour is six hexadecimal digits in either case, with or without a leading hash sign. Five
    // digits, seven digits or a letter such as z give opaque black.
    struct {
        const char *text;
        t_jrgba expected;
    } colours[] = {
        {"ff0000", {1, 0, 0, 1}}, {"#00FF00", {0, 1, 0, 1}}, {"0000fF", {0, 0, 1, 1}},
        {"12345", {0, 0, 0, 1}},  {"zz0000", {0, 0, 0, 1}},  {"#1234567", {0, 0, 0, 1}},
    };
    for (const auto &c : colours) {
        const t_jrgba got = zov_markup::parse_colour(c.text);
        EXPECT_EQ(got.red, c.expected.red) << c.text;
        EXPECT_EQ(got.green, c.expected.green) << c.text;
        EXPECT_EQ(got.blue, c.expected.blue) << c.text;
        EXPECT_EQ(got.alpha, 1) << c.text;
    }
}

TEST_F(markup_test, bad_markup_reports_the_line_and_keeps_what_came_before)
{
    zov_test::console_capture console;
    show("fine\n<b>unclosed");
    const strings texts = console.texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].rfind("parsing error at line 2: ", 0), 0u) << texts[0];
    EXPECT_EQ(texts[1], "text: <foo>fine\n<b>unclosed</foo>");
    EXPECT_EQ(console.rows()[1].object, nullptr);
    EXPECT_TRUE(text().startsWith("fine"));
    console.clear();
    // A bare ampersand is not well-formed XML; as text it has to be written as an entity.
    show("a & b");
    EXPECT_EQ(console.texts()[0].rfind("parsing error at line 1: ", 0), 0u);
    console.clear();
    show("x</font>");
    EXPECT_EQ(console.size(), 2u); // the parser's error, never the bottom font removed
}

TEST_F(markup_test, an_empty_box_shows_its_background)
{
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, "0.25 0.5 0.75 1.");
    object_attr_setvalueof(box, gensym("bgcolor"), ac, av);
    sysmem_freeptr(av);
    // The colour was set before the view existed, so the new component has to pick it up when it
    // is made.
    shown();
    auto *c = static_cast<MarkupComponent *>(view->component);
    EXPECT_EQ(c->getBackgroundColor(), juce::Colour::fromFloatRGBA(0.25f, 0.5f, 0.75f, 1.0f));
}

TEST_F(markup_test, links_go_out_to_the_listener)
{
    object_attr_setobj(box, gensym("listener"), &listener->ob);
    object_attr_setsym(box, gensym("listenermessage"), gensym("clicked"));
    // An element named link turns its own name and attributes into the target, quoting a value
    // that contains a space; an a element uses its href as it stands.
    show("<link a=\"1\" b=\"two words\">go</link> <a href=\"target 5\" title=\"tip\">anchor</a>");
    HypertextComponent *h = shown();
    ASSERT_EQ(h->getLinks().size(), 2);
    EXPECT_EQ(h->getLinks()[0]->target, "link a 1 b \"two words\" ");
    EXPECT_EQ(h->getLinks()[1]->tooltip, "tip");
    auto *c = static_cast<MarkupComponent *>(view->component);
    // Called directly in place of a mouse click. The first target splits into five atoms because
    // the quoted phrase stays whole, and its trailing space is lost when the listener rebuilds the
    // text.
    c->linkClicked(h, h->getLinks()[0]->target);
    c->linkClicked(h, h->getLinks()[1]->target);
    EXPECT_EQ(*listener->heard, (strings{"5: link a 1 b \"two words\"", "2: target 5"}));

    listener->heard->clear();
    object_attr_setsym(box, gensym("listenermessage"), gensym("raw"));
    // With this on the target is passed on unsplit, so the listener needs the method that takes a
    // C string.
    object_attr_setlong(box, gensym("preservehref"), 1);
    c->linkClicked(h, "whole target");
    EXPECT_EQ(*listener->heard, strings{"raw: whole target"});
}

TEST_F(markup_test, defined_elements)
{
    zov_test::console_capture console;
    // These five atoms are refused and the six for "ref" below are enough: a name, a target format
    // and four numbers. The seventh for "em" is a colour.
    send("define_element", "tag fmt 1 0 0");
    EXPECT_EQ(console.texts(), strings{"not enough arguments for define_element"});
    send("define_element", "ref \"open %s now\" 1 1 0 0");
    send("define_element", "em x 0 1 0 0 #ff0000");
    show("see <ref>page</ref> and <em>this  </em>");
    HypertextComponent *h = shown();
    ASSERT_EQ(h->getLinks().size(), 1);
    // The element's text replaces %s in the format. "ref" makes a link because its first number is
    // 1; "em" has 0 there and makes none.
    EXPECT_EQ(h->getLinks()[0]->target, "open page now");
    // The blanks before the closing em tag are dropped.
    EXPECT_EQ(text(), "see page and this");
    EXPECT_EQ(run_at(14).colour.getRed(), 255);
    EXPECT_TRUE(run_at(14).font.isBold());
    // Once the definition is gone, the same markup still shows but no longer makes a link.
    send("undefine_element", "ref");
    show("<ref>page</ref>");
    EXPECT_TRUE(shown()->getLinks().isEmpty());
}

TEST_F(markup_test, link_targets_take_the_text_once_and_never_read_arguments)
{
    // Only the first %s takes the text and %% gives a single percent sign; a second %s and
    // sequences such as %n or %d are copied unchanged.
    struct {
        const char *format, *text, *expected;
    } cases[] = {
        {"go %s", "x", "go x"},
        {"%s and %s", "x", "x and %s"},
        {"100%% %s", "x", "100% x"},
        {"%n %d %s", "x", "%n %d x"},
        {"none", "x", "none"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(zov_markup::format_target(c.format, c.text), c.expected) << c.format;
    // At most 2,047 bytes, cut before a character that would not fit whole.
    const std::string long_text = std::string(2046, 'a') + "\xc3\xa9";
    // The 2,046 letters and the two-byte character need 2,048 bytes, one too many, so both bytes
    // of that character go.
    EXPECT_EQ(zov_markup::format_target("%s", long_text.c_str()), std::string(2046, 'a'));
    // The arguments after the text are its length and the limit. A limit of 3 would split the last
    // character, so the cut moves back to 2; with 4 it fits.
    EXPECT_EQ(zov_markup::utf8_cut("ab\xc3\xa9", 4, 3), 2u);
    EXPECT_EQ(zov_markup::utf8_cut("ab\xc3\xa9", 4, 4), 4u);
}

TEST_F(markup_test, long_runs_are_cut_at_a_character_boundary)
{
    std::string markup = "<a href=\"t\">" + std::string(2046, 'a') + "\xc3\xa9" + "</a>";
    show(markup.c_str());
    ASSERT_EQ(shown()->getLinks().size(), 1);
    // The length counts characters, so it would be 2,047 if the accented letter had been kept, and
    // half of it must not remain either.
    EXPECT_EQ(shown()->getLinks()[0]->text.length(), 2046);
}

TEST_F(markup_test, justification_maps_to_the_hypertext)
{
    // The component is made first, so each change of the attribute has to reach a layout that is
    // already on show.
    shown();
    // The flags are those of juce::Justification: 36 is centred both ways (4 + 32), 2 is right and
    // 1 is left. A value outside the known ones, such as 7, falls back to left.
    struct {
        long value;
        int flags;
    } cases[] = {{1, 36}, {2, 2}, {0, 1}, {7, 1}};
    for (const auto &c : cases) {
        object_attr_setlong(box, gensym("justification"), c.value);
        EXPECT_EQ(shown()->getJustification().getFlags(), c.flags) << c.value;
    }
}

}
