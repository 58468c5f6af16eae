// The lesson browser's panel in a real patcher window's side bar: the level
// headers and bars laid out by the levels that have lessons, the list box's
// rows, its start button's band, and a picture of the panel.
#include "projects/lessons/lessonbrowser.h"
#include "projects/lessons/lessonlist.h"
#include "projects/lessons/lessonlistbox.h"

#include "tests/projects/calendar/calendar_fixture.h"
#include "tests/projects/lessons/cover_picture.h"
#include "tests/projects/lessons/lesson_window_fixture.h"
#include "tests/ui/toolbar/toolbar_item_fixture.h"

#include "core/object/messages/dispatch.h"
#include "graphics/rectbar/rectbar.h"
#include "platform/uiboxes/uiboxes.h"
#include "support/message_loop_wait.h"
#include "support/notify_listener.h"
#include "support/patcher_fixture.h"
#include "support/search_path.h"
#include "support/x_errors.h"
#include "support/x_window_image.h"
#include "ui/patcherview/patcherview.h"
#include "ui/popupholder/jpopupholder.h"
#include "ui/toolbar/svgcolor.h"
#include "ui/window/patcher_frame_component.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/jbox.h"
#include "zov/jgraphics.h"
#include "zov/jpatcher_api.h"
#include "zov/jwind.h"
#include "zov/registration.h"
#include "zov/systemfont.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

// Equal texts give the same symbol, so symbols can be compared as pointers, as boxes() does with
// class names.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// A test first writes its lesson files, then calls open_panel(), which reads the folder, has the
// browser build its panel and slides that panel into the drawer of a second, real window. The
// tests then read the panel's boxes back through the helpers, or send the messages a user's
// actions would cause. Files must be in place before open_panel(), because the folder is read
// there.
class lessonbrowser_test : public calendar_test {
protected:
    static void SetUpTestSuite()
    {
        // The static makes the setup run once in a process even when the suite is started again,
        // as with repeated runs. The kernel comes first, because the classes are registered in it.
        static bool started = [] {
            kernel_init(0x20);
            lesson_window_classes_init();
            lesson_initclass();
            rectbar_initclass();
            lessonbrowser_initclass();
            return true;
        }();
        (void)started;
    }
    // Work patchers opened by clicks go first, while their lessons are still listed. Then come the
    // window, the panel, the browser's globals and last the calendar fixture, so that each part is
    // freed before what it stands on.
    void TearDown() override
    {
        for (t_lesson *x : lessonbrowser_lessons())
            if (x->workpatcher)
                object_free(x->workpatcher);
        // Work put off to the queue runs here while the window and the panel still exist; the
        // second pump takes up what freeing those two may have queued.
        pump_low_priority_queue();
        if (owner)
            object_free(owner);
        if (panel)
            object_free(panel);
        pump_low_priority_queue();
        lessonbrowserglobal_cleanup();
        calendar_test::TearDown();
    }
    // The texts are pasted into the JSON unescaped, so they must hold no quotes. These lessons
    // have no id, topics or cover; tests that need one write the file themselves.
    void lesson(const std::string &name, const char *title, const char *level, long sequence)
    {
        make_file("pack/lessons/" + name, std::string(R"({"metadata": {"title": ")") + title +
                                              R"(", "description": "Boxes and cords", "estimated_time": 10, "level": ")" +
                                              level + R"(", "sequence": )" + std::to_string(sequence) + "}}");
    }
    // The browser's panel in the side bar of a patcher window.
    void open_panel()
    {
        // Reads the lesson files written so far into the lessons the browser lists.
        lesson_checkfolder(folder_id(home / "pack/lessons"));
        browser = lessonbrowser_newpanel();
        // A failed ASSERT leaves only this function, not the test, so the tests check panel after
        // the call.
        ASSERT_NE(browser, nullptr);
        auto *view = static_cast<t_object *>(object_method(browser, S("makepatcherview"), nullptr));
        ASSERT_NE(view, nullptr);
        // Kept because TearDown frees the panel separately from the window it is shown in.
        panel = object_attr_getobj(view, S("patcher"));
        // Carries the window's rectangle to the new patcher. It stays the caller's, so it is freed
        // here once the patcher is made.
        t_dictionary *d = dictionary_sprintf("@defrect 100 100 500 500");
        t_atom a;
        atom_setobj(&a, d);
        owner = static_cast<t_object *>(object_new_typed(S("nobox"), S("jpatcher"), 1, &a));
        object_free(d);
        ASSERT_NE(owner, nullptr);
        // Shows the window, which gives the patcher the view that is asked for next.
        object_method(owner, S("vis"));
        ownerview = jpatcher_get_firstview(owner);
        ASSERT_NE(ownerview, nullptr);
        // The browser is told which window it belongs to before the drawer opens, so it is known
        // by the time the panel is laid out.
        object_attr_setobj(browser, S("ownerpatcherview"), ownerview);
        object_attr_setlong(ownerview, S("drawerwidth"), 320);
        object_method(ownerview, S("opendrawerwithpatcherview"), view);
        // Called for its wait, not its result: it returns once two readings in a row agree on a
        // size wider than 100, or after 200 rounds of 50 ms, about 10 seconds. The drawer width of
        // 320 is well above that limit.
        open_rect(view);
        panelview = view;
    }
    // Boxes come in the patcher's own order, which tests use to tell the three bars apart. The
    // result holds the boxes; the object inside each is reached with jbox_get_object.
    std::vector<t_object *> boxes(const char *cls) const
    {
        std::vector<t_object *> out;
        for (t_object *b = jpatcher_get_firstobject(panel); b; b = jbox_get_nextobject(b))
            if (jbox_getclassname(b) == S(cls))
                out.push_back(b);
        return out;
    }
    // The "comment" showing the text, null when none does.
    t_object *label(const char *text) const
    {
        for (t_object *b : boxes("comment"))
            if (t_symbol *t = object_attr_getsym(jbox_get_object(b), S("text")); t && std::string(t->s_name) == text)
                return b;
        return nullptr;
    }
    // A picture of the owner's window, kept in the log folder under the name.
    void save_picture(const char *name)
    {
        // The picture is taken from the X window on the screen, not painted again by the
        // component, so it shows what a user would see, drawer included.
        auto *view = reinterpret_cast<t_patcherview *>(ownerview);
        juce::Component *top = view->patcherframe->getTopLevelComponent();
        ASSERT_NE(top, nullptr);
        x_display display;
        const juce::Image image = x_window_image(display.get(), reinterpret_cast<Window>(top->getWindowHandle()));
        ASSERT_TRUE(image.isValid());
        keep_picture(image, name);
    }
    // The panel's list box, null before the panel is open.
    juce::ListBox *list_box() const
    {
        juce::Component *c = lessonlist_component(jbox_get_object(boxes("lessonlist")[0]));
        // The list box is the first child of the component; the cast gives null if that child is
        // something else.
        return c ? dynamic_cast<juce::ListBox *>(c->getChildComponent(0)) : nullptr;
    }
    // A row as the list box paints it, 400 by 100; invalid without a list.
    juce::Image painted_row(int index) const
    {
        juce::ListBox *inner = list_box();
        if (!inner || !inner->getModel())
            return {};
        // Starts out transparent, so a pixel the row does not paint matches neither the cover's
        // orange nor the badge's red.
        juce::Image row(juce::Image::ARGB, 400, 100, true);
        {
            // The block ends the Graphics object before the image is handed back, so that all
            // drawing has reached it.
            juce::Graphics g(row);
            inner->getModel()->paintListBoxItem(index, g, 400, 100, false);
        }
        return row;
    }
    static t_rect rect_of(t_object *box)
    {
        t_rect r{};
        jbox_get_patching_rect(box, &r);
        return r;
    }

    // Null until open_panel() gets that far. panel is the browser's patcher and panelview its view
    // in the drawer; owner is the patcher whose window holds the drawer and ownerview is the first
    // view of it.
    t_object *browser = nullptr;
    t_object *panel = nullptr;
    t_object *panelview = nullptr;
    t_object *owner = nullptr;
    t_object *ownerview = nullptr;
};

TEST_F(lessonbrowser_test, freeing_the_browser_before_its_panel_frees_the_panel)
{
    // As the side bar does when the panel's view cannot be shown: the
    // browser alone is freed, and its panel must not stay behind.
    t_object *b = lessonbrowser_newpanel();
    ASSERT_NE(b, nullptr);
    auto *view = static_cast<t_object *>(object_method(b, S("makepatcherview"), nullptr));
    ASSERT_NE(view, nullptr);
    t_object *p = object_attr_getobj(view, S("patcher"));
    ASSERT_NE(p, nullptr);
    notify_listener *rx = notify_listener_new();
    // The listener hears the panel's own "free" message, which shows that the panel is gone
    // without touching its pointer again.
    object_attach_byptr(rx, p);
    object_free(b);
    // Exactly one: none would mean that the panel was left behind, two that it was freed twice.
    EXPECT_EQ(notify_count(rx, "free"), 1);
    object_free(rx);
}

// Both lessons are intermediate, so the first and third levels have to be hidden and the middle
// one moves up to the top.
TEST_F(lessonbrowser_test, a_level_without_lessons_takes_no_room)
{
    lesson("a.zovlesson", "Middle", "intermediate", 1);
    lesson("b.zovlesson", "Middle two", "intermediate", 2);
    open_panel();
    ASSERT_NE(panel, nullptr);
    const std::vector<t_object *> bars = boxes("rectbar");
    // Three bars exist whatever lessons there are, one for each level in the order intro,
    // intermediate, advanced; empty levels are hidden, not left out.
    ASSERT_EQ(bars.size(), 3u);
    t_object *intro = label("Getting Started wth Zov"), *intermediate = label("Building Projects");
    ASSERT_NE(intro, nullptr);
    ASSERT_NE(intermediate, nullptr);
    EXPECT_TRUE(jbox_get_hidden(bars[0]));
    EXPECT_TRUE(jbox_get_hidden(intro));
    EXPECT_FALSE(jbox_get_hidden(bars[1]));
    // 6 is the top place in the panel, which the intro header would take if it had lessons.
    EXPECT_EQ(rect_of(intermediate).y, 6);
    EXPECT_EQ(rect_of(bars[1]).y, 33);
    EXPECT_TRUE(jbox_get_hidden(bars[2]));
    // No topics: the list starts 24 below the last level.
    const std::vector<t_object *> lists = boxes("lessonlist");
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(rect_of(lists[0]).y, 52 + 24);
    long count = 0;
    // The method writes its answer through the pointer, here 2 for the two rows.
    object_method(jbox_get_object(lists[0]), S("getitemcount"), &count);
    EXPECT_EQ(count, 2);
}

// The hover is driven by mouse events made by hand, so the test does not depend on where the real
// pointer is.
TEST_F(lessonbrowser_test, the_panel_draws_its_rows_with_a_start_button_on_the_hovered_one)
{
    lesson("a.zovlesson", "First steps", "intro", 1);
    lesson("b.zovlesson", "Making sound", "intro", 2);
    lesson("c.zovlesson", "Big projects", "advanced", 1);
    open_panel();
    ASSERT_NE(panel, nullptr);
    t_object *list = jbox_get_object(boxes("lessonlist")[0]);
    juce::Component *c = lessonlist_component(list);
    ASSERT_NE(c, nullptr);
    auto *inner = dynamic_cast<juce::ListBox *>(c->getChildComponent(0));
    ASSERT_NE(inner, nullptr);
    // Once the drawer has slid out whole (the rows' right end is on the
    // screen, where the pointer can be over it) and the list holds its rows.
    ASSERT_TRUE(zov_test::pump_until([&] {
        const juce::Point<int> right_end(inner->getVisibleRowWidth() - 1, 100 + 40);
        return inner->contains(right_end) && inner->getRowContainingPosition(right_end.x, right_end.y) == 1;
    }));
    ASSERT_GT(inner->getVisibleRowWidth(), 150);
    // The start button answers only in its band, at the row's width as the
    // list lays it out now: a pointer that moves after the list is narrowed
    // and before its rows are painted again finds the band moved with them.
    const int full = c->getWidth();
    // The first pass keeps the full width, the second takes 40 off it.
    for (const int narrower : {0, 40}) {
        c->setSize(full - narrower, c->getHeight());
        // Asked for again after each resize, since the expected band is counted from the row's
        // right end.
        const int W = inner->getVisibleRowWidth();
        SCOPED_TRACE(W);
        // The band runs from W - 87 to W - 43 and from 25 to 69, both ends included, so it is 45
        // by 45. With W = 300 that is x 213 to 257, and 212, 258, 24 and 70 just miss. The last
        // case has y = 140, which is 40 within the second row: the band repeats in each row.
        const struct {
            int x, y;
            bool over;
        } cases[] = {{W - 87, 25, true}, {W - 43, 69, true}, {W - 88, 40, false}, {W - 42, 40, false},
                     {W - 60, 24, false}, {W - 60, 70, false}, {W - 60, 100 + 40, true}};
        for (const auto &k : cases) {
            const juce::Point<float> p(static_cast<float>(k.x), static_cast<float>(k.y));
            // The position is relative to the component c and goes straight to its handler, with
            // no painting between the resize and the event.
            c->mouseMove(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys(),
                                          0, 0, 0, 0, 0, c, c, juce::Time(), p, juce::Time(), 1, false));
            EXPECT_EQ(lessonlist_overbutton(list), k.over) << k.x << "," << k.y;
        }
    }
    c->setSize(full, c->getHeight());
    // The last case of the table was in the second row, and widening the list again does not lose
    // the hover.
    EXPECT_EQ(lessonlist_hoverrow(list), 1);
    // Gives the window time to paint the button before the picture is taken.
    pump_for(200);
    save_picture("lessonbrowser.png");
}

}

namespace {

// The steps share one bubble's life: shown, removed on leaving, shown again, hidden by time, and
// left alone by a segment that has no lesson.
TEST_F(lessonbrowser_test, the_bubble_follows_the_segments_and_hides_after_a_while)
{
    lesson("a.zovlesson", "First steps", "intro", 1);
    lesson("b.zovlesson", "A much longer title for the second lesson", "intro", 2);
    open_panel();
    ASSERT_NE(panel, nullptr);
    t_object *bar = nullptr;
    // The bar is found by its id, 0 for the intro level, which both lessons belong to.
    for (t_object *b : boxes("rectbar"))
        if (object_attr_getlong(jbox_get_object(b), S("id")) == 0)
            bar = jbox_get_object(b);
    ASSERT_NE(bar, nullptr);
    // The message carries no segment number, so the attribute has to be set before the bar
    // notifies; -1 stands for no segment.
    const auto track = [&](long segment) {
        object_attr_setlong(bar, S("mouseover"), segment);
        object_notify(bar, S("rectbar_track"), panelview);
    };
    // The bubble is a window of its own on the desktop, not a child of the panel, so it is looked
    // for there; null means that none exists, shown or hidden.
    const auto bubble = [] {
        juce::Component *shown = nullptr;
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto *b = dynamic_cast<juce::BubbleComponent *>(juce::Desktop::getInstance().getComponent(i)))
                shown = b;
        return shown;
    };
    track(1);
    juce::Component *b = bubble();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->isVisible());
    // Wide enough for the bold title, 78 high plus the arrow's room.
    EXPECT_GT(b->getWidth(), 200);
    // Leaving the segments removes it at once.
    track(-1);
    EXPECT_EQ(bubble(), nullptr);
    track(0);
    b = bubble();
    ASSERT_NE(b, nullptr);
    // A short title does not shrink the bubble below 130.
    EXPECT_GE(b->getWidth(), 130);
    pump_for(1500);
    // Still there after 1.5 seconds and hidden after 3, so the test allows any delay between the
    // two.
    EXPECT_TRUE(b->isVisible());
    pump_for(1500);
    EXPECT_FALSE(b->isVisible());
    // A segment past the level's lessons shows nothing new.
    track(5);
    // With two lessons the segments are 0 and 1. The hidden bubble is still on the desktop, and
    // finding the same one shows that no new one was made.
    EXPECT_EQ(bubble(), b);
}

}

namespace {

// An opened lesson is recognised by its work patcher, so both lessons need a start patcher that
// can be found.
TEST_F(lessonbrowser_test, a_click_on_a_row_or_a_segment_opens_its_lesson)
{
    make_file("pack/lessons/start.zovpat", R"({"patcher": {"fileversion": 1, "rect": [100.0, 100.0, 400.0, 300.0],
        "boxes": [], "lines": []}})");
    // Lets the bare name "start.zovpat" be found when a lesson opens.
    search_path_set({home / "pack/lessons"});
    make_file("pack/lessons/a.zovlesson", R"({"metadata": {"title": "Row", "level": "intro", "sequence": 1},
        "files": {"start_patcher": "start.zovpat"}})");
    make_file("pack/lessons/b.zovlesson", R"({"metadata": {"title": "Segment", "level": "intro", "sequence": 2},
        "files": {"start_patcher": "start.zovpat"}})");
    open_panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(lessonbrowser_lessons().size(), 2u);
    // The lessons come in the order of their sequence numbers, so index 0 is the one for the row
    // and index 1 the one for the segment.
    t_lesson *row = lessonbrowser_lessons()[0], *segment = lessonbrowser_lessons()[1];
    t_object *list = jbox_get_object(boxes("lessonlist")[0]);
    t_object *bar = nullptr;
    for (t_object *b : boxes("rectbar"))
        if (object_attr_getlong(jbox_get_object(b), S("id")) == 0)
            bar = jbox_get_object(b);
    ASSERT_NE(bar, nullptr);
    // The row number travels as a pointer-sized argument, as untyped messages need. Pumping the
    // queue lets an opening that was put off happen before the checks, which also makes the checks
    // for nothing opened worth something.
    const auto click_row = [&](long r) {
        object_method(list, S("itemclicked"), reinterpret_cast<void *>(static_cast<t_atom_long>(r)), nullptr, nullptr);
        pump_low_priority_queue();
    };
    const auto click_segment = [&](long i) {
        object_attr_setlong(bar, S("mouseover"), i);
        object_notify(bar, S("rectbar_click"), panelview);
        pump_low_priority_queue();
    };
    // Rows and segments without a lesson do nothing.
    click_row(2);
    click_row(-1);
    click_segment(-1);
    click_segment(2);
    EXPECT_EQ(row->workpatcher, nullptr);
    EXPECT_EQ(segment->workpatcher, nullptr);
    click_row(0);
    EXPECT_NE(row->workpatcher, nullptr);
    // Only the clicked lesson may open; this would fail if a row led to the wrong lesson.
    EXPECT_EQ(segment->workpatcher, nullptr);
    click_segment(1);
    // Both work patchers are left open here, and TearDown frees them.
    EXPECT_NE(segment->workpatcher, nullptr);
}

}

namespace {

// The lessons cover all three levels, so no header is hidden and the three positions can be
// compared.
TEST_F(lessonbrowser_test, the_level_headers_show_their_titles_without_quotes)
{
    lesson("a.zovlesson", "First steps", "intro", 1);
    lesson("b.zovlesson", "Middle", "intermediate", 1);
    lesson("c.zovlesson", "Big projects", "advanced", 1);
    open_panel();
    ASSERT_NE(panel, nullptr);
    // Top to bottom, each as plain text and wide enough for it.
    double y = 0;
    // Each header has to lie lower than the one before it, starting from 0.
    for (const char *title : {"Getting Started wth Zov", "Building Projects", "Specialized Topics"}) {
        t_object *header = label(title);
        ASSERT_NE(header, nullptr) << title;
        EXPECT_FALSE(jbox_get_hidden(header));
        const t_rect r = rect_of(header);
        EXPECT_GT(r.y, y) << title;
        y = r.y;
        // The same text is measured in the system font at 14, and the box should be that width
        // plus 5, give or take 1 for rounding.
        t_jfont *font = jfont_create(systemfontname(), JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, 14);
        double w = 0, h = 0;
        jfont_text_measure(font, title, &w, &h);
        jfont_destroy(font);
        EXPECT_NEAR(r.width, w + 5, 1) << title;
    }
    // Looks at every comment box in the panel, not just the three headers.
    for (t_object *b : boxes("comment"))
        EXPECT_EQ(std::string(object_attr_getsym(jbox_get_object(b), S("text"))->s_name).find('"'), std::string::npos);
    pump_for(200);
    save_picture("lessonbrowser_headers.png");
}

// "Both" has two topics, "Sound" one and the lesson titled "None" has none, so each choice in the
// menu gives a different list.
TEST_F(lessonbrowser_test, choosing_a_topic_in_the_menu_filters_the_list)
{
    make_file("pack/lessons/a.zovlesson",
              R"({"metadata": {"title": "Both", "level": "intro", "sequence": 1, "topics": ["Audio", "MIDI"]}})");
    make_file("pack/lessons/b.zovlesson",
              R"({"metadata": {"title": "Sound", "level": "intro", "sequence": 2, "topics": ["Audio"]}})");
    make_file("pack/lessons/c.zovlesson", R"({"metadata": {"title": "None", "level": "intro", "sequence": 3}})");
    open_panel();
    ASSERT_NE(panel, nullptr);
    const std::vector<t_object *> menus = boxes("umenu");
    ASSERT_EQ(menus.size(), 1u);
    t_object *menu = jbox_get_object(menus[0]);
    t_object *topic = label("Topic");
    ASSERT_NE(topic, nullptr);
    // One level: the topic row sits 24 below it, the list 64 below.
    EXPECT_FALSE(jbox_get_hidden(menus[0]));
    EXPECT_FALSE(jbox_get_hidden(topic));
    // The single level ends at 52. The label then sits at 76, the menu one higher at 75, and the
    // list at 116; without topics the list would start at 76, where the label is now.
    const t_rect m = rect_of(menus[0]), l = rect_of(topic);
    EXPECT_EQ(m.x, 110);
    EXPECT_EQ(m.y, 52 + 23);
    EXPECT_EQ(m.width, 150);
    EXPECT_EQ(l.x, 15);
    EXPECT_EQ(l.y, 52 + 24);
    EXPECT_EQ(rect_of(boxes("lessonlist")[0]).y, 52 + 64);
    EXPECT_STREQ(object_attr_getsym(menu, S("activename"))->s_name, "All");

    t_object *list = jbox_get_object(boxes("lessonlist")[0]);
    // Each look at the titles also checks that the list box counts as many rows as the browser
    // shows, so the two cannot drift apart unnoticed.
    const auto shown = [&] {
        std::vector<std::string> titles;
        for (t_lesson *x : *lessonbrowser_shown(browser))
            titles.push_back(x->title ? x->title->s_name : "");
        long count = 0;
        object_method(list, S("getitemcount"), &count);
        EXPECT_EQ(count, static_cast<long>(titles.size()));
        return titles;
    };
    EXPECT_EQ(shown(), (std::vector<std::string>{"Both", "Sound", "None"}));
    // Items are 0 for "All", 1 for "Audio" and 2 for "MIDI". The order of the cases matters: item
    // 7 follows "Audio" to show that the choice is kept, and the last case leaves "Audio" chosen
    // for the check after the loop.
    const struct {
        long item;
        const char *name;
        std::vector<std::string> titles;
    } cases[] = {
        {2, "MIDI", {"Both"}},
        {1, "Audio", {"Both", "Sound"}},
        {7, "Audio", {"Both", "Sound"}}, // no such item: nothing changes
        {0, "All", {"Both", "Sound", "None"}},
        {1, "Audio", {"Both", "Sound"}},
    };
    for (const auto &c : cases) {
        // An int message chooses the item by its number, in place of a click in the menu.
        object_method(menu, S("int"), reinterpret_cast<void *>(static_cast<t_atom_long>(c.item)));
        EXPECT_STREQ(object_attr_getsym(menu, S("activename"))->s_name, c.name) << c.item;
        EXPECT_EQ(shown(), c.titles) << c.item;
    }
    // A status change lays the panel out again: the menu is refilled and
    // still shows the chosen topic, which the list keeps.
    object_notify(lesson_getheadmaster(), S("lesson_status_changed"), nullptr);
    EXPECT_STREQ(object_attr_getsym(menu, S("activename"))->s_name, "Audio");
    EXPECT_EQ(shown(), (std::vector<std::string>{"Both", "Sound"}));
    pump_low_priority_queue();
    pump_for(200);
    save_picture("lessonbrowser_topics.png");
}

// Stands for the documentation browser window: records what it is made with.
std::vector<std::string> s_browsers;
void *fake_browser_new(t_symbol *page, t_symbol *mode)
{
    s_browsers.push_back(std::string(page->s_name) + " " + mode->s_name);
    // No window is made: the caller gets null, and what was asked for stays in s_browsers.
    return nullptr;
}

TEST_F(lessonbrowser_test, searching_for_lessons_opens_the_package_manager_at_its_lesson_search)
{
    lesson("a.zovlesson", "First steps", "intro", 1);
    open_panel();
    ASSERT_NE(panel, nullptr);
    // A registered class stays for the rest of the process, so it is added only if the name is not
    // yet taken.
    if (!class_findbyname(S("nobox"), S("unibrowser"))) {
        // The two symbol types, closed by 0, make the constructor receive its page and mode as
        // separate arguments.
        t_class *c = class_new("unibrowser", fn_cast<method>(fake_browser_new), nullptr, sizeof(t_object), nullptr,
                               ATOM_SYMBOL, ATOM_SYMBOL, 0);
        class_register(S("nobox"), c);
    }
    // Drops what an earlier run in the same process may have recorded.
    s_browsers.clear();
    long enabled = 0;
    object_method(browser, S("updatecommand"), S("searchlessons"), &enabled);
    EXPECT_EQ(enabled, 1);
    object_method(browser, S("searchlessons"));
    // %3A is an encoded colon, so the search is for "categories:lessons"; "pman" is the second
    // argument, joined on with a space.
    EXPECT_EQ(s_browsers, std::vector<std::string>{"#store/search/categories%3Alessons pman"});
    // The side bar's other commands do nothing here.
    object_method(browser, S("sidebarsearchbarenabler"));
    object_method(browser, S("titleenabler"));
    // Neither of the two commands opened another browser window.
    EXPECT_EQ(s_browsers.size(), 1u);
}

// Two answers are checked: the value written through the pointer says whether the command is
// enabled, and the return value whether the browser takes the command as its own. "autostop" gets
// 1 for the first and 0 for the second.
TEST_F(lessonbrowser_test, the_side_bar_commands_are_always_enabled_and_others_are_not_the_browsers)
{
    lesson("a.zovlesson", "First steps", "intro", 1);
    open_panel();
    ASSERT_NE(panel, nullptr);
    struct row {
        const char *command;
        t_ptr_int answer;
    };
    for (const row &r : {row{"closesidebar", 1}, row{"searchlessons", 1}, row{"sidebarsearchbarenabler", 1},
                         row{"titleenabler", 1}, row{"autostop", 0}}) {
        // Starts at 0, so a 1 afterwards must have been written by the call.
        long out = 0;
        EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(browser, S("updatecommand"), S(r.command), &out)),
                  r.answer)
            << r.command;
        EXPECT_EQ(out, 1) << r.command;
    }
}

// The first lesson has an estimated time and no id, the second an id and no time. So the first
// gets "(10 minutes)" added to its description and is not new, while the second keeps its plain
// description and counts as new.
TEST_F(lessonbrowser_test, the_list_box_answers_each_rows_texts_state_and_new_flag)
{
    lesson("a.zovlesson", "First steps", "intro", 1);
    make_file("pack/lessons/b.zovlesson", R"({"metadata": {"title": "Making sound", "description": "Oscillators",
        "level": "intro", "sequence": 2, "id": "sound-1"}})");
    open_panel();
    ASSERT_NE(panel, nullptr);
    t_object *list = jbox_get_object(boxes("lessonlist")[0]);
    struct row {
        long index;
        const char *title;
        const char *description;
        long isnew;
    };
    for (const row &r : {row{0, "First steps", "Boxes and cords (10 minutes)", 0}, row{1, "Making sound", "Oscillators", 1}}) {
        // Starts as a pointer that is not null, so the null checked below proves that the method
        // wrote it. The -1 in state and isnew serves the same end.
        t_jsurface *picture = reinterpret_cast<t_jsurface *>(1);
        const char *title = nullptr, *description = nullptr, *status = nullptr, *date = nullptr;
        long state = -1, isnew = -1;
        object_method(list, S("getitem"), reinterpret_cast<void *>(static_cast<t_atom_long>(r.index)), &picture, &title,
                      &description, &status, &date, &state, &isnew);
        // Every text must be set, even an empty date, so the comparisons below have real strings
        // to read.
        ASSERT_TRUE(title && description && status && date) << r.index;
        EXPECT_STREQ(title, r.title);
        EXPECT_STREQ(description, r.description);
        EXPECT_STREQ(status, "Not Started");
        EXPECT_STREQ(date, "");
        EXPECT_EQ(state, 0);
        EXPECT_EQ(isnew, r.isnew) << r.title;
        EXPECT_EQ(picture, nullptr) << "no cover";
    }
    // A row the browser does not show answers nothing.
    const char *title = "unchanged";
    // Two lessons fill rows 0 and 1, so 2 is past the end and the title must be left as it was.
    object_method(list, S("getitem"), reinterpret_cast<void *>(static_cast<t_atom_long>(2)), nullptr, &title);
    EXPECT_STREQ(title, "unchanged");
}

TEST_F(lessonbrowser_test, a_row_draws_its_cover_stretched_at_its_right_end)
{
    // Creates the folder, which the picture writer needs to find in place; the empty file itself
    // is replaced on the next line.
    make_file("pack/pictures/cover.png", "");
    ASSERT_TRUE(write_cover_picture(home / "pack/pictures/cover.png", 20, 10));
    search_path_set({home / "pack/pictures"});
    make_file("pack/lessons/a.zovlesson", R"({"metadata": {"title": "Covered", "level": "intro", "sequence": 1},
        "files": {"coverimage": "cover.png"}})");
    open_panel();
    ASSERT_NE(panel, nullptr);
    const juce::Image row = painted_row(0);
    ASSERT_TRUE(row.isValid());
    // The picture is 20 by 10, twice as wide as high, yet it fills the right end from about x =
    // 270 and nearly the full height of 100, so its proportions are not kept. 269 lies just left
    // of it.
    const struct {
        int x, y;
        bool cover;
    } cases[] = {{271, 1, true}, {398, 98, true}, {335, 50, true}, {269, 50, false}, {100, 50, false}};
    for (const auto &k : cases)
        EXPECT_EQ(row.getPixelAt(k.x, k.y) == juce::Colours::orange, k.cover) << k.x << "," << k.y;
    pump_for(200);
    save_picture("lessonbrowser_cover.png");
}

// The shipped badge is a red diamond with a white mark filling the square
// at (9, 8, 25, 25): red where its points reach past a circle's outline.
bool badge_red(juce::Colour c)
{
    return c.getRed() > 200 && c.getGreen() < 60 && c.getBlue() < 60;
}

// The row is painted into an image first, where exact pixels can be checked, and then looked for
// in the real window.
TEST_F(lessonbrowser_test, a_new_lesson_shows_the_red_badge_before_its_title)
{
    // The shipped icons, copied beside the test as the program has them in
    // its searched "interfaces" folder.
    search_path_set({(std::filesystem::read_symlink("/proc/self/exe").parent_path() / "icons").string()});
    // A lesson with an id that no earlier run has seen.
    make_file("pack/lessons/a.zovlesson",
              R"({"metadata": {"title": "First steps", "id": "first", "level": "intro", "sequence": 1}})");
    open_panel();
    ASSERT_NE(panel, nullptr);
    // The badge depends on this flag, so it is checked before any pixel; at() throws if no lesson
    // was read.
    ASSERT_TRUE(lessonbrowser_lessons().at(0)->isnew);
    const juce::Image row = painted_row(0);
    ASSERT_TRUE(row.isValid());
    // The square covers x 9 to 33 and y 8 to 32. The first four points lie just inside the
    // diamond's tips, (21, 18) is on the white mark, (12, 11) and (31, 30) are corners of the
    // square that the diamond leaves free, and the last two lie outside the square.
    const struct {
        int x, y;
        bool red;
    } cases[] = {{10, 20, true},  {32, 20, true},  {21, 9, true},   {21, 31, true},  {21, 18, false},
                 {12, 11, false}, {31, 30, false}, {40, 20, false}, {21, 40, false}};
    for (const auto &k : cases)
        EXPECT_EQ(badge_red(row.getPixelAt(k.x, k.y)), k.red) << k.x << "," << k.y;

    // The window shows it where the row is drawn.
    auto *view = reinterpret_cast<t_patcherview *>(ownerview);
    juce::Component *top = view->patcherframe->getTopLevelComponent();
    ASSERT_NE(top, nullptr);
    juce::ListBox *inner = list_box();
    ASSERT_NE(inner, nullptr);
    // The left tip of the badge, (10, 20) in the row, turned from the list's coordinates into
    // those of the window the picture is taken of.
    const juce::Point<int> tip =
        top->getLocalPoint(inner, inner->getRowPosition(0, true).getTopLeft() + juce::Point<int>(10, 20));
    x_display display;
    juce::Image image;
    // Takes a new picture on each try until the badge is seen, since the window may not have
    // painted yet. The last picture stays in image for the checks below.
    const bool shown = pump_until([&] {
        image = x_window_image(display.get(), reinterpret_cast<Window>(top->getWindowHandle()));
        return image.isValid() && badge_red(image.getPixelAt(tip.x, tip.y));
    });
    ASSERT_TRUE(image.isValid());
    // Kept before the final check, so the picture is there to look at when the badge was not seen.
    keep_picture(image, "lessonbrowser_badge.png");
    EXPECT_TRUE(shown) << image.getPixelAt(tip.x, tip.y).toString();
}

}
