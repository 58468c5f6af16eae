/*
 * Installs tasks that log their text argument, runs them with quittask_exec() and compares the log
 * with the expected order. The task list outlives a single test, so the fixture drains it before
 * and after; run() clears the log, executes the list and returns what was logged.
 */
#include "core/sched/timing/quittask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> s_ran;

void *record_task(void *arg, ...)
{
    s_ran.push_back(static_cast<const char *>(arg));
    return nullptr;
}

// The prefix tells this function's entries from those of record_task, even when both get the same
// argument.
void *other_task(void *arg, ...)
{
    s_ran.push_back(std::string("other ") + static_cast<const char *>(arg));
    return nullptr;
}

// Installs another task while it runs.
void *installing_task(void *arg, ...)
{
    s_ran.push_back(static_cast<const char *>(arg));
    quittask_install(record_task, const_cast<char *>("installed while quitting"));
    return nullptr;
}

// Removes a task that is still waiting.
void *removing_task(void *arg, ...)
{
    s_ran.push_back(static_cast<const char *>(arg));
    quittask_remove(other_task);
    return nullptr;
}

// Drops the const because a task's argument is a plain pointer; the tasks here only read the text.
char *text(const char *s)
{
    return const_cast<char *>(s);
}

class QuittaskTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Tasks left from earlier are run off first and the log is cleared afterwards, since those
        // tasks may write to it.
        quittask_exec();
        s_ran.clear();
    }
    void TearDown() override { quittask_exec(); }

    static std::vector<std::string> run()
    {
        s_ran.clear();
        quittask_exec();
        return s_ran;
    }
};

using texts = std::vector<std::string>;

TEST_F(QuittaskTest, runs_the_last_installed_first_and_each_once)
{
    EXPECT_NE(quittask_install(record_task, text("first")), nullptr);
    quittask_install(record_task, text("second"));
    quittask_install(other_task, text("third"));
    EXPECT_EQ(run(), (texts{"other third", "second", "first"}));
    // Executing the list also empties it, so a second run finds nothing.
    EXPECT_EQ(run(), texts{});
}

TEST_F(QuittaskTest, removal_takes_the_first_matching_entry_from_the_front)
{
    struct row {
        const char *name;
        void (*remove)();
        texts want;
    };
    const row rows[] = {
        {"remove by function takes the newest", [] { quittask_remove(record_task); },
         {"other b", "a", "other a"}},
        {"remove by function and argument", [] { quittask_remove2(record_task, text("a")); },
         {"b", "other b", "other a"}},
        {"remove2 leaves the same function with another argument",
         [] { quittask_remove2(record_task, text("z")); }, {"b", "other b", "a", "other a"}},
        {"remove2 leaves another function with the same argument",
         [] { quittask_remove2(other_task, text("z")); }, {"b", "other b", "a", "other a"}},
        {"removing a task not installed changes nothing",
         [] { quittask_remove(installing_task); },
         {"b", "other b", "a", "other a"}},
        {"remove twice takes both", [] { quittask_remove(record_task); quittask_remove(record_task); },
         {"other b", "other a"}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        // Installation puts a task at the front, so the list reads "b", "other b", "a", "other a".
        // Removing by record_task alone therefore takes "b", and doing it twice takes "a" as well.
        quittask_install(other_task, text("a"));
        quittask_install(record_task, text("a"));
        quittask_install(other_task, text("b"));
        quittask_install(record_task, text("b"));
        r.remove();
        EXPECT_EQ(run(), r.want);
    }
}

TEST_F(QuittaskTest, tasks_may_change_the_list_while_it_runs)
{
    quittask_install(record_task, text("last"));
    quittask_install(other_task, text("removed"));
    quittask_install(removing_task, text("remover"));
    quittask_install(installing_task, text("installer"));
    // "installer" runs first and puts a new task at the front, which runs next. "remover" then
    // takes out "removed" before its turn, leaving "last". The executing loop must therefore look
    // at the list afresh after each task.
    EXPECT_EQ(run(), (texts{"installer", "installed while quitting", "remover", "last"}));
    EXPECT_EQ(run(), texts{});
}

TEST_F(QuittaskTest, a_null_function_is_refused)
{
    EXPECT_EQ(quittask_install(nullptr, text("x")), nullptr);
    quittask_remove(nullptr);
    quittask_remove2(nullptr, nullptr);
    EXPECT_EQ(run(), texts{});
}

}
