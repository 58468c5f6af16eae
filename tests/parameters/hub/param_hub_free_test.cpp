// A hub freed with its patcher frees the list of records it gathered, not
// only the records in it. The frees are seen through the link's wrapping of
// object_free and freeobject.
#include "parameters/hub/param_hub.h"
#include "parameters/record/param_object.h"

#include "parameters/parameter_hub.h"
#include "support/param_fakes.h"
#include "support/patcher_fixture.h"
#include "zov/attr.h"
#include "zov/object.h"
#include "zov/parameter.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

std::set<void *> *s_freed = nullptr;

}

extern "C" {
t_zov_err __real_object_free(void *x);
void __real_freeobject(t_object *x);

t_zov_err __wrap_object_free(void *x)
{
    if (s_freed)
        s_freed->insert(x);
    return __real_object_free(x);
}

void __wrap_freeobject(t_object *x)
{
    if (s_freed)
        s_freed->insert(x);
    __real_freeobject(x);
}
}

namespace {

using namespace zov_test;

TEST(param_hub_free, the_gathered_list_goes_with_the_hub_of_a_freed_patcher)
{
    for (bool with_record : {true, false}) {
        auto p = std::make_unique<patcher_fixture>();
        if (with_record) {
            t_object *record = &param_record(param_owner(p->patcher()))->ob;
            object_attr_setsym(record, gensym("parameter_longname"), gensym("gain"));
        }
        auto *hub = reinterpret_cast<t_param_hub *>(parameter_get_hub_for_patcher(p->patcher(), 1));
        ASSERT_NE(hub, nullptr);
        param_hub_gatherandswap(hub);
        ASSERT_NE(hub->current, nullptr);
        void *records = hub->current->records;
        ASSERT_NE(records, nullptr);
        std::set<void *> freed;
        s_freed = &freed;
        p.reset();
        s_freed = nullptr;
        EXPECT_EQ(freed.count(records), 1u) << "with a record: " << with_record;
    }
}

}
