// One console row. Rows are made on the posting thread and belong to the
// console that queued them; only the main thread reads them after that.
#pragma once

#include "zov/types.h"

#include <cstdint>

struct Postrow {
    t_object *referent;      // checked against the referent table before use
    t_symbol *classname;     // the name shown before the text; null for none
    t_object *device;        // the host device holding the poster's patcher
    t_symbol *devicename;
    char *text;              // owned, without trailing line breaks
    t_object *loop;
    int8_t kind;             // 0 post, 1 error, 2 warning, 3 bug
    uint8_t flags;
    uint8_t added;           // an open row already in the history
    int64_t badge;
    double time;
    t_symbol *referentclass;  // its stand-in's class, set when the row reaches the history
    t_atom_long serial;      // the referent's attach serial when the row was made
    uint64_t number;         // the row's own serial: freed rows' memory is reused
};

// A row for obj (null or a non-object: no referent), attaching the console
// to obj when it is new to the referent table.
Postrow *postrow_new(t_object *obj, t_symbol *classname, long kind, long flags, const char *text, int64_t badge,
                     t_object *loop);
void postrow_free(Postrow *row);
// The open row's text, one space when it is not empty, then more.
void postrow_appendtext(Postrow *row, const char *more);
// The row's referent while it is the object the row was made for, else null.
t_object *postrow_validreferent(const Postrow *row);
// Main thread: the row's object shown in its view (its "revealaction"
// first), or selected there; nothing for a row without a valid object.
void postrow_reveal(const Postrow *row);
void postrow_select(const Postrow *row);
