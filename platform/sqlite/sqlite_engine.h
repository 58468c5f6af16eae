// The SQL engine classes over SQLite ("nobox"): "sqlite", a database handle
// made with "@rambased", "@readonly", "@filename" and "@db" (a handle with no
// file lives in memory), and "sqlite_result", the rows of one query. The
// calls are direct (argument type 9):
//   handle: "execstring" (sql, t_object **result) -> long, every statement
//     run, the result holding the rows of the last one with columns;
//     "execbound" (sql, long count, const char *const *values, t_object
//     **result) -> long, one statement, the values bound to its "?" in order;
//     "getlastinsertid" -> t_atom_long; "starttransaction",
//     "endtransaction", "flush" -> long (transactions nest per handle: BEGIN
//     at depth 0, COMMIT back at 0, flush commits what is open);
//     "createview" (t_symbol *query or null) -> t_object *; "removeview"
//     (view) -> long; "create_backup" -> long (an online copy to
//     "<file>.bak").
//   view: "getresult" -> its current rows (the view keeps them).
//   result: "nextrecord" -> char ** or null, "reset", "clear",
//     "numrecords", "numfields" -> long, "fieldnamebyindex" (long),
//     "valuebyindex" (long record, long field) -> const char *.
// Attributes: "log" (1: failing statements are reported in the log),
// "quiet" (1: nothing is reported), "changenotification" (non-zero: after a
// statement that changed rows each view notifies "dbview_update").
// Statements on one handle are serialised, so several threads may share it;
// the busy time-out is 5 s.
#pragma once

extern "C" {

// Registers both classes once.
void sqlite_initclass(void);
// Statement accounting (benchmarks): while set, fn hears each statement a
// handle runs, its values bound, with the handle's file name, on the thread
// that runs it.
void sqlite_engine_set_trace(void (*fn)(void *context, const char *file, const char *sql), void *context);

}
