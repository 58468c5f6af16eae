// Lessons shown in a real patcher window: the untitled work patcher with the
// lesson window in its side bar, the window's step logic driven by a test
// video player and the scheduler's clock, completion in the calendar, and
// closing the work patcher.
#include "projects/lessons/lessonwindow.h"
#include "projects/lessons/lessonwindow_record.h"
#include "projects/lessons/lessondesc.h"

#include "tests/projects/calendar/calendar_fixture.h"
#include "tests/projects/lessons/lesson_window_fixture.h"
#include "tests/ui/lists/translation_words.h"
#include "support/interface_colours.h"
#include "app/interface/jmenu_records.h"

#include "graphics/markup/markup.h"
#include "patcher/record/jpatcher.h"
#include "platform/uiboxes/uiboxes.h"
#include "support/notify_listener.h"
#include "support/patcher_fixture.h"
#include "support/sched_driver.h"
#include "support/search_path.h"
#include "support/x_errors.h"
#include "ui/patcherview/patcherview.h"
#include "ui/popupholder/jpopupholder.h"
#include "ui/toolbar/svgcolor.h"
#include "ui/window/patcher_frame_component.h"
#include "zov/jbox.h"
#include "zov/jgraphics.h"
#include "zov/jmenu.h"
#include "zov/jpatcher_api.h"
#include "zov/jwind.h"
#include "zov/registration.h"
#include "zov/systemfont.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

// Interned symbols are equal by address, so one made here can be compared directly with a class
// name or handed over as a message selector.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// The video player lessons talk to: a box that plays nothing and answers
// the messages the lesson window sends, recording them.
struct test_player {
    // The box header has to stay first: the object system and the player's own methods use the
    // same address, one as a box and the other as a test_player.
    t_jbox box;
    double duration;
    long playing;
    // The place in the video as a share of its duration, from 0 to 1. With a duration of 600000, a
    // fraction of 0.5 is 300000 ms.
    double fraction;
    long dim[2];
    t_symbol *name;
    // Held by pointer because box_alloc hands out raw memory and runs no C++ constructor.
    // player_new creates the list and player_free deletes it.
    std::vector<std::string> *heard;
};

t_class *s_player = nullptr;
// The tests do not create the player themselves, so this is how they reach the one the lesson
// window made. It is null before the first player exists and again after the latest one is freed.
test_player *s_last_player = nullptr;

void *player_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<test_player *>(zov_uiboxes::box_alloc(s_player, 0, argc, argv));
    if (!x)
        return nullptr;
    // Ten minutes in milliseconds. The tests depend on this figure: the time labels end in
    // "10:00", and the last step of the video lesson stops at 599999.
    x->duration = 600000;
    x->playing = 0;
    x->fraction = 0;
    x->dim[0] = 640;
    x->dim[1] = 360;
    x->name = gensym("");
    x->heard = new std::vector<std::string>;
    zov_uiboxes::box_finish(x, argc, argv);
    s_last_player = x;
    return x;
}

void player_free(test_player *x)
{
    // Only the latest player clears the pointer. If a newer player has already taken its place,
    // freeing the older one must not lose the newer.
    if (s_last_player == x)
        s_last_player = nullptr;
    delete x->heard;
    jbox_free(&x->box);
}

void player_getdurationms(test_player *x, double *ms)
{
    *ms = x->duration;
}

// The third result is left unwritten, so a caller can rely only on the play state and the
// fraction.
void player_getplaystate(test_player *x, long *playing, double *fraction, double *)
{
    *playing = x->playing;
    *fraction = x->fraction;
}

// Takes a fraction, not a time, and leaves the play state alone, so a seek neither starts nor
// pauses the video.
void player_pos(test_player *x, double f)
{
    x->fraction = f;
    // Written in whole milliseconds so that a test can compare it with a step's start: a seek to
    // 1000 / 600000 is recorded as "pos 1000".
    x->heard->push_back("pos " + std::to_string(static_cast<long>(f * x->duration)));
}

void player_pause(test_player *x)
{
    x->playing = 0;
    x->heard->push_back("pause");
}

void player_resume(test_player *x)
{
    x->playing = 1;
    x->heard->push_back("resume");
}

void player_initclass()
{
    // The lesson window gets this player because it is registered under the class name "imovie".
    // Another name would leave s_last_player null and the tests with nothing to drive.
    t_class *c = class_new("imovie", fn_cast<method>(player_new), fn_cast<method>(player_free), sizeof(test_player),
                           nullptr, ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    // The two queries are private methods: they get raw pointers to write their results to, which
    // could not be passed as message atoms.
    class_addmethod(c, fn_cast<method>(player_getdurationms), "getdurationms", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(player_getplaystate), "getplaystate", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(player_pos), "pos", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(player_pause), "pause", 0);
    class_addmethod(c, fn_cast<method>(player_resume), "resume", 0);
    class_addattr(c, attr_offset_array_new("moviedim", _sym_long, 2, 0, nullptr, nullptr, 0,
                                           static_cast<long>(offsetof(test_player, dim))));
    class_addattr(c, attr_offset_new("name", _sym_symbol, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(test_player, name))));
    class_register(_sym_box, c);
    // player_new allocates from this pointer, so it has to be set before the first box of the
    // class is made.
    s_player = c;
}

const char *const k_start = R"({"patcher": {"fileversion": 1, "rect": [100.0, 100.0, 500.0, 400.0],
    "boxes": [], "lines": []}})";

// Three steps chosen for their gaps: the second has no description, so its card must show an empty
// one, and the third has no stop, so its end must come from the player's duration. The first two
// run 0 to 1000 and 1000 to 3000 ms.
const char *const k_video = R"({"metadata": {"title": "Cords", "description": "Joining boxes"},
    "files": {"start_patcher": "start.zovpat", "movie": "cords.mov"},
    "steps": [{"start": 0, "stop": 1000, "comment": "one", "description": "first"},
              {"start": 1000, "stop": 3000, "comment": "two"},
              {"start": 3000, "comment": "three"}]})";

class lessonwindow_test : public calendar_test {
protected:
    static void SetUpTestSuite()
    {
        // The initialiser of a local static runs once in the process, so a repeated run of the
        // suite does not register the classes again. Within it the kernel comes first, because the
        // class calls after it depend on it.
        static bool started = [] {
            // The editor's flags: work patchers open unlocked.
            kernel_init(0x20);
            lesson_window_classes_init();
            player_initclass();
            lesson_initclass();
            lessonwindow_initclass();
            markup_initclass();
            layout_initclass();
            return true;
        }();
        (void)started;
    }
    void SetUp() override
    {
        // The base fixture goes first: the files and the search path below need its home folder.
        calendar_test::SetUp();
        make_file("lessons/start.zovpat", k_start);
        // The lessons, and the icons copied beside the program.
        const std::string icons = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "icons";
        // The lesson names its start patcher by bare file name, so the folder that holds it is put
        // on the search path.
        search_path_set({home / "lessons", icons});
    }
    void TearDown() override
    {
        // Work patchers go before their lessons, because freeing one makes its lesson clear
        // workpatcher, workview and window, and that lesson must still exist. A lesson whose
        // patcher a test has already closed holds null here and is skipped.
        for (t_lesson *x : shown)
            if (x->workpatcher)
                object_free(x->workpatcher);
        for (t_lesson *x : shown)
            object_free(x);
        // Whatever the frees put off to the queue runs now, while the base fixture is still in
        // place.
        pump_low_priority_queue();
        calendar_test::TearDown();
    }
    // A lesson with the start patcher above, shown.
    t_lesson *show(const std::string &json)
    {
        // Each call overwrites the same file, so a test that shows a second lesson replaces the
        // text of the first on disk.
        make_file("lessons/l.zovlesson", json);
        t_lesson *x = lesson_open("l.zovlesson", folder_id(home / "lessons"), 1);
        // A lesson that failed to open is not kept, so TearDown meets no null pointers. The caller
        // still gets the null and has to check it.
        if (x)
            shown.push_back(x);
        pump_low_priority_queue();
        return x;
    }
    // The window is kept as a plain object, and the cast gives the tests its fields. It does not
    // check for null, so tests assert x->window first.
    static t_lessonwindow *window_of(t_lesson *x) { return reinterpret_cast<t_lessonwindow *>(x->window); }
    static bool pulsing(t_object *box)
    {
        // A null box counts as not pulsing. Any other box must hold an svgcolor, since the cast is
        // unchecked.
        return box && reinterpret_cast<t_svgcolor *>(jbox_get_object(box))->pulsating;
    }
    // A pointer event to the scrubber at x in the window's view.
    static void scrub(t_lessonwindow *w, const char *what, double x)
    {
        t_object *o = jbox_get_object(w->scrubber);
        using fn = void (*)(t_object *, t_object *, t_pt, long);
        // The handler is looked up and called through a typed pointer, so that the point is passed
        // by value just as the handler's signature expects.
        fn_cast<fn>(zgetfn(o, S(what)))(o, w->view, t_pt{x, 5}, 0);
    }
    // The player moved to t ms; the window's clock polls it.
    void play_to(double t)
    {
        // A failed assertion returns from this helper only; the calling test goes on with its next
        // line.
        ASSERT_NE(s_last_player, nullptr);
        // The fraction is set directly and not through "pos", so the move leaves no entry in the
        // heard list. What appears there afterwards was sent by the window.
        s_last_player->fraction = t / s_last_player->duration;
        // clock_ms is a running total, raised by 100 on each call. The time handed to the
        // scheduler therefore keeps growing, and the window's polling clock comes due.
        clock_ms += 100;
        sched.advance(clock_ms);
        pump_low_priority_queue();
    }
    // The list belongs to the player, so the reference is good only while that player lives, and
    // there must be one.
    std::vector<std::string> &heard() { return *s_last_player->heard; }
    // The video lesson shown and playing its first step, with its card.
    t_lessonwindow *at_first_step()
    {
        // Any failure on the way, be it no lesson, no window or no card, comes back as null, so a
        // test needs a single assertion before it uses the result.
        t_lesson *x = show(k_video);
        if (!x || !x->window)
            return nullptr;
        t_lessonwindow *w = window_of(x);
        open_rect(w->view);
        lessonwindow_playpause(w);
        pump_low_priority_queue();
        return w->steppopup ? w : nullptr;
    }

    sched_driver sched;
    double clock_ms = 0;

    std::vector<t_lesson *> shown;
};

}

TEST_F(lessonwindow_test, showing_opens_an_untitled_work_patcher_with_the_window_in_its_side_bar)
{
    t_lesson *x = show(k_video);
    ASSERT_NE(x, nullptr);
    ASSERT_NE(x->workpatcher, nullptr);
    ASSERT_NE(x->window, nullptr);
    EXPECT_EQ(x->workview, jpatcher_get_firstview(x->workpatcher));
    // The window's name is made of "lesson " and the title from the metadata, while the file name
    // stays empty. The patcher is thus a new one and not the start file itself.
    EXPECT_STREQ(jpatcher_get_name(x->workpatcher)->s_name, "lesson Cords");
    EXPECT_EQ(object_attr_getlong(x->workpatcher, S("locked")), 0);
    EXPECT_STREQ(object_attr_getsym(x->workpatcher, S("filename"))->s_name, "");
    auto *view = reinterpret_cast<t_patcherview *>(x->workview);
    ASSERT_NE(view->patcherframe, nullptr);
    EXPECT_TRUE(view->patcherframe->isDrawerOpen());

    long state = -1;
    lesson_status(x, nullptr, &state);
    EXPECT_EQ(state, LESSON_INPROGRESS);
    ASSERT_EQ(calendar_dayevents(2021, 3, 9).size(), 1u);

    // Shown again: brought forward only.
    t_object *window = x->window;
    // Opening has already written one calendar event. A second show must keep the same window
    // object and leave that count at one.
    lesson_show(x);
    EXPECT_EQ(x->window, window);
    EXPECT_EQ(calendar_dayevents(2021, 3, 9).size(), 1u);
}

TEST_F(lessonwindow_test, closing_the_work_patcher_ends_the_lesson_and_tells_the_headmaster)
{
    t_lesson *x = show(k_video);
    ASSERT_TRUE(x && x->workpatcher && x->window);
    // Attached after the lesson was shown, so the notice sent on opening is not counted and
    // closing accounts for the single one expected.
    notify_listener *rx = notify_listener_new();
    object_attach_byptr(rx, lesson_getheadmaster());
    t_object *patcher = x->workpatcher;
    object_free(patcher);
    pump_low_priority_queue();
    EXPECT_EQ(x->workpatcher, nullptr);
    EXPECT_EQ(x->workview, nullptr);
    EXPECT_EQ(x->window, nullptr);
    EXPECT_EQ(notify_count(rx, "lesson_status_changed"), 1);
    long state = -1;
    lesson_status(x, nullptr, &state);
    // A lesson closed before its end falls back from in progress to started. It is neither
    // completed nor forgotten.
    EXPECT_EQ(state, LESSON_STARTED);
    // The headmaster outlives the test, so the listener is detached before it is freed; otherwise
    // a later notice would go to freed memory.
    object_detach_byptr(rx, lesson_getheadmaster());
    object_free(rx);
}

TEST_F(lessonwindow_test, before_the_start_the_label_asks_for_play_which_pulses)
{
    t_lesson *x = show(k_video);
    ASSERT_TRUE(x && x->window);
    t_lessonwindow *w = window_of(x);
    EXPECT_EQ(text_of(w->steplabel), "Click the \u25B6 Buton to Start the Lesson");
    EXPECT_EQ(text_of(w->heading), "Joining boxes");
    EXPECT_EQ(text_of(w->commentlabel), "");
    EXPECT_TRUE(pulsing(w->playbutton));
    EXPECT_FALSE(enabled(w->prevbutton));
    EXPECT_TRUE(enabled(w->nextbutton));
    EXPECT_EQ(w->duration, 600000);
    // The third step gives no stop, so it takes the player's duration less one: 600000 - 1 =
    // 599999.
    EXPECT_EQ((*x->steps)[2].stop, 599999) << "the last step runs to the end";
    EXPECT_FALSE(w->completed);

    lessonwindow_playpause(w);
    EXPECT_EQ(heard().back(), "resume");
    EXPECT_FALSE(pulsing(w->playbutton));
    EXPECT_EQ(text_of(w->steplabel), "Step 1 / 3");
    EXPECT_EQ(text_of(w->commentlabel), "one");
}

TEST_F(lessonwindow_test, the_step_label_reads_its_words_in_the_programs_language)
{
    // A translation places the numbers and the button; one that holds
    // other conversions is text, never a format.
    translation_words words({{"Click the %s Buton to Start the Lesson", "Klicke %s, um die Lektion zu starten"},
                             {"Step %ld / %ld", "Schritt %ld von %ld (%s%n)"}});
    // The translation has to be in force before the lesson is shown, since the first label is
    // already set when show() returns.
    t_lesson *x = show(k_video);
    ASSERT_TRUE(x && x->window);
    t_lessonwindow *w = window_of(x);
    EXPECT_EQ(text_of(w->steplabel), "Klicke \u25B6, um die Lektion zu starten");
    lessonwindow_playpause(w);
    // Step index 0 of three steps fills the two number places with 1 and 3. The "%s%n" that
    // follows must come out as written, because reading it as a format would fetch arguments that
    // do not exist.
    EXPECT_EQ(text_of(w->steplabel), "Schritt 1 von 3 (%s%n)");
}

TEST_F(lessonwindow_test, a_one_step_lesson_is_completed_at_its_first_step_update)
{
    // Attached before the lesson is shown, so both notices sent during opening are counted.
    notify_listener *rx = notify_listener_new();
    object_attach_byptr(rx, lesson_getheadmaster());
    t_lesson *x = show(R"({"metadata": {"title": "One"}, "files": {"start_patcher": "start.zovpat",
        "movie": "one.mov"}, "steps": [{"start": 0}]})");
    ASSERT_TRUE(x && x->window);
    // With a single step the first is also the last, so the lesson counts as completed on opening,
    // before anything has been played.
    EXPECT_TRUE(window_of(x)->completed);
    std::string kinds;
    // The kinds are joined into one string, so a second event on that day would lengthen it and
    // fail the comparison. Completing must therefore leave one event in all, not one beside the
    // opening's.
    for (t_datedevent *e : calendar_dayevents(2021, 3, 9))
        kinds += e->kind->s_name;
    EXPECT_EQ(kinds, "completed_lesson");
    EXPECT_EQ(notify_count(rx, "lesson_status_changed"), 2) << "opened, then completed";
    // The next button stays enabled while the lesson waits to be started.
    EXPECT_TRUE(enabled(window_of(x)->nextbutton));
    object_detach_byptr(rx, lesson_getheadmaster());
    object_free(rx);
}

TEST_F(lessonwindow_test, the_clock_follows_the_video_and_auto_stop_pauses_at_the_step_end)
{
    t_lesson *x = show(k_video);
    ASSERT_TRUE(x && x->window);
    t_lessonwindow *w = window_of(x);
    lessonwindow_playpause(w);
    play_to(500);
    EXPECT_NEAR(w->position, 500, 1e-6);
    // The label shows whole seconds, cut down: 500 ms reads 00:00, and the duration of 600000 ms
    // reads 10:00.
    EXPECT_EQ(text_of(w->timelabel), "00:00 / 10:00");
    heard().clear();
    // Just past the first step's stop of 1000. Auto-stop is on from the start, so the window sends
    // a single "pause" and stays on step 0, although the position already lies in step 1.
    play_to(1000.5);
    EXPECT_EQ(heard(), (std::vector<std::string>{"pause"}));
    EXPECT_FALSE(w->playing);
    EXPECT_EQ(w->stepindex, 0);
    // Play again at the step's end goes on with the next step.
    heard().clear();
    lessonwindow_playpause(w);
    // The step moves on before the video does: the window seeks to the new step's start, 1000, and
    // then resumes.
    EXPECT_EQ(w->stepindex, 1);
    EXPECT_EQ(heard(), (std::vector<std::string>{"pos 1000", "resume"}));
    // 65000 ms is 65 seconds, shown as 01:05. It also lies past the stop of step 1.
    play_to(65000);
    EXPECT_EQ(text_of(w->timelabel), "01:05 / 10:00");

    // Without auto-stop the step follows the video.
    object_method(w, S("autostop"));
    EXPECT_FALSE(w->autostop);
    lessonwindow_playpause(w);
    // The player's state and the step index are set by hand, so the check does not depend on which
    // way the toggle above went. From step 1, a position of 3500 must bring step 2, which starts
    // at 3000.
    s_last_player->playing = 1;
    w->stepindex = 1;
    play_to(3500);
    EXPECT_EQ(w->stepindex, 2);
}

TEST_F(lessonwindow_test, previous_goes_back_in_the_first_quarter_and_restarts_the_step_later)
{
    t_lesson *x = show(k_video);
    ASSERT_TRUE(x && x->window);
    t_lessonwindow *w = window_of(x);
    w->stepindex = 1;
    w->position = 1400; // step 1 runs 1000 to 3000: within its first quarter
    lessonwindow_prev(w);
    EXPECT_EQ(w->stepindex, 0);
    EXPECT_EQ(heard().back(), "pos 0");
    w->stepindex = 1;
    // Step 1 lasts 2000 ms, so its first quarter ends at 1000 + 500 = 1500. At 1400 the button
    // went back a step; at 1600 it returns to the start of the same one.
    w->position = 1600;
    lessonwindow_prev(w);
    EXPECT_EQ(w->stepindex, 1);
    EXPECT_EQ(heard().back(), "pos 1000");
    // At the very start of step 0 there is nothing before.
    w->stepindex = 0;
    w->position = 0;
    lessonwindow_prev(w);
    EXPECT_EQ(w->stepindex, 0);
    EXPECT_FALSE(enabled(w->prevbutton));
}

TEST_F(lessonwindow_test, scrubbing_while_playing_pauses_on_down_and_resumes_on_up)
{
    t_lesson *x = show(k_video);
    ASSERT_TRUE(x && x->window);
    t_lessonwindow *w = window_of(x);
    lessonwindow_playpause(w);
    play_to(100);
    ASSERT_TRUE(w->playing);
    open_rect(w->view);
    t_rect r{};
    jbox_get_rect_for_view(w->scrubber, w->view, &r);
    // The bar's usable length is its width less 7, so a narrower scrubber would make the sum below
    // meaningless.
    ASSERT_GT(r.width, 7);
    heard().clear();
    // Two seconds into the ten minutes: step 1.
    const double at = 3.5 + (r.width - 7) * 2000.0 / 600000.0;
    scrub(w, "mousedown", at);
    double v = -1;
    object_method(jbox_get_object(w->scrubber), S("getvalue"), &v);
    EXPECT_NEAR(v, 2000.0 / 600000.0, 1e-9);
    EXPECT_EQ(w->stepindex, 1);
    scrub(w, "mouseup", at);
    ASSERT_GE(heard().size(), 2u);
    // Only the first and last messages are fixed. Seeks sent between the pause and the resume are
    // allowed.
    EXPECT_EQ(heard().front(), "pause");
    EXPECT_EQ(heard().back(), "resume");
    // Left of the bar the value is 0; right of it 1.
    scrub(w, "mousedown", -20);
    object_method(jbox_get_object(w->scrubber), S("getvalue"), &v);
    EXPECT_EQ(v, 0);
    scrub(w, "mouseup", r.width + 20);
    object_method(jbox_get_object(w->scrubber), S("getvalue"), &v);
    EXPECT_EQ(v, 1);
    // The very end lies outside every step: the step stays.
    EXPECT_EQ(w->stepindex, 0);
}

TEST_F(lessonwindow_test, a_short_window_makes_the_video_134_less_than_its_height)
{
    t_lesson *x = show(k_video);
    ASSERT_TRUE(x && x->window);
    t_lessonwindow *w = window_of(x);
    // A tall video: at full width it would not leave 98 for the transport.
    s_last_player->dim[0] = 640;
    // The size is written straight into the player, which announces nothing, so the test calls
    // lessonwindow_resized itself to have the layout worked out again.
    s_last_player->dim[1] = 4000;
    const t_rect r = open_rect(w->view);
    ASSERT_GT(r.width, 100);
    ASSERT_GT(r.height, 134);
    lessonwindow_resized(x->window);
    t_rect media{};
    jbox_get_patching_rect(w->media, &media);
    // The 134 is the 36 above the video plus the 98 below it. In a view 734 high the video gets
    // 600, and its width follows from its shape: 600 * 640 / 4000 = 96.
    EXPECT_EQ(media.height, r.height - 134);
    EXPECT_EQ(media.width, static_cast<long>((r.height - 134) * 640.0 / 4000.0));
    t_rect comment{};
    jbox_get_patching_rect(w->commentlabel, &comment);
    // Down from the top come 36, the video, then 24 and 50 for the rows between. In a view 734
    // high that is 600 + 110 = 710, which leaves 24 for the comment.
    EXPECT_EQ(comment.y, r.height - 134 + 36 + 24 + 50);
    EXPECT_EQ(media.y, 36);
}

// Last: Xlib's macros are undone at the end of its header.
#include "support/x_window_image.h"

TEST_F(lessonwindow_test, the_side_bar_draws_the_transport_of_the_lesson)
{
    t_lesson *x = show(k_video);
    ASSERT_TRUE(x && x->window);
    t_lessonwindow *w = window_of(x);
    const t_rect r = open_rect(w->view);
    ASSERT_GT(r.width, 100);
    lessonwindow_playpause(w);
    play_to(65000);
    auto *view = reinterpret_cast<t_patcherview *>(x->workview);
    juce::Component *top = view->patcherframe->getTopLevelComponent();
    ASSERT_NE(top, nullptr);
    x_display display;
    // The play button's disc (left of its triangle) stands out of the side
    // bar's background beside it, once the window is painted: under load its
    // first paint comes late.
    t_rect play{};
    jbox_get_patching_rect(w->playbutton, &play);
    const int cy = static_cast<int>(play.y + play.height / 2);
    // The sum of the differences in red, green and blue, from 0 for equal colours to 765 for black
    // against white.
    const auto apart = [](juce::Colour a, juce::Colour b) {
        return std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen()) +
               std::abs(a.getBlue() - b.getBlue());
    };
    juce::Image image;
    juce::Colour disc, ground;
    // The image and both colours are declared outside the lambda, so the last attempt remains
    // after a timeout and can still be saved and printed.
    const bool drawn = pump_until([&] {
        image = x_window_image(display.get(), reinterpret_cast<Window>(top->getWindowHandle()));
        if (!image.isValid())
            return false;
        // The side bar lies along the window's right edge, while box positions count from the
        // bar's own left. In an image 900 wide with a bar of 300, a button at 20 is sampled at 600
        // + 28 and 600 + 14.
        const int side = image.getWidth() - static_cast<int>(r.width);
        disc = image.getPixelAt(side + static_cast<int>(play.x + 8), cy);
        ground = image.getPixelAt(side + static_cast<int>(play.x - 6), cy);
        return apart(disc, ground) > 60;
    });
    ASSERT_TRUE(image.isValid());
    keep_picture(image, "lessonwindow.png");
    EXPECT_TRUE(drawn) << disc.toString() << " on " << ground.toString();
    EXPECT_TRUE(pump_until([&] { return text_of(w->timelabel) == "01:05 / 10:00"; })) << text_of(w->timelabel);
}

// The step popup's boxes, found by class.
std::vector<t_object *> popup_boxes(t_object *popup, const char *cls)
{
    std::vector<t_object *> out;
    // The way leads from the popup to its view, to the view's patcher and then along the patcher's
    // boxes. A missing link gives an empty list, so callers check the count before they index it.
    t_object *view = object_attr_getobj(popup, gensym("view"));
    t_object *patcher = view ? object_attr_getobj(view, gensym("patcher")) : nullptr;
    for (t_object *b = patcher ? jpatcher_get_firstobject(patcher) : nullptr; b; b = jbox_get_nextobject(b))
        if (jbox_getclassname(b) == gensym(cls))
            out.push_back(b);
    return out;
}

TEST_F(lessonwindow_test, the_step_popup_introduces_then_follows_the_steps)
{
    t_lesson *x = show(k_video);
    ASSERT_TRUE(x && x->window);
    t_lessonwindow *w = window_of(x);
    open_rect(w->view);
    ASSERT_NE(w->steppopup, nullptr);
    // The card's step number is -1 for the introduction, the step index plus one for a step, and
    // 1000 for the completed card.
    EXPECT_EQ(object_attr_getlong(w->steppopup, S("step")), -1);
    // No introduction picture here: a 20 by 46 card centred on the anchor,
    // 30 below the owner view's top.
    double iw = -1, ih = -1;
    lessondesc_introsize(&iw, &ih);
    EXPECT_EQ(iw, 0);
    t_object *popupview = object_attr_getobj(w->steppopup, S("view"));
    ASSERT_NE(popupview, nullptr);
    t_object *popuppatcher = object_attr_getobj(popupview, S("patcher"));
    t_rect card{}, owner{}, defrect{};
    object_attr_get_rect(popuppatcher, S("rect"), &card);
    object_attr_get_rect(w->ownerview, S("rect"), &owner);
    object_attr_get_rect(x->workpatcher, S("defrect"), &defrect);
    EXPECT_EQ(card.width, 20);
    EXPECT_EQ(card.height, 46);
    long drawer = 0;
    object_method(w->ownerview, S("getdrawerwidth"), &drawer);
    // The side bar may still be opening: the intro is centred on the anchor
    // of its own moment, 30 below the owner view's top.
    EXPECT_EQ(card.y, owner.y + 30);

    // The card is looked at twice: the step card must replace the introduction within this call,
    // and what the queue runs afterwards must leave the new card in place.
    lessonwindow_playpause(w);
    ASSERT_NE(w->steppopup, nullptr) << "before the queue";
    EXPECT_EQ(object_attr_getlong(w->steppopup, S("step")), 1);
    pump_low_priority_queue();
    ASSERT_NE(w->steppopup, nullptr);
    popupview = object_attr_getobj(w->steppopup, S("view"));
    object_attr_get_rect(object_attr_getobj(popupview, S("patcher")), S("rect"), &card);
    double ew = 0, eh = 0;
    lessondesc_cardsize(1, "first", &ew, &eh);
    object_method(w->ownerview, S("getdrawerwidth"), &drawer);
    ASSERT_GT(drawer, 0);
    // The anchor is the patcher's default width less the side bar, cut to a whole number. With a
    // width of 1100, a bar of 300 and a stored offset of 20, the card's left edge lies 800 + 20 -
    // 220 = 600 from the owner's.
    const double anchor = static_cast<long>(defrect.width - static_cast<double>(drawer));
    EXPECT_EQ(card.width, 220);
    EXPECT_EQ(card.height, eh);
    double ox = 0, oy = 0;
    lessondesc_userorigin(&ox, &oy);
    EXPECT_EQ(card.x, owner.x + anchor + ox - 220);
    EXPECT_EQ(card.y, owner.y + oy);
}

TEST_F(lessonwindow_test, card_heights_count_the_description_lines)
{
    double w = 0, empty = 0, one = 0, three = 0;
    lessondesc_cardsize(4, "", &w, &empty);
    lessondesc_cardsize(4, "short", &w, &one);
    lessondesc_cardsize(4, "first line\nsecond line\nthird line", &w, &three);
    // An empty description still takes one line for the title plus 32 of fixed space, so the rest
    // is the line height. If a line is 15, the heights are 47 when empty, 62 with one line of text
    // and 92 with three.
    const double line = empty - 32;
    ASSERT_GT(line, 5);
    EXPECT_EQ(w, 220);
    EXPECT_EQ(one, 2 * line + 32);
    EXPECT_EQ(three, 4 * line + 32);
    // The completed card has a fixed size of its own, whatever the line height.
    lessondesc_cardsize(1000, "", &w, &empty);
    EXPECT_EQ(w, 385);
    EXPECT_EQ(empty, 142);
}

TEST_F(lessonwindow_test, the_completed_card_closes_the_work_patcher_without_asking)
{
    t_lesson *x = show(k_video);
    ASSERT_TRUE(x && x->window);
    t_lessonwindow *w = window_of(x);
    // The end of the lesson is set up by hand and not played: started, on the last step, and at
    // 599950 of 600000 ms. The update then finds the lesson finished and puts up the completed
    // card.
    w->notstarted = false;
    w->stepindex = 2;
    w->position = w->duration - 50;
    lessonwindow_updateforstep(w);
    ASSERT_NE(w->steppopup, nullptr);
    EXPECT_EQ(object_attr_getlong(w->steppopup, S("step")), 1000);
    const std::vector<t_object *> buttons = popup_boxes(w->steppopup, "textbutton");
    ASSERT_EQ(buttons.size(), 3u);
    std::vector<std::string> labels;
    t_object *close = nullptr;
    for (t_object *b : buttons) {
        labels.push_back(object_attr_getsym(jbox_get_object(b), S("text"))->s_name);
        if (labels.back() == "Close")
            close = b;
    }
    // Sorted so that the check concerns which buttons there are and not the order they were added
    // in.
    std::sort(labels.begin(), labels.end());
    EXPECT_EQ(labels, (std::vector<std::string>{"Close", "Replay", "Save"}));
    ASSERT_NE(close, nullptr);
    // A patcher with unsaved changes would normally ask before closing. Marking it changed shows
    // that the Close button goes past that question.
    jpatcher_set_dirty(x->workpatcher, 1);
    // Pressed: the button reports "mousedown" to whoever listens.
    object_notify(jbox_get_object(close), S("mousedown"), nullptr);
    // The window closes through the toolkit's loop and the low-priority queue.
    for (int i = 0; i < 100 && x->workpatcher; ++i) {
        pump_low_priority_queue();
        pump_for(20);
    }
    EXPECT_EQ(x->workpatcher, nullptr);
    EXPECT_EQ(x->window, nullptr);
}

bool colour_near(juce::Colour c, const t_jrgba &want)
{
    // 0.02 on a scale of 0 to 1 is about 5 of 255 levels in each channel, enough to absorb
    // rounding in the painting. Alpha is not compared.
    return std::abs(c.getFloatRed() - want.red) <= 0.02 && std::abs(c.getFloatGreen() - want.green) <= 0.02 &&
           std::abs(c.getFloatBlue() - want.blue) <= 0.02;
}

// Whether white text is drawn in the card's body, below its title band.
bool body_text_drawn(const juce::Image &image)
{
    // Starting 30 rows down keeps the title's own text from counting, and the margin of 4 leaves
    // out the card's border. An empty image has no rows to search and gives false.
    for (int y = 30; y < image.getHeight() - 4; ++y)
        for (int x = 4; x < image.getWidth() - 4; ++x)
            if (image.getPixelAt(x, y).getBrightness() > 0.9f)
                return true;
    return false;
}

// The step card's window once the title's pill is painted in its theme
// colour `pill` at its left end and its description below (invalid when
// they never are).
juce::Image painted_step_card(t_lessonwindow *w, t_jrgba &pill)
{
    auto *view = reinterpret_cast<t_patcherview *>(object_attr_getobj(w->steppopup, S("view")));
    if (!view || jcolor_getcolor(S("lesson_step_circle"), &pill, nullptr) != 0)
        return {};
    x_display display;
    juce::Image image;
    // The peer is asked for on every round, because the card's native window may not exist yet
    // when the wait begins.
    const bool seen = pump_until([&] {
        juce::ComponentPeer *peer = nullptr;
        if (view->holder)
            object_method(view->holder, S("getcomponentpeer"), &peer);
        if (!peer)
            return false;
        image = x_window_image(display.get(), reinterpret_cast<Window>(peer->getNativeHandle()));
        // The width of 220 picks out a step card, since the introduction and the completed card
        // have other widths. Waiting for both the pill and the text keeps a half-painted window
        // from being accepted.
        return image.isValid() && image.getWidth() == 220 && colour_near(image.getPixelAt(4, 11), pill) &&
               body_text_drawn(image);
    });
    // A timeout gives an invalid image even if the last picture was readable, so callers need to
    // check only isValid().
    return seen ? image : juce::Image();
}

TEST_F(lessonwindow_test, the_cards_read_their_texts_in_the_programs_language)
{
    translation_words words({{"your work in a new file", "deine Arbeit in einer neuen Datei"},
                             {"without saving your patcher", "ohne deinen Patcher zu sichern"},
                             {"the lesson video", "das Lektionsvideo"},
                             {"Step", "Arbeitsschritt Nummer"}});
    t_lessonwindow *w = at_first_step();
    ASSERT_NE(w, nullptr);
    // The title's pill reaches as far as the translated title does.
    t_jfont *font = jfont_create(systemfontsym()->s_name, JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_BOLD, 12);
    double tw = 0, untranslated = 0, th = 0;
    jfont_text_measure(font, "Arbeitsschritt Nummer 1", &tw, &th);
    jfont_text_measure(font, "Step 1", &untranslated, &th);
    jfont_destroy(font);
    const int reach = static_cast<int>(tw) + 10;
    // Makes sure the sampled pixel can tell the two apart. If the translated title is 140 wide and
    // "Step 1" is 38, the sample at 150 lies well past 68, where a pill sized for the untranslated
    // title would have ended.
    ASSERT_GT(reach, untranslated + 30);
    t_jrgba pill{};
    const juce::Image image = painted_step_card(w, pill);
    ASSERT_TRUE(image.isValid());
    keep_picture(image, "lessonstep_translated.png");
    EXPECT_TRUE(colour_near(image.getPixelAt(reach, 11), pill)) << "the pill holds the translated title";

    // The completed card's captions.
    w->notstarted = false;
    w->stepindex = 2;
    w->position = w->duration - 50;
    lessonwindow_updateforstep(w);
    ASSERT_EQ(object_attr_getlong(w->steppopup, S("step")), 1000);
    // The update has replaced the step card, so the boxes are read afresh from w->steppopup.
    std::vector<std::string> captions;
    for (t_object *b : popup_boxes(w->steppopup, "comment"))
        captions.push_back(text_of(b));
    std::sort(captions.begin(), captions.end());
    EXPECT_EQ(captions, (std::vector<std::string>{"das Lektionsvideo", "deine Arbeit in einer neuen Datei",
                                                  "ohne deinen Patcher zu sichern"}));
}

// The text of the step card's description box, "(none)" without one.
std::string description_of(t_lessonwindow *w)
{
    // "(none)" stands for a missing or repeated description box and for a text that is not a
    // single symbol. A box with nothing in it gives "" instead, and the tests tell the two apart.
    const std::vector<t_object *> boxes = popup_boxes(w->steppopup, "markup");
    if (boxes.size() != 1)
        return "(none)";
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(jbox_get_object(boxes[0]), S("text"), &ac, &av);
    const std::string text = ac == 1 && atom_getsym(av) ? atom_getsym(av)->s_name : "(none)";
    // The attribute call allocated the atoms for the caller, who frees them. The text was copied
    // into a string first.
    sysmem_freeptr(av);
    return text;
}

TEST_F(lessonwindow_test, a_step_card_shows_the_description_of_its_step)
{
    t_lessonwindow *w = at_first_step();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(description_of(w), "first");
    // The second step has none.
    w->stepindex = 1;
    w->position = 1000;
    lessonwindow_updateforstep(w);
    ASSERT_EQ(object_attr_getlong(w->steppopup, S("step")), 2);
    // The box is still there, only empty: the first step's "first" must not be left in it, and a
    // missing box would read "(none)".
    EXPECT_EQ(description_of(w), "");
}

// The classes of the popup's boxes from the back to the front.
std::vector<std::string> stacking_of(t_lessonwindow *w)
{
    std::vector<std::string> out;
    t_object *view = object_attr_getobj(w->steppopup, S("view"));
    t_object *patcher = view ? object_attr_getobj(view, S("patcher")) : nullptr;
    for (t_object *b = patcher ? jpatcher_get_firstobject(patcher) : nullptr; b; b = jbox_get_nextobject(b))
        out.push_back(jbox_getclassname(b)->s_name);
    return out;
}

TEST_F(lessonwindow_test, the_card_lies_behind_what_takes_the_clicks)
{
    t_lesson *x = show(k_video);
    ASSERT_TRUE(x && x->window);
    t_lessonwindow *w = window_of(x);
    ASSERT_NE(w->steppopup, nullptr);
    const auto intro = stacking_of(w);
    ASSERT_FALSE(intro.empty());
    // Mind the names: front() is the first entry of the list, which is the box furthest back in
    // the popup, and back() is the one on top. The card must come first, or it would cover the
    // boxes meant to be clicked.
    EXPECT_EQ(intro.front(), "lessondescui");
    EXPECT_EQ(intro.back(), "svgcolor") << "the picture is in front";
    lessonwindow_playpause(w);
    pump_low_priority_queue();
    const auto step = stacking_of(w);
    ASSERT_FALSE(step.empty());
    EXPECT_EQ(step.front(), "lessondescui");
    EXPECT_EQ(step.back(), "markup") << "the description is in front";
    w->notstarted = false;
    w->stepindex = 2;
    w->position = w->duration - 50;
    lessonwindow_updateforstep(w);
    ASSERT_EQ(object_attr_getlong(w->steppopup, S("step")), 1000);
    const auto completed = stacking_of(w);
    ASSERT_FALSE(completed.empty());
    EXPECT_EQ(completed.front(), "lessondescui");
}

TEST_F(lessonwindow_test, the_step_card_draws_its_title_band_over_its_gradient)
{
    t_lessonwindow *w = at_first_step();
    ASSERT_NE(w, nullptr);
    // The title's pill in its theme colour, at its left end, and the
    // description over the card, once the card's window is shown and painted.
    t_jrgba pill{};
    const juce::Image image = painted_step_card(w, pill);
    ASSERT_TRUE(image.isValid()) << "the title and the description are drawn";
    keep_picture(image, "lessonstep.png");
    EXPECT_EQ(image.getWidth(), 220);
    const juce::Colour at = image.getPixelAt(4, 11);
    EXPECT_NEAR(at.getFloatRed(), pill.red, 0.02);
    EXPECT_NEAR(at.getFloatGreen(), pill.green, 0.02);
    EXPECT_NEAR(at.getFloatBlue(), pill.blue, 0.02);
    // The card's body below it is another colour.
    const juce::Colour below = image.getPixelAt(20, image.getHeight() / 2 + 10);
    EXPECT_NE(below.getARGB(), at.getARGB());
}

// The card in its own colours, not a fallback: a flat title band darker than
// the gradient below it, which runs from a lighter top to a darker bottom.
TEST_F(lessonwindow_test, the_step_card_paints_its_band_and_gradient_in_theme_colours)
{
    // Created before the card is shown so that it takes note of the colours asked for while
    // painting. In this test the name hides the fixture's heard().
    asked_colours heard;
    t_lessonwindow *w = at_first_step();
    ASSERT_NE(w, nullptr);
    t_jrgba pill{};
    const juce::Image image = painted_step_card(w, pill);
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(heard.unset(), std::vector<std::string>{}) << "every colour the card reads is in the shipped table";
    t_jfont *font = jfont_create(systemfontsym()->s_name, JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_BOLD, 12);
    double tw = 0, th = 0;
    jfont_text_measure(font, "Step 1", &tw, &th);
    jfont_destroy(font);
    // The title band is the text height plus 8. With text 15 high it ends at 23, so row 4 falls
    // inside the band and row 26 just below it, where the gradient has barely left its top colour.
    const int band = static_cast<int>(th + 8);
    const int x = image.getWidth() - 30; // clear of the title, the close box and the description
    const juce::Colour titlebar = image.getPixelAt(x, 4);
    const juce::Colour top = image.getPixelAt(x, band + 3);
    const juce::Colour bottom = image.getPixelAt(x, image.getHeight() - 8);
    const auto colour = [](const char *name) {
        t_jrgba c{};
        // An EXPECT and not an ASSERT, because an ASSERT returns without a value and this lambda
        // has to return a colour.
        EXPECT_EQ(jcolor_getcolor(S(name), &c, nullptr), 0) << name;
        return c;
    };
    EXPECT_TRUE(colour_near(titlebar, colour("lesson_step_titlebar"))) << titlebar.toDisplayString(false);
    EXPECT_TRUE(colour_near(top, colour("lesson_step_topgradient"))) << top.toDisplayString(false);
    EXPECT_NE(top.getARGB(), bottom.getARGB()) << "the gradient runs down the card";
    // The margin of 0.05 asks for a visible difference, more than rounding between two rows could
    // produce.
    EXPECT_GT(top.getBrightness(), bottom.getBrightness() + 0.05f) << "lighter at the top";
    EXPECT_LT(titlebar.getBrightness(), top.getBrightness()) << "the band is darker than the card below it";
}

// The lesson views' colours, each in the shipped colour table: a colour
// missing there paints in a fallback.
TEST_F(lessonwindow_test, the_shipped_colour_table_holds_every_lesson_colour)
{
    const std::vector<std::string> shipped = shipped_colour_ids();
    // An empty list means the table was not read at all. Stopping here gives that one message and
    // not a failure for every name below.
    ASSERT_FALSE(shipped.empty());
    const char *const rows[] = {
        "lesson_step_titlebar",          "lesson_step_topgradient",      "lesson_step_bottomgradient",
        "lesson_step_border",            "lesson_step_circle",           "lesson_play",
        "lesson_button_background",      "lesson_range",                 "lesson_todo",
        "lesson_inprogress",             "lessonbrowser_row1_background", "lessonbrowser_row2_background",
    };
    for (const char *id : rows)
        EXPECT_NE(std::find(shipped.begin(), shipped.end(), id), shipped.end()) << id;
}

// "vis" shows a fresh view in place of the old one: the popup's patcher keeps
// a single view, and the popup lives on.
TEST_F(lessonwindow_test, showing_the_step_popup_again_keeps_one_view)
{
    t_lessonwindow *w = at_first_step();
    ASSERT_NE(w, nullptr);
    t_object *popup = w->steppopup;
    t_object *view = object_attr_getobj(popup, S("view"));
    ASSERT_NE(view, nullptr);
    t_object *patcher = object_attr_getobj(view, S("patcher"));
    ASSERT_NE(patcher, nullptr);
    // Counts by walking the patcher's chain of views, so an old view left behind is found even
    // though the popup no longer points to it.
    const auto views = [&] {
        int n = 0;
        for (t_object *v = jpatcher_get_firstview(patcher); v; v = patcherview_get_nextview(v))
            ++n;
        return n;
    };
    ASSERT_EQ(views(), 1);
    // Done twice, since the second round replaces a view that "vis" itself made and not the one
    // from the first opening.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        object_method(popup, S("vis"));
        pump_low_priority_queue();
        ASSERT_EQ(w->steppopup, popup) << "the popup is not freed by its old view going";
        EXPECT_EQ(views(), 1);
        EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(popup, S("isvisible"))), 1);
    }
}

TEST_F(lessonwindow_test, a_dragged_card_keeps_its_place_for_the_next_step)
{
    t_lesson *x = show(k_video);
    ASSERT_TRUE(x && x->window);
    t_lessonwindow *w = window_of(x);
    open_rect(w->view);
    lessonwindow_playpause(w);
    pump_low_priority_queue();
    ASSERT_NE(w->steppopup, nullptr);
    t_object *popupview = object_attr_getobj(w->steppopup, S("view"));
    const std::vector<t_object *> cards = popup_boxes(w->steppopup, "lessondescui");
    ASSERT_EQ(cards.size(), 1u);
    t_object *card = jbox_get_object(cards[0]);
    using fn = void (*)(t_object *, t_object *, t_pt, long);
    // The pointer goes down at (50, 10) and is dragged to (20, 40), a pull of 30 to the left and
    // 30 down.
    fn_cast<fn>(zgetfn(card, S("mousedown")))(card, popupview, t_pt{50, 10}, 0);
    fn_cast<fn>(zgetfn(card, S("mousedrag")))(card, popupview, t_pt{20, 40}, 0);
    fn_cast<fn>(zgetfn(card, S("mouseup")))(card, popupview, t_pt{20, 40}, 0);
    t_rect moved{}, owner{};
    object_attr_get_rect(popupview, S("rect"), &moved);
    object_attr_get_rect(w->ownerview, S("rect"), &owner);
    double ox = 0, oy = 0;
    lessondesc_userorigin(&ox, &oy);
    // The stored x offset runs from the owner's right edge to the card's. With the owner from 100
    // to 900 and the card's right edge at 890, it is -10.
    EXPECT_EQ(ox, moved.x + moved.width - (owner.x + owner.width));
    EXPECT_EQ(oy, moved.y - owner.y);
    EXPECT_NE(oy, 10) << "the card moved down";

    // The next step's card opens at the same offset.
    w->stepindex = 1;
    w->position = 1000;
    lessonwindow_updateforstep(w);
    ASSERT_NE(w->steppopup, nullptr);
    EXPECT_EQ(object_attr_getlong(w->steppopup, S("step")), 2);
    t_rect next{};
    object_attr_get_rect(object_attr_getobj(object_attr_getobj(w->steppopup, S("view")), S("patcher")), S("rect"),
                         &next);
    long drawer = 0;
    object_method(w->ownerview, S("getdrawerwidth"), &drawer);
    t_rect defrect{};
    object_attr_get_rect(x->workpatcher, S("defrect"), &defrect);
    const double anchor = static_cast<long>(defrect.width - static_cast<double>(drawer));
    EXPECT_EQ(next.x, owner.x + anchor + ox - next.width);
    EXPECT_EQ(next.y, owner.y + oy);
    // The offset is kept outside the window and its popup, so it would carry over into later
    // tests. This puts back the place the card has before it is dragged.
    lessondesc_setuserorigin(20, 10);
}

TEST_F(lessonwindow_test, the_window_commands_answer_their_enablers_and_auto_stop_ticks_its_menu_item)
{
    // The command has to be registered before its state can be read, because the tick belongs to
    // the menu command and not to the lesson window.
    jcommand_new(S("autostop"), S("Auto Stop"), S("lessonwindow_test_target"), nullptr, nullptr, nullptr, nullptr,
                 nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    t_lesson *x = show(k_video);
    ASSERT_TRUE(x && x->window);
    t_lessonwindow *w = window_of(x);
    const auto update = [&](const char *command) {
        long out = 0;
        // Two answers come back: the returned value says whether the command is enabled, and out
        // is set to 1 even for a disabled one, which shows that the window recognised it.
        const auto enabled = reinterpret_cast<t_ptr_int>(object_method(w, S("updatecommand"), S(command), &out));
        EXPECT_EQ(out, 1) << command;
        return enabled;
    };
    const auto ticked = [] {
        // Starts at a value that is neither ticked nor unticked, so a query that writes nothing
        // fails both comparisons.
        t_atom_long state = -1;
        jmenu_command_getstate(S("autostop"), &state);
        return state;
    };
    struct row {
        const char *command;
        t_symbol *answer;
        t_ptr_int enabled;
    };
    // The same command appears twice to show what it depends on: "showanswer" is disabled while
    // the lesson has no end patcher and enabled once it has one.
    for (const row &r : {row{"autostop", nullptr, 1}, row{"lesson_related", nullptr, 0},
                         row{"showanswer", nullptr, 0}, row{"showanswer", S("answer.zovpat"), 1}}) {
        x->endpatcher = r.answer;
        EXPECT_EQ(update(r.command), r.enabled) << r.command;
    }
    x->endpatcher = nullptr;

    EXPECT_EQ(update("autostop"), 1);
    EXPECT_EQ(ticked(), 1);
    object_method(w, S("autostop"));
    EXPECT_FALSE(w->autostop);
    // The update runs again before the tick is read, because the changed setting reaches the menu
    // item through it.
    update("autostop");
    EXPECT_EQ(ticked(), 0);
}
