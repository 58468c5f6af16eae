// The search entry under the test run's display: typed text, return, and
// the messages that set or select it.
#include "platform/uiboxes/uiboxes.h"
#include "tests/app/toolkit/toolkit_fixture.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "ui/patcherview/patcher_component.h"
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

struct notice {
    std::string message;
    std::string text; // the data, when it is a symbol

    bool operator==(const notice &) const = default;
};

void PrintTo(const notice &n, std::ostream *os)
{
    *os << n.message << "(" << n.text << ")";
}

struct listener {
    t_object ob;
    std::vector<notice> *heard;
};

void listener_notify(listener *x, t_symbol *, t_symbol *msg, void *, void *data)
{
    if (msg == _sym_attr_modified)
        return;
    const bool text = msg == gensym("searchtext");
    x->heard->push_back({msg->s_name, text && data ? static_cast<t_symbol *>(data)->s_name : ""});
}

// A patcher view that gives boxes their components, or a context to paint.
struct component_view {
    t_object ob;
    PatcherComponent *component;
    t_jgraphics *g;
};

void *view_patchercomponent(component_view *v)
{
    return v->component;
}

void *view_jgraphics(component_view *v)
{
    return v->g;
}

class searchentry_box_test : public zov_test::toolkit_test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::toolkit_test::SetUpTestSuite();
        zov_patcher_init();
        uiboxes_initclasses();
        s_listener = class_new("searchentry_listener", nullptr, nullptr, sizeof(listener), nullptr, 0, 0);
        class_addmethod(s_listener, fn_cast<method>(listener_notify), "notify", ATOM_PRIVATE, 0);
        s_view = class_new("searchentry_view", nullptr, nullptr, sizeof(component_view), nullptr, 0, 0);
        class_addmethod(s_view, fn_cast<method>(view_patchercomponent), "patchercomponent", ATOM_PRIVATE, 0);
        class_addmethod(s_view, fn_cast<method>(view_jgraphics), "jgraphics", ATOM_PRIVATE, 0);
    }
    void SetUp() override
    {
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        t_dictionary *d = dictionary_new();
        dictionary_appendobject_flags(d, gensym("#P"), patcher, CONTAINER_FLAG_REF);
        t_atom rect[4];
        const double r[] = {0, 0, 150, 20};
        for (int i = 0; i < 4; ++i)
            atom_setfloat(rect + i, r[i]);
        dictionary_appendatoms(d, _sym_patching_rect, 4, rect);
        dictionary_appendlong(d, gensym("deboss"), 0);
        dictionary_appendlong(d, gensym("indent"), 3);
        dictionary_appendlong(d, gensym("has_history_popup"), 0);
        dictionary_appendsym(d, gensym("fontname"), gensym("Arial"));
        dictionary_appendfloat(d, gensym("fontsize"), 12);
        dictionary_appendlong(d, gensym("showmagnifier"), 0);
        dictionary_appendsym(d, gensym("emptytext"), gensym("Filter"));
        dictionary_appendsym(d, gensym("searchtype"), gensym("patchers"));
        t_atom a;
        atom_setobj(&a, d);
        box = static_cast<t_object *>(object_new_typed(_sym_box, gensym("searchentry"), 1, &a));
        object_free(d);
        ASSERT_NE(box, nullptr);
        ear = static_cast<listener *>(object_alloc(s_listener));
        ear->heard = &heard;
        object_attach_byptr_register(ear, box, _sym_box);
    }
    void TearDown() override
    {
        if (box) {
            object_detach_byptr(ear, box);
            object_free(box);
        }
        object_free(ear);
        if (view)
            object_free(view);
        if (box_component)
            patcher_component->removeBoxComponent(box_component.get());
        box_component.reset();
        patcher_component.reset();
        object_free(patcher);
    }
    // Shows the box in a view on the desktop; the field the box gives it.
    juce::TextEditor *show()
    {
        patcher_component = std::make_unique<PatcherComponent>();
        box_component = std::make_unique<BoxComponent>(box);
        box_component->setBounds(10, 10, 150, 20);
        patcher_component->addAndMakeVisible(box_component.get());
        patcher_component->addBoxComponent(box_component.get());
        patcher_component->setBounds(100, 100, 200, 60);
        patcher_component->addToDesktop(0);
        patcher_component->setVisible(true);
        view = static_cast<component_view *>(object_alloc(s_view));
        view->component = patcher_component.get();
        view->g = nullptr;
        object_method(box, gensym("newpatcherview"), view);
        return dynamic_cast<juce::TextEditor *>(box_component->contained.get());
    }
    void send(const char *msg, const char *text)
    {
        t_atom a;
        atom_setsym(&a, gensym(text));
        object_method_typed(box, gensym(msg), text ? 1 : 0, &a, nullptr);
    }
    void type(const juce::KeyPress &key)
    {
        patcher_component->getPeer()->handleKeyPress(key);
    }
    bool heard_text(const std::string &text)
    {
        return zov_test::pump_until([&] { return !heard.empty() && heard.back() == notice{"searchtext", text}; });
    }

    static t_class *s_listener;
    static t_class *s_view;
    t_object *patcher = nullptr;
    t_object *box = nullptr;
    listener *ear = nullptr;
    component_view *view = nullptr;
    std::unique_ptr<PatcherComponent> patcher_component;
    std::unique_ptr<BoxComponent> box_component; // a child of the patcher component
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
    EXPECT_EQ(field->getBounds(), box_component->getLocalBounds());
}

TEST_F(searchentry_box_test, set_shows_the_text_and_setimmediate_also_reports_it)
{
    send("set", "quiet");
    EXPECT_TRUE(heard.empty());
    juce::TextEditor *field = show();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getText(), "quiet"); // set before the view came
    send("setimmediate", "Body Text");
    EXPECT_EQ(heard, (std::vector<notice>{{"searchtext", "Body Text"}}));
    EXPECT_EQ(field->getText(), "Body Text");
    // Words come as one text.
    t_atom words[3];
    atom_setsym(words, gensym("size"));
    atom_setlong(words + 1, 12);
    atom_setsym(words + 2, gensym("pt"));
    object_method_typed(box, gensym("set"), 3, words, nullptr);
    EXPECT_EQ(field->getText(), "size 12 pt");
    // Shown without a notice from the field either.
    zov_test::pump_until([] { return false; }, 200);
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(searchentry_box_test, typing_reports_the_whole_text_and_return_reports_enter)
{
    juce::TextEditor *field = show();
    ASSERT_NE(field, nullptr);
    send("setimmediate", "ab");
    heard.clear();
    object_method(box, gensym("select"));
    ASSERT_TRUE(zov_test::pump_until([&] { return field->hasKeyboardFocus(true); }));
    EXPECT_EQ(field->getHighlightedRegion(), juce::Range<int>(0, 2));
    // The selection is typed over.
    type(juce::KeyPress('x', 0, 'x'));
    ASSERT_TRUE(heard_text("x"));
    type(juce::KeyPress('y', 0, 'y'));
    ASSERT_TRUE(heard_text("xy"));
    type(juce::KeyPress(juce::KeyPress::backspaceKey));
    ASSERT_TRUE(heard_text("x"));
    type(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(zov_test::pump_until([&] { return !heard.empty() && heard.back().message == "searchentry_enter"; }));
    EXPECT_EQ(field->getText(), "x");
    EXPECT_STREQ(object_attr_getsym(box, gensym("emptytext"))->s_name, "Filter");
}

TEST_F(searchentry_box_test, a_field_outliving_its_box_reports_nothing)
{
    juce::TextEditor *field = show();
    ASSERT_NE(field, nullptr);
    object_detach_byptr(ear, box);
    object_free(box);
    box = nullptr;
    field->grabKeyboardFocus();
    ASSERT_TRUE(zov_test::pump_until([&] { return field->hasKeyboardFocus(true); }));
    type(juce::KeyPress('z', 0, 'z'));
    type(juce::KeyPress(juce::KeyPress::returnKey));
    zov_test::pump_until([] { return false; }, 200);
    EXPECT_EQ(field->getText(), "z");
    EXPECT_TRUE(heard.empty());
}

TEST_F(searchentry_box_test, a_view_without_components_gets_the_text_or_the_placeholder_painted)
{
    t_jsurface *surface = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 150, 20);
    auto ink = [&](const char *text) {
        jgraphics_image_surface_clear(surface, 0, 0, 150, 20);
        send("set", text);
        t_jgraphics *g = jgraphics_create(surface);
        auto *v = static_cast<component_view *>(object_alloc(s_view));
        v->component = nullptr;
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
                EXPECT_EQ(c.alpha, 1);
                const int level = static_cast<int>(c.red * 255);
                if (level < 200)
                    left = std::min(left, x);
                darkest = std::min(darkest, level);
            }
        return std::pair{darkest, left};
    };
    const auto [typed, typed_left] = ink("words");
    EXPECT_LT(typed, 60);
    EXPECT_GE(typed_left, 3); // the indent
    const auto [placeholder, placeholder_left] = ink("");
    EXPECT_GT(placeholder, 90); // "Filter" in grey
    EXPECT_LT(placeholder, 200);
    EXPECT_GE(placeholder_left, 3);
    jgraphics_surface_destroy(surface);
}

}
