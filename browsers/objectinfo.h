// The documentation entry ("obc_objectinfo", "nobox"): one item of the
// reference lists, a message, attribute or argument of a class, an object,
// a tutorial, topic, web address or user-guide page; also a row of the
// object browser, which a patcher view takes as a class to create.
#pragma once

#include "zov/dictionary.h"
#include "zov/object.h"

struct t_objectinfo {
    t_object ob;
    t_symbol *name;
    t_symbol *name_space; // null when none was given
    t_symbol *kind;       // "message", "attribute", "object", "url", ... or null
    t_symbol *digest;     // one line, or null
    long marked;          // passes the current filter
    t_dictionary *classinfo; // fetched for the digest; not owned (the index keeps it)
    t_symbol *displayname;
    t_symbol *link; // a "url" item's address
    t_symbol *dragrole;   // "object" for a class dragged into a patcher; null: no role
    t_dictionary *record; // the class's category record; not owned
};

/** Registers the class once. */
void objectinfo_initclass();
/** A new entry with no digest, display name or link, marked. */
t_objectinfo *objectinfo_new(t_symbol *name, t_symbol *name_space, t_symbol *kind);
