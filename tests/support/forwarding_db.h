// A file-database table that hands every entry to the built-in one, so a
// test overrides only the entries it cares about. Registered for the life
// of the object.
#pragma once

#include "core/object/interfaces/zovdb_interface.h"

namespace zov_test {

// Registers itself when built and passes each call straight to the built-in table through b(),
// keeping no state of its own. A derived test class replaces single entries and can still reach
// the built-in behaviour by calling b() or the base version of the entry. Only one such object
// should be alive at a time: the destructor registers null, not the table that was set before.
class forwarding_db : public interface_zovdb {
public:
    // A call that arrives before a derived constructor has finished is forwarded, since the object
    // is still a plain forwarding_db here.
    forwarding_db() { set_zovdb_interface(this); }
    virtual ~forwarding_db() { set_zovdb_interface(nullptr); }
    // The registration holds this object's address, so a copy would never be the registered one.
    forwarding_db(const forwarding_db &) = delete;
    forwarding_db &operator=(const forwarding_db &) = delete;

    long zovdb_addfile(const char *p, t_atom_long *id) override { return b()->zovdb_addfile(p, id); }
    void *zovdb_addfolder(short path) override { return b()->zovdb_addfolder(path); }
    void zovdb_enablenotifications(long on) override { b()->zovdb_enablenotifications(on); }
    char *zovdb_pathname_conform(const char *p, char *out) override { return b()->zovdb_pathname_conform(p, out); }
    long zovdb_removefile(const char *p) override { return b()->zovdb_removefile(p); }
    void zovdb_removefolder(short path) override { b()->zovdb_removefolder(path); }
    void zovdb_transaction_start() override { b()->zovdb_transaction_start(); }
    void zovdb_transaction_end() override { b()->zovdb_transaction_end(); }
    void zovdb_update_setready(long ready) override { b()->zovdb_update_setready(ready); }
    long zovdb_user_singleton_import(atomarray *paths) override { return b()->zovdb_user_singleton_import(paths); }
    void zovdb_user_singleton_add(const char *p) override { b()->zovdb_user_singleton_add(p); }
    void zovdb_user_singleton_remove(const char *p) override { b()->zovdb_user_singleton_remove(p); }
    bool zovdb_user_singleton_exists(const char *p) override { return b()->zovdb_user_singleton_exists(p); }
    atomarray *zovdb_user_singleton_getall() override { return b()->zovdb_user_singleton_getall(); }
    t_object *zovdb_getlistener() override { return b()->zovdb_getlistener(); }
    long zovdb_search(dictionary *q, dictionary *r) override { return b()->zovdb_search(q, r); }

protected:
    // Asks for the built-in table and not the registered one, which is this object and would call
    // itself without end.
    static interface_zovdb *b() { return zovdb_builtin_interface(); }
};

}
