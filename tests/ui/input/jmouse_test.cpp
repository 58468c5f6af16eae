/*
 * Checks the cursor, the global mouse service and the display queries against a real X display. A
 * probe object plays both the view whose cursor is set and the listener that hears the pointer,
 * writing each message as text into a vector of the fixture. The service polls the pointer, so
 * tests move it with jmouse_setposition_global() and pump messages until the report arrives.
 * Pointer and service are shared by the whole process, which is why every test ends by taking its
 * probe off the listeners.
 */
#include "ui/ui_services_fixture.h"

#include "core/object/messages/dispatch.h"
#include "support/x_errors.h"
#include "zov/class.h"
#include "zov/jinput.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A view whose content component is the test's, and a listener of the
// global mouse that keeps what it hears.
struct t_probe {
    t_object ob;
    // Both pointers borrow members of the fixture, which outlive the probe; freeing the probe must
    // not delete them.
    juce::Component *content;
    std::vector<std::string> *heard;
};

t_class *s_probe_class = nullptr;

// Hands over the component on which jmouse_setcursor() then sets the cursor.
void probe_content(t_probe *x, juce::Component **out)
{
    *out = x->content;
}

// Called through an untyped method pointer, so the parameters must match the message's arguments
// even though only the name is recorded.
void probe_wheel(t_probe *x, long, long, double, double)
{
    x->heard->push_back("mousewheelmove");
}

void probe_move(t_probe *x, t_object *, double px, double py, long)
{
    // Positions are cut to whole numbers so that entries compare as plain text, such as "mousemove
    // 60 70".
    x->heard->push_back("mousemove " + std::to_string(int(px)) + " " + std::to_string(int(py)));
}

// Leaves the two pointers for SetUp() to fill.
void *probe_new()
{
    return object_alloc(s_probe_class);
}

class jmouse : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Without a display the suite stops here, before any toolkit call is made.
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run the tests under scripts/with-display";
        zov_test::ignore_x_errors();
        zov_test::ui_services_init();
        // Registration lasts for the process, so a second set-up in the same run keeps the class
        // it finds.
        if (!s_probe_class) {
            t_class *c = class_new("mouseprobe", fn_cast<method>(probe_new), nullptr, sizeof(t_probe), nullptr, 0);
            class_addmethod(c, fn_cast<method>(probe_content), "patchercontentcomponent", ATOM_PRIVATE, 0);
            class_addmethod(c, fn_cast<method>(probe_wheel), "mousewheelmove", ATOM_PRIVATE, 0);
            class_addmethod(c, fn_cast<method>(probe_move), "mousemove", ATOM_PRIVATE, 0);
            class_register(gensym("nobox"), c);
            s_probe_class = c;
        }
    }

    void SetUp() override
    {
        probe = static_cast<t_probe *>(object_new(gensym("nobox"), gensym("mouseprobe")));
        // Both pointers must be set before the probe is registered as a listener, since
        // registering calls its methods at once.
        probe->content = &content;
        probe->heard = &heard;
    }

    void TearDown() override
    {
        // Comes before the free, or the service would go on calling a freed object. It also runs
        // for tests that never registered the probe or have already removed it.
        globalmouse_removelistener(&probe->ob);
        object_free(probe);
    }

    juce::Component content;
    std::vector<std::string> heard;
    t_probe *probe = nullptr;
};

TEST_F(jmouse, cursor_kinds_outside_the_table_show_the_arrow)
{
    using C = juce::MouseCursor::StandardCursorType;
    // 19 and -3 lie above and below the known kinds, and both fall back to the arrow.
    const std::pair<long, C> cases[] = {
        {JMOUSE_CURSOR_IBEAM, C::IBeamCursor},
        {JMOUSE_CURSOR_NONE, C::NoCursor},
        {JMOUSE_CURSOR_RESIZE_BOTTOMRIGHTCORNER, C::BottomRightCornerResizeCursor},
        {19, C::NormalCursor},
        {-3, C::NormalCursor},
    };
    for (const auto &[kind, expected] : cases) {
        jmouse_setcursor(&probe->ob, nullptr, static_cast<t_jmouse_cursortype>(kind));
        EXPECT_EQ(content.getMouseCursor(), juce::MouseCursor(expected)) << kind;
    }
}

TEST_F(jmouse, the_global_mouse_reports_once_per_change_to_each_listener)
{
    jmouse_setposition_global(30, 40);
    globalmouse_addlistener(&probe->ob);
    // The second registration adds nothing: two entries, one wheel and one move, are all that is
    // heard.
    globalmouse_addlistener(&probe->ob);
    // Registering polls at once.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], "mousewheelmove");
    heard.clear();
    // The pointer rests, so 100 ms of polling must bring no message.
    zov_test::pump_for(100);
    EXPECT_TRUE(heard.empty());
    jmouse_setposition_global(60, 70);
    // Waits for the move, not just for any entry, because the wheel message comes first in a
    // report.
    ASSERT_TRUE(zov_test::pump_until([this] { return !heard.empty() && heard.back().rfind("mousemove", 0) == 0; }));
    EXPECT_EQ(heard, (std::vector<std::string>{"mousewheelmove", "mousemove 60 70"}));

    // The last listener gone, the service goes; a new one hears at once.
    globalmouse_removelistener(&probe->ob);
    heard.clear();
    globalmouse_addlistener(&probe->ob);
    // The pointer has not moved since, yet both messages come again: the new service remembers no
    // earlier position.
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(jmouse, the_pointer_moves_where_asked)
{
    jmouse_setposition_global(123, 45);
    int x = 0, y = 0;
    jmouse_getposition_global(&x, &y);
    EXPECT_EQ(x, 123);
    EXPECT_EQ(y, 45);
    // Either coordinate may be left out by passing null.
    jmouse_getposition_global(nullptr, &y);
}

// Uses no fixture, so it starts the services itself; doing so again after the other suite is
// harmless.
TEST(jmonitor, display_queries_answer_for_bad_indexes)
{
    zov_test::ui_services_init();
    const int n = jmonitor_getnumdisplays();
    ASSERT_GE(n, 1);
    // Valid indexes run from 0 to n - 1, so n is the first one past the end; like -1 it answers a
    // scale of 1.
    EXPECT_EQ(jmonitor_getdisplayscalefactor(n), 1);
    EXPECT_EQ(jmonitor_getdisplayscalefactor(-1), 1);
    t_rect all{}, one{};
    jmonitor_getdisplayrect_foralldisplays(0, &all);
    jmonitor_getdisplayrect_forpoint(0, &one, 10.7, 10.2);
    EXPECT_GT(all.width, 0);
    EXPECT_EQ(one.width, all.width); // one display here
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, where rounding up would give 3
    // for the first.
    const t_pt p = jmonitor_scale_pt(2.5, 3.5);
    EXPECT_EQ(p.x, 2);
    EXPECT_EQ(p.y, 4);
}

} // namespace
