// Guided tours without a window: reading tour files (defaults, the size
// rule, broken files), moving through the stops (their load-bangs print),
// the stop colours, ends of the tour, and queued button actions of a guide
// that is gone.
#include "ui/tours/tourguide.h"
#include "core/object/messages/dispatch.h"
#include "core/sched/timing/sched_poll.h"
#include "core/sched/timing/defer.h"
#include "objects/control/common/internals.h"
#include "patcher/record/jpatcher.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/search_path.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/jgraphics.h"
#include "zov/jpatcher_api.h"
#include "zov/nametab.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The application object as far as tours use it.
struct fake_app {
    // The object header stands first, so a pointer to the struct also serves as a t_object
    // pointer, which the casts in application() rely on.
    t_object ob;
    char startuptour;
};

// Takes the object already bound to the zov symbol, or makes one with a startuptour attribute and
// binds it there. The static initialiser runs once, so the tests share one object and whatever
// value its attribute was left with; a test that depends on startuptour sets it first.
t_object *application()
{
    static t_object *app = [] {
        if (auto *bound = static_cast<t_object *>(gensym("zov")->s_thing))
            return bound;
        t_class *c = class_new("tourtestapp", nullptr, nullptr, sizeof(fake_app), nullptr, 0, 0);
        class_addattr(c, attr_offset_new("startuptour", gensym("char"), 0, nullptr, nullptr,
                                         offsetof(fake_app, startuptour)));
        auto *x = static_cast<t_object *>(object_alloc(c));
        gensym("zov")->s_thing = x;
        return x;
    }();
    return app;
}

// Runs deferred work by hand, since the tests count on nothing queued happening before this call.
// Several rounds are made because an item that runs may queue another, which a single round could
// leave behind.
void serve()
{
    for (int i = 0; i < 4; ++i) {
        sched_dequeue();
        sysqelem_dequeue();
    }
}

// A box of a stop that tells which guide loads it.
t_tourguide *spied = nullptr;
void *spy_new()
{
    // Null is passed because the box is being made while its stop still loads, so the guide has to
    // be found from the load in progress rather than from a patcher.
    spied = tourguide_of(nullptr);
    // The lookup happens once, when the first spy is made, so SetUpTestSuite must have registered
    // the class by then.
    static t_class *c = class_findbyname(_sym_box, gensym("tourtestspy"));
    return object_alloc(c);
}

// What the guide hears from a tour button released.
void button_released(t_tourguide *x, const char *identifier)
{
    // The identifier travels as a symbol in the last argument. The guide only queues the action: a
    // released "next" prints nothing until serve() runs.
    object_method(x, gensym("notify"), gensym("box"), gensym("tour_mouseup"), nullptr, gensym(identifier));
}

// Rows as the console shows them: "name: text", errors marked.
std::vector<std::string> posted(const zov_test::console_capture &console)
{
    std::vector<std::string> out;
    for (const auto &row : console.rows()) {
        // Kind 1 marks an error. Such a row leaves out its sender's name, giving "error: no tour
        // stop nosuchstop", while an ordinary row with a named sender gives "welcome: bang".
        std::string line = row.kind == 1 ? "error: " : "";
        if (row.object && !row.name.empty() && row.kind != 1)
            line += row.name + ": ";
        out.push_back(line + row.text);
    }
    return out;
}

// Keeps the guides made through guide() and frees them after each test. The guide that
// zov_showtour makes is not in this list, so the test using it ends that tour itself.
class tourguide_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The kernel starts first because the steps after it, down to class_new, work with its
        // symbols and classes.
        zov_test::kernel_init();
        zov_patcher_init();
        zov_patcher_internals_init();
        zov_internals_init();
        tourguide_initclass();
        application();
        // Registering the class among the boxes lets a stop's patcher create it by name, and its
        // constructor then records the guide in spied.
        t_class *c = class_new("tourtestspy", fn_cast<method>(spy_new), nullptr, sizeof(t_object), nullptr, 0, 0);
        class_register(_sym_box, c);
    }
    void SetUp() override
    {
        const char *source = std::getenv("ZOV_TEST_SOURCE_DIR");
        // A failed fatal check leaves SetUp before a null pointer reaches std::string, and
        // googletest then skips the test body.
        ASSERT_NE(source, nullptr);
        zov_test::search_path_set({std::string(source) + "/tests/fixtures/tours"});
    }
    void TearDown() override
    {
        // The queue is emptied while the guides still exist, so no action is left to run in a
        // later test.
        serve();
        for (t_tourguide *g : guides)
            object_free(g);
    }
    t_tourguide *guide(const char *file)
    {
        t_atom a;
        atom_setsym(&a, gensym(file));
        // The file name is the box's only argument. The tour is read while the box is made, so its
        // title, size and stops can be checked at once, without a bang.
        auto *x = static_cast<t_tourguide *>(object_new_typed(_sym_box, gensym("tourguide"), 1, &a));
        if (x)
            guides.push_back(x);
        return x;
    }
    // A vector lets EXPECT_EQ compare and print all four channels together. The comparison has no
    // tolerance, so the expected numbers must be exactly the doubles the guide holds.
    static std::vector<double> colour(const t_jrgba &c) { return {c.red, c.green, c.blue, c.alpha}; }

    std::vector<t_tourguide *> guides;
};

}

// A file that is broken or absent still yields a guide, with the default title, 800 by 600 and no
// stops. One that can be read but lacks stops keeps its own title, "Empty", and takes defaults for
// the rest.
TEST_F(tourguide_test, reads_the_tour_file_with_its_defaults)
{
    const struct {
        const char *file;
        const char *title;
        long width, height;
        std::vector<double> overlay, background;
        size_t stops;
    } cases[] = {
        {"basic.zovtour", "Basics", 640, 480, {0.1, 0.2, 0.3, 0.5}, {1, 1, 1, 1}, 4},
        // Three numbers for the size: the default stays.
        {"defaults.zovtour", "Welcome", 800, 600, {0, 0, 0, 0.4}, {0.33, 0.33, 0.31, 1}, 1},
        {"nostops.zovtour", "Empty", 800, 600, {0, 0, 0, 0.4}, {0.33, 0.33, 0.31, 1}, 0},
        {"broken.zovtour", "Welcome", 800, 600, {0, 0, 0, 0.4}, {0.33, 0.33, 0.31, 1}, 0},
        {"absent.zovtour", "Welcome", 800, 600, {0, 0, 0, 0.4}, {0.33, 0.33, 0.31, 1}, 0},
    };
    for (const auto &c : cases) {
        t_tourguide *x = guide(c.file);
        ASSERT_NE(x, nullptr) << c.file;
        EXPECT_STREQ(x->title->s_name, c.title) << c.file;
        EXPECT_EQ(x->width, c.width) << c.file;
        EXPECT_EQ(x->height, c.height) << c.file;
        EXPECT_EQ(colour(x->overlaycolor), c.overlay) << c.file;
        EXPECT_EQ(colour(x->bgcolor), c.background) << c.file;
        // The list is read through its pointer even for the absent file, so the guide has to own
        // an empty list rather than none.
        EXPECT_EQ(x->stops->size(), c.stops) << c.file;
        EXPECT_EQ(x->locked, 1) << c.file;
    }
}

TEST_F(tourguide_test, stops_keep_their_settings_and_only_named_ones_are_indexed)
{
    t_tourguide *x = guide("basic.zovtour");
    // The fatal check keeps the loop below from indexing past the end of a shorter list.
    ASSERT_EQ(x->stops->size(), 4u);
    const struct {
        const char *id;
        long locked, transparent, lockedit;
        const char *subpatcher;
    } expected[] = {
        {"welcome", 1, 1, 0, ""}, {"second", 0, 0, 0, ""}, {nullptr, 1, 1, 0, ""}, {"nested", 1, 1, 0, "chosen"}};
    for (size_t i = 0; i < 4; ++i) {
        const tour_stop &s = (*x->stops)[i];
        // Symbols are compared by pointer, which works because gensym gives the same symbol for
        // the same text. The third stop has no id and holds null.
        EXPECT_EQ(s.id, expected[i].id ? gensym(expected[i].id) : nullptr) << i;
        EXPECT_EQ(s.locked, expected[i].locked) << i;
        EXPECT_EQ(s.transparent, expected[i].transparent) << i;
        EXPECT_EQ(s.lockedit, expected[i].lockedit) << i;
        EXPECT_STREQ(s.subpatcher->s_name, expected[i].subpatcher) << i;
    }
    // Four stops but three ids: the unnamed one can be reached by "next" and "prev", not by name.
    EXPECT_EQ(x->ids->size(), 3u);
}

TEST_F(tourguide_test, moving_through_the_stops_loads_one_at_a_time)
{
    // Set beforehand so that the 0 read after the bang shows that starting the tour clears it.
    object_attr_setchar(application(), gensym("startuptour"), 1);
    t_tourguide *x = guide("basic.zovtour");
    zov_test::console_capture console;
    object_method(x, gensym("bang"));
    EXPECT_EQ(object_attr_getchar(application(), gensym("startuptour")), 0);
    ASSERT_NE(x->tourPatcher, nullptr);
    // Each row starts from the state the previous one left. "next" gives direction -1, "prev"
    // gives 1 and a jump by id gives 2. A refused move changes neither number: "prev" at stop 0
    // keeps 0 and 0, "next" at stop 3 keeps 3 and -1, and the unknown name keeps 0 and 2.
    const struct {
        const char *selector;
        long current, direction;
        std::vector<std::string> printed;
    } steps[] = {
        {nullptr, 0, 0, {"welcome: bang"}},
        {"prev", 0, 0, {}},
        {"next", 1, -1, {"second: bang"}},
        {"next", 2, -1, {"third: bang"}},
        {"next", 3, -1, {"earlier: bang", "later: bang"}},
        {"next", 3, -1, {}},
        {"prev", 2, 1, {"third: bang"}},
        {"welcome", 0, 2, {"welcome: bang"}},
        {"nosuchstop", 0, 2, {"error: no tour stop nosuchstop"}},
    };
    for (const auto &s : steps) {
        // The first row has no selector and checks the bang sent above, so the console must keep
        // what that bang printed.
        if (s.selector) {
            console.clear();
            tourguide_doselector(x, gensym(s.selector));
        }
        EXPECT_EQ(x->current, s.current) << (s.selector ? s.selector : "bang");
        EXPECT_EQ(x->direction, s.direction) << (s.selector ? s.selector : "bang");
        std::vector<std::string> printed = posted(console);
        std::sort(printed.begin(), printed.end()); // a stop's load-bangs go in the loader's order
        EXPECT_EQ(printed, s.printed) << (s.selector ? s.selector : "bang");
        // Refused moves are covered too: the stop already loaded stays loaded.
        EXPECT_NE(x->loadedPatcher, nullptr);
    }
}

TEST_F(tourguide_test, the_later_named_subpatcher_is_the_stop)
{
    t_tourguide *x = guide("basic.zovtour");
    object_method(x, gensym("bang"));
    tourguide_doselector(x, gensym("nested"));
    ASSERT_NE(x->loadedPatcher, nullptr);
    // Each pass overwrites this, so it ends as the subpatcher of the last box in the patcher's
    // order, or null if that box has none, which the check after the loop catches.
    t_object *later = nullptr;
    for (t_object *b = jpatcher_get_firstobject(x->loadedPatcher); b; b = jbox_get_nextobject(b)) {
        long index = 0;
        later = static_cast<t_object *>(object_subpatcher(jbox_get_object(b), &index, nullptr));
    }
    EXPECT_NE(later, nullptr);
    EXPECT_EQ(x->stopPatcher, later);
    // The guide can also be found from a patcher nested inside the loaded file.
    EXPECT_EQ(tourguide_of(x->stopPatcher), x);
}

TEST_F(tourguide_test, transparent_stops_lend_their_colour_and_opaque_ones_take_the_tours)
{
    t_tourguide *x = guide("basic.zovtour");
    object_method(x, gensym("bang"));
    t_jrgba tour{}, stop{};
    jpatcher_get_locked_bgcolor(x->tourPatcher, &tour);
    jpatcher_get_locked_bgcolor(x->stopPatcher, &stop);
    // The first stop is transparent: the tour's patcher shows 0.2, 0.4, 0.6 instead of the tour's
    // white background, and the stop itself turns fully clear so that this colour shows through.
    EXPECT_EQ(colour(tour), (std::vector<double>{0.2, 0.4, 0.6, 1}));
    EXPECT_EQ(colour(stop), (std::vector<double>{0, 0, 0, 0}));
    tourguide_doselector(x, gensym("next"));
    jpatcher_get_locked_bgcolor(x->tourPatcher, &tour);
    // The second stop is opaque, so the tour's own background from the file has to come back after
    // the borrowed colour.
    EXPECT_EQ(colour(tour), (std::vector<double>{1, 1, 1, 1}));
    // The second stop asks to be unlocked: patchers unlock only in the
    // editor, so here it stays locked.
    EXPECT_EQ(jpatcher_get_locked(x->stopPatcher), 1);
}

TEST_F(tourguide_test, a_missing_stop_file_leaves_the_stop_empty)
{
    t_tourguide *x = guide("missingstop.zovtour");
    zov_test::console_capture console;
    object_method(x, gensym("bang"));
    // The capture began before the bang and later holds only "third: bang", so the absent file
    // must post nothing. The stop still counts as current, and "next" goes on from it.
    EXPECT_EQ(x->loadedPatcher, nullptr);
    EXPECT_EQ(x->stopPatcher, nullptr);
    tourguide_doselector(x, gensym("next"));
    EXPECT_EQ(posted(console), std::vector<std::string>{"third: bang"});
}

TEST_F(tourguide_test, a_tour_without_stops_makes_no_window)
{
    object_attr_setchar(application(), gensym("startuptour"), 1);
    t_tourguide *x = guide("nostops.zovtour");
    object_method(x, gensym("bang"));
    EXPECT_EQ(x->tourPatcher, nullptr);
    // The flag is cleared only by a tour that really starts; here it keeps the 1 set above.
    EXPECT_EQ(object_attr_getchar(application(), gensym("startuptour")), 1);
}

TEST_F(tourguide_test, the_applications_guide_goes_with_its_window_and_drops_its_queue)
{
    zov_test::console_capture console;
    // This call makes the guide itself and returns no pointer here, so the spy box in the stop is
    // the test's way to reach it.
    zov_showtour(nullptr, gensym("spy.zovtour"));
    EXPECT_EQ(posted(console), std::vector<std::string>{"spied: bang"});
    ASSERT_NE(spied, nullptr);
    t_tourguide *x = spied;
    // Copied now because "end" frees this guide, after which x must not be read; the serial can
    // still be looked up and gives null.
    const t_atom_long serial = x->serial;
    EXPECT_EQ(tourguide_find(serial), x);
    // The stop's listener joined while the stop loaded.
    EXPECT_EQ(x->listeners->size(), 1u);
    console.clear();
    // The release is queued before the tour ends, so serving the queue later would act on a freed
    // guide if the entry had stayed.
    button_released(x, "next");
    tourguide_doselector(x, gensym("end"));
    EXPECT_EQ(tourguide_find(serial), nullptr);
    serve();
    EXPECT_TRUE(posted(console).empty());
}

TEST_F(tourguide_test, a_boxs_guide_forgets_its_window_and_drops_its_queue)
{
    t_tourguide *x = guide("spy.zovtour");
    object_method(x, gensym("bang"));
    zov_test::console_capture console;
    button_released(x, "next");
    // Unlike the application's guide, this one lives on after "end": the fixture owns it, and only
    // its patcher pointers become null.
    tourguide_doselector(x, gensym("end"));
    EXPECT_EQ(x->tourPatcher, nullptr);
    EXPECT_EQ(x->loadedPatcher, nullptr);
    serve();
    EXPECT_TRUE(posted(console).empty());
    // It can start again, and its queue works again.
    object_method(x, gensym("bang"));
    ASSERT_NE(x->tourPatcher, nullptr);
    console.clear();
    button_released(x, "next");
    // Nothing may be printed yet, which shows that the release waits in the queue instead of
    // moving the tour at once.
    EXPECT_TRUE(posted(console).empty());
    serve();
    EXPECT_EQ(posted(console), std::vector<std::string>{"second: bang"});
}
