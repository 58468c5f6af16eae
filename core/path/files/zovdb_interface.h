// The file database, reached through a table of forwarders that the
// database registers when it starts. Until then the built-in answers
// stand: 0, removefile non-zero (nothing to remove), and the database's
// own path form is the text itself.
#pragma once

#include "zov/types.h"

struct zovdb_interface {
    long (*addfile)(const char *pathname, long flags);
    long (*removefile)(const char *pathname);
    long (*addfolder)(short path);
    long (*removefolder)(short path);
    long (*enablenotifications)(long on);
    void (*pathname_conform)(const char *src, char *dst);
    long (*update_setready)(long ready);
    long (*user_singleton_add)(const char *pathname);
    long (*user_singleton_remove)(const char *pathname);
    long (*user_singleton_exists)(const char *pathname);
    long (*user_singleton_import)(t_object *paths);
    t_object *(*user_singleton_getall)(void);
    long (*transaction_start)(void);
    long (*transaction_end)(void);
};

extern "C" {

// Registers the database's table; null puts the built-in one back.
ZOV_API void zovdb_set_interface(const zovdb_interface *table);

ZOV_API long interface_zovdb_addfile(const char *pathname, long flags);
ZOV_API long interface_zovdb_removefile(const char *pathname);
ZOV_API long interface_zovdb_addfolder(short path);
ZOV_API long interface_zovdb_removefolder(short path);
ZOV_API long interface_zovdb_enablenotifications(long on);
ZOV_API void interface_zovdb_pathname_conform(const char *src, char *dst);
ZOV_API long interface_zovdb_update_setready(long ready);
ZOV_API long interface_zovdb_user_singleton_add(const char *pathname);
ZOV_API long interface_zovdb_user_singleton_remove(const char *pathname);
ZOV_API long interface_zovdb_user_singleton_exists(const char *pathname);
ZOV_API long interface_zovdb_user_singleton_import(t_object *paths);
ZOV_API t_object *interface_zovdb_user_singleton_getall(void);
ZOV_API long interface_zovdb_transaction_start(void);
ZOV_API long interface_zovdb_transaction_end(void);

}
