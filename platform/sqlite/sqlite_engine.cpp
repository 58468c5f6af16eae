/*
 * Runs SQL on a database file or in memory through three classes: a handle that owns the
 * connection, a result that holds rows copied as text, and a view that keeps a query to run again
 * on request. SQL goes through handle_run, which prepares and steps the statements in turn, fills
 * a result by way of run_statement and then notifies the handle's views if rows changed. The
 * handle's recursive mutex is held while statements run and while the transaction depth changes.
 * sqlite_initclass has to run before an object is made, since it sets the class pointers used for
 * allocation.
 */
#include "platform/sqlite/sqlite_engine.h"

#include "core/object/messages/dispatch.h"
#include "platform/sqlite/sqlite_library.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct t_sqlite_result {
    t_object ob;
    // Owned through pointers: instances are cleared, not constructed.
    std::vector<std::string> *names;
    std::vector<std::vector<std::string>> *texts;
    // Runs parallel to texts: a 1 at [record][field] marks an SQL NULL, which texts alone could
    // not tell from an empty string.
    std::vector<std::vector<char>> *nulls;
    // The record arrays handed out by "nextrecord", rebuilt per record.
    std::vector<char *> *record;
    // Index of the record nextrecord hands out next; equal to the number of records once they are
    // used up.
    long next;
};

struct t_sqlite_view;

struct t_sqlite {
    t_object ob;
    t_atom_long rambased;
    t_atom_long readonly;
    t_symbol *filename;
    t_symbol *db;
    t_atom_long log;
    char quiet;
    t_atom_long changenotification;
    sqlite3 *conn;
    // Recursive because starttransaction, endtransaction and flush hold it while they call
    // handle_run, which locks it again on the same thread.
    std::recursive_mutex *mutex;
    std::vector<t_sqlite_view *> *views;
    // Counts nested starttransaction calls; only the step from 0 to 1 runs BEGIN.
    long depth; // open transaction depth
};

struct t_sqlite_view {
    t_object ob;
    t_symbol *query;
    // Null for a view not made by createview and once the handle is being freed; getresult then
    // runs nothing.
    t_sqlite *owner;
    t_object *result;
};

t_class *s_handle_class = nullptr;
t_class *s_result_class = nullptr;
t_class *s_view_class = nullptr;

// Milliseconds a statement waits for a lock held by another connection before it fails as busy.
// The handle's mutex stays held during that wait.
constexpr int k_busy_ms = 5000;

using trace_fn = void (*)(void *, const char *, const char *);
std::atomic<trace_fn> s_trace{nullptr};
std::atomic<void *> s_trace_context{nullptr};

const sqlite_calls *lib()
{
    // Null without the library. handle_new makes no handle in that case, so the handle's methods
    // use the table without testing it.
    return sqlite_library();
}

// Results

t_sqlite_result *result_make()
{
    auto *r = static_cast<t_sqlite_result *>(object_alloc(s_result_class));
    if (!r)
        return nullptr;
    r->names = new std::vector<std::string>;
    r->texts = new std::vector<std::vector<std::string>>;
    r->nulls = new std::vector<std::vector<char>>;
    r->record = new std::vector<char *>;
    return r;
}

void *result_new()
{
    return result_make();
}

void result_free(t_sqlite_result *r)
{
    delete r->names;
    delete r->texts;
    delete r->nulls;
    delete r->record;
}

// Returns null past the last record. For a row of "a", NULL and "" the array holds a pointer to
// "a", a null pointer and a pointer to an empty string. The array is overwritten by the next call,
// and the texts it points to live only until the result is cleared or freed.
char **result_nextrecord(t_sqlite_result *r)
{
    if (r->next >= static_cast<long>(r->texts->size()))
        return nullptr;
    auto &row = (*r->texts)[r->next];
    auto &nulls = (*r->nulls)[r->next];
    r->record->assign(row.size(), nullptr);
    for (size_t i = 0; i < row.size(); ++i)
        (*r->record)[i] = nulls[i] ? nullptr : row[i].data();
    ++r->next;
    return r->record->data();
}

void result_reset(t_sqlite_result *r)
{
    r->next = 0;
}

// Keeps the column names, so numfields and fieldnamebyindex still answer afterwards; run_statement
// clears the names itself.
void result_clear(t_sqlite_result *r)
{
    r->texts->clear();
    r->nulls->clear();
    r->next = 0;
}

long result_numrecords(t_sqlite_result *r)
{
    return static_cast<long>(r->texts->size());
}

long result_numfields(t_sqlite_result *r)
{
    return static_cast<long>(r->names->size());
}

const char *result_fieldname(t_sqlite_result *r, long field)
{
    if (field < 0 || field >= static_cast<long>(r->names->size()))
        return nullptr;
    return (*r->names)[field].c_str();
}

// Null stands for an SQL NULL as well as for an index out of range. Leaves the nextrecord position
// alone. Checking field against names is enough, since a row is as wide as the names taken from
// the same statement.
const char *result_value(t_sqlite_result *r, long record, long field)
{
    if (record < 0 || record >= static_cast<long>(r->texts->size()))
        return nullptr;
    if (field < 0 || field >= static_cast<long>(r->names->size()))
        return nullptr;
    if ((*r->nulls)[record][field])
        return nullptr;
    return (*r->texts)[record][field].c_str();
}

// Handles

void report(t_sqlite *x, const char *sql)
{
    // The message is the connection's latest error, so this has to be called before another
    // statement runs on it. At most 200 bytes of the SQL are printed.
    if (x->log && !x->quiet)
        cpost("sqlite: %s (%.200s)\n", lib()->errmsg(x->conn), sql);
}

// Steps one prepared statement to its end; when it has columns its rows
// replace what the result held. SQLITE_DONE, or the failing code.
int run_statement(sqlite3_stmt *st, t_sqlite_result *rows)
{
    const sqlite_calls *c = lib();
    const int columns = c->column_count(st);
    // A statement without columns, such as an INSERT, leaves the earlier rows in place: "SELECT 1;
    // SELECT 2" ends with the row of the second, while a SELECT followed by an INSERT keeps the
    // rows of the SELECT.
    if (rows && columns > 0) {
        rows->names->clear();
        result_clear(rows);
        for (int i = 0; i < columns; ++i)
            rows->names->emplace_back(c->column_name(st, i) ? c->column_name(st, i) : "");
    }
    int rc;
    while ((rc = c->step(st)) == SQLITE_ROW) {
        // Stepping goes on even when no one wants the rows, so that the statement runs to its end.
        if (!rows || columns == 0)
            continue;
        std::vector<std::string> row(static_cast<size_t>(columns));
        std::vector<char> nulls(static_cast<size_t>(columns), 0);
        for (int i = 0; i < columns; ++i) {
            // The type is asked before the text, because column_text may convert the value and the
            // type is undefined after that. Numbers arrive as text, an integer 7 as "7".
            if (c->column_type(st, i) == SQLITE_NULL) {
                nulls[i] = 1;
                continue;
            }
            const unsigned char *t = c->column_text(st, i);
            row[i] = t ? reinterpret_cast<const char *>(t) : "";
        }
        rows->texts->push_back(std::move(row));
        rows->nulls->push_back(std::move(nulls));
    }
    return rc;
}

// Compares the connection's running count of inserted, updated and deleted rows with the count
// taken before the run. Changes made through another connection do not show in it, nor does a
// plain CREATE TABLE.
void notify_views(t_sqlite *x, int before)
{
    if (!x->changenotification || lib()->total_changes(x->conn) == before)
        return;
    static t_symbol *const update = gensym("dbview_update");
    for (t_sqlite_view *v : *x->views)
        object_notify(v, update, nullptr);
}

// Runs the statements of sql in turn (bound values only when count > 0,
// then sql must hold one statement); 0, or the first failing code.
long handle_run(t_sqlite *x, const char *sql, long count, const char *const *values, t_object **result)
{
    if (result)
        *result = nullptr;
    // Here *result stays null. A failure further on still hands out a result, with the rows read
    // up to then.
    if (!x->conn || !sql)
        return -1;
    const sqlite_calls *c = lib();
    std::lock_guard<std::recursive_mutex> lock(*x->mutex);
    t_sqlite_result *rows = result ? result_make() : nullptr;
    const int before = c->total_changes(x->conn);
    const char *tail = sql;
    long err = 0;
    bool first = true;
    while (tail && *tail) {
        sqlite3_stmt *st = nullptr;
        const char *next = nullptr;
        int rc = c->prepare_v2(x->conn, tail, -1, &st, &next);
        if (rc != SQLITE_OK) {
            report(x, tail);
            err = rc;
            break;
        }
        if (!st) { // white space or a comment
            // Skipped before the bound values are checked, so a trailing comment does not count as
            // a second statement.
            tail = next;
            continue;
        }
        if (count > 0) {
            // The values belong to one statement and must match its parameter count. With values
            // given, a second statement ends the run with SQLITE_RANGE after the first has already
            // taken effect.
            if (!first || c->bind_parameter_count(st) != count) {
                c->finalize(st);
                err = SQLITE_RANGE;
                break;
            }
            // Parameters are numbered from 1, so values[0] goes to parameter 1. A null value is
            // bound as empty text, not as SQL NULL. SQLITE_TRANSIENT makes the library copy the
            // text, so the caller's strings need not outlive the call.
            for (long i = 0; i < count; ++i)
                c->bind_text(st, static_cast<int>(i + 1), values[i] ? values[i] : "", -1, SQLITE_TRANSIENT);
        }
        // Reported after binding and before stepping, so the text shows the bound values and a
        // statement that then fails is traced too. The expanded text is the library's own
        // allocation and goes back through its free.
        if (const trace_fn fn = s_trace.load()) {
            char *text = c->expanded_sql(st);
            fn(s_trace_context.load(), x->filename ? x->filename->s_name : nullptr, text ? text : "");
            c->free(text);
        }
        rc = run_statement(st, rows);
        c->finalize(st);
        if (rc != SQLITE_DONE) {
            report(x, tail);
            err = rc;
            break;
        }
        first = false;
        tail = next;
    }
    // Also reached after an error, since statements before the failing one may have changed rows.
    // The lock is still held while the views are notified.
    notify_views(x, before);
    // The caller owns the result and has to free it, as view_getresult does with the one it keeps.
    if (result)
        *result = &rows->ob;
    return err;
}

long handle_execstring(t_sqlite *x, const char *sql, t_object **result)
{
    return handle_run(x, sql, 0, nullptr, result);
}

// With a count of 0 this is the same as execstring, and sql may hold several statements.
long handle_execbound(t_sqlite *x, const char *sql, long count, const char *const *values, t_object **result)
{
    return handle_run(x, sql, count, values, result);
}

t_atom_long handle_getlastinsertid(t_sqlite *x)
{
    if (!x->conn)
        return 0;
    return static_cast<t_atom_long>(lib()->last_insert_rowid(x->conn));
}

// Nested calls share one transaction: start, start, end, end takes depth through 1, 2, 1, 0, with
// BEGIN at the first call and COMMIT at the last.
long handle_starttransaction(t_sqlite *x)
{
    std::lock_guard<std::recursive_mutex> lock(*x->mutex);
    if (x->depth++ > 0)
        return 0;
    return handle_run(x, "BEGIN", 0, nullptr, nullptr);
}

long handle_endtransaction(t_sqlite *x)
{
    std::lock_guard<std::recursive_mutex> lock(*x->mutex);
    // An end without a start is ignored, so depth never drops below 0.
    if (x->depth == 0 || --x->depth > 0)
        return 0;
    return handle_run(x, "COMMIT", 0, nullptr, nullptr);
}

// Commits at once however deep the nesting is. Depth returns to 0, so the end calls still due from
// the outer levels do nothing.
long handle_flush(t_sqlite *x)
{
    std::lock_guard<std::recursive_mutex> lock(*x->mutex);
    if (x->depth == 0)
        return 0;
    x->depth = 0;
    return handle_run(x, "COMMIT", 0, nullptr, nullptr);
}

// Only stores the query; it first runs when getresult is called. The handle keeps the view in its
// list and frees it unless removeview does so first.
t_object *handle_createview(t_sqlite *x, t_symbol *query)
{
    auto *v = static_cast<t_sqlite_view *>(object_alloc(s_view_class));
    if (!v)
        return nullptr;
    v->query = query ? query : _sym_emptytext;
    v->owner = x;
    std::lock_guard<std::recursive_mutex> lock(*x->mutex);
    x->views->push_back(v);
    return &v->ob;
}

// The view leaves the list before it is freed, so that notify_views cannot meet a freed object.
// The lock is released before the free.
long handle_removeview(t_sqlite *x, t_object *view)
{
    {
        std::lock_guard<std::recursive_mutex> lock(*x->mutex);
        auto &views = *x->views;
        for (auto it = views.begin(); it != views.end(); ++it)
            if (&(*it)->ob == view) {
                views.erase(it);
                break;
            }
    }
    object_free(view);
    return 0;
}

// Copies the database to its own name plus ".bak", so "songs.db" becomes "songs.db.bak". A
// database in memory has no name and gives -1.
long handle_create_backup(t_sqlite *x)
{
    if (!x->conn || !x->filename || !x->filename->s_name[0])
        return -1;
    const sqlite_calls *c = lib();
    const std::string copy = std::string(x->filename->s_name) + ".bak";
    sqlite3 *to = nullptr;
    if (c->open_v2(copy.c_str(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // A failed open can still leave a connection object behind, which has to be closed as
        // well.
        c->close_v2(to);
        return -1;
    }
    std::lock_guard<std::recursive_mutex> lock(*x->mutex);
    long err = -1;
    if (sqlite3_backup *b = c->backup_init(to, "main", x->conn, "main")) {
        // A step of -1 copies all remaining pages in one call; a result other than SQLITE_DONE,
        // such as busy, counts as failure.
        err = c->backup_step(b, -1) == SQLITE_DONE ? 0 : -1;
        c->backup_finish(b);
    }
    c->close_v2(to);
    return err;
}

void *handle_new(t_symbol *, long argc, t_atom *argv)
{
    const sqlite_calls *c = lib();
    if (!c)
        return nullptr;
    auto *x = static_cast<t_sqlite *>(object_alloc(s_handle_class));
    if (!x)
        return nullptr;
    x->log = 1;
    // No "@filename": in memory ("emptytext" is a name, not the empty text).
    x->filename = gensym("");
    x->db = gensym("");
    x->mutex = new std::recursive_mutex;
    x->views = new std::vector<t_sqlite_view *>;
    // Runs after the defaults so that arguments override them, and before the open, which depends
    // on filename and readonly.
    attr_args_process(x, argc, argv);
    const bool file = x->filename && x->filename->s_name[0];
    const char *where = file ? x->filename->s_name : ":memory:";
    // A read-only open does not create a missing file. FULLMUTEX makes the library serialize use
    // of the connection, which getlastinsertid relies on as it takes no lock of its own.
    const int flags = (x->readonly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                      SQLITE_OPEN_FULLMUTEX;
    if (c->open_v2(where, &x->conn, flags, nullptr) != SQLITE_OK) {
        // Leads to handle_free, which closes the connection object a failed open may have left in
        // conn.
        object_free(x);
        return nullptr;
    }
    c->busy_timeout(x->conn, k_busy_ms);
    return x;
}

void handle_free(t_sqlite *x)
{
    if (x->views) {
        for (t_sqlite_view *v : *x->views) {
            v->owner = nullptr;
            object_free(v);
        }
    }
    if (x->conn) {
        // Closing would roll an open transaction back, so it is committed first. A COMMIT adds
        // nothing to the change count, so notify_views returns before it walks the list, whose
        // views are already freed.
        if (x->depth > 0)
            handle_run(x, "COMMIT", 0, nullptr, nullptr);
        lib()->close_v2(x->conn);
    }
    delete x->views;
    delete x->mutex;
}

// Views

t_object *view_getresult(t_sqlite_view *v)
{
    // The view owns its result: each call frees the last one and runs the query afresh, so a
    // pointer from an earlier call is no longer valid.
    if (v->result) {
        object_free(v->result);
        v->result = nullptr;
    }
    if (v->owner && v->query && v->query->s_name[0])
        handle_run(v->owner, v->query->s_name, 0, nullptr, &v->result);
    return v->result;
}

void *view_new()
{
    return object_alloc(s_view_class);
}

void view_free(t_sqlite_view *v)
{
    if (v->result)
        object_free(v->result);
}

// The value is stored straight at offset in the object, so type has to match the field: long for
// t_atom_long, symbol for t_symbol *, char for char.
void add_attr(t_class *c, const char *name, t_symbol *type, long offset)
{
    class_addattr(c, attr_offset_new(name, type, 0, nullptr, nullptr, offset));
}

} // namespace

extern "C" {

void sqlite_engine_set_trace(void (*fn)(void *context, const char *file, const char *sql), void *context)
{
    // The context is stored before the function, so a thread that loads the new function also
    // finds its context in place.
    s_trace_context = context;
    s_trace = fn;
}

void sqlite_initclass(void)
{
    // The handle class is set last and serves as the mark that the registration is done; later
    // calls return here.
    if (s_handle_class)
        return;
    t_class *r = class_new("sqlite_result", fn_cast<method>(result_new), fn_cast<method>(result_free),
                           sizeof(t_sqlite_result), nullptr, 0);
    class_addmethod(r, fn_cast<method>(result_nextrecord), "nextrecord", ATOM_PRIVATE, 0);
    class_addmethod(r, fn_cast<method>(result_reset), "reset", ATOM_PRIVATE, 0);
    class_addmethod(r, fn_cast<method>(result_clear), "clear", ATOM_PRIVATE, 0);
    class_addmethod(r, fn_cast<method>(result_numrecords), "numrecords", ATOM_PRIVATE, 0);
    class_addmethod(r, fn_cast<method>(result_numfields), "numfields", ATOM_PRIVATE, 0);
    class_addmethod(r, fn_cast<method>(result_fieldname), "fieldnamebyindex", ATOM_PRIVATE, 0);
    class_addmethod(r, fn_cast<method>(result_value), "valuebyindex", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, r);
    s_result_class = r;

    t_class *v = class_new("sqlite_view", fn_cast<method>(view_new), fn_cast<method>(view_free),
                           sizeof(t_sqlite_view), nullptr, 0);
    class_addmethod(v, fn_cast<method>(view_getresult), "getresult", ATOM_PRIVATE, 0);
    add_attr(v, "query", _sym_symbol, offsetof(t_sqlite_view, query));
    class_register(_sym_nobox, v);
    s_view_class = v;

    t_class *h = class_new("sqlite", fn_cast<method>(handle_new), fn_cast<method>(handle_free), sizeof(t_sqlite),
                           nullptr, ATOM_VARARGS, 0);
    class_addmethod(h, fn_cast<method>(handle_execstring), "execstring", ATOM_PRIVATE, 0);
    class_addmethod(h, fn_cast<method>(handle_execbound), "execbound", ATOM_PRIVATE, 0);
    class_addmethod(h, fn_cast<method>(handle_getlastinsertid), "getlastinsertid", ATOM_PRIVATE, 0);
    class_addmethod(h, fn_cast<method>(handle_starttransaction), "starttransaction", ATOM_PRIVATE, 0);
    class_addmethod(h, fn_cast<method>(handle_endtransaction), "endtransaction", ATOM_PRIVATE, 0);
    class_addmethod(h, fn_cast<method>(handle_flush), "flush", ATOM_PRIVATE, 0);
    class_addmethod(h, fn_cast<method>(handle_createview), "createview", ATOM_PRIVATE, 0);
    class_addmethod(h, fn_cast<method>(handle_removeview), "removeview", ATOM_PRIVATE, 0);
    class_addmethod(h, fn_cast<method>(handle_create_backup), "create_backup", ATOM_PRIVATE, 0);
    add_attr(h, "rambased", _sym_long, offsetof(t_sqlite, rambased));
    add_attr(h, "readonly", _sym_long, offsetof(t_sqlite, readonly));
    add_attr(h, "filename", _sym_symbol, offsetof(t_sqlite, filename));
    add_attr(h, "db", _sym_symbol, offsetof(t_sqlite, db));
    add_attr(h, "log", _sym_long, offsetof(t_sqlite, log));
    add_attr(h, "quiet", _sym_char, offsetof(t_sqlite, quiet));
    add_attr(h, "changenotification", _sym_long, offsetof(t_sqlite, changenotification));
    class_register(_sym_nobox, h);
    s_handle_class = h;
}

}
