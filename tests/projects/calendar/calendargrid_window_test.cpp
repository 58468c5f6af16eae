// The month grid in a real patcher window: days tinted by the model's day
// states, the month buttons, and the header band that does nothing.
#include "projects/calendar/calendargrid.h"

#include "tests/ui/toolbar/toolbar_item_fixture.h"

#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher.h"
#include "platform/uiboxes/uiboxes.h"
#include "support/patcher_fixture.h"
#include "support/x_errors.h"
#include "ui/patcherview/patcherview.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/jpopupmenu.h"
#include "zov/jpatcher_api.h"
#include "zov/jwind.h"
#include "zov/systime.h"

#include <string>

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

// The model: day 5 has events, day 9 a completed lesson; counts its menus.
struct grid_model {
    t_object ob;
    long menus;
};

void model_getdaystate(grid_model *, long, long, long day, long *state)
{
    *state = day == 5 ? 1 : day == 9 ? 2 : 0;
}

void model_calendarmenu(grid_model *x, t_datetime *, t_jpopupmenu **menu)
{
    ++x->menus;
    *menu = nullptr;
}

grid_model *model_new()
{
    static t_class *c = [] {
        t_class *k = class_new("zovtest_gridmodel", nullptr, nullptr, sizeof(grid_model), nullptr, 0);
        class_addmethod(k, fn_cast<method>(model_getdaystate), "getdaystate", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(model_calendarmenu), "calendarmenu", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *x = static_cast<grid_model *>(object_alloc(c));
    x->menus = 0;
    return x;
}

class calendargrid_window_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static bool started = [] {
            zov_test::toolbar_suite_init();
            zov_test::ignore_x_errors();
            zov_patcher_init();
            zov_patcher_internals_init();
            patcherview_initclass();
            jwind_initclass();
            calendargrid_initclass();
            return true;
        }();
        (void)started;
    }
    void SetUp() override
    {
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
        const t_rect r{120, 140, 300, 300};
        jpatcher_set_defrect(patcher, &r);
        jpatcher_set_locked(patcher, 1);
        t_atom a;
        atom_setobj(&a, patcher);
        view = static_cast<t_object *>(object_new_typed(_sym_nobox, S("patcherview"), 1, &a));
        object_attr_setlong(view, S("visible"), 1);
        model = model_new();
        grid = newobject_sprintf(patcher, "@zovclass calendargrid @patching_rect 0 0 240 240");
        if (grid)
            object_attr_setobj(jbox_get_object(grid), S("model"), &model->ob);
    }
    void TearDown() override
    {
        object_free(patcher);
        object_free(model);
        zov_test::pump_low_priority_queue();
    }
    void click(const char *what, double x, double y)
    {
        t_object *o = jbox_get_object(grid);
        using fn = void (*)(t_object *, t_object *, t_pt, long);
        fn_cast<fn>(zgetfn(o, S(what)))(o, view, t_pt{x, y}, 0);
    }

    t_object *patcher = nullptr;
    t_object *view = nullptr;
    t_object *grid = nullptr;
    grid_model *model = nullptr;
};

}

TEST_F(calendargrid_window_test, the_header_band_does_nothing_and_tinted_days_ask_for_their_menu)
{
    ASSERT_NE(grid, nullptr);
    zov_test::pump_for(300);
    // The header band: no menu even inside the columns.
    click("mousedown", 120, 10);
    EXPECT_EQ(model->menus, 0);
    // Day 9 of the shown month: its cell from the first weekday.
    long year = 0, month = 0, selected = 0;
    calendargrid_shown(jbox_get_object(grid), &year, &month, &selected);
    long cell = -1;
    for (long i = 0; i < 42 && cell < 0; ++i) {
        const t_calendarcell c = calendargrid_cell(year, month, sysdateformat_getfirstweekday(), i);
        if (c.inmonth && c.day == 9)
            cell = i;
    }
    ASSERT_GE(cell, 0);
    const double side = 240.0 / 7;
    click("mousedown", (cell % 7) * side + 5, (cell / 7 + 1) * side + 5);
    EXPECT_EQ(model->menus, 1);
    EXPECT_EQ(selected, -1);
}

TEST_F(calendargrid_window_test, the_month_buttons_go_back_but_not_past_the_current_month)
{
    ASSERT_NE(grid, nullptr);
    zov_test::pump_for(300);
    long year = 0, month = 0, selected = 0;
    calendargrid_shown(jbox_get_object(grid), &year, &month, &selected);
    t_datetime now{};
    systime_datetime(&now);
    EXPECT_EQ(year, static_cast<long>(now.year));
    EXPECT_EQ(month, static_cast<long>(now.month));
    // The buttons lie around the centred title; painting placed them.
    const double fx = (240.0 - 105) / 2, band = 240.0 / 7;
    click("mouseup", fx + 105 + 17, band / 2);
    calendargrid_shown(jbox_get_object(grid), &year, &month, &selected);
    EXPECT_EQ(month, static_cast<long>(now.month)) << "no month after the current one";
    click("mouseup", fx - 19, band / 2);
    calendargrid_shown(jbox_get_object(grid), &year, &month, &selected);
    EXPECT_EQ(month, now.month == 1 ? 12 : static_cast<long>(now.month) - 1);
}

#include "support/x_window_image.h"

TEST_F(calendargrid_window_test, tinted_days_show_their_state_colours)
{
    ASSERT_NE(grid, nullptr);
    zov_test::pump_for(500);
    auto *pv = reinterpret_cast<t_patcherview *>(view);
    ASSERT_NE(pv->patcherframe, nullptr);
    juce::Component *top = pv->patcherframe->getTopLevelComponent();
    zov_test::x_display display;
    const juce::Image image = zov_test::x_window_image(display.get(), reinterpret_cast<Window>(top->getWindowHandle()));
    ASSERT_TRUE(image.isValid());
    if (const char *logs = std::getenv("ZOV_LOG_FOLDER")) {
        juce::File file(juce::String(logs) + "/calendargrid.png");
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(image, out);
    }
    long year = 0, month = 0, selected = 0;
    calendargrid_shown(jbox_get_object(grid), &year, &month, &selected);
    // Where the grid's top-left lies in the window.
    long sx = 0, sy = 0;
    patcherview_canvas_to_screen(view, 0, 0, &sx, &sy);
    const juce::Point<int> origin = top->getScreenPosition();
    const int ox = static_cast<int>(sx) - origin.x, oy = static_cast<int>(sy) - origin.y;
    const double side = 240.0 / 7;
    const auto colour_of_day = [&](long day) {
        for (long i = 0; i < 42; ++i) {
            const t_calendarcell c = calendargrid_cell(year, month, sysdateformat_getfirstweekday(), i);
            if (c.inmonth && c.day == day)
                return image.getPixelAt(ox + static_cast<int>((i % 7) * side + 4),
                                        oy + static_cast<int>((i / 7 + 1) * side + 4));
        }
        return juce::Colour();
    };
    const auto expect_theme = [&](juce::Colour got, const char *name) {
        t_jrgba want{};
        ASSERT_EQ(jcolor_getcolor(S(name), &want, nullptr), 0) << name;
        EXPECT_NEAR(got.getFloatRed(), want.red, 0.02) << name;
        EXPECT_NEAR(got.getFloatGreen(), want.green, 0.02) << name;
        EXPECT_NEAR(got.getFloatBlue(), want.blue, 0.02) << name;
    };
    expect_theme(colour_of_day(9), "calendar_success");
    expect_theme(colour_of_day(5), "calendar_activity");
    expect_theme(colour_of_day(20), "browser_background");
}
