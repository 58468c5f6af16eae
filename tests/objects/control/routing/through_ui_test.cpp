// The popup of the boxes bound to one name: a double click on a value box
// in the editor lists every send, receive and value of the name, in every
// patcher, and shows the chosen one.
#include "objects/control/routing/through_ui.h"

#include "core/object/messages/dispatch.h"
#include "objects/control/common/internals.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "support/interface_colours.h"
#include "tests/ui/editing/gui/menu_typing.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "zov/jbox.h"
#include "zov/jinput.h"
#include "zov/jpatcher_api.h"
#include "zov/jpopupmenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Collects the boxes passed to the object_show below, which has C linkage and so cannot be a
// member of the test class.
std::vector<t_object *> s_shown;

}

// The window that would show the box is the application's: the test hears the call.
extern "C" void object_show(long count, t_object **objs, t_atom *)
{
    for (long i = 0; i < count; ++i)
        s_shown.push_back(objs[i]);
}

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Two patchers are needed because a name binds across patchers. The names are global, so each test
// uses its own, starting with tui.
class through_ui_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::editor_views_init();
        zov_internals_init();
        zov_patcher_internals_init();
        zov_test::load_shipped_interface_colours();
        through_ui_initclass();
    }
    static void TearDownTestSuite() { zov_test::menu_focus_holder_free(); }
    void SetUp() override
    {
        s_shown.clear();
        // The loop variable is a reference, so its address can be compared with that of the first
        // element to choose the title. The titles matter because the listed texts end with them in
        // brackets.
        for (t_object *&p : patchers) {
            p = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
            object_attr_setsym(p, S("title"), S(&p == &patchers[0] ? "first" : "second"));
        }
    }
    void TearDown() override
    {
        for (t_object *p : patchers)
            object_free(p);
    }
    t_object *box(int patcher, const char *text)
    {
        return newobject_sprintf(patchers[patcher], "@zovclass newobj @text \"%s\" @patching_rect 10 10 60 22", text);
    }
    // Keeps the texts alone, for tests in which it does not matter which box an entry stands for.
    static std::vector<std::string> texts(t_symbol *name)
    {
        std::vector<std::string> out;
        for (const through_bound_box &b : through_boundboxes(name))
            out.push_back(b.text);
        return out;
    }

    t_object *patchers[2] = {};
};

TEST_F(through_ui_test, the_boxes_of_the_name_are_listed_with_their_patchers)
{
    box(0, "s tuitest");
    box(0, "r tuitest");
    box(0, "s tuiother");
    box(1, "v tuitest");
    box(1, "print tuitest");
    // Short class names are listed in full: "s tuitest" in the first patcher gives "send tuitest
    // (first)". The print box has the same word as its argument but does not bind it, so three
    // entries remain of the four boxes.
    const std::vector<std::string> listed = texts(S("tuitest"));
    ASSERT_EQ(listed.size(), 3u);
    // Each text is searched for by itself, so the test does not fix the order of the list.
    for (const char *expected : {"send tuitest (first)", "receive tuitest (first)", "value tuitest (second)"})
        EXPECT_NE(std::find(listed.begin(), listed.end(), expected), listed.end()) << expected;
    EXPECT_EQ(texts(S("tuiother")), std::vector<std::string>{"send tuiother (first)"});
    EXPECT_TRUE(texts(S("tuinone")).empty());
}

TEST_F(through_ui_test, at_most_256_boxes_are_listed)
{
    // The 300 boxes are split evenly, 150 to a patcher, so the limit of 256 applies to the whole
    // list and not to each patcher.
    for (int i = 0; i < 300; ++i)
        box(i % 2, "s tuimany");
    EXPECT_EQ(through_boundboxes(S("tuimany")).size(), 256u);
}

TEST_F(through_ui_test, a_double_click_on_a_value_pops_up_the_others_and_shows_the_chosen_one)
{
    box(0, "s tuiclick");
    t_object *value = box(1, "v tuiclick");
    ASSERT_NE(value, nullptr);
    // The list is read before the click, because its order is the order expected in the menu and
    // decides which box the second item stands for.
    const std::vector<through_bound_box> bound = through_boundboxes(S("tuiclick"));
    ASSERT_EQ(bound.size(), 2u);
    struct heard {
        std::vector<std::string> texts;
    } h;
    // The callback is a plain function pointer, so the lambda cannot capture and gets its store
    // through the data argument. It has to be removed again before h goes out of scope.
    jpopupmenu_setitemcallback([](void *data, const char *text, long, long, long, long) {
        static_cast<heard *>(data)->texts.emplace_back(text);
    }, &h);
    jmouse_setposition_global(200, 200);
    method dbl = zgetfn(value, S("mousedoubleclick"));
    ASSERT_NE(dbl, nullptr);
    // The method is called through its exact signature, since the coordinates are passed as a
    // struct by value.
    auto click = fn_cast<void (*)(t_object *, t_object *, t_pt, long)>(dbl);
    // The keys are typed while the click has the menu open. The first down reaches item one and
    // the second item two, which return chooses; that is bound[1], the box expected in s_shown.
    zov_test::typing_into_menu([&] { click(value, nullptr, t_pt{5, 5}, 0); },
                               {juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::returnKey});
    jpopupmenu_setitemcallback(nullptr, nullptr);
    EXPECT_EQ(h.texts, (std::vector<std::string>{bound[0].text, bound[1].text}));
    EXPECT_EQ(s_shown, std::vector<t_object *>{bound[1].box});
}

}
