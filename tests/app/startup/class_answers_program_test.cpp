// The classes of the program's whole start, as `zov` runs it headless: the
// names of classes whose set-up waits are listed where their classes would
// be, setting every one up registers exactly those names in those places
// and changes none of the classes set up at start, and what every class
// answers about itself is the same read twice. With
// ZOV_CLASS_DUMP set the reading is written to that file, so that two
// builds can be compared (with address randomisation off: the tables'
// orders follow the symbols' addresses).
#include "app/startup/startup.h"

#include "core/object/classes/class.h"
#include "core/object/classes/class_stubs.h"
#include "core/object/instances/table_read.h"

#include "support/class_answers.h"
#include "zov/class.h"
#include "zov/hashtab.h"
#include "zov/kernel.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> waiting_in(const char *name_space)
{
    std::vector<std::string> out;
    hashtab *table = class_namespace_table(gensym(name_space));
    for (const std::string &name : zov_test::class_answers_names_in(name_space)) {
        void *value = nullptr;
        if (table_read(table, gensym(name.c_str()), &value) && class_stub_is(value))
            out.push_back(name);
    }
    return out;
}

// The first place where two name lists part, and the names only one holds.
std::string changed(const std::vector<std::string> &before, const std::vector<std::string> &after)
{
    std::string out;
    for (size_t i = 0; i < std::min(before.size(), after.size()); ++i)
        if (before[i] != after[i]) {
            out += "at " + std::to_string(i) + " " + before[i] + " became " + after[i] + ";";
            break;
        }
    for (const std::string &name : before)
        if (std::find(after.begin(), after.end(), name) == after.end())
            out += " gone " + name;
    for (const std::string &name : after)
        if (std::find(before.begin(), before.end(), name) == before.end())
            out += " new " + name;
    return out;
}

// The class line and the line where two readings first part.
std::string first_difference(const std::string &a, const std::string &b)
{
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    const size_t line = a.rfind('\n', at == 0 ? 0 : at - 1);
    size_t head = line == std::string::npos ? 0 : line + 1;
    while (head > 0 && a[head] == ' ')
        head = a.rfind('\n', head - 2) + 1;
    return a.substr(head, a.find('\n', head) - head) + " | " +
           a.substr(line == std::string::npos ? 0 : line + 1, 160);
}

TEST(class_answers_program, waiting_set_ups_register_their_listed_names_and_every_class_answers_alike)
{
    zov_early_startup(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
    g_zovapp_commandline = "zov";
    zov_startup();
    // The data objects wait until a name of theirs is looked up.
    const std::vector<std::string> waiting = waiting_in("box");
    for (const char *name : {"array", "string.concat", "dict"})
        EXPECT_NE(std::find(waiting.begin(), waiting.end(), name), waiting.end()) << name;
    const zov_test::class_answers_reading set_up = zov_test::class_answers_set_up_now();
    for (const char *space : {"box", "nobox"}) {
        std::vector<std::string> before = zov_test::class_answers_names_in(space);
        ASSERT_NE(class_namespace_fromsym(gensym(space)), nullptr);
        EXPECT_TRUE(waiting_in(space).empty()) << space;
        std::vector<std::string> after = zov_test::class_answers_names_in(space);
        EXPECT_TRUE(after == before) << space << ": " << changed(before, after);
    }
    // Setting the waiting classes up changed none of the classes set up at start.
    const std::string again = zov_test::class_answers_again(set_up);
    EXPECT_EQ(again.size(), set_up.text.size());
    EXPECT_TRUE(again == set_up.text) << first_difference(set_up.text, again);
    EXPECT_TRUE(zov_test::class_answers_agree_read_twice());
}

} // namespace
