// A file database that keeps the user's single files in a set; registered
// for the life of the object, every other answer the built-in one.
#pragma once

#include "core/object/interfaces/zovdb_interface.h"

#include <set>
#include <string>

namespace zov_test {

class singleton_db final : public interface_zovdb {
public:
    singleton_db()
    {
        singles().clear();
        set_zovdb_interface(this);
    }
    ~singleton_db() { set_zovdb_interface(nullptr); }
    singleton_db(const singleton_db &) = delete;
    singleton_db &operator=(const singleton_db &) = delete;

    // The absolute paths of the single files recorded.
    static std::set<std::string> &singles()
    {
        static std::set<std::string> paths;
        return paths;
    }

    long zovdb_addfile(const char *p, t_atom_long *id) override { return b()->zovdb_addfile(p, id); }
    void *zovdb_addfolder(short path) override { return b()->zovdb_addfolder(path); }
    void zovdb_enablenotifications(long on) override { b()->zovdb_enablenotifications(on); }
    char *zovdb_pathname_conform(const char *p, char *out) override { return b()->zovdb_pathname_conform(p, out); }
    long zovdb_removefile(const char *) override { return 0; }
    void zovdb_removefolder(short path) override { b()->zovdb_removefolder(path); }
    void zovdb_transaction_start() override {}
    void zovdb_transaction_end() override {}
    void zovdb_update_setready(long ready) override { b()->zovdb_update_setready(ready); }
    long zovdb_user_singleton_import(atomarray *paths) override { return b()->zovdb_user_singleton_import(paths); }
    void zovdb_user_singleton_add(const char *p) override { singles().insert(p); }
    void zovdb_user_singleton_remove(const char *p) override { singles().erase(p); }
    bool zovdb_user_singleton_exists(const char *p) override { return singles().count(p) != 0; }
    atomarray *zovdb_user_singleton_getall() override { return nullptr; }
    t_object *zovdb_getlistener() override { return nullptr; }
    long zovdb_search(dictionary *q, dictionary *r) override { return b()->zovdb_search(q, r); }

private:
    static interface_zovdb *b() { return zovdb_builtin_interface(); }
};

}
