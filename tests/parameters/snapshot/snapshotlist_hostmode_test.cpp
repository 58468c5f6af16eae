// The snapshot list inside a host program (target flag 0x08): a program of
// its own, since the target flags are set once per process.
#include "parameters/snapshotlist.h"

#include "parameters/snapshot/snapshot_file.h"

#include "support/kernel_fixture.h"
#include "support/snapshot_dicts.h"
#include "support/snapshot_owner.h"
#include "support/temp_home.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/parameter.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

namespace {

using zov_test::snapshot_owner;

// The "value" of the payload in the owner's value (its momentary snapshot).
long momentary_value(snapshot_owner *o)
{
    long ac = 0;
    t_atom *av = nullptr;
    snapshotlist_getvalueof(zov_test::snapshot_owner_list(o), &ac, &av);
    if (ac < 1)
        return -1;
    auto *m = static_cast<t_dictionary *>(atom_getobj(av));
    t_snapshotreader *r = snapshotreader_from_dictionary(m);
    t_dictionary *payload = nullptr;
    snapshotreader_getpayload(r, &payload);
    t_atom_long v = -1;
    dictionary_getlong(payload, gensym("value"), &v);
    object_free(payload);
    snapshotreader_free(r);
    object_free(m);
    sysmem_freeptr(av);
    return static_cast<long>(v);
}

// The host keeps the state: a change of the owner's state reaches the list
// only when the owner's class keeps no cached value of its own.
TEST(SnapshotListHostMode, a_change_drops_the_cached_value_only_for_a_class_without_blob_cache)
{
    zov_test::kernel_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME | ZOV_TARGET_ZFD);
    zov_test::temp_home home;
    zov_test::make_user_folder(home);
    struct row {
        const char *what;
        long info; // the class's "parameter_noblobcache", -1 undeclared
        long seen; // the value after the change
    };
    for (const row &r : {row{"undeclared", -1, 9}, row{"declared 0", 0, 9}, row{"declared 1", 1, 10}}) {
        SCOPED_TRACE(r.what);
        snapshot_owner *o = zov_test::snapshot_owner_new();
        if (r.info >= 0) {
            t_atom a;
            atom_setlong(&a, r.info);
            ASSERT_EQ(class_parameter_setinfo(object_class(&o->ob), 38, 1, &a), ERR_NONE);
        }
        o->value = 9;
        EXPECT_EQ(momentary_value(o), 9);
        o->value = 10;
        snapshotlist_devalidate_snapshot(zov_test::snapshot_owner_list(o));
        EXPECT_EQ(momentary_value(o), r.seen);
        EXPECT_EQ(object_attr_getlong(&o->ob, gensym("snapshotvalid")), 1) << "always valid in the host";
        zov_test::snapshot_owner_free(o);
    }
}

}
