// The search entry under the test run's display: typed text, return, and
// the messages that set or select it.
#include "platform/uiboxes/uiboxes.h"
#include "tests/app/toolkit/toolkit_fixture.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "support/patcher_fixture.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/patcherview.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// One notification as the tests compare it; the defaulted equality lets whole vectors of them be
// compared at once.
struct notice {
    std::string message;
    std::string text; // the data, when it is a symbol

    bool operator==(const notice &) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print a readable notice when a
// comparison fails.
void PrintTo(const notice &n, std::ostream *os)
{
    *os << n.message << "(" << n.text << ")";
}

// The object header comes first, so a pointer to the listener is also a valid t_object pointer.
// The list is held by pointer because object_alloc runs no C++ constructors; the vector itself
// belongs to the fixture.
struct listener {
    t_object ob;
    std::vector<notice> *heard;
};

// Drops attribute changes and records the rest in order of arrival. A null data pointer gives an
// empty text.
void listener_notify(listener *x, t_symbol *, t_symbol *msg, void *, void *data)
{
    if (msg == _sym_attr_modified)
        return;
    // The data is an untyped pointer, so it is read as a symbol for this one message; a
    // "searchentry_enter" notice is recorded with empty text whatever came with it.
    const bool text = msg == gensym("searchtext");
    x->heard->push_back({msg->s_name, text && data ? static_cast<t_symbol *>(data)->s_name : ""});
}

// A view that gives a painting box only a context.
struct paint_view {
    // First for the same reason as in listener: the object calls see this struct through its
    // header.
    t_object ob;
    t_jgraphics *g;
};

void *view_jgraphics(paint_view *v)
{
    return v->g;
}

class searchentry_box_test : public zov_test::toolkit_test {
protected:
    // Classes are made once for the suite and kept in statics, after the base has set up the
    // toolkit. The two helper classes have no constructor function, so their instances come from
    // object_alloc and their fields must be filled in by hand.
    static void SetUpTestSuite()
    {
        zov_test::toolkit_test::SetUpTestSuite();
        zov_patcher_init();
        uiboxes_initclasses();
        patcherview_initclass();
        s_listener = class_new("searchentry_listener", nullptr, nullptr, sizeof(listener), nullptr, 0, 0);
        // The cast drops the signature, so listener_notify must take just the arguments that a
        // notification passes.
        class_addmethod(s_listener, fn_cast<method>(listener_notify), "notify", ATOM_PRIVATE, 0);
        s_view = class_new("searchentry_paint_view", nullptr, nullptr, sizeof(paint_view), nullptr, 0, 0);
        class_addmethod(s_view, fn_cast<method>(view_jgraphics), "jgraphics", ATOM_PRIVATE, 0);
    }
    void SetUp() override
    {
        // As the style renamer makes its entry.
        t_dictionary *d = zov_test::box_dictionary({{"patching_rect", "10 10 150 20"},
                                                   {"deboss", "0"},
                                                   {"indent", "3"},
                                                   {"has_history_popup", "0"},
                                                   {"fontname", "Arial"},
                                                   {"fontsize", "12"},
                                                   {"showmagnifier", "0"},
                                                   {"emptytext", "Filter"},
                                                   {"searchtype", "patchers"}});
        // Stored as a reference, so freeing the dictionary a few lines on leaves the patcher
        // alive.
        dictionary_appendobject_flags(d, gensym("#P"), patcher.patcher(), CONTAINER_FLAG_REF);
        t_atom a;
        atom_setobj(&a, d);
        box = static_cast<t_object *>(object_new_typed(_sym_box, gensym("searchentry"), 1, &a));
        object_free(d);
        // A failure here skips the test body, but TearDown still runs, with box null.
        ASSERT_NE(box, nullptr);
        ear = static_cast<listener *>(object_alloc(s_listener));
        // Filled in before the listener is attached, because a notice that arrives earlier would
        // go through an unset pointer.
        ear->heard = &heard;
        object_attach_byptr_register(ear, box, _sym_box);
    }
    // Detaches before freeing the box, so the listener does not hear the box go. The box is null
    // when a test has already freed it, and the view exists only if show() made it.
    void TearDown() override
    {
        if (box) {
            object_detach_byptr(ear, box);
            object_free(box);
        }
        object_free(ear);
        if (view)
            object_free(view);
    }
    // Shows the patcher in a view on the desktop; the field the box gives it.
    juce::TextEditor *show()
    {
        // No window: the test shows the view's component itself.
        t_atom a[2];
        // The view receives the same patcher that the box was made in, which is how it comes to
        // hold a component for that box.
        atom_setobj(a, patcher.patcher());
        atom_setsym(a + 1, gensym(""));
        view = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("patcherview"), 2, a));
        if (!view)
            return nullptr;
        // The component comes back through the pointer passed in, not as the method's result.
        void *found = nullptr;
        object_method(view, gensym("patchercomponent"), &found);
        window = static_cast<juce::Component *>(found);
        window->setBounds(100, 100, 200, 60);
        // This gives the component a native peer, which type() needs to deliver keys.
        window->addToDesktop(0);
        window->setVisible(true);
        // Cleared so that a lookup that writes nothing gives null instead of the view's own
        // component from the call above.
        found = nullptr;
        object_method(view, gensym("boxcomponent"), box, &found);
        box_component = static_cast<BoxComponent *>(found);
        // Null both when the view has no component for the box and when that component holds
        // something other than a text editor, so callers assert on the result.
        return box_component ? dynamic_cast<juce::TextEditor *>(box_component->getContainedComponent()) : nullptr;
    }
    void send(const char *msg, const char *text)
    {
        t_atom a;
        atom_setsym(&a, gensym(text));
        object_method_typed(box, gensym(msg), text ? 1 : 0, &a, nullptr);
    }
    // Keys enter through the window's peer, as real ones do, and so go to whatever has the
    // keyboard focus. Call it only after show(), and once the field is focused.
    void type(const juce::KeyPress &key)
    {
        window->getPeer()->handleKeyPress(key);
    }
    // Keeps the message loop running until the newest notice is this text. Only the last one is
    // compared, so earlier notices do not disturb it, but one already there satisfies it at once.
    bool heard_text(const std::string &text)
    {
        return zov_test::pump_until([&] { return !heard.empty() && heard.back() == notice{"searchtext", text}; });
    }

    static t_class *s_listener;
    static t_class *s_view;
    // A member, so it is destroyed after TearDown has freed the box and the view that refer to it.
    zov_test::patcher_fixture patcher;
    t_object *box = nullptr;
    listener *ear = nullptr;
    t_object *view = nullptr;
    juce::Component *window = nullptr;      // the view's component, on the desktop
    BoxComponent *box_component = nullptr;  // the view's
    std::vector<notice> heard;
};
t_class *searchentry_box_test::s_listener = nullptr;
t_class *searchentry_box_test::s_view = nullptr;

TEST_F(searchentry_box_test, the_dictionary_sets_its_attributes_and_the_field_follows_them)
{
    EXPECT_EQ(object_attr_getlong(box, gensym("deboss")), 0);
    EXPECT_EQ(object_attr_getlong(box, gensym("indent")), 3);
    EXPECT_EQ(object_attr_getlong(box, gensym("showmagnifier")), 0);
    EXPECT_STREQ(object_attr_getsym(box, gensym("emptytext"))->s_name, "Filter");
    EXPECT_STREQ(object_attr_getsym(box, gensym("searchtype"))->s_name, "patchers");
    juce::TextEditor *field = show();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getTextToShowWhenEmpty(), "Filter");
    EXPECT_EQ(field->getLeftIndent(), 3);
    EXPECT_FALSE(field->isMultiLine());
    // Seven pixels come off every side, so the field is 14 narrower and 14 lower than its
    // component.
    EXPECT_EQ(field->getBounds(), box_component->getLocalBounds().reduced(7)); // inside the frame's margin

    // A box that cannot be made (no patcher) is freed before it has fields.
    t_dictionary *d = zov_test::box_dictionary({{"patching_rect", "0 0 10 10"}});
    t_atom a;
    atom_setobj(&a, d);
    // The dictionary stays with the caller even when no box results, so it is freed here as in
    // SetUp.
    EXPECT_EQ(object_new_typed(_sym_box, gensym("searchentry"), 1, &a), nullptr);
    object_free(d);
}

TEST_F(searchentry_box_test, set_shows_the_text_and_setimmediate_also_reports_it)
{
    // Sent before any view exists: the box has to keep the text itself and hand it to the field
    // when show() makes one.
    send("set", "quiet");
    EXPECT_TRUE(heard.empty());
    juce::TextEditor *field = show();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getText(), "quiet"); // set before the view came
    send("setimmediate", "Body Text");
    // Checked without pumping, so the notice must be sent within the call.
    EXPECT_EQ(heard, (std::vector<notice>{{"searchtext", "Body Text"}}));
    EXPECT_EQ(field->getText(), "Body Text");
    // Words come as one text.
    t_atom words[3];
    atom_setsym(words, gensym("size"));
    // A number among the words is written out as text, so the atoms size, 12 and pt give "size 12
    // pt".
    atom_setlong(words + 1, 12);
    atom_setsym(words + 2, gensym("pt"));
    object_method_typed(box, gensym("set"), 3, words, nullptr);
    EXPECT_EQ(field->getText(), "size 12 pt");
    // Shown without a notice from the field either.
    zov_test::pump_until([] { return false; }, 200);
    // The condition above never holds, so the wait runs its full time and lets any late notice
    // arrive. The one entry is still that of "setimmediate".
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(searchentry_box_test, typing_reports_the_whole_text_and_return_reports_enter)
{
    juce::TextEditor *field = show();
    ASSERT_NE(field, nullptr);
    send("setimmediate", "ab");
    // Forgets the notice for "ab", so what follows is caused by the keys alone.
    heard.clear();
    object_method(box, gensym("select"));
    // Focus may arrive only after messages have run, and a key sent before it would miss the
    // field. The true also accepts focus held by a child of the field.
    ASSERT_TRUE(zov_test::pump_until([&] { return field->hasKeyboardFocus(true); }));
    // The end of a juce::Range is exclusive, so 0 to 2 covers both letters of "ab".
    EXPECT_EQ(field->getHighlightedRegion(), juce::Range<int>(0, 2));
    // The selection is typed over.
    type(juce::KeyPress('x', 0, 'x'));
    // The notice carries the whole content: "x" and not "abx", since the selected letters were
    // replaced.
    ASSERT_TRUE(heard_text("x"));
    type(juce::KeyPress('y', 0, 'y'));
    ASSERT_TRUE(heard_text("xy"));
    type(juce::KeyPress(juce::KeyPress::backspaceKey));
    // The last notice was "xy" until now, so this match cannot be the earlier "x".
    ASSERT_TRUE(heard_text("x"));
    type(juce::KeyPress(juce::KeyPress::returnKey));
    // Only the message is compared, since the listener records no text for it.
    ASSERT_TRUE(zov_test::pump_until([&] { return !heard.empty() && heard.back().message == "searchentry_enter"; }));
    // Return neither clears the field nor adds a line to it.
    EXPECT_EQ(field->getText(), "x");
    EXPECT_STREQ(object_attr_getsym(box, gensym("emptytext"))->s_name, "Filter");
}

TEST_F(searchentry_box_test, the_field_goes_with_its_box_and_the_box_with_its_view)
{
    // A SafePointer turns null when its component is deleted, so the field can be checked
    // afterwards without touching freed memory.
    juce::Component::SafePointer<juce::TextEditor> field = show();
    ASSERT_NE(field.getComponent(), nullptr);
    object_detach_byptr(ear, box);
    object_free(box);
    // Keeps TearDown from detaching and freeing the box a second time.
    box = nullptr;
    // The view is still open and no messages have been pumped: the field is deleted within the
    // freeing of the box.
    EXPECT_EQ(field.getComponent(), nullptr);
    EXPECT_TRUE(heard.empty());
}

TEST_F(searchentry_box_test, a_view_without_components_gets_the_text_or_the_placeholder_painted)
{
    t_jsurface *surface = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 150, 20);
    // Sets a text, paints the box through a paint_view and measures the result. It returns the
    // lowest red level, 0 to 255, and the first column that has text.
    auto ink = [&](const char *text) {
        // Wiped on each call, so the placeholder is not measured on top of the words painted
        // before it.
        jgraphics_image_surface_clear(surface, 0, 0, 150, 20);
        send("set", text);
        t_jgraphics *g = jgraphics_create(surface);
        auto *v = static_cast<paint_view *>(object_alloc(s_view));
        v->g = g;
        object_method(box, gensym("paint"), v);
        object_free(v);
        jgraphics_destroy(g);
        // The darkest pixel and the leftmost column with text in it.
        int darkest = 255, left = 150;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 150; ++x) {
                t_jrgba c{};
                jgraphics_image_surface_get_pixel(surface, x, y, &c);
                // Full alpha at every pixel shows that no part of the box is left see-through.
                EXPECT_EQ(c.alpha, 1);
                // Red alone serves as the lightness, which is enough for black or grey text; a red
                // of 0.5 gives level 127.
                const int level = static_cast<int>(c.red * 255);
                // Paler pixels, such as the smoothed rim of a letter, do not count as the start of
                // the text.
                if (level < 200)
                    left = std::min(left, x);
                darkest = std::min(darkest, level);
            }
        return std::pair{darkest, left};
    };
    const auto [typed, typed_left] = ink("words");
    // The two ranges do not meet, below 60 for typed text and 91 to 199 for the placeholder, so
    // one cannot pass for the other.
    EXPECT_LT(typed, 60);
    EXPECT_GE(typed_left, 3); // the indent
    const auto [placeholder, placeholder_left] = ink("");
    EXPECT_GT(placeholder, 90); // "Filter" in grey
    EXPECT_LT(placeholder, 200);
    EXPECT_GE(placeholder_left, 3);
    jgraphics_surface_destroy(surface);
}

}
