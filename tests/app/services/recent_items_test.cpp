// The recent items: the lists stay empty, reopening goes by the file's type
// and answers the local time, the messages are understood.
#include "app/services/recent_items.h"

#include "app/object/zov_object.h"

#include "support/kernel_fixture.h"
#include "support/message_receiver.h"
#include "support/path_helpers.h"
#include "support/temp_home.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/systime.h"
#include "zov/xpcoll.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// What the openers were asked, "opener name flag-or-type"; "vis" when the
// loaded object was shown.
std::vector<std::string> s_opened;
// What the recorded fileload answers; null plays a file that could not be loaded. The test that
// sets it also frees the object.
t_object *s_loaded = nullptr;

void *shown_vis(t_object *)
{
    s_opened.push_back("vis");
    return nullptr;
}

// The static initialiser registers the class on the first call only, so further calls allocate
// from the same class. The caller owns the object returned.
t_object *new_shown()
{
    static t_class *c = [] {
        t_class *k = class_new("recent_test_document", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        class_addmethod(k, fn_cast<method>(shown_vis), "vis", 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return static_cast<t_object *>(object_alloc(c));
}

}

// The openers, recorded: the program defines them in place of the libraries' own.
extern "C" void lesson_open(const char *name, short, long flags)
{
    s_opened.push_back(std::string("lesson ") + name + " " + std::to_string(flags));
}

// A project is found for every name but "gone.zovproj".
struct t_project;
// The address of a static int serves as a non-null project. It is never read through, as
// project_openwindow ignores its argument; a null answer lets the test check that no window is
// opened.
extern "C" t_project *project_load(const char *name, short)
{
    s_opened.push_back(std::string("project ") + name);
    static int found;
    return std::string(name) == "gone.zovproj" ? nullptr : reinterpret_cast<t_project *>(&found);
}

extern "C" void project_openwindow(t_project *)
{
    s_opened.push_back("project window");
}

extern "C" t_xpcoll *xpcoll_open(const char *name, short, uint32_t type, long load, long, void *)
{
    // Takes the type apart again, highest byte first, so tag("zovc") is logged as "zovc". The
    // fifth element ends the string.
    const char t[5] = {static_cast<char>(type >> 24), static_cast<char>(type >> 16), static_cast<char>(type >> 8),
                       static_cast<char>(type), 0};
    s_opened.push_back(std::string("collective ") + name + " " + t + " " + std::to_string(load));
    return nullptr;
}

extern "C" void *fileload(const char *name, short)
{
    s_opened.push_back(std::string("load ") + name);
    return s_loaded;
}

// Overrides the archive's empty opener.
extern "C" t_object *project_unpack(const char *name, short)
{
    s_opened.push_back(std::string("unpack ") + name);
    return nullptr;
}

namespace {

// The inverse of the unpacking in xpcoll_open. The array reference accepts just four-character
// literals (the fifth element is the ending zero), and the first character lands in the highest
// byte: "JSON" gives 0x4A534F4E.
constexpr uint32_t tag(const char (&t)[5])
{
    return (static_cast<uint32_t>(t[0]) << 24) | (static_cast<uint32_t>(t[1]) << 16) |
           (static_cast<uint32_t>(t[2]) << 8) | static_cast<uint32_t>(t[3]);
}

// The kernel and the application object are set up once for all tests here, while the two global
// logs are emptied before each test, so no test sees another's entries.
class recent_items_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        m_obj_init();
    }
    void SetUp() override
    {
        s_opened.clear();
        zov_test::g_received.clear();
    }

    // GoogleTest builds a new fixture object for each test, so this home is made before SetUp runs
    // and goes away with the test.
    zov_test::temp_home home;
};

TEST_F(recent_items_test, reopening_goes_by_the_type_and_answers_the_local_time)
{
    struct row {
        const char *name;
        uint32_t type;
        std::vector<std::string> opened;
    };
    // Each row gives the exact calls in order, so an extra opener fails as much as a missing one.
    // Type 0 opens nothing even with a patcher's file name, and a "TEXT" file named .zovlesson.txt
    // goes to the lesson opener.
    const row rows[] = {
        {"intro", tag("zLsn"), {"lesson intro 1"}},
        {"nothing.zovpat", 0, {}},
        {"song.zovproj", tag("zPrj"), {"project song.zovproj", "project window"}},
        {"gone.zovproj", tag("zPrj"), {"project gone.zovproj"}},
        {"song.zovzip", tag("zZip"), {"unpack song.zovzip"}},
        {"app.zovcol", tag("zovc"), {"collective app.zovcol zovc 1"}},
        {"app2.zovcol", tag("zv@c"), {"collective app2.zovcol zv@c 1"}},
        {"tour.zovlesson.txt", tag("TEXT"), {"lesson tour.zovlesson.txt 1"}},
        {"main.zovpat", tag("JSON"), {"load main.zovpat", "vis"}},
    };
    s_loaded = new_shown();
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        s_opened.clear();
        // The stamp is bracketed by two clock readings. Both bounds are inclusive because the
        // clock counts whole seconds and a row normally starts and ends within the same one.
        const uint64_t before = systime_seconds_local();
        const uint64_t stamp = recent_openfile(r.name, 0, r.type);
        EXPECT_GE(stamp, before);
        EXPECT_LE(stamp, systime_seconds_local());
        EXPECT_EQ(s_opened, r.opened);
    }
    // Freed only after the loop, since the "JSON" row sends "vis" to it, and then cleared so that
    // fileload cannot hand out the freed object.
    object_free(s_loaded);
    // Nothing loaded, nothing shown.
    s_loaded = nullptr;
    // The last row left its own entries in the log, which would otherwise count against the failed
    // load.
    s_opened.clear();
    recent_openfile("gone.zovpat", 0, tag("JSON"));
    EXPECT_EQ(s_opened, std::vector<std::string>{"load gone.zovpat"});
}

TEST_F(recent_items_test, the_lists_stay_empty)
{
    // The preferences folder's lines are read at set-up and keep nothing.
    const std::string folder = zov_test::preferences_folder();
    ASSERT_FALSE(folder.empty());
    // The line has to be on disk before recent_init, which is the call that ends the initializing
    // state: recent_initializing answers 1 before it and 0 after.
    std::ofstream(folder + "/recentitems.txt") << "recentfile JSON /tmp/a.zovpat;\n";
    EXPECT_EQ(recent_initializing(), 1);
    recent_init();
    EXPECT_EQ(recent_initializing(), 0);

    recent_add("a.zovpat", 0, tag("JSON"), 0);
    for (const char *cmd : {"openrecent", "listrecentprojects", "openrecenthelpfile", "no_such_list"}) {
        SCOPED_TRACE(cmd);
        // Starting at -1 shows that the count is really written: a recent_getlist that returned
        // early, say for the unknown "no_such_list", would leave -1 and fail.
        long count = -1;
        t_atom *atoms = nullptr;
        recent_getlist(gensym(cmd), &count, &atoms);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(atoms, nullptr);
        // Neither call has an expectation of its own. They have to return normally when asked for
        // an entry of an empty or unknown list.
        recent_fromcmd(gensym(cmd), 0);
        recent_fromname(gensym(cmd), gensym("a.zovpat"));
    }

    // Nothing to send, bound or not.
    zov_test::named_receiver listener("recent_listener");
    // Both messages are sent to a name with a receiver behind it and to one without, and each must
    // answer ERR_NONE. The empty g_received then shows that the bound receiver got nothing, not
    // even an empty list.
    t_atom a;
    for (const char *msg : {"sendrecentlist", "sendrecentprojectlist"})
        for (const char *to : {"recent_listener", "recent_nobody"}) {
            atom_setsym(&a, gensym(to));
            EXPECT_EQ(object_method_typed(zov_instance(), gensym(msg), 1, &a, nullptr), ERR_NONE);
        }
    EXPECT_TRUE(zov_test::g_received.empty());
}

TEST_F(recent_items_test, the_recent_file_lines_are_understood)
{
    // One array serves both lengths: with n = 2 the message carries type and path, with n = 3 also
    // the trailing number. Both forms must be accepted.
    t_atom av[3];
    atom_setsym(&av[0], gensym("JSON"));
    atom_setsym(&av[1], gensym("/tmp/a.zovpat"));
    atom_setlong(&av[2], 1);
    for (const char *msg : {"recentfile", "recentproject"})
        for (long n : {2L, 3L}) {
            SCOPED_TRACE(std::string(msg) + " " + std::to_string(n));
            EXPECT_EQ(object_method_typed(zov_instance(), gensym(msg), n, av, nullptr), ERR_NONE);
        }
    // Four messages have been accepted by now, yet the count is 0: understanding a line does not
    // mean keeping it.
    long count = -1;
    t_atom *atoms = nullptr;
    recent_getlist(gensym("openrecent"), &count, &atoms);
    EXPECT_EQ(count, 0);
}

}
