// The file database: its files, schema, user database, write lock, the
// reader/writer protocol of its handles, its states and lifecycle, and the
// folder queue handed to the crawl. Every entry point answers its neutral
// value unless the target flags hold 0x01 and not 0x20 (the runtime
// target makes no locks).
#pragma once

#include "zov/db.h"

#include <atomic>
#include <string>
#include <vector>

// A folder queued for the crawl.
struct zovdb_folder_request {
    short path;
    long flags;          // bit 0: project set; bit 1: every sub-folder too
    t_symbol *project;
    t_symbol *kind;
    t_symbol *package;
    t_object *owner;
};

// Shared with the crawl and the things: plain flags polled between units.
struct zovdb_run_flags {
    std::atomic<char> ready{0};
    std::atomic<char> freeing{0};
    std::atomic<char> initial_build{0};
    std::atomic<char> zovdb_canwrite{0};
    std::atomic<char> userdb_canwrite{0};
    std::atomic<char> update_ready{0};
    std::atomic<char> kill_update{0};
    std::atomic<char> kill_worker{0};
    std::atomic<char> droponquit{0};
};
zovdb_run_flags &zovdb_flags(void);

// 0x01 without 0x20.
bool zovdb_gate(void);
// The update-start text, "\n" ended; set by zovdb_update and zovdb_addfile.
std::string zovdb_update_datetime(void);
void zovdb_update_datetime_set(void);

extern "C" {

void zovdb_startup(void);
void zovdb_init(void);
void zovdb_new(void);
void zovdb_free(void);
void zovdb_update_setready(long ready);

t_database *zovdb_getdb_start_internal(long write);
void zovdb_getdb_stop(long write);
t_database *zovdb_getdb_start(void);
t_database *userdb_getdb_start(long write);
void userdb_getdb_stop(long write);

long zovdb_getready(void);
const char *zovdb_orvrepos(void);
void zovdb_transaction_start(void);
void zovdb_transaction_end(void);
void zovdb_transaction_flush(void);
long zovdb_update(void *arg);
long zovdb_reset(void);
void zovdb_drop(void);
void zovdb_finalize(void *ignored);
void zovdb_validate_db_paths(void);
void zovdb_flushorphans(void);
void zovdb_flushpackages(void);
void zovdb_flushstubs(void);
void zovdb_flushvolatile(void);
void zovdb_removefolder_recursive(short path, long recurse);
long zovdb_addfolder_ext(const zovdb_folder_request *request);
void zovdb_addfolder_ext_append(const zovdb_folder_request *request);
void zovdb_appendsnippets(void);

// Formatted into 4,096 bytes; the read side is taken for the call.
t_zov_err zovdb_query_nofb(t_db_result **result, const char *sql, ...) __attribute__((format(printf, 2, 3)));
t_zov_err zovdb_query_direct_nofb(t_db_result **result, const char *sql);
// Only when this copy may write; -1 else.
t_zov_err zovdb_query_insert_nofb(t_db_result **result, const char *sql, ...) __attribute__((format(printf, 2, 3)));
t_zov_err userdb_query(t_db_result **result, const char *sql, ...) __attribute__((format(printf, 2, 3)));
// One statement with bound values, never the factory index.
t_zov_err zovdb_query_bound_nofb(t_db_result **result, const char *sql, long count, const char *const *values);
t_zov_err userdb_query_bound(t_db_result **result, const char *sql, long count, const char *const *values);

}

// A file queued for the metadata pass.
struct zovdb_metadata_request {
    char filename[512];
    short path;
    uint32_t type;
    t_atom_long row_id;
};

// The folder and metadata queues: each taken whole under the one mutex, so
// that requests queued meanwhile start a new queue.
void zovdb_folder_queue_take(std::vector<zovdb_folder_request> &out);
void zovdb_metadata_queue_append(const zovdb_metadata_request &request);
void zovdb_metadata_queue_take(std::vector<zovdb_metadata_request> &out);
// Sets the worker qelem, made on first use.
void zovdb_worker_wake(void);
// For tests: the index file's full path, the worker and update threads'
// existence.
const char *zovdb_getfilepath(void);
bool zovdb_update_running(void);
bool zovdb_worker_running(void);
