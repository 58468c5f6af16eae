// The calendar window over a real patcher window: a 240 by 270 popup at the
// owner view's right end, 35 down; a second show closes it, as a change of
// the owner's "locked" does; the header halves switch grid and stream.
#include "projects/calendar/calendarwindow.h"

#include "projects/calendar/calendargrid.h"
#include "browsers/calendarstream.h"
#include "tests/projects/calendar/calendar_fixture.h"
#include "tests/ui/toolbar/toolbar_item_fixture.h"

#include "graphics/colortools/clickscreen.h"
#include "patcher/record/jpatcher.h"
#include "platform/uiboxes/uiboxes.h"
#include "support/patcher_fixture.h"
#include "support/x_errors.h"
#include "ui/patcherview/patcherview.h"
#include "ui/popupholder/jpopupholder.h"
#include "ui/window/patcher_frame_component.h"
#include "ui/toolbar/svgcolor.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/jpatcher_api.h"
#include "zov/jwind.h"

#include "app/object/zov_handlers.h"
#include "app/services/filekind_icons.h"
#include "graphics/draw/draw_records.h"
#include "support/path_helpers.h"

#include <cmath>
#include <filesystem>
#include <string>

namespace {

using namespace zov_test;

t_symbol *S(const char *s)
{
    return gensym(s);
}

class calendarwindow_show_test : public calendar_test {
protected:
    static void SetUpTestSuite()
    {
        // The static's initialiser runs once per process, so a repeated run of the suite registers
        // no class twice. This method hides the base fixture's own, so everything the tests use is
        // started here, the kernel before the classes.
        static bool started = [] {
            copy_interface_icons();
            kernel_init(0x20);
            toolbar_suite_init();
            ignore_x_errors();
            zov_patcher_init();
            zov_patcher_internals_init();
            patcherview_initclass();
            jwind_initclass();
            jpopupholder_initclass();
            uiboxes_initclasses();
            svgcolor_initclass();
            clickscreen_initclass();
            calendargrid_initclass();
            calendarstream_initclass();
            add_icon_kind();
            return true;
        }();
        (void)started;
    }
    // A file kind whose icon, a 16 pixel square of `icon_colour`, is in the
    // program's "fileicons" folder before any icon is looked up.
    static constexpr t_jrgba icon_colour{0.9, 0.1, 0.6, 1};
    static void add_icon_kind()
    {
        // The link names the running binary, so the folder is found beside it whatever the working
        // directory is.
        const std::filesystem::path folder =
            std::filesystem::read_symlink("/proc/self/exe").parent_path() / "interfaces/fileicons";
        std::filesystem::create_directories(folder);
        // The last of the five atoms is the icon's name. It must match the start of
        // "zovtestkind_icon.png" below and the name the icon test looks up.
        t_atom format[5];
        atom_setsym(format, S(".ztk"));
        atom_setsym(format + 1, S("ZTKX"));
        atom_setlong(format + 2, 0);
        atom_setsym(format + 3, S("Test file"));
        atom_setsym(format + 4, S("zovtestkind"));
        zov_fileformat(nullptr, nullptr, 5, format);
        t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 16, 16);
        // Every pixel gets the same colour, so a test may sample the drawn icon at any point
        // inside it.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                jgraphics_image_surface_set_pixel(s, x, y, icon_colour);
        EXPECT_EQ(jgraphics_image_surface_writepng(s, "zovtestkind_icon.png", folder_id(folder.string()), 72),
                  ERR_NONE);
        jgraphics_surface_destroy(s);
    }

    void SetUp() override
    {
        // The view takes the patcher as its one argument, so the patcher comes first. Events are
        // pumped at the end, before a test reads any rectangle.
        calendar_test::SetUp();
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
        const t_rect r{120, 140, 400, 300};
        jpatcher_set_defrect(patcher, &r);
        t_atom a;
        atom_setobj(&a, patcher);
        view = static_cast<t_object *>(object_new_typed(_sym_nobox, S("patcherview"), 1, &a));
        object_attr_setlong(view, S("visible"), 1);
        pump_for(200);
    }
    void TearDown() override
    {
        // Showing toggles, so it is called only while a popup is up; without the check it would
        // open a new one here.
        if (calendarwindow_isshowing(view))
            calendarwindow_show(view);
        // Null when a test has freed the patcher itself. The view is not freed on its own: it goes
        // with its patcher. The queue is drained afterwards, so work left by the freeing runs
        // before the base fixture goes.
        if (patcher)
            object_free(patcher);
        pump_low_priority_queue();
        calendar_test::TearDown();
    }
    t_object *box_of(t_object *window, const char *cls, int nth = 0)
    {
        // nth-- is reached only when the class matches, so nth counts boxes of that class alone.
        // With nth 1, the first match compares 1 with 0 and leaves 0, and the second match is
        // returned. Too few matches give null.
        for (t_object *b = jpatcher_get_firstobject(calendarwindow_patcher(window)); b; b = jbox_get_nextobject(b))
            if (jbox_getclassname(b) == S(cls) && nth-- == 0)
                return b;
        return nullptr;
    }

    // A mouse-down on the click screen over the left (grid) or right
    // (stream) half of the header.
    void press_half(t_object *w, bool right)
    {
        // Both click screens are looked at, and the patching x picks one: the left half starts at
        // 0, the right half further in. The order of the boxes in the patcher therefore doesn't
        // matter.
        for (int i = 0; i < 2; ++i) {
            t_object *b = box_of(w, "clickscreen", i);
            t_rect r{};
            jbox_get_patching_rect(b, &r);
            using fn = void (*)(t_object *, t_object *);
            // The window's handler is fetched by name and called directly with the click screen
            // object, so no real pointer event is involved and the switch has been handled on
            // return.
            if ((r.x > 0) == right)
                fn_cast<fn>(zgetfn(w, S("clickscreen_mousedown")))(w, jbox_get_object(b));
        }
    }

    // Owned by the fixture; a test that frees it must set it to null for TearDown.
    t_object *patcher = nullptr;
    t_object *view = nullptr;
};

}

TEST_F(calendarwindow_show_test, a_second_show_closes_the_popup_at_the_views_right_end)
{
    EXPECT_EQ(calendarwindow_isshowing(view), 0);
    // The return value tells which way the toggle went: 1 for opened, 0 for closed.
    EXPECT_EQ(calendarwindow_show(view), 1);
    EXPECT_EQ(calendarwindow_isshowing(view), 1);
    t_object *w = calendarwindow_of(view);
    ASSERT_NE(w, nullptr);
    t_rect owner{}, popup{};
    // The expected place is worked out from the view's actual rectangle, not from the numbers in
    // SetUp. For a view at x 120, y 140 and 400 wide, the popup would be at x 120 + 400 - 240 =
    // 280, y 175.
    object_attr_get_rect(view, S("rect"), &owner);
    object_attr_get_rect(calendarwindow_patcher(w), S("defrect"), &popup);
    EXPECT_EQ(popup.width, 240);
    EXPECT_EQ(popup.height, 270);
    EXPECT_EQ(popup.x, owner.x + owner.width - 240);
    EXPECT_EQ(popup.y, owner.y + 35);
    t_object *grid = box_of(w, "calendargrid");
    ASSERT_NE(grid, nullptr);
    // The grid reaches its window through "model", so the attribute must hold this very popup.
    EXPECT_EQ(object_attr_getobj(jbox_get_object(grid), S("model")), w);
    t_rect g{};
    jbox_get_patching_rect(grid, &g);
    // The header takes the top 30 pixels, and the grid spans the full width beneath it.
    EXPECT_EQ(g.y, 30);
    EXPECT_EQ(g.width, 240);
    EXPECT_EQ(calendarwindow_show(view), 0);
    EXPECT_EQ(calendarwindow_isshowing(view), 0);
}

TEST_F(calendarwindow_show_test, switching_to_editing_closes_it)
{
    // Locked first, so that setting "locked" to 0 below is a real change from 1.
    jpatcher_set_locked(patcher, 1);
    ASSERT_EQ(calendarwindow_show(view), 1);
    object_attr_setlong(view, S("locked"), 0);
    // Drained before the check, so a close that was put off to the queue counts as well.
    pump_low_priority_queue();
    EXPECT_EQ(calendarwindow_isshowing(view), 0);
}

TEST_F(calendarwindow_show_test, a_freed_owner_view_takes_its_popup_along)
{
    ASSERT_EQ(calendarwindow_show(view), 1);
    object_free(patcher);
    // Keeps TearDown from freeing the patcher a second time.
    patcher = nullptr;
    pump_low_priority_queue();
    EXPECT_EQ(calendarwindow_isshowing(view), 0);
    EXPECT_EQ(calendarwindow_of(view), nullptr);
}

TEST_F(calendarwindow_show_test, the_header_halves_switch_the_view_type_for_later_windows)
{
    ASSERT_EQ(calendarwindow_show(view), 1);
    t_object *w = calendarwindow_of(view);
    EXPECT_EQ(calendarwindow_viewtype(), 0);
    // Pressing the half that is already chosen changes nothing; it selects a view and does not
    // toggle.
    press_half(w, false);
    EXPECT_EQ(calendarwindow_viewtype(), 0);
    press_half(w, true);
    EXPECT_EQ(calendarwindow_viewtype(), 1);
    // The grid's box is still found in the patcher: switching hides it and does not remove it.
    EXPECT_EQ(jbox_get_hidden(box_of(w, "calendargrid")), 1);
    // This call closes the popup and the next opens a new one. From here w is stale, which is why
    // the last press looks the window up again.
    calendarwindow_show(view);
    ASSERT_EQ(calendarwindow_show(view), 1);
    EXPECT_EQ(calendarwindow_viewtype(), 1) << "kept for the next window";
    // The view type belongs to no window and outlives this test, so it is put back to the grid for
    // tests that start from 0.
    press_half(calendarwindow_of(view), false);
    EXPECT_EQ(calendarwindow_viewtype(), 0);
}

TEST_F(calendarwindow_show_test, the_stream_lists_the_ranges_that_have_events)
{
    const std::string a = make_file("a.zovlesson"), b = make_file("b.zovlesson");
    calendar_addevent(a.c_str(), "Today's", S("lesson"), S("lesson"));
    // An event is given no date of its own, so the clock is moved before adding it. 2 March is
    // seven days before 9 March, which puts the two events in different ranges; the clock must be
    // forward again before the window opens.
    calendar_setnow(noon(2021, 3, 2));
    calendar_addevent(b.c_str(), "Last week's", S("lesson"), S("completed_lesson"));
    calendar_setnow(noon(2021, 3, 9));
    ASSERT_EQ(calendarwindow_show(view), 1);
    t_object *stream = box_of(calendarwindow_of(view), "calendarstream");
    ASSERT_NE(stream, nullptr);
    object_method(jbox_get_object(stream), S("refresh"));
    // The tree is read only after events have run, so rows that are built later are there.
    pump_for(300);
    juce::TreeView *tree = calendarstream_tree(jbox_get_object(stream));
    ASSERT_NE(tree, nullptr);
    juce::TreeViewItem *root = tree->getRootItem();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getNumSubItems(), 2) << "no header for an empty range";
    EXPECT_EQ(root->getSubItem(0)->getNumSubItems(), 1);
    EXPECT_EQ(root->getSubItem(1)->getNumSubItems(), 1);
    // "size" sets every stream's row height.
    object_method_float(jbox_get_object(stream), S("size"), 30, nullptr);
    // The getter takes no stream, so the height is shared by the whole process. It goes back to 24
    // at the end, because other tests count on rows of 24 when they pick their pixels.
    EXPECT_EQ(calendarstream_rowheight(), 30);
    EXPECT_EQ(root->getSubItem(0)->getSubItem(0)->getItemHeight(), 30);
    object_method_float(jbox_get_object(stream), S("size"), 24, nullptr);
}

TEST_F(calendarwindow_show_test, painting_the_stream_keeps_no_reference_to_the_icons)
{
    // The extension is the one registered with the suite, so this row draws the plain coloured
    // square.
    const std::string file = make_file("a.ztk");
    calendar_addevent(file.c_str(), "Kept", S("lesson"), S("lesson"));
    ASSERT_EQ(calendarwindow_show(view), 1);
    t_object *w = calendarwindow_of(view);
    press_half(w, true);
    t_object *stream = jbox_get_object(box_of(w, "calendarstream"));
    object_method(stream, S("refresh"));
    juce::TreeView *tree = calendarstream_tree(stream);
    ASSERT_NE(tree, nullptr);
    // The tree lays its rows out later: until the row spans the stream.
    ASSERT_TRUE(pump_until([&] {
        // getSubItem gives null for an index that isn't there, so the wait simply goes on while
        // the header or its row is missing.
        juce::TreeViewItem *header = tree->getRootItem()->getSubItem(0);
        juce::TreeViewItem *row = header ? header->getSubItem(0) : nullptr;
        // A y of 24 places the row right below one header of 24; the width check rules out a row
        // that has not been stretched yet.
        return row && row->getItemPosition(true).getY() == 24 && row->getItemPosition(true).getWidth() >= 200;
    }));
    t_jsurface *icon = filekind_nametoicon(S("zovtestkind"));
    ASSERT_NE(icon, nullptr);
    // Read after the lookup, so the reference handed to this test, which is given back at the end,
    // is already counted.
    const int before = icon->refcount;
    // Repeated because a reference kept by each paint would add up: before + 1, + 2, + 3.
    for (int paint = 0; paint < 3; ++paint) {
        SCOPED_TRACE(paint);
        // The tree is rendered straight into an image, so this doesn't depend on what the window
        // system has drawn.
        const juce::Image image = tree->createComponentSnapshot(tree->getLocalBounds(), true, 1.0f);
        // The row under the header, its icon at (12, 4).
        const juce::Colour at = image.getPixelAt(18, 24 + 10);
        // The sample is pixel (6, 6) of the icon: 18 - 12 across and 10 - 4 down. The tolerance
        // covers rounding to 8 bits, where 0.9 becomes 229/255 or 230/255.
        EXPECT_NEAR(at.getFloatRed(), icon_colour.red, 0.02) << "the icon is drawn";
        EXPECT_NEAR(at.getFloatBlue(), icon_colour.blue, 0.02);
        EXPECT_EQ(icon->refcount, before);
    }
    jgraphics_surface_destroy(icon);
    press_half(w, false);
}

#include "support/x_window_image.h"

namespace {

// The popup's window as a picture, kept in the log folder for a look.
juce::Image popup_picture(t_object *w, const char *file)
{
    // Gives the window time to appear and paint, since the picture is taken from the X window
    // itself.
    zov_test::pump_for(800);
    auto *popup = reinterpret_cast<t_patcherview *>(jpatcher_get_firstview(calendarwindow_patcher(w)));
    juce::ComponentPeer *peer = nullptr;
    // The peer stays null when there is no view, holder or native window; the caller then gets an
    // invalid image and has to check for it.
    if (popup && popup->holder)
        object_method(popup->holder, S("getcomponentpeer"), &peer);
    if (!peer)
        return {};
    zov_test::x_display display;
    const juce::Image image =
        zov_test::x_window_image(display.get(), reinterpret_cast<Window>(peer->getNativeHandle()));
    // The file is a by-product: without the variable nothing is written and the returned image is
    // the same.
    if (const char *logs = std::getenv("ZOV_LOG_FOLDER"); logs && image.isValid()) {
        juce::File out(juce::String(logs) + "/" + file);
        // FileOutputStream appends to an existing file, so the picture of an earlier run has to go
        // first.
        out.deleteFile();
        juce::FileOutputStream stream(out);
        juce::PNGImageFormat().writeImageToStream(image, stream);
    }
    return image;
}

}

TEST_F(calendarwindow_show_test, the_popup_shows_the_grid_under_its_header)
{
    const std::string file = make_file("a.zovlesson");
    calendar_addevent(file.c_str(), "A", S("lesson"), S("completed_lesson"));
    ASSERT_EQ(calendarwindow_show(view), 1);
    const juce::Image image = popup_picture(calendarwindow_of(view), "calendarwindow.png");
    ASSERT_TRUE(image.isValid());
    // A picture of exactly the popup's size also shows that one pixel is one patcher unit, which
    // the sample positions rely on.
    EXPECT_EQ(image.getWidth(), 240);
    EXPECT_EQ(image.getHeight(), 270);
    // The grid's header band (inspector_header_background) starts at y 30.
    t_jrgba band{};
    ASSERT_EQ(jcolor_getcolor(S("inspector_header_background"), &band, nullptr), 0);
    // Four pixels below the top of the grid and five in from its left edge.
    const juce::Colour at = image.getPixelAt(5, 34);
    EXPECT_NEAR(at.getFloatRed(), band.red, 0.02);
    EXPECT_NEAR(at.getFloatGreen(), band.green, 0.02);
    EXPECT_NEAR(at.getFloatBlue(), band.blue, 0.02);
}

TEST_F(calendarwindow_show_test, the_header_icons_are_drawn_in_the_colour_of_the_chosen_view)
{
    ASSERT_EQ(calendarwindow_show(view), 1);
    t_object *w = calendarwindow_of(view);
    // A filled pixel of the grid icon (four squares at 7, 10) and of the
    // stream icon's middle bar (at 127, 10).
    const struct {
        // The half to press before sampling. Each icon is checked under both choices, so both its
        // chosen and its plain colour are seen.
        bool stream;
        int x, y;
        // The name of the colour expected at (x, y), looked up when the row is run.
        const char *colour;
    } rows[] = {
        {false, 9, 12, "toolbar_active_unique"},
        {false, 133, 16, "zovwindow_posttext"},
        {true, 9, 12, "zovwindow_posttext"},
        {true, 133, 16, "toolbar_active_unique"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(std::to_string(r.x) + (r.stream ? " stream" : " grid"));
        press_half(w, r.stream);
        t_jrgba want{};
        ASSERT_EQ(jcolor_getcolor(S(r.colour), &want, nullptr), 0);
        // Until the window has drawn the switch.
        juce::Colour at;
        pump_until([&] {
            // Every attempt takes a new picture, pumping events first. An invalid one reads as
            // transparent black.
            const juce::Image image =
                popup_picture(w, r.stream ? "calendarwindow_stream_icons.png" : "calendarwindow_icons.png");
            at = image.isValid() ? image.getPixelAt(r.x, r.y) : juce::Colour();
            // Red and blue end the wait; green is compared afterwards. The result of the wait is
            // ignored, as the last sample is kept outside the lambda and the checks below report
            // it on a timeout.
            return std::abs(at.getFloatRed() - want.red) < 0.06 && std::abs(at.getFloatBlue() - want.blue) < 0.06;
        });
        EXPECT_NEAR(at.getFloatRed(), want.red, 0.06);
        EXPECT_NEAR(at.getFloatGreen(), want.green, 0.06);
        EXPECT_NEAR(at.getFloatBlue(), want.blue, 0.06);
    }
    press_half(w, false);
}

TEST_F(calendarwindow_show_test, the_stream_view_draws_its_headers_and_rows)
{
    const std::string a = make_file("a.zovlesson");
    calendar_addevent(a.c_str(), "Cords", S("lesson"), S("lesson"));
    ASSERT_EQ(calendarwindow_show(view), 1);
    t_object *w = calendarwindow_of(view);
    press_half(w, true);
    ASSERT_EQ(calendarwindow_viewtype(), 1);
    const juce::Image image = popup_picture(w, "calendarstream.png");
    ASSERT_TRUE(image.isValid());
    // The "today" header, then the row of its one event.
    t_jrgba header{}, row{};
    ASSERT_EQ(jcolor_getcolor(S("inspector_header_background"), &header, nullptr), 0);
    ASSERT_EQ(jcolor_getcolor(S("inspector_background"), &row, nullptr), 0);
    // The middle of each 24 pixel line below the 30 pixel header: y 42 for the range header and y
    // 66 for the event's row.
    const juce::Colour h = image.getPixelAt(200, 30 + 12), r = image.getPixelAt(200, 30 + 24 + 12);
    EXPECT_NEAR(h.getFloatRed(), header.red, 0.02);
    EXPECT_NEAR(r.getFloatRed(), row.red, 0.02);
    EXPECT_NEAR(r.getFloatGreen(), row.green, 0.02);
    // Back to the grid for the other tests.
    press_half(w, false);
}

TEST_F(calendarwindow_show_test, a_click_outside_the_popup_closes_it)
{
    auto *frame = reinterpret_cast<t_patcherview *>(view)->patcherframe;
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getClickScreen(), nullptr);
    ASSERT_EQ(calendarwindow_show(view), 1);
    // Opening the popup puts a click screen over the owner's frame, and that is what notices a
    // click elsewhere in the owner.
    juce::Component *screen = frame->getClickScreen();
    ASSERT_NE(screen, nullptr);
    // The event is handed to the component directly, so the position of the real pointer plays no
    // part.
    screen->mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f,
                                       0.0f, 0.0f, screen, screen, juce::Time(), {}, juce::Time(), 1, false));
    EXPECT_EQ(calendarwindow_isshowing(view), 0);
    // The screen went with the popup, so the pointer taken above must not be used any more.
    EXPECT_EQ(frame->getClickScreen(), nullptr);
    // Closed by its item instead, it takes its screen along too.
    ASSERT_EQ(calendarwindow_show(view), 1);
    EXPECT_NE(frame->getClickScreen(), nullptr);
    EXPECT_EQ(calendarwindow_show(view), 0);
    EXPECT_EQ(frame->getClickScreen(), nullptr);
}
