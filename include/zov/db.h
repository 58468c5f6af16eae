/* The SQL access layer and the file database's exported calls. A handle is
   an object of class "sqlite", a result one of "sqlite_result"; the caller
   frees both with object_free. Queries are formatted into 4,096 bytes: a
   longer text is refused with "DB: Query Overrun!\n" in the log and -1.
   Values from outside go in as bound parameters ("?"), never into the
   statement text. */
#ifndef ZOV_DB_H
#define ZOV_DB_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

typedef t_object t_database;
typedef t_object t_db_result;
typedef t_object t_db_view;

/* Looks the engine's methods up once; before any other call. */
ZOV_API void db_init(void);
/* Flags bit 0: read-only. The handle already in *db is freed first. */
ZOV_API t_zov_err db_open_ext(t_symbol *dbname, const char *fullpath, t_database **db, long flags);
ZOV_API t_zov_err db_open(t_symbol *dbname, const char *fullpath, t_database **db);
ZOV_API t_zov_err db_close(t_database **db);

ZOV_API t_zov_err db_query(t_database *db, t_db_result **result, const char *sql, ...)
    __attribute__((format(printf, 3, 4)));
/* As db_query with the handle's "log" off for the one statement. */
ZOV_API t_zov_err db_query_silent(t_database *db, t_db_result **result, const char *sql, ...)
    __attribute__((format(printf, 3, 4)));
ZOV_API t_zov_err db_query_direct(t_database *db, t_db_result **result, const char *sql);
/* One statement, the values taking its "?" places in order. */
ZOV_API t_zov_err db_query_bound(t_database *db, t_db_result **result, const char *sql, long count,
                                 const char *const *values);
ZOV_API t_zov_err db_query_getlastinsertid(t_database *db, long *id);
ZOV_API t_zov_err db_query_table_new(t_database *db, const char *tablename);
ZOV_API t_zov_err db_query_table_addcolumn(t_database *db, const char *tablename, const char *columnname,
                                           const char *columntype, const char *flags);
ZOV_API t_zov_err db_transaction_start(t_database *db);
ZOV_API t_zov_err db_transaction_end(t_database *db);
ZOV_API t_zov_err db_transaction_flush(t_database *db);

ZOV_API t_zov_err db_view_create(t_database *db, const char *sql, t_db_view **view);
ZOV_API t_zov_err db_view_remove(t_database *db, t_db_view **view);
ZOV_API t_zov_err db_view_getresult(t_db_view *view, t_db_result **result);
ZOV_API t_zov_err db_view_setquery(t_db_view *view, char *newquery);

ZOV_API char **db_result_nextrecord(t_db_result *result);
ZOV_API void db_result_reset(t_db_result *result);
ZOV_API void db_result_clear(t_db_result *result);
ZOV_API long db_result_numrecords(t_db_result *result);
ZOV_API long db_result_numfields(t_db_result *result);
ZOV_API char *db_result_fieldname(t_db_result *result, long fieldindex);
ZOV_API char *db_result_string(t_db_result *result, long recordindex, long fieldindex);
ZOV_API long db_result_long(t_db_result *result, long recordindex, long fieldindex);
ZOV_API float db_result_float(t_db_result *result, long recordindex, long fieldindex);
ZOV_API t_ptr_uint db_result_datetimeinseconds(t_db_result *result, long recordindex, long fieldindex);
ZOV_API t_ptr_uint db_util_stringtodate(const char *string, t_ptr_uint *date);
/* The string needs 20 bytes at least; answers its length. */
ZOV_API long db_util_datetostring(const t_ptr_uint date, char *string);

/* The file database. */
ZOV_API long zovdb_getstate(void);
/* The file queries are answered from: the index when ready, the factory
   database while building, the empty symbol when off. */
ZOV_API t_symbol *zovdb_getpath(void);
ZOV_API t_zov_err zovdb_query(t_db_result **result, const char *sql, ...) __attribute__((format(printf, 2, 3)));
ZOV_API t_zov_err zovdb_query_direct(t_db_result **result, const char *sql);
/* One statement with bound values, on the handle zovdb_query uses. */
ZOV_API t_zov_err zovdb_query_bound(t_db_result **result, const char *sql, long count, const char *const *values);
ZOV_API t_atom_long zovdb_getprogress(void);
ZOV_API void zovdb_object_typed(t_symbol *name_space, t_symbol *name);
ZOV_API void zovdb_tag(const char *name, const char *kind, const char *tag);
/* The rows of things matching the query (keys beginning with "_": LIKE
   patterns of those columns, backslash the escape; "select", "distinct")
   appended to "results" of the result; 0, -1 outside the editing modes.
   The second builds the query from the formatted text. */
ZOV_API long zovdb_search(struct dictionary *result, struct dictionary *query);
ZOV_API long zovdb_search_sprintf(struct dictionary *result, const char *format, ...)
    __attribute__((format(printf, 2, 3)));
/* The extra condition of a folder listing, called with 0 and the folder's
   path id: a string object with SQL on the columns of _things (freed by the
   listing), or null. */
typedef struct string *(*t_zovdb_enumfilter)(long unused, short path);
/* The folder's files as the index holds them, one enumerated item each in
   the menu for the command (flags 0x2 cuts the listed types' suffixes, 0x4
   adds "..."); the type-list flags pick types, else the filter adds its
   condition; with a table, a "jenum" per item is stored in it. */
ZOV_API void zovdb_enumerate_path(struct _jmenu *menu, struct _jcommand *command, short path, long flags,
                                  t_zovdb_enumfilter filter, long typeflags, struct hashtab *table);

ZOV_EXTERN_C_END

#endif
