/*
 * Exercises the hub object that a patcher hands out on request, both through the lookup call and
 * through messages sent by symbol. The tests each take a hub from a patcher_fixture of their own,
 * then look at what it answers, how its notifications reach the patcher and what it adds to a
 * dictionary being saved.
 */
#include "parameters/parameter_hub.h"

#include "core/object/messages/dispatch.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/attr.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>


namespace {

using zov_test::patcher_fixture;

TEST(parameter_hub_test, made_only_when_asked_and_then_kept)
{
    patcher_fixture p;
    t_object *po = p.patcher();
    // Asking with 0 has to come before the first call with 1: once a hub exists, 0 returns it too,
    // as the last check shows.
    EXPECT_EQ(parameter_get_hub_for_patcher(po, 0), nullptr);
    EXPECT_EQ(parameter_get_hub_for_patcher(nullptr, 1), nullptr);
    t_object *hub = parameter_get_hub_for_patcher(po, 1);
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(parameter_get_hub_for_patcher(po, 1), hub);
    EXPECT_EQ(parameter_get_hub_for_patcher(po, 0), hub);
    // Messages the patcher model sends every hub are answered; nothing is
    // gathered before the first gather.
    EXPECT_EQ(object_method(hub, gensym("hasparameters")), nullptr);
    EXPECT_EQ(object_method(hub, gensym("has_gathered")), nullptr);
    for (const char *m : {"logdeletions", "prunedeletions", "quicksetup", "backtodefault"})
        EXPECT_NE(zgetfn(hub, gensym(m)), nullptr) << m;
}

TEST(parameter_hub_test, the_patcher_hears_its_hub)
{
    patcher_fixture p;
    t_object *hub = parameter_get_hub_for_patcher(p.patcher(), 1);
    ASSERT_NE(hub, nullptr);
    // A changed parameter value makes the patcher's current snapshot invalid.
    object_attr_setlong(p.patcher(), gensym("snapshotvalid"), 1);
    // The flag was set to 1 just before, so the 0 read back can only come from this notification
    // travelling from hub to patcher.
    object_notify(hub, gensym("param_valuechanged"), reinterpret_cast<void *>(1));
    EXPECT_EQ(object_attr_getlong(p.patcher(), gensym("snapshotvalid")), 0);
}

TEST(parameter_hub_test, writes_no_parameters_entry_without_records)
{
    patcher_fixture p;
    t_object *hub = parameter_get_hub_for_patcher(p.patcher(), 1);
    t_dictionary *out = dictionary_new();
    // What a load handed the hub is for the loading records, not written back.
    t_dictionary *params = dictionary_new();
    // One real entry makes the check meaningful: "parameters" stays out even though the hub was
    // given something to restore.
    dictionary_appendlong(params, gensym("gain"), 4);
    object_method(hub, gensym("restorefromdictionary"), params);
    object_free(params);
    object_method(hub, gensym("appendtodictionary"), out);
    EXPECT_FALSE(dictionary_hasentry(out, gensym("parameters")));
    object_free(out);
}

}
