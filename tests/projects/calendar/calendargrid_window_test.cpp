// The month grid in a real patcher window: days tinted by the model's day
// states, the month buttons, and the header band that does nothing.
#include "projects/calendar/calendargrid.h"

#include "tests/ui/toolbar/toolbar_item_fixture.h"

#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher.h"
#include "platform/uiboxes/uiboxes.h"
#include "support/message_loop_wait.h"
#include "support/patcher_fixture.h"
#include "support/x_errors.h"
#include "ui/patcherview/patcherview.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/jpopupmenu.h"
#include "zov/jpatcher_api.h"
#include "zov/jwind.h"
#include "zov/systemfont.h"
#include "zov/systime.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// Puts a calendargrid box into a real patcher window and tests it from outside, by calling its
// mouse methods and by reading colours from the window's picture. SetUp builds the patcher, its
// view, a small model object and the grid, which asks the model for day states and menus. The grid
// opens on the current month of the real clock, so a day's cell is looked up through
// calendargrid_shown and calendargrid_cell. The message loop has to run before a look at the
// picture, because drawing happens there.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// The model: day 5 (or the day it is told) has events, day 9 a completed
// lesson; counts its menus.
struct grid_model {
    // The object header has to be first: the grid is given &model->ob, and the methods below get
    // that same address back as a grid_model.
    t_object ob;
    long menus;
    long active; // the day of state 1
};

// Year and month are ignored, so the states repeat in whatever month is shown. Days start at 1, so
// an active day of 0 matches none, which turns that tint off.
void model_getdaystate(grid_model *x, long, long, long day, long *state)
{
    *state = day == x->active ? 1 : day == 9 ? 2 : 0;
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
    x->active = 5;
    return x;
}

class calendargrid_window_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Classes are registered once per process, so a static initialiser runs this block a
        // single time. The grid's class comes last, after the patcher, view and window it is shown
        // in.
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
        // In the system font, as the calendar window makes it.
        grid = newobject_sprintf(patcher, "@zovclass calendargrid @patching_rect 0 0 240 240 @fontname \"%s\"",
                                 systemfontname());
        // A failed creation leaves grid null, and the tests stop at their own check. The attribute
        // belongs to the object inside the box, not to the box.
        if (grid)
            object_attr_setobj(jbox_get_object(grid), S("model"), &model->ob);
    }
    void TearDown() override
    {
        // The patcher goes first, and the grid with it, since the grid refers to the model until
        // then. Calls still waiting in the queue are run off before the next test.
        object_free(patcher);
        object_free(model);
        zov_test::pump_low_priority_queue();
    }
    void click(const char *what, double x, double y)
    {
        t_object *o = jbox_get_object(grid);
        using fn = void (*)(t_object *, t_object *, t_pt, long);
        // The point is a struct passed by value, so the method is looked up and called through its
        // exact type. Positions count from the grid's own top-left corner.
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
    // Row + 1 steps over the header band and 5 lands inside the square. Cell 10, say, is column 3
    // of the second week: x = 3 * 34.29 + 5, about 107.9, and y = 2 * 34.29 + 5, about 73.6.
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
    // A title 105 wide in the 240 wide grid starts at 67.5 and ends at 172.5, so the clicks land
    // at x = 189.5 for the next month and x = 48.5 for the previous one.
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
        // A JUCE file stream appends to an existing file, so an old picture is removed first.
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(image, out);
    }
    long year = 0, month = 0, selected = 0;
    calendargrid_shown(jbox_get_object(grid), &year, &month, &selected);
    // Where the grid's top-left lies in the window.
    long sx = 0, sy = 0;
    // The difference between two screen positions gives the grid's place in the picture: a canvas
    // corner at (130, 170) in a window at (120, 140) lies at (10, 30).
    patcherview_canvas_to_screen(view, 0, 0, &sx, &sy);
    const juce::Point<int> origin = top->getScreenPosition();
    const int ox = static_cast<int>(sx) - origin.x, oy = static_cast<int>(sy) - origin.y;
    const double side = 240.0 / 7;
    // Samples 4 pixels in from the cell's corner, past the grid line and the 2 wide frame of
    // today, and short of the number in the middle.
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

namespace {

// The grid as drawn: its window's picture, read at points of the grid.
struct grid_picture {
    juce::Image image;
    int ox = 0, oy = 0; // the grid's top-left in the picture
    juce::Colour at(double x, double y) const
    {
        return image.getPixelAt(ox + static_cast<int>(std::floor(x)), oy + static_cast<int>(std::floor(y)));
    }
};

grid_picture picture_of(t_object *view)
{
    grid_picture p;
    auto *pv = reinterpret_cast<t_patcherview *>(view);
    if (!pv->patcherframe)
        return p;
    juce::Component *top = pv->patcherframe->getTopLevelComponent();
    zov_test::x_display display;
    p.image = zov_test::x_window_image(display.get(), reinterpret_cast<Window>(top->getWindowHandle()));
    long sx = 0, sy = 0;
    patcherview_canvas_to_screen(view, 0, 0, &sx, &sy);
    const juce::Point<int> origin = top->getScreenPosition();
    p.ox = static_cast<int>(sx) - origin.x;
    p.oy = static_cast<int>(sy) - origin.y;
    return p;
}

juce::Colour theme_colour(const char *name)
{
    t_jrgba c{};
    jcolor_getcolor(S(name), &c, nullptr);
    return juce::Colour::fromFloatRGBA(static_cast<float>(c.red), static_cast<float>(c.green),
                                       static_cast<float>(c.blue), 1.0f);
}

bool near(juce::Colour a, juce::Colour b, int tolerance = 6)
{
    // Alpha isn't compared. With the default tolerance of 6, a channel of 200 matches 206 but not
    // 207.
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

constexpr double k_side = 240.0 / 7;

// The cell of a day of the shown month, -1 when it has none.
long cell_of_day(t_object *grid, long day)
{
    long year = 0, month = 0, selected = 0;
    calendargrid_shown(jbox_get_object(grid), &year, &month, &selected);
    for (long i = 0; i < 42; ++i) {
        const t_calendarcell c = calendargrid_cell(year, month, sysdateformat_getfirstweekday(), i);
        if (c.inmonth && c.day == day)
            return i;
    }
    return -1;
}

double cell_x(long i)
{
    return static_cast<double>(i % 7) * k_side;
}

double cell_y(long i)
{
    return static_cast<double>(i / 7 + 1) * k_side;
}

// Waits until the day's cell is drawn in the theme colour.
bool wait_for_day(t_object *view, t_object *grid, long day, const char *colour, grid_picture &p)
{
    const long i = cell_of_day(grid, day);
    // A day the month lacks fails at once, before any waiting. Each try runs the queued work,
    // takes a new picture and looks at one point of the cell; p keeps the last picture taken, so
    // the caller reads on from the very one that matched.
    return i >= 0 && zov_test::pump_until([&] {
               zov_test::pump_low_priority_queue();
               p = picture_of(view);
               return p.image.isValid() && near(p.at(cell_x(i) + 4, cell_y(i) + 4), theme_colour(colour));
           });
}

// How much of the middle of a day's cell its number covers, in pixels: each
// pixel counts by how far it lies from the background towards the text
// colour, so the same number covers as much on any background.
double ink_of_day(const grid_picture &p, t_object *grid, long day, const char *background)
{
    const long i = cell_of_day(grid, day);
    const juce::Colour ink = theme_colour("zovwindow_posttext"), bg = theme_colour(background);
    const auto distance = [](juce::Colour a, juce::Colour b) {
        const double r = a.getRed() - b.getRed(), g = a.getGreen() - b.getGreen(), l = a.getBlue() - b.getBlue();
        return std::sqrt(r * r + g * g + l * l);
    };
    // The distance from background to text is the unit: a pixel halfway between counts 0.5, and
    // min caps at 1 what lies further off than the text colour. It is a divisor below, so the two
    // colours must differ.
    const double full = distance(ink, bg);
    double covered = 0;
    // The scan covers about 18 rows by 24 columns and stays off the cell's edges, where the grid
    // lines and today's frame would count as ink.
    for (double y = 0.2 * k_side; y < 0.7 * k_side; y += 1)
        for (double x = 0.15 * k_side; x < 0.85 * k_side; x += 1)
            covered += std::min(1.0, distance(p.at(cell_x(i) + x, cell_y(i) + y), bg) / full);
    return covered;
}

bool any_pixel(const grid_picture &p, juce::Rectangle<double> area, juce::Colour colour)
{
    // One close pixel is enough, because a smoothed shape may have its pure colour only in its
    // inner pixels.
    for (double y = area.getY(); y < area.getBottom(); y += 1)
        for (double x = area.getX(); x < area.getRight(); x += 1)
            if (near(p.at(x, y), colour))
                return true;
    return false;
}

}

TEST_F(calendargrid_window_test, the_month_buttons_and_today_are_drawn_in_their_colours)
{
    ASSERT_NE(grid, nullptr);
    grid_picture p;
    // Day 9 in its tint shows that the grid has asked the model and painted; the checks below read
    // that same picture.
    ASSERT_TRUE(wait_for_day(view, grid, 9, "calendar_success", p)) << "the grid is drawn";
    // If the theme gave both names the same colour, the next two checks would contradict each
    // other.
    ASSERT_FALSE(near(theme_colour("toolbar_enabled_off"), theme_colour("zovwindow_posttext")));
    // The shown month is the current one: back is enabled, on is not.
    const double fx = (240.0 - 105) / 2;
    // The strip runs from x = 45.5 to 51.5, inside the back button; the one for the next button
    // runs from 186.5 to 192.5.
    EXPECT_TRUE(any_pixel(p, {fx - 22, 0, 6, k_side}, theme_colour("toolbar_enabled_off")));
    EXPECT_FALSE(any_pixel(p, {fx - 22, 0, 6, k_side}, theme_colour("zovwindow_posttext")));
    EXPECT_TRUE(any_pixel(p, {fx + 105 + 14, 0, 6, k_side}, theme_colour("toolbar_disabled_active")));
    // Today's square: a 2 wide frame inside its cell, clear of the grid lines.
    t_datetime now{};
    systime_datetime(&now);
    const long today = cell_of_day(grid, static_cast<long>(now.day));
    ASSERT_GE(today, 0);
    const double x = cell_x(today), y = cell_y(today);
    EXPECT_TRUE(near(p.at(x + 1, y + k_side / 2), theme_colour("toolbar_enabled_off"))) << "left edge";
    EXPECT_TRUE(near(p.at(x + k_side / 2, y + 1), theme_colour("toolbar_enabled_off"))) << "top edge";
}

TEST_F(calendargrid_window_test, a_day_with_events_has_its_number_in_bold)
{
    ASSERT_NE(grid, nullptr);
    t_datetime now{};
    systime_datetime(&now);
    // Today has a frame of its own, so the day measured is another one: 12, or 13 on the 12th.
    // Every month has both, and neither is day 9 with its fixed state.
    const long day = now.day == 12 ? 13 : 12;
    model->active = day;
    // Changing the model's field tells the grid nothing, so the redraw is asked for here.
    jbox_redraw(reinterpret_cast<t_jbox *>(grid));
    grid_picture tinted, plain;
    ASSERT_TRUE(wait_for_day(view, grid, day, "calendar_activity", tinted));
    model->active = 0;
    jbox_redraw(reinterpret_cast<t_jbox *>(grid));
    ASSERT_TRUE(wait_for_day(view, grid, day, "browser_background", plain));
    const double bold = ink_of_day(tinted, grid, day, "calendar_activity"),
                 regular = ink_of_day(plain, grid, day, "browser_background");
    // Without this floor, a number that was not drawn at all would let the comparison below pass
    // too easily.
    EXPECT_GT(regular, 5);
    EXPECT_GT(bold, 1.2 * regular) << bold << " against " << regular;
}

TEST_F(calendargrid_window_test, its_colour_attributes_repaint_it)
{
    ASSERT_NE(grid, nullptr);
    t_object *o = jbox_get_object(grid);
    const struct {
        const char *name;
        const char *label;
    } cases[] = {{"color", "Event 1 Color"}, {"elementcolor", "Event 2 Color"}, {"bgcolor", "Background Color"}};
    for (const auto &c : cases) {
        EXPECT_EQ(object_attr_attr_getlong(o, S(c.name), S("paint")), 1) << c.name;
        // gensym gives equal strings one symbol, so comparing the pointers compares the texts.
        EXPECT_EQ(object_attr_attr_getsym(o, S(c.name), S("label")), S(c.label)) << c.name;
        EXPECT_EQ(object_attr_attr_getsym(o, S(c.name), S("style")), S("rgba")) << c.name;
    }
}
