// The debugger item: its menu outside a stopped trace (the current mode
// ticked), what a choice sends the view, and the breathing of the icon in
// illustration mode as the patcher's tracing changes.
#include "tests/ui/toolbar/item_fixture.h"
#include "ui/toolbar/items/toolbardebug.h"

#include <string>
#include <vector>

namespace {

// A patcher as far as the item watches it.
struct fake_patcher {
    // The header comes first, so the address of a fake_patcher is also that of its t_object; the
    // casts from object_alloc and to the view's patcher rely on it.
    t_object ob;
    char tracing;
};

t_class *patcher_class()
{
    // Built on the first call and kept, so each test allocates from the same class.
    static t_class *c = [] {
        t_class *k = class_new("debugtestpatcher", nullptr, nullptr, sizeof(fake_patcher), nullptr, 0, 0);
        class_addattr(k, attr_offset_new("tracing", gensym("char"), 0, nullptr, nullptr,
                                         offsetof(fake_patcher, tracing)));
        return k;
    }();
    return c;
}

std::vector<std::string> names(const ToolbarDebugMenuComponent &menu)
{
    std::vector<std::string> out;
    // A separator has no name to compare, so it is written as "---" and its place in the order can
    // still be checked.
    for (const MenuItem &item : menu.items)
        out.push_back(item.separator ? "---" : item.name);
    return out;
}

class debug_test : public zov_test::toolbar_item_fixture {
protected:
    static void SetUpTestSuite()
    {
        toolbar_item_fixture::SetUpTestSuite();
        toolbardebug_initclass();
    }
    void SetUp() override
    {
        toolbar_item_fixture::SetUp();
        zov_test::view_messages().clear();
        patcher = static_cast<fake_patcher *>(object_alloc(patcher_class()));
        // Set before a test calls menu(), so the item finds its patcher on the view when it is
        // made.
        view->viewpatcher = &patcher->ob;
    }
    void TearDown() override
    {
        // The base teardown goes first, so the patcher still exists while the fixture takes its
        // own things down.
        toolbar_item_fixture::TearDown();
        object_free(patcher);
    }
    ToolbarDebugMenuComponent *menu()
    {
        return component_of<ToolbarDebugMenuComponent>(hold("toolbartestdebug", "toolbardebug", 34));
    }
    fake_patcher *patcher = nullptr;
};

}

TEST_F(debug_test, outside_a_stopped_trace_the_menu_switches_modes)
{
    auto *m = menu();
    ASSERT_NE(m, nullptr);
    // The tick is the index of the current mode: tracing 1 ticks entry 0 and tracing 2 entry 1,
    // while 0 gives -1, no entry at all.
    const struct {
        long tracing, selected;
    } cases[] = {{0, -1}, {1, 0}, {2, 1}};
    for (const auto &c : cases) {
        // The same component is built again for each row, and the exact list below would fail if a
        // build added to the old entries instead of replacing them.
        m->buildMenu(c.tracing);
        EXPECT_EQ(m->getMode(), 0);
        EXPECT_EQ(names(*m), (std::vector<std::string>{"Debugging", "Illustration Mode"})) << c.tracing;
        EXPECT_EQ(m->selected, c.selected) << c.tracing;
    }
    // itemSelected() acts on the selected index, so setting it first stands for the user's choice:
    // 0 sends "traceenable", 1 sends "illustration".
    for (long choice : {0, 1}) {
        m->selected = choice;
        m->itemSelected();
    }
    EXPECT_EQ(zov_test::view_messages(), (std::vector<std::string>{"traceenable", "illustration"}));
}

TEST_F(debug_test, illustration_mode_breathes_and_other_modes_hold_still)
{
    auto *m = menu();
    ASSERT_NE(m, nullptr);
    // Heard from the patcher.
    object_attr_setchar(patcher, gensym("tracing"), 2);
    EXPECT_TRUE(m->isTimerRunning());
    std::vector<float> alphas;
    // Seventeen ticks make one whole breath: the first still gives 1.0, eight steps of 0.05 go
    // down to 0.6 and eight more come back to 1.0.
    for (int i = 0; i < 17; ++i) {
        m->timerCallback();
        alphas.push_back(m->getAlpha());
    }
    const std::vector<float> breath{1.0f, 0.95f, 0.9f, 0.85f, 0.8f, 0.75f, 0.7f, 0.65f, 0.6f,
                                    0.65f, 0.7f, 0.75f, 0.8f, 0.85f, 0.9f, 0.95f, 1.0f};
    // The floats are compared exactly, so an alpha that gathers rounding error from step to step
    // would fail here.
    EXPECT_EQ(alphas, breath);
    // Goes through the attribute, not the struct field, because the item learns of the new mode by
    // being notified; nothing calls the component in between.
    object_attr_setchar(patcher, gensym("tracing"), 1);
    EXPECT_FALSE(m->isTimerRunning());
    EXPECT_EQ(m->getAlpha(), 1.0f);
}
