/*
 * Sends mouse events to a click screen box and checks that each one reaches the object set as its
 * listener, as a call to a method found by name. Each of the listener's four methods appends its
 * own event name to one list, so a single comparison covers both which calls came and in what
 * order. The listener lives between the base fixture's set-up and tear-down.
 */
#include "graphics/colortools/clickscreen.h"
#include "tests/platform/uiboxes/uibox_fixture.h"
#include "zov/attr.h"

#include <gtest/gtest.h>

namespace {

// Records what the click screen handed over, by its method functions.
struct listener {
    // The object header comes first, because the memory from object_alloc is used directly as a
    // listener.
    t_object ob;
    // A pointer, since object_alloc runs no C++ constructor: SetUp makes the vector and TearDown
    // deletes it before freeing the object.
    std::vector<std::string> *calls;
    t_clickscreen *from;
    double x;
};
t_class *s_listener = nullptr;

// The event name is a template argument, so one body yields four separate functions. Such an
// argument needs static storage, hence the named arrays below instead of literals.
template <const char *what>
void heard(listener *l, t_clickscreen *screen, t_object *, t_pt p, long)
{
    l->calls->push_back(what);
    l->from = screen;
    l->x = p.x;
}
constexpr char k_down[] = "mousedown", k_up[] = "mouseup", k_enter[] = "mouseenter", k_leave[] = "mouseleave";

class clickscreen_test : public zov_test::uibox_test {
protected:
    void SetUp() override
    {
        uibox_test::SetUp();
        clickscreen_initclass();
        if (!s_listener) {
            s_listener = class_new("cstest_listener", nullptr, nullptr, sizeof(listener), nullptr, 0, 0);
            class_addmethod(s_listener, fn_cast<method>(heard<k_down>), "clickscreen_mousedown", ATOM_PRIVATE, 0);
            class_addmethod(s_listener, fn_cast<method>(heard<k_up>), "clickscreen_mouseup", ATOM_PRIVATE, 0);
            class_addmethod(s_listener, fn_cast<method>(heard<k_enter>), "clickscreen_mouseenter", ATOM_PRIVATE, 0);
            class_addmethod(s_listener, fn_cast<method>(heard<k_leave>), "clickscreen_mouseleave", ATOM_PRIVATE, 0);
        }
        ear = static_cast<listener *>(object_alloc(s_listener));
        ear->calls = new std::vector<std::string>;
    }
    void TearDown() override
    {
        delete ear->calls;
        object_free(ear);
        uibox_test::TearDown();
    }
    listener *ear = nullptr;
};

TEST_F(clickscreen_test, hands_each_mouse_event_to_its_listener)
{
    EXPECT_EQ(object_new_typed(_sym_box, gensym("clickscreen"), 0, nullptr), nullptr);
    t_object *screen = make("clickscreen", 26, 14);
    ASSERT_NE(screen, nullptr);
    // Without a listener the mouse is ignored.
    mouse(screen, "mousedown", 3, 3);
    EXPECT_TRUE(ear->calls->empty());

    object_attr_setobj(screen, gensym("listener"), &ear->ob);
    for (const char *what : {"mouseenter", "mousedown", "mouseup", "mouseleave"})
        mouse(screen, what, 7, 3);
    EXPECT_EQ(*ear->calls, (std::vector<std::string>{"mouseenter", "mousedown", "mouseup", "mouseleave"}));
    // Each call overwrites from and x, so these two checks see the last event, mouseleave.
    EXPECT_EQ(ear->from, reinterpret_cast<t_clickscreen *>(screen));
    EXPECT_EQ(ear->x, 7);
}

}
