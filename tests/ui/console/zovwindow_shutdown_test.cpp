// After the console is freed at quit, posts still print, log and reach the
// listeners, and no new console is made that nobody would free.
#include "ui/console/zovwindow.h"

#include "core/object/messages/dispatch.h"
#include "objects/control/system/error_listener.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/console.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Holds nothing of its own: what a listener hears goes to g_heard.
struct listener_ob {
    t_object ob;
};

std::vector<std::string> g_heard;

// Joins the arguments with single spaces, and none before the first, so a message can be compared
// as one string.
void listener_error(listener_ob *, t_symbol *, long ac, t_atom *av)
{
    std::string text;
    for (long i = 0; i < ac; ++i)
        text += (i ? " " : "") + std::string(atom_string(av + i));
    g_heard.push_back(text);
}

TEST(ZovwindowShutdown, later_posts_print_and_reach_listeners_without_a_console)
{
    zov_test::kernel_init();
    t_class *c = class_new("shutdown_listener", nullptr, nullptr, sizeof(listener_ob), nullptr, 0);
    class_addmethod(c, fn_cast<method>(listener_error), "error", ATOM_VARARGS, 0);
    class_register(_sym_nobox, c);
    auto *listener = static_cast<t_object *>(object_alloc(c));
    error_subscribe(listener);

    object_poststring(nullptr, 0, 7, "first");
    ASSERT_NE(zovwindow_instance(), nullptr) << "the first post makes the console";
    // The console is also bound to this symbol, and shutdown has to clear both ways of finding it.
    EXPECT_EQ(gensym("__zovwindow__")->s_thing, reinterpret_cast<t_object *>(zovwindow_instance()));
    zovwindow_shutdown();
    EXPECT_EQ(zovwindow_instance(), nullptr);
    EXPECT_EQ(gensym("__zovwindow__")->s_thing, nullptr);

    // Created after the first post, so only the two later ones are captured.
    zov_test::console_capture sink;
    object_poststring(nullptr, 1, 7, "after quit");
    object_poststring(nullptr, 0, 7, "closebang");
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{"after quit", "closebang"}));
    // Both posts print, but only kind 1 is passed to listeners; "first" and "closebang" are kind 0
    // and stay out.
    EXPECT_EQ(g_heard, (std::vector<std::string>{"after quit"}));
    EXPECT_EQ(zovwindow_instance(), nullptr);
    // Even asking for the class again must not bring a console back.
    zovwindow_initclass();
    EXPECT_EQ(zovwindow_instance(), nullptr) << "made once only";
    // Unsubscribed before it is freed, so that no later error is sent to a freed object.
    error_unsubscribe(listener);
    object_free(listener);
}

}
