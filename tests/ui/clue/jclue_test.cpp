// The hint calls: what reaches the active window's information bar, what is
// stored for the clue window, the user-text value, and the clue texts read
// from a file of the test's own (entries with and without a text, a missing
// file).
#include "ui/clue/jclue.h"

#include "core/object/messages/dispatch.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using lines = std::vector<std::string>;

// The fakes write here in the order they are called. It is shared by the tests, so it is emptied
// before the calls whose output is compared.
lines g_view_log;

// The application, its active window and the window's view: just what the
// hint calls ask of them.
struct t_fake {
    // Has to stay the first member, since the object and the structure around it are used through
    // the same address.
    t_object ob;
    t_object *activewindow;
    long active;
    t_object *assoc;
};

void *fake_getassoc(t_fake *x)
{
    return x->assoc;
}

// The strings are joined directly, so a null headline must be stopped before it gets here. The row
// with a null headline relies on jclue_writetext doing that.
void fake_writeinfo(t_fake *, long value, long extra, const char *headline, const char *text)
{
    g_view_log.push_back("writeinfo " + std::to_string(value) + " " + std::to_string(extra) + " [" + headline +
                         "] [" + text + "]");
}

void fake_clearinfo(t_fake *, long kind, long extra)
{
    g_view_log.push_back("clearinfo " + std::to_string(kind) + " " + std::to_string(extra));
}

// One class plays the application, the window and the view, and the fields in use decide the role.
// The static initializer registers it on the first call, so later tests reuse it.
t_class *fake_class()
{
    static t_class *c = [] {
        t_class *k = class_new("jclue_test_fake", nullptr, nullptr, sizeof(t_fake), nullptr, 0);
        class_addattr(k, attr_offset_new("activewindow", gensym("object"), 0, nullptr, nullptr,
                                         offsetof(t_fake, activewindow)));
        class_addattr(k, attr_offset_new("active", gensym("long"), 0, nullptr, nullptr, offsetof(t_fake, active)));
        class_addmethod(k, fn_cast<method>(fake_getassoc), "getassoc", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(fake_writeinfo), "writeinfo", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(fake_clearinfo), "clearinfo", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

t_fake *fake()
{
    auto *x = static_cast<t_fake *>(object_alloc(fake_class()));
    x->activewindow = nullptr;
    x->active = 0;
    x->assoc = nullptr;
    return x;
}

// Links three fakes as the hint calls follow them: the symbol zov leads to the application, its
// activewindow to the window, and getassoc to the view that logs.
class jclue : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }

    void SetUp() override
    {
        app = fake();
        window = fake();
        view = fake();
        app->activewindow = &window->ob;
        window->active = 1;
        window->assoc = &view->ob;
        gensym("zov")->s_thing = &app->ob;
        // Empties the hint store left by an earlier test. With an active window this also sends
        // clearinfo to the view, so the log is emptied after it and not before.
        jclue_clear(0, 0);
        g_view_log.clear();
    }

    void TearDown() override
    {
        // Unbound before the objects are freed, so that the symbol does not point to a dead
        // application.
        gensym("zov")->s_thing = nullptr;
        for (t_fake *x : {app, window, view})
            object_free(x);
    }

    void load(const std::string &json)
    {
        // The stream is a temporary, closed at the end of this statement, so the text is in the
        // file before load_texts opens it.
        std::ofstream(folder / "clues.json") << json;
        short path = 0;
        char file[2048] = "";
        ASSERT_EQ(path_frompathname(folder.path().c_str(), &path, file), 0);
        zov_clue::load_texts("clues.json", path);
    }

    t_fake *app = nullptr;
    t_fake *window = nullptr;
    t_fake *view = nullptr;
    zov_test::temp_folder folder;
};

// Sending and storing are separate: a row may send nothing and still has to leave its strings in
// the store.
TEST_F(jclue, writes_to_the_active_window_only_when_a_string_is_not_empty)
{
    struct row {
        long active;
        const char *headline;
        const char *text;
        lines sent;
    } rows[] = {
        {1, "Move Objects", "by 3", {"writeinfo 4 7 [Move Objects] [by 3]"}},
        {1, "", "only text", {"writeinfo 4 7 [] [only text]"}},
        {1, "", "", {}},
        {1, nullptr, "no headline", {}},
        {0, "inactive", "window", {}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        window->active = r.active;
        g_view_log.clear();
        // The second argument is a number passed as a pointer, which the view logs as 7. For the
        // first row that makes writeinfo 4 7 with both strings.
        jclue_writetext(4, reinterpret_cast<void *>(7), r.headline, r.text);
        EXPECT_EQ(g_view_log, r.sent);
        EXPECT_EQ(zov_clue::last().headline, r.headline ? r.headline : "") << "stored in every case";
        EXPECT_EQ(zov_clue::last().text, r.text);
    }
    app->activewindow = nullptr;
    g_view_log.clear();
    jclue_writetext(0, nullptr, "no", "window");
    EXPECT_EQ(g_view_log, lines{});
}

TEST_F(jclue, a_negative_value_keeps_the_stored_one_and_the_stored_strings_survive)
{
    jclue_writetext(3, nullptr, "user", "text");
    // A value of -1 means keep the stored one, so the flag stays at 3 while the strings are
    // replaced. show_last then sends 3 with the new strings and 0 as the extra value.
    jclue_writetext(-1, nullptr, "again", "shown");
    EXPECT_EQ(zov_clue::last().flag, 3);
    g_view_log.clear();
    zov_clue::show_last();
    EXPECT_EQ(g_view_log, lines{"writeinfo 3 0 [again] [shown]"});
    // The arguments point into the store that is about to be overwritten, so they must be copied
    // before the old strings are released or changed.
    jclue_writetext(5, nullptr, zov_clue::last().headline.c_str(), zov_clue::last().text.c_str());
    EXPECT_EQ(zov_clue::last().headline, "again") << "the stored strings passed back";
    EXPECT_EQ(zov_clue::last().text, "shown");
    EXPECT_EQ(zov_clue::last().flag, 5);
}

TEST_F(jclue, clearing_tells_the_active_view_both_values)
{
    jclue_writetext(2, nullptr, "a", "b");
    g_view_log.clear();
    jclue_clear(8, 0);
    EXPECT_EQ(g_view_log, lines{"clearinfo 8 0"});
    EXPECT_EQ(zov_clue::last().headline, "");
    window->active = 0;
    // The log is not emptied before this call, so the single earlier line shows that nothing was
    // added.
    jclue_clear(0, 0);
    EXPECT_EQ(g_view_log, lines{"clearinfo 8 0"}) << "an inactive window hears nothing";
}

TEST_F(jclue, messages_come_from_the_clue_texts)
{
    load(R"({"jpatcher": {"inspectorbutton": {"head": "Inspector", "text": "Opens it."},
                          "halfentry": {"head": "Only a head"}}})");
    jclue_writemessage(gensym("jpatcher"), gensym("inspectorbutton"));
    EXPECT_EQ(g_view_log, lines{"writeinfo 0 0 [Inspector] [Opens it.]"});
    g_view_log.clear();
    // An entry without a text counts the same as a missing one: no half-filled hint is sent.
    for (const char *key : {"halfentry", "nosuchkey"}) {
        jclue_writemessage(gensym("jpatcher"), gensym(key));
        EXPECT_EQ(g_view_log, lines{}) << key;
    }
    jclue_writemessage(gensym("nosuchgroup"), gensym("inspectorbutton"));
    EXPECT_EQ(g_view_log, lines{});

    char before[] = "kept";
    char *headline = before;
    char *text = before;
    // The head exists here but the text does not, and neither pointer may change. Both are filled
    // together or not at all.
    jclue_getmessage(gensym("jpatcher"), gensym("halfentry"), &headline, &text);
    EXPECT_EQ(headline, before) << "untouched when a string is missing";
    EXPECT_EQ(text, before);
    jclue_getmessage(gensym("jpatcher"), gensym("inspectorbutton"), &headline, &text);
    EXPECT_STREQ(headline, "Inspector");
    EXPECT_STREQ(text, "Opens it.");
}

TEST_F(jclue, without_a_clue_file_messages_do_nothing_and_direct_hints_work)
{
    // An earlier test may have loaded texts, so a failed load must leave none of them behind.
    // Hints given as strings do not depend on the file.
    zov_clue::load_texts("no-such-clues.json", 0);
    jclue_writemessage(gensym("jpatcher"), gensym("inspectorbutton"));
    EXPECT_EQ(g_view_log, lines{});
    jclue_writetext(0, nullptr, "direct", "hint");
    EXPECT_EQ(g_view_log, lines{"writeinfo 0 0 [direct] [hint]"});
}

}
