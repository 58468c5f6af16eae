// A hub freed with its patcher frees the list of records it gathered, not
// only the records in it. The frees are seen through the link's wrapping of
// object_free and freeobject.
#include "parameters/hub/param_hub.h"
#include "parameters/record/param_object.h"

#include "parameters/parameter_hub.h"
#include "support/interpose.h"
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

// The program's own object_free and freeobject see every object the hub frees,
// then free it through the kernel's.
extern "C" {
t_zov_err object_free(void *x)
{
    if (s_freed)
        s_freed->insert(x);
    static const auto real = zov_test::next_definition(&object_free, "object_free");
    return real(x);
}

void freeobject(t_object *x)
{
    if (s_freed)
        s_freed->insert(x);
    static const auto real = zov_test::next_definition(&freeobject, "freeobject");
    real(x);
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
