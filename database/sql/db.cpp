/*
 * Runs SQL through the engine's classes, which it reaches by name only: db_init looks their
 * methods up and keeps the pointers, and the query, transaction and result functions call through
 * them. db_init therefore has to come first; until it has found the engine, a query on a handle
 * gives -1. Formatted queries pass through format_and_run to format_query and run, while direct
 * and bound ones skip the formatting. Field values come back as text, which the typed getters
 * parse.
 */
#include "zov/class.h"
#include "zov/db.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/systime.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

using fn_execstring = long (*)(t_object *, const char *, t_object **);
using fn_execbound = long (*)(t_object *, const char *, long, const char *const *, t_object **);
using fn_lastinsertid = t_atom_long (*)(t_object *);
using fn_handle = long (*)(t_object *);
using fn_createview = t_object *(*)(t_object *, t_symbol *);
using fn_removeview = long (*)(t_object *, t_object *);
using fn_getresult = t_object *(*)(t_object *);
using fn_nextrecord = char **(*)(t_object *);
using fn_result = void (*)(t_object *);
using fn_count = long (*)(t_object *);
using fn_fieldname = char *(*)(t_object *, long);
using fn_value = char *(*)(t_object *, long, long);

// Filled once by db_init, read-only afterwards.
fn_execstring s_execstring = nullptr;
fn_execbound s_execbound = nullptr;
fn_lastinsertid s_lastinsertid = nullptr;
fn_handle s_starttransaction = nullptr;
fn_handle s_endtransaction = nullptr;
fn_handle s_flushtransaction = nullptr;
fn_createview s_createview = nullptr;
fn_removeview s_removeview = nullptr;
fn_getresult s_getviewresult = nullptr;
fn_nextrecord s_result_nextrecord = nullptr;
fn_result s_result_reset = nullptr;
fn_result s_result_clear = nullptr;
fn_count s_result_numrecords = nullptr;
fn_count s_result_numfields = nullptr;
fn_fieldname s_result_fieldname = nullptr;
fn_value s_valuebyindex = nullptr;
// Set only once the engine's class was found, so a db_init that came too early can be repeated.
bool s_db_initialized = false;

// Counts the closing zero, so the longest statement that passes has 4095 characters.
constexpr size_t k_query_size = 4096;

// Gives null when the class lacks the method, which is what the tests of the pointers further down
// look for. F must match the method's real signature, since the cast checks nothing.
template <typename F>
F class_lookup(t_class *c, const char *name)
{
    auto *mo = reinterpret_cast<t_method_object *>(class_getmethod_object(c, gensym(name)));
    return mo ? fn_cast<F>(method_object_getmethod(mo)) : nullptr;
}

// Clears *result before anything can fail, so the caller does not go on with the result of an
// earlier query.
t_zov_err run(t_database *db, t_db_result **result, const char *sql)
{
    if (result)
        *result = nullptr;
    if (!s_execstring)
        return -1;
    return s_execstring(db, sql, result);
}

// Formats into buf: false (and the overrun line) when the text does not fit.
bool format_query(char *buf, const char *fmt, va_list ap)
{
    const int n = std::vsnprintf(buf, k_query_size, fmt, ap);
    // vsnprintf returns the length the whole text needs, without the closing zero. 4095 just fits;
    // at 4096 the last character would already be cut, hence >= and not >.
    if (n < 0 || static_cast<size_t>(n) >= k_query_size) {
        cpost("DB: Query Overrun!\n");
        return false;
    }
    return true;
}

// Fields up to the end of the text; the millisecond stays 0.
void parse_date(const char *text, t_datetime *d)
{
    *d = t_datetime{};
    // sscanf stops at the first field that does not match: "2024-03-05" sets year, month and day
    // and leaves the time at 0. Null text leaves every field 0.
    if (text)
        std::sscanf(text, "%4u-%2u-%2u %2u:%2u:%2u", &d->year, &d->month, &d->day, &d->hour, &d->minute,
                    &d->second);
}

// Formats, then runs with the handle's "log" off when silent.
t_zov_err format_and_run(t_database *db, t_db_result **result, bool silent, const char *sql, va_list ap)
{
    // A null database gives 0 here, where db_query_direct gives -1. *result is not written on this
    // path, nor on an overrun, because only run clears it.
    if (!db)
        return 0;
    char buf[k_query_size];
    if (!format_query(buf, sql, ap))
        return -1;
    if (!silent)
        return run(db, result, buf);
    static t_symbol *const log = gensym("log");
    // The earlier value is put back, not a fixed 1, so a handle whose log was already off stays
    // off.
    const t_atom_long was = object_attr_getlong(db, log);
    object_attr_setlong(db, log, 0);
    const t_zov_err err = run(db, result, buf);
    object_attr_setlong(db, log, was);
    return err;
}

} // namespace

extern "C" {

void db_init(void)
{
    if (s_db_initialized)
        return;
    // The engine's direct calls are read from its classes, not from a
    // handle made for the purpose: a handle opens the SQL library, which
    // waits for the first database.
    t_class *handle = class_findbyname(_sym_nobox, gensym("sqlite"));
    // Leaves s_db_initialized false, so a later call looks again.
    if (!handle)
        return; // no engine: every query fails
    s_execstring = class_lookup<fn_execstring>(handle, "execstring");
    s_execbound = class_lookup<fn_execbound>(handle, "execbound");
    s_lastinsertid = class_lookup<fn_lastinsertid>(handle, "getlastinsertid");
    s_starttransaction = class_lookup<fn_handle>(handle, "starttransaction");
    s_endtransaction = class_lookup<fn_handle>(handle, "endtransaction");
    s_flushtransaction = class_lookup<fn_handle>(handle, "flush");
    s_createview = class_lookup<fn_createview>(handle, "createview");
    s_removeview = class_lookup<fn_removeview>(handle, "removeview");
    // The view and result classes are looked up separately: if one is absent, its pointers stay
    // null while plain queries still work.
    if (t_class *view = class_findbyname(_sym_nobox, gensym("sqlite_view")))
        s_getviewresult = class_lookup<fn_getresult>(view, "getresult");
    if (t_class *result = class_findbyname(_sym_nobox, gensym("sqlite_result"))) {
        s_result_nextrecord = class_lookup<fn_nextrecord>(result, "nextrecord");
        s_result_reset = class_lookup<fn_result>(result, "reset");
        s_result_clear = class_lookup<fn_result>(result, "clear");
        s_result_numrecords = class_lookup<fn_count>(result, "numrecords");
        s_result_numfields = class_lookup<fn_count>(result, "numfields");
        s_result_fieldname = class_lookup<fn_fieldname>(result, "fieldnamebyindex");
        s_valuebyindex = class_lookup<fn_value>(result, "valuebyindex");
    }
    s_db_initialized = true;
}

// Opens a database by making an engine object from attribute arguments. A handle already in *db is
// freed first, so *db must be null or a live handle, never uninitialized. After any failure past
// that point *db is null.
t_zov_err db_open_ext(t_symbol *dbname, const char *fullpath, t_database **db, long flags)
{
    if (!db)
        return -1;
    if (*db) {
        object_free(*db);
        *db = nullptr;
    }
    // Room for exactly four name and value pairs, which is what a read-only open with a path uses;
    // a further pair needs a larger array.
    t_atom args[8];
    long n = 0;
    atom_setsym(args + n++, gensym("@rambased"));
    atom_setlong(args + n++, 0);
    // Only the lowest bit of flags is read.
    if (flags & 1) {
        atom_setsym(args + n++, gensym("@readonly"));
        atom_setlong(args + n++, 1);
    }
    // Without a path no "@filename" is passed at all. A path that cannot be conformed ends the
    // open before an object is made.
    if (fullpath) {
        char conformed[MAX_PATH_CHARS];
        if (path_nameconform(fullpath, conformed, 3, 3) != 0)
            return -1;
        atom_setsym(args + n++, gensym("@filename"));
        atom_setsym(args + n++, gensym(conformed));
    }
    atom_setsym(args + n++, gensym("@db"));
    atom_setsym(args + n++, dbname ? dbname : _sym_emptytext);
    *db = static_cast<t_database *>(object_new_typed(_sym_nobox, gensym("sqlite"), n, args));
    return *db ? 0 : -1;
}

t_zov_err db_open(t_symbol *dbname, const char *fullpath, t_database **db)
{
    return db_open_ext(dbname, fullpath, db, 0);
}

// Takes the handle's address so that it can null it; closing the same variable twice does nothing
// the second time.
t_zov_err db_close(t_database **db)
{
    if (db && *db) {
        object_free(*db);
        *db = nullptr;
    }
    return 0;
}

// The text is a printf format, so a literal percent sign is written twice: "LIKE 'a%%'" reaches
// the engine as "LIKE 'a%'".
t_zov_err db_query(t_database *db, t_db_result **result, const char *sql, ...)
{
    va_list ap;
    va_start(ap, sql);
    const t_zov_err err = format_and_run(db, result, false, sql, ap);
    va_end(ap);
    return err;
}

// Refused when too long, as db_query is: a cut text would run the first
// statements of a list, or a shorter condition.
t_zov_err db_query_silent(t_database *db, t_db_result **result, const char *sql, ...)
{
    va_list ap;
    va_start(ap, sql);
    const t_zov_err err = format_and_run(db, result, true, sql, ap);
    va_end(ap);
    return err;
}

// Takes the text as it stands: percent signs need no doubling, and the k_query_size limit does not
// apply.
t_zov_err db_query_direct(t_database *db, t_db_result **result, const char *sql)
{
    if (!db)
        return -1;
    return run(db, result, sql);
}

// Values travel beside the statement instead of being formatted into it, so only the statement's
// own length counts against the limit. Unlike db_query, it clears *result before every check.
t_zov_err db_query_bound(t_database *db, t_db_result **result, const char *sql, long count,
                         const char *const *values)
{
    if (result)
        *result = nullptr;
    if (!db || !s_execbound)
        return -1;
    if (std::strlen(sql) >= k_query_size) {
        cpost("DB: Query Overrun!\n");
        return -1;
    }
    return s_execbound(db, sql, count, values, result);
}

t_zov_err db_query_getlastinsertid(t_database *db, long *id)
{
    // Gives 0 when there is no database or the engine lacks the call; a null id is allowed.
    if (id)
        *id = db && s_lastinsertid ? static_cast<long>(s_lastinsertid(db)) : 0;
    return 0;
}

// Makes a table with just its key column; the others come from db_query_table_addcolumn. The key
// is named after the table less one final 's': "files" gets "file_id", "data" gets "data_id". An
// existing table is left as it is.
t_zov_err db_query_table_new(t_database *db, const char *tablename)
{
    char singular[256];
    std::snprintf(singular, sizeof singular, "%s", tablename ? tablename : "");
    const size_t n = std::strlen(singular);
    if (n > 0 && singular[n - 1] == 's')
        singular[n - 1] = 0;
    db_query(db, nullptr, "CREATE TABLE IF NOT EXISTS %s ( %s_id INTEGER PRIMARY KEY NOT NULL )", tablename,
             singular);
    return 0;
}

// SQLite refuses to add a column that already exists. That error still reaches the caller, but the
// handle's "log" is off while the statement runs.
t_zov_err db_query_table_addcolumn(t_database *db, const char *tablename, const char *columnname,
                                   const char *columntype, const char *flags)
{
    if (flags)
        return db_query_silent(db, nullptr, "ALTER TABLE %s ADD COLUMN %s %s %s", tablename, columnname,
                               columntype, flags);
    return db_query_silent(db, nullptr, "ALTER TABLE %s ADD COLUMN %s %s", tablename, columnname, columntype);
}

// Like the two functions after it, gives -1 while the engine's call has not been found.
t_zov_err db_transaction_start(t_database *db)
{
    return s_starttransaction ? s_starttransaction(db) : -1;
}

t_zov_err db_transaction_end(t_database *db)
{
    return s_endtransaction ? s_endtransaction(db) : -1;
}

t_zov_err db_transaction_flush(t_database *db)
{
    return s_flushtransaction ? s_flushtransaction(db) : -1;
}

// Null or empty SQL makes a view without a query, which db_view_setquery can supply later. *view
// is null after a failure, provided view itself is not.
t_zov_err db_view_create(t_database *db, const char *sql, t_db_view **view)
{
    if (!view)
        return -1;
    *view = nullptr;
    if (!db || !s_createview)
        return -1;
    *view = s_createview(db, sql && *sql ? gensym(sql) : nullptr);
    return *view ? 0 : -1;
}

// Nulls the caller's pointer even when db is null or the engine lacks the call, so the view cannot
// be used through it afterwards.
t_zov_err db_view_remove(t_database *db, t_db_view **view)
{
    if (!view)
        return 0;
    if (db && *view && s_removeview)
        s_removeview(db, *view);
    *view = nullptr;
    return 0;
}

// Returns 0 even when there is no result to give, so callers must test *result and not the return
// value.
t_zov_err db_view_getresult(t_db_view *view, t_db_result **result)
{
    if (!result)
        return -1;
    *result = view && s_getviewresult ? s_getviewresult(view) : nullptr;
    return 0;
}

t_zov_err db_view_setquery(t_db_view *view, char *newquery)
{
    if (!view)
        return -1;
    return object_attr_setsym(view, gensym("query"), gensym(newquery ? newquery : ""));
}

// Null for a null result or an absent engine, so a loop that runs until null ends at once.
char **db_result_nextrecord(t_db_result *result)
{
    return result && s_result_nextrecord ? s_result_nextrecord(result) : nullptr;
}

void db_result_reset(t_db_result *result)
{
    if (result && s_result_reset)
        s_result_reset(result);
}

void db_result_clear(t_db_result *result)
{
    if (result && s_result_clear)
        s_result_clear(result);
}

// Counts fall back to 0, so loops over records or fields do not run when there is no result.
long db_result_numrecords(t_db_result *result)
{
    return result && s_result_numrecords ? s_result_numrecords(result) : 0;
}

long db_result_numfields(t_db_result *result)
{
    return result && s_result_numfields ? s_result_numfields(result) : 0;
}

char *db_result_fieldname(t_db_result *result, long fieldindex)
{
    return s_result_fieldname(result, fieldindex);
}

char *db_result_string(t_db_result *result, long recordindex, long fieldindex)
{
    return s_valuebyindex(result, recordindex, fieldindex);
}

// Reads the number at the front of the text: "12abc" gives 12. A null result, a null value and
// text without a number all give 0, so 0 alone does not tell them apart.
long db_result_long(t_db_result *result, long recordindex, long fieldindex)
{
    long value = 0;
    if (const char *text = result ? db_result_string(result, recordindex, fieldindex) : nullptr)
        std::sscanf(text, "%ld", &value);
    return value;
}

// Parses as db_result_long does, so "1.5x" gives 1.5; the decimal point follows the C locale.
float db_result_float(t_db_result *result, long recordindex, long fieldindex)
{
    float value = 0;
    if (const char *text = result ? db_result_string(result, recordindex, fieldindex) : nullptr)
        std::sscanf(text, "%f", &value);
    return value;
}

t_ptr_uint db_result_datetimeinseconds(t_db_result *result, long recordindex, long fieldindex)
{
    const char *text = result ? db_result_string(result, recordindex, fieldindex) : nullptr;
    // A missing value is answered with 0 here; db_util_stringtodate would instead convert a date
    // whose fields are all zero.
    if (!text)
        return 0;
    t_ptr_uint seconds = 0;
    db_util_stringtodate(text, &seconds);
    return seconds;
}

// Hands the seconds back twice, as return value and through date, which may be null.
t_ptr_uint db_util_stringtodate(const char *string, t_ptr_uint *date)
{
    t_datetime d;
    parse_date(string, &d);
    const t_ptr_uint seconds = systime_datetoseconds(&d);
    if (date)
        *date = seconds;
    return seconds;
}

// The caller's buffer must hold 20 bytes: "2024-03-05 07:08:09" is 19 characters and the closing
// zero. A year below 1000 is padded with spaces, which parse_date skips when it reads the text
// back.
long db_util_datetostring(const t_ptr_uint date, char *string)
{
    t_datetime d{};
    systime_secondstodate(date, &d);
    return std::snprintf(string, 20, "%4u-%02u-%02u %02u:%02u:%02u", d.year, d.month, d.day, d.hour, d.minute, d.second);
}

}
