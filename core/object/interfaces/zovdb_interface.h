// The file-database table of the core-to-application interface. Until the
// application registers a table the built-in answers stand: nothing is
// recorded, removefile answers non-zero (nothing to remove), and the
// database's own path form is the text itself.
#pragma once

#include "zov/types.h"

struct atomarray;
struct dictionary;

// Operations only; the slot order is shared with the application and fixed.
class interface_zovdb {
public:
    // 0 when added; the record id is written when id is not null.
    virtual long zovdb_addfile(const char *pathname, t_atom_long *id) = 0;
    virtual void *zovdb_addfolder(short path) = 0;
    // Nested: each call with 0 needs one with non-zero to undo it.
    virtual void zovdb_enablenotifications(long on) = 0;
    // Writes the path in the database's form (2,048 bytes) and answers it.
    virtual char *zovdb_pathname_conform(const char *pathname, char *out) = 0;
    virtual long zovdb_removefile(const char *pathname) = 0;
    virtual void zovdb_removefolder(short path) = 0;
    virtual void zovdb_transaction_start() = 0;
    virtual void zovdb_transaction_end() = 0;
    virtual void zovdb_update_setready(long ready) = 0;
    virtual long zovdb_user_singleton_import(atomarray *paths) = 0;
    virtual void zovdb_user_singleton_add(const char *pathname) = 0;
    virtual void zovdb_user_singleton_remove(const char *pathname) = 0;
    virtual bool zovdb_user_singleton_exists(const char *pathname) = 0;
    virtual atomarray *zovdb_user_singleton_getall() = 0;
    virtual t_object *zovdb_getlistener() = 0;
    virtual long zovdb_search(dictionary *query, dictionary *result) = 0;

protected:
    // Tables are static objects of the application, never deleted through here.
    ~interface_zovdb() = default;
};

extern "C" {

// Registers a table; null puts the built-in one back.
ZOV_API void set_zovdb_interface(interface_zovdb *table);
// The registered table, or the built-in one; never null.
ZOV_API interface_zovdb *get_zovdb_interface(void);
// The kernel's own answers, for a table that has no better one yet.
ZOV_API interface_zovdb *zovdb_builtin_interface(void);

ZOV_API long interface_zovdb_addfile(const char *pathname, t_atom_long *id);
ZOV_API void *interface_zovdb_addfolder(short path);
ZOV_API void interface_zovdb_enablenotifications(long on);
ZOV_API char *interface_zovdb_pathname_conform(const char *pathname, char *out);
ZOV_API long interface_zovdb_removefile(const char *pathname);
ZOV_API void interface_zovdb_removefolder(short path);
ZOV_API void interface_zovdb_transaction_start(void);
ZOV_API void interface_zovdb_transaction_end(void);
ZOV_API void interface_zovdb_update_setready(long ready);
ZOV_API long interface_zovdb_user_singleton_import(atomarray *paths);
ZOV_API void interface_zovdb_user_singleton_add(const char *pathname);
ZOV_API void interface_zovdb_user_singleton_remove(const char *pathname);
ZOV_API bool interface_zovdb_user_singleton_exists(const char *pathname);
ZOV_API atomarray *interface_zovdb_user_singleton_getall(void);
ZOV_API t_object *interface_zovdb_getlistener(void);
ZOV_API long interface_zovdb_search(dictionary *query, dictionary *result);

}
