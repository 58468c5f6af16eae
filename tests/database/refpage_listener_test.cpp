// In the editing target with the file database, the class-information
// provider listens to the database and forgets its cache on each update.
#include "database/refpage.h"

#include "core/object/interfaces/zovdb_interface.h"
#include "support/kernel_fixture.h"
#include "zov/hashtab.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

namespace {

// The database's table with a listener of its own; every other answer the built-in one.
class listening_db final : public interface_zovdb {
public:
    explicit listening_db(t_object *listener) : listener_(listener) { set_zovdb_interface(this); }
    ~listening_db() { set_zovdb_interface(nullptr); }
    listening_db(const listening_db &) = delete;
    listening_db &operator=(const listening_db &) = delete;

    long zovdb_addfile(const char *p, t_atom_long *id) override { return b()->zovdb_addfile(p, id); }
    void *zovdb_addfolder(short path) override { return b()->zovdb_addfolder(path); }
    void zovdb_enablenotifications(long on) override { b()->zovdb_enablenotifications(on); }
    char *zovdb_pathname_conform(const char *p, char *out) override { return b()->zovdb_pathname_conform(p, out); }
    long zovdb_removefile(const char *p) override { return b()->zovdb_removefile(p); }
    void zovdb_removefolder(short path) override { b()->zovdb_removefolder(path); }
    void zovdb_transaction_start() override {}
    void zovdb_transaction_end() override {}
    void zovdb_update_setready(long ready) override { b()->zovdb_update_setready(ready); }
    long zovdb_user_singleton_import(atomarray *paths) override { return b()->zovdb_user_singleton_import(paths); }
    void zovdb_user_singleton_add(const char *p) override { b()->zovdb_user_singleton_add(p); }
    void zovdb_user_singleton_remove(const char *p) override { b()->zovdb_user_singleton_remove(p); }
    bool zovdb_user_singleton_exists(const char *p) override { return b()->zovdb_user_singleton_exists(p); }
    atomarray *zovdb_user_singleton_getall() override { return b()->zovdb_user_singleton_getall(); }
    t_object *zovdb_getlistener() override { return listener_; }
    long zovdb_search(dictionary *q, dictionary *r) override { return b()->zovdb_search(q, r); }

private:
    static interface_zovdb *b() { return zovdb_builtin_interface(); }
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
