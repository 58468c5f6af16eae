// "buildtohandle": the application leaves the handle alone; the plug-in
// library writes the patcher and its dependencies as a collective into a new
// memory handle, read back here.
#include "app/plugin/plugin_build.h"
#include "app/interfaces/interfaces.h"
#include "core/object/interfaces/jpatcher_interface.h"
#include "core/path/collectives/xpcoll.h"
#include "database/dependency_list.h"
#include "support/kernel_fixture.h"
#include "support/patcher_fixture.h"
#include "ui/editing/dependencies/dependency_cache.h"
#include "ui/editing/dependencies/patcher_dependencies.h"
#include "ui/newobj/jnewobj.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysfile.h"
#include "zov/sysmem.h"
#include "zov/xpcoll.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

long build(t_object *patcher, t_handle *out, long flag, void *lowpriority)
{
    return static_cast<long>(reinterpret_cast<t_ptr_int>(
        object_method(patcher, S("buildtohandle"), out, reinterpret_cast<void *>(flag), lowpriority)));
}

// The entries of the collective in the handle, as "name type-flags".
std::vector<std::string> entries_of(t_handle h)
{
    t_filehandle f = nullptr;
    if (sysfile_openhandle(h, 0, &f))
        return {"(not readable)"};
    t_xpcoll *read = xpcoll_opensysfile("memfile", xp_tag("zv@c"), f, 0, 0, nullptr);
    if (!read)
        return {"(no collective)"};
    std::vector<std::string> names;
    for (t_xpcentry *e : *read->c_entries)
        names.push_back(std::string(e->e_name->s_name) + (e->e_type == xp_tag("JSON") ? " JSON" : " other") + " " +
                        std::to_string(e->e_flags));
    xpcoll_free(read);
    return names;
}

class buildtohandle_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init_editor(); }
    void SetUp() override
    {
        jnewobj_initclass();
        dependencylist_initclass();
        set_jpatcher_interface(zovapp_jpatcher_table());
        object_attr_setsym(p.patcher(), S("title"), S("device"));
    }
    void TearDown() override
    {
        set_jpatcher_interface(nullptr);
        jpatcher_cleardependencylist(p.patcher());
    }

    zov_test::patcher_fixture p;
};

// One program is either build: the application's answer comes first, then
// the switch goes on as the plug-in library's load would turn it.
TEST_F(buildtohandle_test, the_application_answers_0_and_the_plugin_builds_the_patcher_alone)
{
    ASSERT_EQ(zov_plugin_build(), 0);
    t_handle untouched = reinterpret_cast<t_handle>(&untouched);
    t_handle out = untouched;
    EXPECT_EQ(build(p.patcher(), &out, 0, nullptr), 0);
    EXPECT_EQ(out, untouched);

    zov_plugin_build_set("");
    out = nullptr;
    EXPECT_EQ(build(p.patcher(), &out, 0, nullptr), 0);
    ASSERT_NE(out, nullptr);
    EXPECT_GT(sysmem_handlesize(out), 0);
    EXPECT_EQ(entries_of(out), std::vector<std::string>{"device JSON 17"});
    sysmem_freehandle(out);

    // The low-priority pointer marks the build low-priority: the collective
    // gets the marker entry too.
    out = nullptr;
    int low = 1;
    EXPECT_EQ(build(p.patcher(), &out, 1, &low), 0);
    ASSERT_NE(out, nullptr);
    const std::vector<std::string> names = entries_of(out);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "device JSON 17");
    EXPECT_EQ(names[1].rfind("fff888aaakkkeee other", 0), 0u) << names[1];
    sysmem_freehandle(out);
}

} // namespace
