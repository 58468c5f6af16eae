/*
 * Checks what the internals initialisation leaves in the class registry and in the receiver for
 * new objects. The first test looks up classes and aliases and repeats the initialisation to see
 * that nothing is added. The others check the order of the legacy constructor names and build
 * boxes through them.
 */
#include "objects/control/internals.h"
#include "tests/objects/control/box_support.h"

#include "zov/class.h"
#include "zov/legacy.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using zov_test::box_object;
using road = box_object::road;

class InternalsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        zov_internals_init();
    }
};

long class_count(const char *name_space)
{
    long n = 0;
    t_symbol **names = nullptr;
    class_namespace_getclassnames(gensym(name_space), &n, &names);
    // The name array is allocated for the caller. Only the count is wanted, so it is released at
    // once.
    sysmem_freeptr(names);
    return n;
}

TEST_F(InternalsTest, registers_each_family_once_under_its_names)
{
    struct row {
        const char *name_space;
        const char *name;
        const char *aliased; // the class an alias copies, or null
    };
    const row rows[] = {
        {"box", "error", nullptr},     {"box", "+", nullptr},         {"box", "==", nullptr},
        {"box", "pack", nullptr},      {"box", "list", "pack"},       {"box", "print", nullptr},
        {"nobox", "printobj", nullptr}, {"box", "receive", nullptr},  {"box", "r", "receive"},
        {"box", "route", nullptr},     {"box", "routepass", "route"}, {"box", "messfilt", nullptr},
        {"box", "select", nullptr},    {"box", "send", nullptr},      {"box", "s", "send"},
        {"nobox", "through", nullptr}, {"box", "trigger", nullptr},   {"box", "t", "trigger"},
        {"box", "unpack", nullptr},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.name_space) + " " + r.name);
        t_class *c = class_findbyname(gensym(r.name_space), gensym(r.name));
        ASSERT_NE(c, nullptr);
        // An alias is a class entry of its own, marked by a flag, and it shares the constructor
        // function of the class it copies. For example "t" must lead to the constructor of
        // "trigger".
        EXPECT_EQ((c->c_flags & CLASS_FLAG_ALIAS) != 0, r.aliased != nullptr);
        if (r.aliased) {
            EXPECT_EQ(c->c_newmess->m_fun, class_findbyname(gensym("box"), gensym(r.aliased))->c_newmess->m_fun);
        }
    }

    // The counts are taken after the suite's own initialisation, so any name that a second call
    // registers would raise them.
    const long boxes = class_count("box");
    const long internal = class_count("nobox");
    zov_internals_init();
    EXPECT_EQ(class_count("box"), boxes);
    EXPECT_EQ(class_count("nobox"), internal);
}

TEST_F(InternalsTest, new_object_receiver_answers_the_legacy_constructors_in_order)
{
    const std::vector<std::string> legacy = {"f", "float", "select", "sel", "fswap", "swap", "unpack"};
    std::vector<std::string> found;
    t_class *c = object_class(g_zov_qnewobj);
    // The first entry of the list is skipped, and an entry without a symbol ends it.
    for (messlist *m = c->c_messlist + 1; m->m_sym; ++m) {
        if (std::find(legacy.begin(), legacy.end(), m->m_sym->s_name) != legacy.end())
            found.push_back(m->m_sym->s_name);
    }
    // Comparing whole lists makes a missing, repeated or swapped name fail.
    EXPECT_EQ(found, legacy);
}

TEST_F(InternalsTest, legacy_names_make_objects_of_the_box_classes)
{
    struct row {
        const char *name;
        const char *args;
        const char *classname;
        long outlets;
    };
    // A select has one outlet for each value and one more for input that matches none, so "1 2"
    // gives three. An unpack has one for each argument.
    const row rows[] = {
        {"sel", "1 2", "select", 3},
        {"select", "1 2", "select", 3},
        {"unpack", "0 0 0", "unpack", 3},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        box_object x(r.name, r.args, road::legacy);
        ASSERT_NE(x.get(), nullptr);
        // The object carries the name of the box class, so "sel" must report "select".
        EXPECT_EQ(object_classname(x.get()), gensym(r.classname));
        EXPECT_EQ(x.outlets(), r.outlets);
    }
    box_object sel("sel", "1 2", road::legacy);
    // 2 is the second value, so its bang leaves outlet 1.
    sel.send(0, "int", {zov_test::L(2)});
    EXPECT_EQ(box_object::take(), (std::vector<std::string>{"out1 bang"}));
}

}
