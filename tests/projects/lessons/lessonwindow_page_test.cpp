// Lessons without video in a real patcher window, over the real browser
// engine: the web view in the lesson window's side bar shows the intro page
// and each step's page, from the lesson's html folder or the web, as the
// step buttons move; closing the work patcher takes the web view with it.
#include "projects/lessons/lessonwindow.h"
#include "projects/lessons/lessonwindow_record.h"

#include "tests/projects/calendar/calendar_fixture.h"
#include "tests/projects/lessons/lesson_window_fixture.h"
#include "tests/web/cache_lock.h"
#include "tests/web/child_processes.h"

#include "support/console_capture.h"
#include "support/http_test_server.h"
#include "support/message_loop_wait.h"
#include "support/sched_driver.h"
#include "support/search_path.h"
#include "ui/patcherview/patcherview.h"
#include "ui/window/patcher_frame_component.h"
#include "web/box/cweb.h"
#include "web/cweb.h"
#include "web/zov_cef_quit.h"
#include "web/zov_cef_startup.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/registration.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

t_symbol *S(const char *s)
{
    return gensym(s);
}

std::string page(const std::string &title, const char *colour)
{
    return "<html><head><title>" + title + "</title></head><body style='margin:0;background:" + colour +
           "'>" + title + "</body></html>";
}

const char *const k_start = R"({"patcher": {"fileversion": 1, "rect": [100.0, 100.0, 500.0, 400.0],
    "boxes": [], "lines": []}})";

// Two pages of the lesson's html folder, one step each, and an intro page.
const char *const k_pages = R"({"metadata": {"title": "Pages", "description": "Reading pages"},
    "files": {"start_patcher": "start.zovpat", "html": "pages", "htmlintro": "intro.html"},
    "steps": [{"name": "one.html", "comment": "the first page"},
              {"name": "two.html", "comment": "the second page"}]})";

temp_home *s_engine_home = nullptr;

class lessonwindow_page_test : public calendar_test {
protected:
    static void SetUpTestSuite()
    {
        // The engine keeps the home it started in for its cache.
        s_engine_home = new temp_home();
        // The home's data folders hide the system's GSettings schemas, which
        // the engine's processes read.
        setenv("GSETTINGS_SCHEMA_DIR", "/usr/share/glib-2.0/schemas", 1);
        // The editor's flags with the web view (the editor without the file
        // database has none): work patchers open unlocked.
        kernel_init_editor();
        lesson_window_classes_init();
        cweb_initclass();
        lesson_initclass();
        lessonwindow_initclass();
        ASSERT_EQ(zov_cef_startup(), 0);
    }
    static void TearDownTestSuite()
    {
        zov_cef_shutdown();
        EXPECT_TRUE(pump_until([] { return children().empty(); }, 60000)) << children().size();
        remove_web_cache_lock();
        delete s_engine_home;
    }
    void SetUp() override
    {
        calendar_test::SetUp();
        // The engine tells a page file's type by the system's MIME database,
        // which the home's data folders hide.
        const char *data = std::getenv("XDG_DATA_DIRS");
        mime = std::make_unique<scoped_env>("XDG_DATA_DIRS", (std::string(data ? data : "") + ":/usr/share").c_str());
        make_file("pkg/lessons/start.zovpat", k_start);
        make_file("pkg/lessons/pages/intro.html", page("intro", "#102030"));
        make_file("pkg/lessons/pages/one.html", page("one", "#20c040"));
        make_file("pkg/lessons/pages/two.html", page("two", "#e03020"));
        const std::string icons = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "icons";
        search_path_set({home / "pkg/lessons", icons});
    }
    void TearDown() override
    {
        if (lesson && lesson->workpatcher)
            object_free(lesson->workpatcher);
        if (lesson)
            object_free(lesson);
        pump_low_priority_queue();
        // The web view goes with the lesson window; its browser closes after it.
        EXPECT_TRUE(pump_until([] { return zov_cef_browsercount() == 0; }, 60000));
        mime.reset();
        calendar_test::TearDown();
    }

    // The lesson of that text, shown, with its side bar open.
    t_lessonwindow *show(const std::string &json)
    {
        make_file("pkg/lessons/l.zovlesson", json);
        lesson = lesson_open("l.zovlesson", folder_id(home / "pkg/lessons"), 1);
        pump_low_priority_queue();
        if (!lesson || !lesson->window)
            return nullptr;
        auto *w = reinterpret_cast<t_lessonwindow *>(lesson->window);
        open_rect(w->view);
        return w;
    }
    static t_cweb *web(t_lessonwindow *w) { return reinterpret_cast<t_cweb *>(jbox_get_object(w->media)); }
    // A click on one of the window's buttons, as the button reports it.
    static void click(t_object *button)
    {
        object_notify(jbox_get_object(button), S("mouseup"), nullptr);
    }
    // Waits until the web view has loaded the page of that title.
    static ::testing::AssertionResult wait_for_page(t_lessonwindow *w, const std::string &title)
    {
        t_cweb *x = web(w);
        if (pump_until([&] { pump_low_priority_queue(); return x->s_title == S(title.c_str()); }, 60000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "title \"" << x->s_title->s_name << "\", not \"" << title << "\"";
    }
    std::string file_url(const std::string &rel) const { return "file://" + (home / rel); }

    std::unique_ptr<scoped_env> mime;
    sched_driver sched;
    http_test_server server;
    t_lesson *lesson = nullptr;
};

}

TEST_F(lessonwindow_page_test, the_step_buttons_load_each_steps_page_of_the_html_folder)
{
    t_lessonwindow *w = show(k_pages);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->media, nullptr);
    EXPECT_EQ(jbox_getclassname(w->media), S("veza"));
    EXPECT_EQ(w->playbutton, nullptr);
    EXPECT_EQ(w->scrubber, nullptr);
    EXPECT_EQ(w->timelabel, nullptr);
    EXPECT_EQ(w->steppopup, nullptr);

    // Before the start: the intro page, the start label, no comment.
    ASSERT_TRUE(wait_for_page(w, "intro"));
    EXPECT_EQ(web(w)->s_url, S(file_url("pkg/lessons/pages/intro.html").c_str()));
    EXPECT_EQ(text_of(w->steplabel), "Click the \u25B6 Buton to Start the Lesson");
    EXPECT_EQ(text_of(w->heading), "Reading pages");
    EXPECT_EQ(text_of(w->commentlabel), "");
    EXPECT_FALSE(enabled(w->prevbutton));
    EXPECT_TRUE(enabled(w->nextbutton));

    // The first next starts the lesson on its first step.
    click(w->nextbutton);
    ASSERT_TRUE(wait_for_page(w, "one"));
    EXPECT_EQ(web(w)->s_url, S(file_url("pkg/lessons/pages/one.html").c_str()));
    EXPECT_EQ(w->stepindex, 0);
    EXPECT_EQ(text_of(w->steplabel), "Step 1 / 2");
    EXPECT_EQ(text_of(w->commentlabel), "the first page");
    EXPECT_FALSE(enabled(w->prevbutton));
    EXPECT_TRUE(enabled(w->nextbutton));
    EXPECT_FALSE(w->completed);

    click(w->nextbutton);
    ASSERT_TRUE(wait_for_page(w, "two"));
    EXPECT_EQ(text_of(w->steplabel), "Step 2 / 2");
    EXPECT_EQ(text_of(w->commentlabel), "the second page");
    EXPECT_TRUE(enabled(w->prevbutton));
    EXPECT_FALSE(enabled(w->nextbutton));
    EXPECT_TRUE(w->completed);
    EXPECT_EQ(w->steppopup, nullptr) << "a lesson without video shows no step cards";

    click(w->prevbutton);
    ASSERT_TRUE(wait_for_page(w, "one"));
    EXPECT_EQ(text_of(w->steplabel), "Step 1 / 2");
    EXPECT_EQ(text_of(w->commentlabel), "the first page");
}

TEST_F(lessonwindow_page_test, a_step_on_the_web_loads_its_address)
{
    server.set("/web", {200, page("web", "#ffffff"), {{"Content-Type", "text/html"}}});
    ASSERT_TRUE(server.running());
    // One step, so completed at once; its page is an address, no html folder.
    t_lessonwindow *w = show(R"({"metadata": {"title": "Web"}, "files": {"start_patcher": "start.zovpat"},
        "steps": [{"name": ")" + server.url("/web") + R"(", "comment": "on the web"}]})");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->completed);
    EXPECT_EQ(web(w)->s_url, S(""));
    click(w->nextbutton);
    ASSERT_TRUE(wait_for_page(w, "web"));
    EXPECT_EQ(web(w)->s_url, S(server.url("/web").c_str()));
    EXPECT_EQ(text_of(w->steplabel), "Step 1 / 1");
    EXPECT_EQ(text_of(w->commentlabel), "on the web");
}

TEST_F(lessonwindow_page_test, a_page_file_named_like_a_scheme_is_read_from_the_html_folder)
{
    make_file("pkg/lessons/pages/http_basics.html", page("basics", "#ffffff"));
    t_lessonwindow *w = show(R"({"metadata": {"title": "Basics"},
        "files": {"start_patcher": "start.zovpat", "html": "pages"}, "steps": [{"name": "http_basics.html"}]})");
    ASSERT_NE(w, nullptr);
    click(w->nextbutton);
    ASSERT_TRUE(wait_for_page(w, "basics"));
    EXPECT_EQ(web(w)->s_url, S(file_url("pkg/lessons/pages/http_basics.html").c_str()));
}

TEST_F(lessonwindow_page_test, a_missing_html_folder_loads_nothing)
{
    t_lessonwindow *w = show(R"({"metadata": {"title": "Lost"},
        "files": {"start_patcher": "start.zovpat", "html": "nowhere", "htmlintro": "intro.html"},
        "steps": [{"name": "one.html"}, {"name": "two.html"}]})");
    ASSERT_NE(w, nullptr);
    console_capture console;
    click(w->nextbutton);
    click(w->nextbutton);
    pump_for(300);
    pump_low_priority_queue();
    EXPECT_EQ(web(w)->s_url, S(""));
    EXPECT_EQ(lesson->htmlpath, 0);
    EXPECT_EQ(console.texts(), std::vector<std::string>{});
    EXPECT_EQ(text_of(w->steplabel), "Step 2 / 2");
}

TEST_F(lessonwindow_page_test, closing_the_work_patcher_frees_the_web_view)
{
    t_lessonwindow *w = show(k_pages);
    ASSERT_NE(w, nullptr);
    click(w->nextbutton);
    ASSERT_TRUE(wait_for_page(w, "one"));
    ASSERT_EQ(zov_cef_browsercount(), 1);
    object_free(lesson->workpatcher);
    pump_low_priority_queue();
    EXPECT_EQ(lesson->workpatcher, nullptr);
    EXPECT_EQ(lesson->window, nullptr);
    EXPECT_TRUE(pump_until([] { return zov_cef_browsercount() == 0; }, 60000));
    long state = -1;
    lesson_status(lesson, nullptr, &state);
    EXPECT_EQ(state, LESSON_STARTED);
}

// Last: Xlib's macros are undone at the end of its header.
#include "support/x_window_image.h"

TEST_F(lessonwindow_page_test, the_side_bar_draws_the_steps_page)
{
    t_lessonwindow *w = show(k_pages);
    ASSERT_NE(w, nullptr);
    click(w->nextbutton);
    click(w->nextbutton);
    ASSERT_TRUE(wait_for_page(w, "two"));
    auto *view = reinterpret_cast<t_patcherview *>(lesson->workview);
    juce::Component *top = view->patcherframe->getTopLevelComponent();
    ASSERT_NE(top, nullptr);
    t_rect r{}, media{};
    object_attr_get_rect(w->view, S("rect"), &r);
    jbox_get_patching_rect(w->media, &media);
    ASSERT_GT(media.width, 20);
    ASSERT_GT(media.height, 20);
    // The page's background fills the web view once the engine has drawn it.
    x_display display;
    juce::Image image;
    juce::Colour at;
    const juce::Colour red(0xe0, 0x30, 0x20);
    const auto near = [](juce::Colour a, juce::Colour b) {
        return std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen()) +
                   std::abs(a.getBlue() - b.getBlue()) < 24;
    };
    pump_until([&] {
        image = x_window_image(display.get(), reinterpret_cast<Window>(top->getWindowHandle()));
        if (!image.isValid())
            return false;
        const int side = image.getWidth() - static_cast<int>(r.width);
        at = image.getPixelAt(side + static_cast<int>(media.x + media.width / 2),
                              static_cast<int>(media.y + media.height * 3 / 4));
        return near(at, red);
    }, 20000);
    ASSERT_TRUE(image.isValid());
    keep_picture(image, "lessonpage.png");
    EXPECT_TRUE(near(at, red)) << at.toString();
}
