/*
 * Owns the handles of the file index, the user's database and a read-only fallback, and takes the
 * index from opening through update to shut-down. zovdb_new opens it and calls zovdb_update, which
 * settles the schema, runs the configuration pass and starts the update thread. While the index is
 * not ready, zovdb_getdb_start hands out the fallback; the _nofb calls reach only the index
 * itself. The read side of a side_lock guards the handle, not the rows: statements that write run
 * under it too, and the write side is for opening, replacing or closing a handle.
 */
#include "database/index/zovdb.h"

#include "database/index/zovdb_config.h"
#include "database/index/zovdb_crawl.h"
#include "database/index/zovdb_things.h"
#include "database/index/zovdb_user.h"
#include "database/packages/packages.h"
#include "ui/editing/snippets/patcher_snippets.h"
#include "ui/newobj/substitute.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "core/object/messages/dispatch.h"
#include "core/path/files/fileformat.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/fileformat.h"
#include "zov/hashtab.h"
#include "zov/kernel.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/qelem.h"
#include "zov/sched.h"
#include "zov/symbol.h"

#include <cctype>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// read_schema_state compares this with the version stored in the file and has the file rebuilt
// when they differ. A change to the index tables below reaches existing files only with a new
// value here.
constexpr const char *k_version = "9.0.4a";
// SQLite applies encoding and page_size at once only to a database that is still empty, so these
// run before the first CREATE TABLE. The cache size counts pages: 8192 pages of 16384 bytes make
// 128 MiB.
constexpr const char *k_pragmas = "PRAGMA encoding = 'UTF-8'; PRAGMA cache_size = 8192; PRAGMA page_size = 16384; ";
// ON CONFLICT REPLACE lets a plain INSERT of a known _key overwrite its value, so a version can be
// stored without looking for an old row.
constexpr const char *k_environment = "CREATE TABLE IF NOT EXISTS _environment ( _id\t\tINTEGER PRIMARY KEY NOT NULL, "
                                      "_key\t\tTEXT UNIQUE ON CONFLICT REPLACE, _value\tTEXT )";
constexpr const char *k_paths = "CREATE TABLE IF NOT EXISTS _paths ( _id\t\t\tINTEGER PRIMARY KEY NOT NULL, "
                                "_fullpath\t\tTEXT COLLATE NOCASE, _signature\t\tTEXT )";
constexpr const char *k_things =
    "CREATE TABLE IF NOT EXISTS _things (_id\t\t\tINTEGER PRIMARY KEY NOT NULL, _name\t\t\tTEXT COLLATE NOCASE, "
    "_filename\t\tTEXT COLLATE NOCASE, _path\t\t\tTEXT COLLATE NOCASE, _kind\t\t\tTEXT, _type\t\t\tTEXT, "
    "_typedesc\t\tTEXT, _package\t\tTEXT COLLATE NOCASE, _desc\t\t\tTEXT DEFAULT '', _tags\t\t\tTEXT, "
    "_text\t\t\tTEXT, _used\t\t\tINTEGER, _created\t\tTEXT, _modified\t\tTEXT, _added\t\t\tTEXT, "
    "_status\t\tTEXT, _aliasof\t\tTEXT, _refs\t\t\tTEXT, _filtertext\tTEXT, _meta\t\t\tTEXT, _icon\t\t\tTEXT )";
// This has no IF NOT EXISTS and would fail on a second run, so create_schema first looks the table
// up in sqlite_master.
constexpr const char *k_autocomplete =
    "CREATE VIRTUAL TABLE _autocomplete USING fts4(_id, _kind, _tags, _desc, tokenize=unicode61 \"separators=, \"); ";
constexpr const char *k_search =
    "CREATE VIRTUAL TABLE IF NOT EXISTS _search USING fts4( _desc, _digest, _filtertext, _kind, _name, _tags, "
    "notindexed=_kind, tokenize=porter \"separators=, \" );";
constexpr const char *k_rankfactors =
    "CREATE TABLE IF NOT EXISTS _rankFactors ( _id INTEGER PRIMARY KEY, _factor INTEGER DEFAULT 1 );";

constexpr const char *k_user_environment =
    "CREATE TABLE IF NOT EXISTS _environment ( _id\t\tINTEGER PRIMARY KEY NOT NULL, "
    "_key\t\tTEXT UNIQUE ON CONFLICT REPLACE, _value\t\tTEXT )";
// SQLite cannot add a UNIQUE rule to an existing column, so the rows move into a new table.
// Duplicates are deleted first, or the INSERT would fail: of rows 1 and 2 with the same path, row
// 1 stays.
constexpr const char *k_user_upgrade =
    "ALTER TABLE _singletons RENAME TO _singletons_bu; DELETE FROM _singletons_bu WHERE _id NOT IN (SELECT MIN(_id) "
    "_id FROM _singletons_bu GROUP BY _path); CREATE TABLE _singletons ( _id INTEGER PRIMARY KEY NOT NULL, _path "
    "TEXT UNIQUE COLLATE NOCASE); INSERT INTO _singletons(_id, _path) SELECT _id, _path FROM _singletons_bu; DROP "
    "TABLE _singletons_bu;";
constexpr const char *k_user_filemeta =
    "CREATE TABLE IF NOT EXISTS _filemeta ( _id\t\t\tINTEGER PRIMARY KEY NOT NULL, _name\t\t\tTEXT COLLATE NOCASE, "
    "_filename\t\tTEXT COLLATE NOCASE, _package\t\tTEXT COLLATE NOCASE, _kind\t\t\tTEXT, _tags\t\t\tTEXT, "
    "_project\t\tTEXT COLLATE NOCASE )";
constexpr const char *k_user_singletons = "CREATE TABLE IF NOT EXISTS _singletons ( _id\t\t\tINTEGER PRIMARY KEY NOT "
                                          "NULL, _path\t\t\tTEXT UNIQUE COLLATE NOCASE )";
constexpr const char *k_user_validated =
    "CREATE TABLE IF NOT EXISTS _validatedexterns ( _id\t\tINTEGER PRIMARY KEY NOT NULL, _path\t\tTEXT UNIQUE NOT "
    "NULL COLLATE NOCASE, _moddate\tTEXT NOT NULL )";

constexpr size_t k_query_size = 4096;

// Readers are let in while a writer waits: a thread that holds the read
// side may take it again (the update thread holds it for its whole pass).
class rw_lock {
public:
    void lock_shared()
    {
        std::unique_lock<std::mutex> l(m_);
        cv_.wait(l, [this] { return !writer_; });
        ++readers_;
    }
    void unlock_shared()
    {
        std::lock_guard<std::mutex> l(m_);
        // Only the last reader to leave can make a writer's condition true, so the others wake
        // nobody.
        if (--readers_ == 0)
            cv_.notify_all();
    }
    // New readers are let in during the wait, so a writer gets its turn only when no reader is
    // left. A thread that has the write side must not ask for either side again: it would wait for
    // itself.
    void lock()
    {
        std::unique_lock<std::mutex> l(m_);
        cv_.wait(l, [this] { return !writer_ && readers_ == 0; });
        writer_ = true;
    }
    void unlock()
    {
        std::lock_guard<std::mutex> l(m_);
        writer_ = false;
        cv_.notify_all();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    int readers_ = 0;
    bool writer_ = false;
};

// Each count rises after the lock is had and falls before it is given back, so it never exceeds
// the real number of holders. give needs the argument that take had, or the wrong side is
// released.
struct side_lock {
    rw_lock lock;
    std::atomic<int> readers{0};
    std::atomic<int> writers{0};
    void take(long write)
    {
        if (write) {
            lock.lock();
            ++writers;
        } else {
            lock.lock_shared();
            ++readers;
        }
    }
    void give(long write)
    {
        if (write) {
            --writers;
            lock.unlock();
        } else {
            --readers;
            lock.unlock_shared();
        }
    }
};

zovdb_run_flags s_flags;
bool s_inited = false;
t_database *s_zovdb = nullptr;
t_database *s_userdb = nullptr;
// Opened on demand by zovdb_getdb_start under s_fallback_mutex, then kept until zovdb_free.
t_database *s_fallbackdb = nullptr;
// The lock databases stay open for the whole run, because closing one gives up its lock and with
// it the sole right to write.
t_database *s_lockdb_zovdb = nullptr;
t_database *s_lockdb_userdb = nullptr;
t_db_view *s_dbview = nullptr;
side_lock *s_zovdb_rwlock = nullptr;
side_lock *s_userdb_rwlock = nullptr;
std::mutex s_fallback_mutex;
// The answer of the latest lock attempt. A rebuild opens the index again and takes this value, as
// this copy already holds the lock.
bool s_lock_answer = false;
t_symbol *s_sym_zovdb = nullptr;
t_symbol *s_sym_userdb = nullptr;
t_symbol *s_sym_dbpath = nullptr;
t_symbol *s_sym_fallback_dbpath = nullptr;
std::string s_userdb_path;
char s_zovdb_filename[512];

std::mutex s_datetime_mutex;
std::string s_update_datetime;

std::thread s_update_thread;
std::atomic<bool> s_update_running{false};
std::thread s_worker_thread;
std::atomic<bool> s_worker_running{false};

// Guards both request lists and the creation of s_qelem_worker. It is held only for these short
// steps, not while folders are read or queries run.
std::mutex s_queue_mutex;
std::vector<zovdb_folder_request> s_added_folders;
std::vector<zovdb_metadata_request> s_metadata_scheduled;
t_qelem *s_qelem_worker = nullptr;

t_symbol *ready_symbol()
{
    static t_symbol *const s = gensym("###ZOV_DB_READY###");
    return s;
}

// Besides the flag, the symbol gets a non-null s_thing, so the state can also be found by name.
// The 1 is a mere mark and must not be used as an object.
void set_ready()
{
    s_flags.ready = 1;
    ready_symbol()->s_thing = reinterpret_cast<void *>(1);
}

// vsnprintf answers the length the whole text needs, so 4095 fits and 4096 or more means it was
// cut. A cut statement is refused, since it could still be valid SQL with a wider effect, such as
// a DELETE that lost the end of its WHERE.
bool format(char *buf, const char *fmt, va_list ap)
{
    const int n = std::vsnprintf(buf, k_query_size, fmt, ap);
    if (n < 0 || static_cast<size_t>(n) >= k_query_size) {
        cpost("DB: Query Overrun!\n");
        return false;
    }
    return true;
}

// The folder "Database" of the application's support folder, made when
// missing; 0 when it cannot be had.
short database_folder()
{
    const short support = path_appsupport_zovfolder();
    if (!support)
        return 0;
    short folder = 0;
    if (path_getpath(support, "Database", &folder) == 0 && folder)
        return folder;
    if (path_createfolder(support, "Database", &folder) == 0)
        return folder;
    return 0;
}

// Builds the name from the application's folder and file, so that copies in different folders use
// different indexes. The folder "Disk:/Apps/Zov" with the file "Zov" gives
// "disk--apps-zov-zov.x64.zovdb"; separators are replaced because the whole must be a single file
// name.
std::string index_file_name()
{
    char app[MAX_PATH_CHARS] = "";
    path_topathname(path_getapppath(), "", app);
    std::string name = app;
    name += "-";
    char file[512];
    std::snprintf(file, sizeof file, "%s", path_getappfilename() ? path_getappfilename() : "");
    const uint32_t appl = 0x4150504c; // 'APPL'
    fileformat_stripsuffix(file, &appl, 1);
    name += file;
    for (char &c : name)
        if (c == '/' || c == ':' || c == '\\')
            c = '-';
    name += ".x64.zovdb";
    // The cast keeps bytes above 127 within the range that tolower accepts; a negative char would
    // be undefined behaviour.
    for (char &c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// Derives the name and file of the lock database: "__userdb__" with "userdata.zovdb" gives
// "__userdb_lock__" and "userdata_lock.zovdb". Names other than the two known ones are refused.
bool lock_names(t_symbol *dbname, const char *file, std::string &lockname, std::string &lockfile)
{
    if (dbname != s_sym_zovdb && dbname != s_sym_userdb)
        return false;
    std::string n = dbname->s_name;
    while (!n.empty() && n.back() == '_')
        n.pop_back();
    lockname = n + "_lock__";
    std::string f = file;
    const size_t at = f.find(".zovdb");
    lockfile = (at == std::string::npos ? f : f.substr(0, at)) + "_lock.zovdb";
    return true;
}

// Leaves the exclusive lock held by the lock database until shut-down;
// a second running copy finds it taken at once.
bool verify_canwrite(t_symbol *dbname, const char *file, t_database **handle)
{
    std::string lockname, lockfile;
    if (!lock_names(dbname, file, lockname, lockfile)) {
        warn("unknown db submitted for write verification");
        return false;
    }
    t_database **slot = dbname == s_sym_zovdb ? &s_lockdb_zovdb : &s_lockdb_userdb;
    // The lock is tried only while the slot is empty; with a handle there, the remembered answer
    // stands.
    if (!*slot) {
        s_lock_answer = false;
        if (db_open(gensym(lockname.c_str()), lockfile.c_str(), slot) == 0) {
            object_attr_setchar(*slot, gensym("quiet"), 1);
            // With a busy timeout of 0, BEGIN IMMEDIATE fails at once on a held lock instead of
            // waiting for the other copy to quit.
            db_query(*slot, nullptr, "PRAGMA busy_timeout=0");
            if (db_query(*slot, nullptr, "BEGIN IMMEDIATE") == 0) {
                // In exclusive locking mode SQLite keeps its file lock after COMMIT; in normal
                // mode the COMMIT below would let it go.
                db_query(*slot, nullptr, "PRAGMA locking_mode=EXCLUSIVE");
                db_query(*slot, nullptr,
                         "CREATE TABLE IF NOT EXISTS _lock (_id INTEGER PRIMARY KEY NOT NULL); COMMIT;");
                s_lock_answer = true;
            }
            object_attr_setchar(*slot, gensym("quiet"), 0);
        }
    }
    if (s_lock_answer)
        return true;
    // Without the right to write, the caller's handle is replaced by a read-only one. It may come
    // back null, which is why callers test it again.
    db_close(handle);
    if (db_open_ext(dbname, file, handle, 1) != 0) {
        cpost("zovdb: could not create db instance while opening in r/o mode.\n");
        *handle = nullptr;
    }
    return false;
}

std::string text_of(t_db_result *r)
{
    const char *t = db_result_numrecords(r) > 0 ? db_result_string(r, 0, 0) : nullptr;
    return t ? t : "";
}

// zovdb_init calls this with the write side of the user's lock held, so it works on s_userdb
// directly; userdb_query would wait for the read side for ever. A file with no version just gets
// the row "1.1", "1.0" is converted first, and "1.1" is left as it is.
void userdb_open()
{
    const short folder = database_folder();
    if (!folder)
        return;
    char full[MAX_PATH_CHARS];
    if (path_topotentialname(folder, "userdata.zovdb", full, 0) != 0)
        return;
    s_userdb_path = full;
    if (db_open(s_sym_userdb, full, &s_userdb) != 0)
        return;
    s_flags.userdb_canwrite = verify_canwrite(s_sym_userdb, full, &s_userdb);
    if (!s_flags.userdb_canwrite || !s_userdb)
        return;
    db_query(s_userdb, nullptr, "%s", k_pragmas);
    db_query(s_userdb, nullptr, "%s", k_user_environment);
    t_db_result *r = nullptr;
    db_query(s_userdb, &r, "SELECT _value FROM _environment WHERE _key = 'version'");
    const std::string version = text_of(r);
    if (r)
        object_free(r);
    if (version == "1.0")
        db_query(s_userdb, nullptr, "%s", k_user_upgrade);
    if (version != "1.1")
        db_query(s_userdb, nullptr, "INSERT INTO _environment ('_key', '_value') VALUES ('version', '%s')", "1.1");
    db_query(s_userdb, nullptr, "%s", k_user_filemeta);
    db_query(s_userdb, nullptr, "%s", k_user_singletons);
    db_query(s_userdb, nullptr, "%s", k_user_validated);
}

// Answers 1 when the index was opened. It does nothing on a ready index, so zovdb_update clears
// that flag before a rebuild can get here. Callers hold the write side, so nothing in here may
// take the index's lock again.
long zovdb_donew()
{
    if (s_flags.ready)
        return 0;
    zovdb_init();
    if (db_open(s_sym_zovdb, s_sym_dbpath->s_name, &s_zovdb) != 0) {
        cpost("zovdb: could not create db instance.\n");
        return 0;
    }
    s_flags.zovdb_canwrite = verify_canwrite(s_sym_zovdb, s_sym_dbpath->s_name, &s_zovdb);
    if (!s_zovdb)
        return 0;
    db_view_create(s_zovdb, nullptr, &s_dbview);
    zovdb_toolbar_qelem_new();
    return 1;
}

// The view is removed while the database it was made on is still open. Callers hold the write
// side, except that no other thread matters to this order.
void close_index()
{
    if (s_zovdb)
        db_view_remove(s_zovdb, &s_dbview);
    db_close(&s_zovdb);
}

// fresh has no version stored and gets its tables, rebuild has its file replaced, and keep is only
// completed where a table is absent.
enum class schema_state { fresh, rebuild, keep };

// What the index file holds: a damaged file (one the engine cannot read
// as a database: cut short, overwritten) is set aside and built anew like
// one of another version.
schema_state read_schema_state(t_database *db)
{
    if (db_query_silent(db, nullptr, "SELECT count(*) FROM sqlite_master") != 0) {
        cpost("zovdb: the index %s is damaged; it is kept as %s.old and built anew.\n", s_sym_dbpath->s_name,
              s_sym_dbpath->s_name);
        return schema_state::rebuild;
    }
    db_query(db, nullptr, "%s", k_pragmas);
    db_transaction_start(db);
    db_query(db, nullptr, "%s", k_environment);
    db_transaction_end(db);
    t_db_result *r = nullptr;
    db_query(db, &r, "SELECT DISTINCT _value FROM _environment WHERE _key = 'version'");
    schema_state state = schema_state::fresh;
    if (r && db_result_numrecords(r) > 0) {
        state = schema_state::rebuild;
        // The right version alone is not enough. zovdb_finalize stores builddate at the end of a
        // first build, so a file without it comes from a build that was broken off and is built
        // anew.
        if (text_of(r) == k_version) {
            t_db_result *b = nullptr;
            db_query(db, &b, "SELECT DISTINCT _value FROM _environment WHERE _key = 'builddate'");
            if (b && db_result_numrecords(b) > 0)
                state = schema_state::keep;
            if (b)
                object_free(b);
        }
    }
    if (r)
        object_free(r);
    return state;
}

// Runs on the read side; the rebuild gives it up first and takes the write
// side, which no thread holding the read side may ask for.
void create_schema()
{
    // zovdb_getdb_start would not do here: the index is not ready yet, and it could answer the
    // fallback.
    t_database *db = zovdb_getdb_start_internal(0);
    if (!db)
        return;
    const schema_state state = read_schema_state(db);
    if (state == schema_state::rebuild) {
        cpost("WARNING! Your database needs to be regenerated.  It will be backed up and then we will rebuild a new "
              "db for you.\n");
        zovdb_getdb_stop(0);
        // The handle is replaced: the write side, held with no read side.
        if (!zovdb_getdb_start_internal(1))
            return;
        close_index();
        char native[MAX_PATH_CHARS] = "";
        path_nameconform(s_sym_dbpath->s_name, native, 3, 3); // as the engine opened it
        const std::string file = native;
        std::error_code ec;
        std::filesystem::copy_file(file, file + ".old", std::filesystem::copy_options::overwrite_existing, ec);
        // The backup may fail, the removal may not: with the old file still in place, the call at
        // the end of this branch would find the same state again and never finish.
        if (!std::filesystem::remove(file, ec) || ec) {
            cpost("could not unlink old database %s. critical.\n", s_sym_dbpath->s_name);
            zovdb_getdb_stop(1);
            return;
        }
        // Opens a new file under the same path. The write side is given back before the recursive
        // call, which takes the read side, finds no version and goes the fresh way.
        zovdb_donew();
        zovdb_getdb_stop(1);
        create_schema();
        return;
    }
    // The version is stored now but builddate only at the end. initial_build tells zovdb_update
    // not to declare the index ready before it has been filled.
    if (state == schema_state::fresh) {
        db_query(db, nullptr, "INSERT INTO _environment ('_key', '_value') VALUES ('version', '%s')", k_version);
        s_flags.initial_build = 1;
    }
    db_transaction_start(db);
    db_query(db, nullptr, "%s", k_paths);
    db_query(db, nullptr, "%s", k_things);
    t_db_result *a = nullptr;
    db_query(db, &a, "SELECT DISTINCT tbl_name from sqlite_master where tbl_name = '_autocomplete'");
    if (db_result_numrecords(a) == 0)
        db_query(db, nullptr, "%s", k_autocomplete);
    if (a)
        object_free(a);
    db_query(db, nullptr, "%s", k_search);
    db_query(db, nullptr, "%s", k_rankfactors);
    db_transaction_end(db);
    zovdb_getdb_stop(0);
}

// Main thread: starts the worker once the index answers and none runs.
void worker_qelem(void *)
{
    // Sets itself again as long as it cannot start, so a wake that comes too early or during a
    // running pass is not lost but leads to a later start.
    if (zovdb_getstate() != 1 || s_worker_running) {
        qelem_set(s_qelem_worker);
        return;
    }
    // The previous pass is over, but its thread object is still joinable, and assigning to a
    // joinable std::thread ends the process.
    if (s_worker_thread.joinable())
        s_worker_thread.join();
    // Set before the thread exists, so that the next call sees it even if the thread has not begun
    // to run.
    s_worker_running = true;
    s_worker_thread = std::thread([] {
        zovdb_worker_thread();
        s_worker_running = false;
    });
}

t_database *start_nofb()
{
    return zovdb_getdb_start_internal(0);
}

t_database *start_userdb()
{
    return userdb_getdb_start(0);
}

// The common path of the query calls: start supplies the handle together with its lock, and its
// address tells which lock to give back. A negative count runs the SQL as it stands; 0 or more
// binds that many values. When start answers null no lock is held, so -1 goes back without a stop
// call.
t_zov_err run_read(t_db_result **result, const char *sql, t_database *(*start)(), long count = -1,
                   const char *const *values = nullptr)
{
    if (result)
        *result = nullptr;
    t_database *db = start();
    if (!db)
        return -1;
    const t_zov_err err = count < 0 ? db_query_direct(db, result, sql) : db_query_bound(db, result, sql, count, values);
    if (start == &start_userdb)
        userdb_getdb_stop(0);
    else
        zovdb_getdb_stop(0);
    return err;
}

// Formats the query, then runs it on the handle start gives (read side).
t_zov_err format_and_run(t_db_result **result, t_database *(*start)(), const char *sql, va_list ap)
{
    if (result)
        *result = nullptr;
    char buf[k_query_size];
    return format(buf, sql, ap) ? run_read(result, buf, start) : -1;
}

// Rows of _things are kept and only marked, while those of _paths are deleted. The folder name is
// bound as a value, so quotes in it need no escaping.
void mark_gone(const std::string &folder)
{
    // The folder and what lies below it; compared by substr, so that "_"
    // and "%" in names are plain characters.
    const std::string below = folder + "/";
    const std::string length = std::to_string(below.size());
    const char *values[] = {folder.c_str(), below.c_str()};
    zovdb_query_bound_nofb(nullptr,
                           ("UPDATE _things SET _status = 'orphan' WHERE _path = ? OR substr(_path, 1, " + length +
                            ") = ?")
                               .c_str(),
                           2, values);
    zovdb_query_bound_nofb(nullptr,
                           ("DELETE FROM _paths WHERE _fullpath = ? OR substr(_fullpath, 1, " + length + ") = ?")
                               .c_str(),
                           2, values);
}

} // namespace

zovdb_run_flags &zovdb_flags(void)
{
    return s_flags;
}

// Flags of 0x01 open the gate, flags of 0x21 shut it. With a shut gate zovdb_init creates no
// locks, the start calls answer null and queries end with -1.
bool zovdb_gate(void)
{
    const unsigned int f = zov_target_flags_get();
    return (f & 0x01) && !(f & 0x20);
}

std::string zovdb_update_datetime(void)
{
    std::lock_guard<std::mutex> l(s_datetime_mutex);
    return s_update_datetime;
}

void zovdb_update_datetime_set(void)
{
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d\n", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    std::lock_guard<std::mutex> l(s_datetime_mutex);
    s_update_datetime = text;
}

// Swapping hands over the whole list in one short step under the mutex, so no request is taken
// twice. Whatever out held before lands in the queue's vector and is dropped by clear.
void zovdb_folder_queue_take(std::vector<zovdb_folder_request> &out)
{
    std::lock_guard<std::mutex> l(s_queue_mutex);
    out.swap(s_added_folders);
    s_added_folders.clear();
}

void zovdb_metadata_queue_append(const zovdb_metadata_request &request)
{
    std::lock_guard<std::mutex> l(s_queue_mutex);
    s_metadata_scheduled.push_back(request);
}

void zovdb_metadata_queue_take(std::vector<zovdb_metadata_request> &out)
{
    std::lock_guard<std::mutex> l(s_queue_mutex);
    out.swap(s_metadata_scheduled);
    s_metadata_scheduled.clear();
}

// The element is made under the mutex, so two threads that wake the worker together share one. It
// then stays until zovdb_free.
void zovdb_worker_wake(void)
{
    {
        std::lock_guard<std::mutex> l(s_queue_mutex);
        if (!s_qelem_worker)
            s_qelem_worker = qelem_new(nullptr, fn_cast<method>(worker_qelem));
    }
    qelem_set(s_qelem_worker);
}

const char *zovdb_getfilepath(void)
{
    return s_sym_dbpath ? s_sym_dbpath->s_name : "";
}

bool zovdb_update_running(void)
{
    return s_update_running;
}

bool zovdb_worker_running(void)
{
    return s_worker_running;
}

extern "C" {

void zovdb_startup(void)
{
    zovdb_init();
}

// Works once; later calls return at once. The symbols, the path and both locks must be there
// before a database is opened, because the start calls answer null while a lock does not exist.
void zovdb_init(void)
{
    if (s_inited || !zovdb_gate())
        return;
    zovdb_things_initclasses();
    s_sym_zovdb = gensym("__zovdb__");
    s_sym_userdb = gensym("__userdb__");
    const short folder = database_folder();
    char full[MAX_PATH_CHARS] = "";
    std::snprintf(s_zovdb_filename, sizeof s_zovdb_filename, "%s", index_file_name().c_str());
    if (folder)
        path_topotentialname(folder, s_zovdb_filename, full, 0);
    s_sym_dbpath = gensym(full);
    s_sym_fallback_dbpath = gensym("ORV:/support/orv.zovdb");
    s_zovdb_rwlock = new side_lock;
    s_userdb_rwlock = new side_lock;
    s_userdb_rwlock->take(1);
    if (!s_userdb)
        userdb_open();
    s_userdb_rwlock->give(1);
    s_inited = true;
    // The export compiler's package hands its object list over by name.
    for (const char *name : {"zovdb_addpexoobjects", "##zovdb_addpexoobjects##"})
        gensym(name)->s_thing = reinterpret_cast<t_object *>(reinterpret_cast<void *>(zovdb_addpexoobjects));
    // Files the user added one by one that the search path now covers are
    // indexed with their folders: their records would only add them twice.
    zovdb_user_singleton_purge();
}

void zovdb_new(void)
{
    if (!zovdb_gate())
        return;
    // Comes before the lock is taken because it creates the lock. The second call, inside
    // zovdb_donew, then returns without touching anything.
    zovdb_init();
    s_zovdb_rwlock->take(1);
    const long opened = zovdb_donew();
    s_zovdb_rwlock->give(1);
    if (!opened)
        return;
    zovdb_notifications_set(1);
    // Held off while the index fills. zovdb_finalize turns them on again, or zovdb_update does
    // when it starts no update.
    zovdb_enablenotifications(0);
    zovdb_update(nullptr);
}

void zovdb_update_setready(long ready)
{
    s_flags.update_ready = ready != 0;
}

// Answers the index's own handle, ready or not, with the lock held until zovdb_getdb_stop is
// called with the same value. After a null answer nothing is held, and no stop call may follow.
t_database *zovdb_getdb_start_internal(long write)
{
    if (!zovdb_gate() || !s_zovdb_rwlock)
        return nullptr;
    s_zovdb_rwlock->take(write);
    if (s_zovdb && !s_flags.freeing)
        return s_zovdb;
    s_zovdb_rwlock->give(write);
    return nullptr;
}

void zovdb_getdb_stop(long write)
{
    if (s_zovdb_rwlock)
        s_zovdb_rwlock->give(write);
}

// The handle for readers: the index when it is ready, otherwise the fallback. In both cases the
// read side of the index's lock stays held, so one zovdb_getdb_stop(0) fits and the caller need
// not know which database it got.
t_database *zovdb_getdb_start(void)
{
    if (!zovdb_gate() || !s_zovdb_rwlock)
        return nullptr;
    s_zovdb_rwlock->take(0);
    if (s_flags.freeing) {
        s_zovdb_rwlock->give(0);
        return nullptr;
    }
    if (s_flags.ready) {
        if (s_zovdb)
            return s_zovdb;
        s_zovdb_rwlock->give(0);
        return nullptr;
    }
    // Several readers can get here together, as they share the read side; the mutex lets just one
    // of them open the fallback.
    std::lock_guard<std::mutex> l(s_fallback_mutex);
    if (!s_fallbackdb) {
        char native[MAX_PATH_CHARS];
        short path = 0;
        if (path_frompathname(s_sym_fallback_dbpath->s_name, &path, native) == 0)
            db_open_ext(gensym("__fallback_zovdb__"), s_sym_fallback_dbpath->s_name, &s_fallbackdb, 1);
    }
    if (s_fallbackdb)
        return s_fallbackdb;
    s_zovdb_rwlock->give(0);
    return nullptr;
}

t_database *userdb_getdb_start(long write)
{
    if (!zovdb_gate() || !s_userdb_rwlock)
        return nullptr;
    s_userdb_rwlock->take(write);
    if (s_userdb)
        return s_userdb;
    s_userdb_rwlock->give(write);
    return nullptr;
}

void userdb_getdb_stop(long write)
{
    if (s_userdb_rwlock)
        s_userdb_rwlock->give(write);
}

// Answers 1 for the ready index, 0 when the fallback serves and -1 when neither does. The lock is
// given back before the return, so the answer can already be out of date when it is used.
long zovdb_getstate(void)
{
    if (!zovdb_gate() || s_flags.freeing || !s_zovdb_rwlock)
        return -1;
    t_database *db = zovdb_getdb_start();
    if (!db)
        return -1;
    const long state = db == s_zovdb && s_flags.ready ? 1 : 0;
    zovdb_getdb_stop(0);
    return state;
}

t_symbol *zovdb_getpath(void)
{
    switch (zovdb_getstate()) {
    case 1:
        return s_sym_dbpath;
    case 0:
        return s_sym_fallback_dbpath;
    default:
        return gensym("");
    }
}

long zovdb_getready(void)
{
    return zovdb_gate() ? s_flags.ready.load() : 0;
}

const char *zovdb_orvrepos(void)
{
    return nullptr;
}

// The text is formatted first, so a "%" meant for SQL is written "%%", and the result must fit
// k_query_size. The direct and bound calls skip this step and its limit.
t_zov_err zovdb_query(t_db_result **result, const char *sql, ...)
{
    va_list ap;
    va_start(ap, sql);
    const t_zov_err err = format_and_run(result, &zovdb_getdb_start, sql, ap);
    va_end(ap);
    return err;
}

t_zov_err zovdb_query_direct(t_db_result **result, const char *sql)
{
    return run_read(result, sql, &zovdb_getdb_start);
}

// The values go to the "?" marks and never become part of the SQL text, so a name such as "it's"
// works unescaped.
t_zov_err zovdb_query_bound(t_db_result **result, const char *sql, long count, const char *const *values)
{
    return run_read(result, sql, &zovdb_getdb_start, count, values);
}

t_zov_err zovdb_query_nofb(t_db_result **result, const char *sql, ...)
{
    va_list ap;
    va_start(ap, sql);
    const t_zov_err err = format_and_run(result, &start_nofb, sql, ap);
    va_end(ap);
    return err;
}

t_zov_err zovdb_query_direct_nofb(t_db_result **result, const char *sql)
{
    return run_read(result, sql, &start_nofb);
}

t_zov_err zovdb_query_bound_nofb(t_db_result **result, const char *sql, long count, const char *const *values)
{
    return run_read(result, sql, &start_nofb, count, values);
}

// Refused without the right to write, since the handle is then a read-only one.
t_zov_err zovdb_query_insert_nofb(t_db_result **result, const char *sql, ...)
{
    if (result)
        *result = nullptr;
    if (!s_flags.zovdb_canwrite)
        return -1;
    va_list ap;
    va_start(ap, sql);
    const t_zov_err err = format_and_run(result, &start_nofb, sql, ap);
    va_end(ap);
    return err;
}

t_zov_err userdb_query(t_db_result **result, const char *sql, ...)
{
    va_list ap;
    va_start(ap, sql);
    const t_zov_err err = format_and_run(result, &start_userdb, sql, ap);
    va_end(ap);
    return err;
}

t_zov_err userdb_query_bound(t_db_result **result, const char *sql, long count, const char *const *values)
{
    return run_read(result, sql, &start_userdb, count, values);
}

// The read side is held for this call only. The transaction stays open on the shared handle until
// it is ended or flushed, so every start needs its end.
void zovdb_transaction_start(void)
{
    if (t_database *db = zovdb_getdb_start_internal(0)) {
        db_transaction_start(db);
        zovdb_getdb_stop(0);
    }
}

void zovdb_transaction_end(void)
{
    if (t_database *db = zovdb_getdb_start_internal(0)) {
        db_transaction_end(db);
        zovdb_getdb_stop(0);
    }
}

void zovdb_transaction_flush(void)
{
    if (t_database *db = zovdb_getdb_start_internal(0)) {
        db_transaction_flush(db);
        zovdb_getdb_stop(0);
    }
}

// Everything up to the configuration pass runs on the caller's thread; only zovdb_update_do goes
// to the new one. An index with a complete build is declared ready early and serves its present
// rows meanwhile, whereas a first build leaves readers on the fallback until zovdb_finalize.
long zovdb_update(void *arg)
{
    if (!zovdb_gate())
        return 0;
    if (!s_flags.zovdb_canwrite || s_update_running) {
        // A copy that may not write takes the file as it is: no update of its own will come to
        // declare it ready.
        set_ready();
        zovdb_enablenotifications(1);
        return 0;
    }
    zovdb_update_datetime_set();
    cpost("Zov: starting zovdb update (schema version %s)\n", k_version);
    if (zovdb_getdb_start_internal(0)) {
        // Must precede create_schema. Readers move to the fallback, and zovdb_donew, which returns
        // early on a ready index, is able to open a replaced file.
        s_flags.ready = 0;
        zovdb_getdb_stop(0);
    }
    create_schema();
    if (!s_flags.initial_build && zovdb_getdb_start_internal(0)) {
        set_ready();
        zovdb_getdb_stop(0);
    }
    // One transaction spans the whole pass; otherwise SQLite would commit each statement by
    // itself, which is far slower.
    zovdb_transaction_start();
    zovdb_config();
    zovdb_transaction_end();
    if (s_update_thread.joinable())
        s_update_thread.join();
    // Cleared after the join, so that an ending pass can still see it, and before the new thread
    // starts, which would otherwise find the old request to stop.
    s_flags.kill_update = 0;
    s_update_running = true;
    s_update_thread = std::thread([arg] {
        zovdb_update_do(arg);
        s_update_running = false;
    });
    return 0;
}

// Ends an update. Rows that are still "stub" were not revived and go now. Without a handle, as
// during shut-down, nothing happens: a first build then stays without builddate and is built anew
// at the next start.
void zovdb_finalize(void *)
{
    t_database *db = zovdb_getdb_start_internal(0);
    if (!db)
        return;
    zovdb_tag_dequeue();
    db_query(db, nullptr, "DELETE FROM _things WHERE _status = 'stub';");
    // The single files the user added lie outside the crawled folders: a
    // new or rebuilt index has them only from the user's records. They join
    // the search-path cache, which is the main thread's.
    defer_low(nullptr, fn_cast<method>(+[](void *, t_symbol *, short, t_atom *) { path_readfiles_frompreferences(); }),
              nullptr, 0, nullptr);
    // builddate marks the build as complete for read_schema_state. _autocomplete is dropped first
    // because zovdb_drop leaves it in place, and it may still hold the rows of an earlier build.
    if (s_flags.initial_build) {
        const std::string date = zovdb_update_datetime();
        const char *values[] = {date.c_str()};
        db_query_bound(db, nullptr, "INSERT INTO _environment ('_key', '_value') VALUES ('builddate', ?)", 1,
                       values);
        db_query(db, nullptr,
                 "DROP TABLE IF EXISTS _autocomplete; CREATE VIRTUAL TABLE _autocomplete USING fts4(_id, _kind, "
                 "_tags, _desc, tokenize=unicode61 \"separators=, \"); INSERT INTO _autocomplete SELECT DISTINCT _id, "
                 "_kind, _tags, _desc FROM _things WHERE  ( _kind = 'object' AND ( _type IS NULL OR _type = 'iLaX' ) "
                 ")  OR (_kind = 'patcher' AND _tags LIKE '%%abstraction%%')");
    }
    s_flags.initial_build = 0;
    zovdb_getdb_stop(0);
    cpost("Zov: zovdb update complete\n");
    // Comes after the tables are filled, because from here on readers get the index instead of the
    // fallback.
    set_ready();
    zovdb_enablenotifications(1);
    defer(nullptr, fn_cast<method>(+[](void *, t_symbol *, short, t_atom *) { zovdb_notify(nullptr); }),
          nullptr, 0, nullptr);
}

long zovdb_reset(void)
{
    if (!zovdb_gate())
        return 0;
    t_database *db = zovdb_getdb_start_internal(0);
    const bool idle = !s_worker_running && !s_update_running;
    if (db && idle && s_flags.zovdb_canwrite) {
        // The handle only showed that the index is open. The read side goes back before the work,
        // as create_schema may need the write side.
        zovdb_getdb_stop(0);
        zovdb_drop();
        zovdb_update(nullptr);
        return 0;
    }
    if (db)
        zovdb_getdb_stop(0);
    if (s_flags.zovdb_canwrite)
        warn("Database is currently building. Please wait for it to finish.");
    else
        warn("Database is in read-only mode. Cannot reset the database at this time.");
    return 0;
}

// With _environment the stored version goes too, so the next create_schema finds a fresh file and
// starts a first build. The file itself stays.
void zovdb_drop(void)
{
    zovdb_enablenotifications(0);
    zovdb_query_direct_nofb(nullptr, "DROP TABLE _environment; DROP TABLE _paths; DROP TABLE _things; ");
    zovdb_query_direct_nofb(nullptr, "DROP TABLE IF EXISTS _search; DROP TABLE IF EXISTS _rankFactors;");
}

// The order matters: refuse new index handles, write out, stop the threads, close the databases,
// then the lock databases, and delete the locks at the very end.
void zovdb_free(void)
{
    if (!s_inited)
        return;
    // From here the index's start calls answer null, so the statements below work on s_zovdb
    // directly.
    s_flags.freeing = 1;
    if (s_zovdb && s_flags.zovdb_canwrite) {
        if (s_flags.droponquit) {
            db_query_direct(s_zovdb, nullptr, "DROP TABLE _environment; DROP TABLE _paths; DROP TABLE _things; ");
            db_query_direct(s_zovdb, nullptr, "DROP TABLE IF EXISTS _search; DROP TABLE IF EXISTS _rankFactors;");
        }
        // SQLite refuses VACUUM inside a transaction, so a pending one is flushed first.
        db_transaction_flush(s_zovdb);
        db_query_direct(s_zovdb, nullptr, "VACUUM");
    }
    s_flags.kill_worker = 1;
    // Both threads have to end before the write side is taken, since a thread that holds the read
    // side would block it, and the handle they use is about to be closed.
    if (s_worker_thread.joinable())
        s_worker_thread.join();
    s_flags.kill_update = 1;
    if (s_update_thread.joinable())
        s_update_thread.join();
    {
        // Requests of this index's rows mean nothing to the next one.
        std::lock_guard<std::mutex> l(s_queue_mutex);
        s_metadata_scheduled.clear();
    }
    s_zovdb_rwlock->take(1);
    if (s_zovdb)
        object_method(s_zovdb, gensym("create_backup"));
    close_index();
    s_zovdb_rwlock->give(1);
    db_close(&s_fallbackdb);
    s_userdb_rwlock->take(1);
    if (s_userdb)
        db_transaction_flush(s_userdb);
    db_close(&s_userdb);
    s_userdb_rwlock->give(1);
    // Closed after the databases they guard. If a lock went first, another copy could begin to
    // write while this one was still closing its files.
    for (t_database **slot : {&s_lockdb_zovdb, &s_lockdb_userdb}) {
        if (*slot)
            db_transaction_flush(*slot);
        db_close(slot);
    }
    if (s_qelem_worker) {
        qelem_free(s_qelem_worker);
        s_qelem_worker = nullptr;
    }
    // Kept through a rebuild: the threads that set it are stopped now.
    zovdb_toolbar_qelem_free();
    zovdb_listener_free();
    zovdb_config_free();
    zovdb_things_free();
    // The start calls test these pointers, so with them null a later call answers null.
    delete s_zovdb_rwlock;
    delete s_userdb_rwlock;
    s_zovdb_rwlock = nullptr;
    s_userdb_rwlock = nullptr;
}

// A folder is gone when its path does not resolve or resolves with a file name left over. The
// paths are gathered first, so the result is freed before mark_gone changes the table it was read
// from.
void zovdb_validate_db_paths(void)
{
    if (!s_flags.zovdb_canwrite)
        return;
    t_db_result *r = nullptr;
    if (zovdb_query_direct_nofb(&r, "SELECT DISTINCT _fullpath from _paths") != 0 || !r)
        return;
    db_result_reset(r);
    std::vector<std::string> gone;
    while (char **record = db_result_nextrecord(r)) {
        if (!record[0])
            continue;
        short path = 0;
        char name[MAX_PATH_CHARS];
        if (path_frompathname(record[0], &path, name) != 0 || name[0])
            gone.emplace_back(record[0]);
    }
    object_free(r);
    for (const std::string &folder : gone)
        mark_gone(folder);
}

// Deletes only orphans without a _path. Those that mark_gone marks have one and stay.
void zovdb_flushorphans(void)
{
    zovdb_query_direct_nofb(nullptr, "DELETE FROM _things WHERE _path IS NULL AND _status = 'orphan'");
}

// Rows of packages that are no longer installed become orphans and their
// folders are walked again. Before the first package build nothing is known
// missing.
void zovdb_flushpackages(void)
{
    if (!s_flags.zovdb_canwrite || !packages_registry_built())
        return;
    t_db_result *r = nullptr;
    // The grouping gives one spelling for names that differ in case; _package is a NOCASE column,
    // so the statements below match the other spellings as well.
    if (zovdb_query_direct_nofb(&r, "SELECT DISTINCT _package FROM _things GROUP BY LOWER(_package)") != 0 || !r)
        return;
    db_result_reset(r);
    std::vector<std::string> missing;
    // The pseudo-objects' packages are not folders: they are never gone.
    t_hashtab *pseudo = fakeobject_getpackages();
    void *ignored = nullptr;
    while (char **record = db_result_nextrecord(r))
        if (record[0] && record[0][0] && !packages_isknown(record[0]) &&
            !(pseudo && hashtab_lookup(pseudo, gensym(record[0]), &ignored) == ERR_NONE))
            missing.emplace_back(record[0]);
    object_free(r);
    for (const std::string &package : missing) {
        const char *values[] = {package.c_str()};
        zovdb_query_bound_nofb(nullptr,
                               "DELETE FROM _paths WHERE _fullpath IN (SELECT DISTINCT _path FROM _things WHERE "
                               "_package = ? AND _path IS NOT NULL)",
                               1, values);
        zovdb_query_bound_nofb(nullptr, "UPDATE _things SET _status = 'orphan' WHERE _package = ?", 1, values);
    }
}

void zovdb_flushstubs(void)
{
    zovdb_query_direct_nofb(nullptr, "DELETE FROM _things WHERE _status = 'stub';");
}

// The first half of a sweep: these rows are marked, a registration such as fakeobject_query
// revives its own, and zovdb_flushstubs or zovdb_finalize deletes what is still marked.
void zovdb_flushvolatile(void)
{
    zovdb_query_direct_nofb(nullptr, "UPDATE _things SET _status = 'stub' WHERE (_typedesc = 'Internal object' OR "
                                     "_kind = 'fakeobject' or _kind LIKE 'tarnobject%_%%');");
}

void zovdb_removefolder_recursive(short path, long recurse)
{
    if (!s_flags.zovdb_canwrite || !zovdb_gate())
        return;
    char name[MAX_PATH_CHARS];
    if (path_topathname(path, "", name) != 0)
        return;
    char conformed[MAX_PATH_CHARS];
    if (path_nameconform(name, conformed, 0, 10) != 0)
        return;
    std::string folder = conformed;
    // mark_gone adds the "/" itself: "/a/b/" has to become "/a/b", or it would look for "/a/b//".
    // A lone "/" is kept.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    mark_gone(folder);
    if (!recurse)
        return;
    if (t_folderstate *f = path_openfolder(path)) {
        uint32_t type = 0;
        char entry[MAX_PATH_CHARS];
        while (path_foldernextfile(f, &type, entry, 0)) {
            short sub = 0;
            if (type == FILETYPE_FOLDER && path_getpath(path, entry, &sub) == 0)
                zovdb_removefolder_recursive(sub, 1);
        }
        path_closefolder(f);
    }
}

long zovdb_addfolder_ext(const zovdb_folder_request *request)
{
    if (!zovdb_gate() || !s_flags.zovdb_canwrite || !request)
        return 0;
    zovdb_addfolder_ext_append(request);
    zovdb_worker_wake();
    return 0;
}

// Only queues; the caller wakes the worker, so a whole tree needs one wake. In flags, bit 1 says
// that the project is settled and bit 2 asks for the subfolders. The request is copied, but the
// pointers in it are shared.
void zovdb_addfolder_ext_append(const zovdb_folder_request *request)
{
    zovdb_folder_request copy = *request;
    // A folder handed over while a project's event runs belongs to it: its
    // rows are filed under the project's name.
    if (!(copy.flags & 1)) {
        t_object *top = nullptr;
        if (t_object *project = zovcore_event_getproject(&top)) {
            copy.project = object_attr_getsym(project, gensym("name"));
            copy.flags |= 1;
        }
    }
    {
        // The mutex is released before the recursion below, which locks it again; a std::mutex
        // cannot be locked twice by one thread.
        std::lock_guard<std::mutex> l(s_queue_mutex);
        s_added_folders.push_back(copy);
    }
    if (!(copy.flags & 2))
        return;
    if (t_folderstate *f = path_openfolder(copy.path)) {
        uint32_t type = 0;
        char entry[MAX_PATH_CHARS];
        while (path_foldernextfile(f, &type, entry, 0)) {
            short sub = 0;
            if (type != FILETYPE_FOLDER || path_getpath(copy.path, entry, &sub) != 0 || !sub)
                continue;
            // The copy carries the project and its bit, so once a project is found the subfolders
            // do not ask for it again.
            zovdb_folder_request child = copy;
            child.path = sub;
            zovdb_addfolder_ext_append(&child);
        }
        path_closefolder(f);
    }
}

// Queues the snippet folders without waking the worker. The list's entries are folder numbers
// stored as pointers, not objects, and 0 is passed over.
void zovdb_appendsnippets(void)
{
    auto *cache = static_cast<t_object *>(snippet_getpathcache());
    auto *paths = cache ? static_cast<linklist *>(object_method(cache, gensym("getpaths"))) : nullptr;
    if (!paths)
        return;
    for (long i = 0, n = linklist_getsize(paths); i < n; ++i) {
        const auto path = static_cast<short>(reinterpret_cast<t_ptr_int>(linklist_getindex(paths, i)));
        if (!path)
            continue;
        const zovdb_folder_request request{path, 0, nullptr, gensym("snippetfile"), nullptr, cache};
        zovdb_addfolder_ext_append(&request);
    }
    object_free(paths);
}

}
