/*
 * Posts rows through object_poststring and checks both places they can reach, the captured console
 * and an object subscribed to errors. The listener notes each message in g_heard along with the
 * number of rows g_console holds at that moment, so the order of storing and telling can be read
 * from the text. The posting objects are mostly named_ob, whose answer to "postname" the test
 * chooses. The two classes are made once for the suite, while the capture and the listener are new
 * for each test.
 */
#include "ui/console/object_poststring.h"

#include "core/object/messages/dispatch.h"
#include "objects/control/system/error_listener.h"
#include "patcher/record/jpatcher.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using strings = std::vector<std::string>;

// Hears every error row as the message "error"; notes how many rows the
// console held when it heard it.
struct listener_ob {
    t_object ob;
};

strings g_heard;
zov_test::console_capture *g_console = nullptr;

void listener_error(listener_ob *, t_symbol *, long ac, t_atom *av)
{
    // The count is taken while the message is being handled, so it includes the row that caused it
    // only if that row was stored first.
    std::string text = "after " + std::to_string(g_console ? g_console->size() : 0) + " rows:";
    for (long i = 0; i < ac; ++i)
        text += std::string(" ") + atom_string(av + i);
    g_heard.push_back(text);
}

// Answers "postname" with the name it was given ("" answers nothing).
struct named_ob {
    t_object ob;
    const char *name;
};

void named_postname(named_ob *x, t_symbol **out)
{
    *out = x->name[0] ? gensym(x->name) : nullptr;
}

t_class *make_class(const char *name, method m, const char *selector, long size)
{
    t_class *c = class_new(name, nullptr, nullptr, size, nullptr, 0);
    // The first letter of the selector picks the calling form: "error" receives a symbol and
    // atoms, "postname" its raw pointer argument. A further method whose name begins with "e"
    // would be taken for the first kind.
    class_addmethod(c, m, selector, selector[0] == 'e' ? ATOM_VARARGS : ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    return c;
}

class ObjectPoststringTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        zov_patcher_init();
        listener_class = make_class("poststring_listener", fn_cast<method>(listener_error), "error",
                                    sizeof(listener_ob));
        named_class = make_class("poststring_named", fn_cast<method>(named_postname), "postname", sizeof(named_ob));
    }
    void SetUp() override
    {
        g_heard.clear();
        // The method of the listener is a plain function and cannot see the fixture, so it reaches
        // this test's capture through the global. TearDown clears it because the capture goes away
        // with the fixture.
        g_console = &console;
        listener = static_cast<t_object *>(object_alloc(listener_class));
        error_subscribe(listener);
    }
    void TearDown() override
    {
        // Unsubscribed before it is freed, so that no error is sent to an object that is gone.
        error_unsubscribe(listener);
        object_free(listener);
        g_console = nullptr;
    }
    named_ob *named(const char *name)
    {
        auto *x = static_cast<named_ob *>(object_alloc(named_class));
        // The pointer is kept and not the characters, so the string has to outlive the object; the
        // tests pass literals.
        x->name = name;
        return x;
    }

    static inline t_class *listener_class = nullptr;
    static inline t_class *named_class = nullptr;
    zov_test::console_capture console;
    t_object *listener = nullptr;
};

TEST_F(ObjectPoststringTest, each_kind_reaches_the_sink_and_only_errors_reach_the_listeners)
{
    named_ob *x = named("thing");
    struct row {
        long kind;
        const char *text;
        bool heard;
    };
    const row rows[] = {{0, "plain post", false}, {1, "went wrong 2", true}, {2, "careful", false},
                        {3, "broken", false}};
    for (const row &r : rows)
        object_poststring(&x->ob, r.kind, 7, r.text);
    ASSERT_EQ(console.size(), 4u);
    // Rows are compared whole: kind, the number 7, the object, its name and the text.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(console.rows()[i], (zov_test::console_row{rows[i].kind, 7, x, "thing", rows[i].text}));
    }
    // Told after its row was queued, led by the row's name.
    EXPECT_EQ(g_heard, (strings{"after 2 rows: thing: went wrong 2"}));
    // A null text adds no row, so the count stays at 4.
    object_poststring(&x->ob, 1, 7, nullptr);
    EXPECT_EQ(console.size(), 4u);
    object_free(x);
}

TEST_F(ObjectPoststringTest, rows_are_named_by_postname_else_by_class)
{
    named_ob *answering = named("custom");
    named_ob *silent = named("");
    auto *patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    ASSERT_NE(patcher, nullptr);
    // All four are posted as errors, so one pass checks the console's names and the listener's
    // leading word. An empty postname falls back to the class name, and the jpatcher object is
    // listed as "patcher".
    object_poststring(&answering->ob, 1, 7, "a");
    object_poststring(&silent->ob, 1, 7, "b");
    object_poststring(patcher, 1, 7, "c");
    object_poststring(nullptr, 1, 7, "d");
    strings names;
    for (const zov_test::console_row &r : console.rows())
        names.push_back(r.name);
    EXPECT_EQ(names, (strings{"custom", "poststring_named", "patcher", ""}));
    // A row without an object has no name word.
    EXPECT_EQ(g_heard, (strings{"after 1 rows: custom: a", "after 2 rows: poststring_named: b",
                                "after 3 rows: patcher: c", "after 4 rows: d"}));
    object_free(patcher);
    object_free(answering);
    object_free(silent);
}

}
