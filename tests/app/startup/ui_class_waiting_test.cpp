// The interface classes whose set-up waits for their names: at start each
// name is listed where its class would be, and setting every one of them up
// registers exactly the listed classes, in the listed places.
#include "app/interfaces/interfaces.h"
#include "app/startup/startup.h"

#include "core/object/classes/class.h"
#include "core/object/classes/class_stubs.h"
#include "core/object/instances/table_read.h"
#include "core/object/interfaces/zovcore_interface.h"

#include "support/kernel_fixture.h"
#include "zov/class.h"
#include "zov/hashtab.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> names_in(t_symbol *space)
{
    long n = 0;
    t_symbol **names = nullptr;
    std::vector<std::string> out;
    if (class_namespace_getclassnames(space, &n, &names) == ERR_NONE)
        for (long i = 0; i < n; ++i)
            out.push_back(names[i]->s_name);
    sysmem_freeptr(names);
    return out;
}

std::vector<std::string> waiting_in(t_symbol *space)
{
    std::vector<std::string> out;
    hashtab *table = class_namespace_table(space);
    for (const std::string &name : names_in(space)) {
        void *value = nullptr;
        if (table_read(table, gensym(name.c_str()), &value) && class_stub_is(value))
            out.push_back(name);
    }
    return out;
}

TEST(ui_class_waiting, each_waiting_set_up_registers_the_classes_listed_in_their_places)
{
    zov_test::kernel_init_editor();
    zovcore_set_interface(zovapp_zovcore_interface_table());
    jpatcher_api_init();
    // Nothing looked the waiting names up yet.
    EXPECT_FALSE(waiting_in(gensym("box")).empty());
    for (const char *name : {"box", "nobox"}) {
        t_symbol *space = gensym(name);
        std::vector<std::string> before = names_in(space);
        ASSERT_NE(class_namespace_fromsym(space), nullptr);
        EXPECT_TRUE(waiting_in(space).empty()) << name;
        EXPECT_EQ(names_in(space), before) << name;
    }
}

} // namespace
