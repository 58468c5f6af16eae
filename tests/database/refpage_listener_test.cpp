// In the editing target with the file database, the class-information
// provider listens to the database and forgets its cache on each update.
#include "database/refpage.h"

#include "support/forwarding_db.h"
#include "support/kernel_fixture.h"
#include "zov/hashtab.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

namespace {

// The database's table with a listener of its own; every other answer the built-in one.
class listening_db final : public zov_test::forwarding_db {
public:
    explicit listening_db(t_object *listener) : listener_(listener) {}

    t_object *zovdb_getlistener() override { return listener_; }

private:
    t_object *listener_;
};

TEST(refpage_listener, provider_follows_the_database_listener_in_the_editor)
{
    zov_test::kernel_init(ZOV_TARGET_EDITOR);
    auto *listener = static_cast<t_object *>(object_new(gensym("nobox"), gensym("hashtab")));
    ASSERT_NE(listener, nullptr);
    listening_db db(listener);
    object_refpage_init();
    t_classinfo_provider *p = classinfo_provider_instance();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->listener, listener);

    hashtab_storelong(p->cache, gensym("cached"), 1);
    object_notify(listener, gensym("update"), nullptr);
    EXPECT_EQ(hashtab_getsize(p->cache), 0);

    // The listener going away detaches the provider.
    object_free(listener);
    EXPECT_EQ(p->listener, nullptr);
    object_refpage_free();
}

}
