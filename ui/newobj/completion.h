// What the object box answers the completion pop-up while the user types:
// candidates for the typed text, the typing mode at the caret, the text a
// chosen candidate makes, and the documentation of the class being typed.
#pragma once

#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/hashtab.h"
#include "zov/jgraphics.h"
#include "zov/jbox.h"
#include "zov/types.h"

extern "C" {

// One documented argument of a class. The texts point into the class's
// reference information and are not copies.
typedef struct _newobj_argument_info {
    t_symbol *name;
    const char *fullname;
    const char *type;
    const char *digest;
    const char *description;
    long optional; // 1 also for an argument documented without a dictionary
} t_newobj_argument_info;

// One documented attribute that can be set.
typedef struct _newobj_attribute_info {
    t_symbol *name;
    const char *type;
    const char *description;
    const char *digest;
    char marker; // the pop-up's own mark, 0 here
    long size;
    const char *default_value; // null when none is documented
} t_newobj_attribute_info;

// The object that answers the completion queries: the box itself.
ZOV_API void jnewobj_autocompletion(t_jbox *x, t_object **out);
// The candidates for the typed text in mode 0 (the name begins with it), 1
// (inside a dotted name, or anywhere but the start), 2 (longer text,
// anywhere) or 3. Names and kinds are new blocks (sysmem_freeptr) and the
// history table (name -> rank of its last use) a new table (object_free),
// each given over to the caller; none of them when the count is 0 (the
// table is null also without history). The sort flag is always 1.
ZOV_API void jnewobj_autocompletion_query(t_jbox *x, const char *text, long mode, long *count, t_symbol ***names,
                                          t_symbol ***kinds, t_hashtab **history, char *sortflag);
// 0 while the caret is in the class name, else 2 when a word after it
// begins with "@" (attributes), else 1 (arguments). *start receives the
// text from its first non-space character.
ZOV_API long jnewobj_tokenmode(t_jbox *x, const char *text, long caret, const char **start);
// The chosen name followed by the present text's arguments, a new block
// (sysmem_freeptr) with the caret right after the name; the name's length.
ZOV_API long jnewobj_replacenametext(t_jbox *x, t_symbol *name, const char *text, long caret, char **newtext,
                                     long *selstart, long *selend);
// The class's longer description, or its description; nothing written
// without reference information.
ZOV_API void jnewobj_getdescription(t_jbox *x, t_symbol *classname, void *unused, const char **description);
// The name's digest (null when there is none) and the icon of its kind
// (one reference for the caller, or null).
ZOV_API void jnewobj_getnametextandicon(t_jbox *x, t_symbol *name, t_symbol *kind, const char **text,
                                        t_jsurface **icon);
// The argument records of the class, a new block (sysmem_freeptr); their
// count. An interface class answers 1 with none.
ZOV_API long jnewobj_getargumentinfo(t_jbox *x, t_symbol *classname, long *count, t_newobj_argument_info **records);
// The records of the attributes that can be set, a new block; their count.
ZOV_API long jnewobj_getattributeinfo(t_jbox *x, t_symbol *classname, long *count, t_newobj_attribute_info **records);

}

// Adds the messages above to the object box class.
void jnewobj_completion_addmethods(t_class *c);
// The class query's candidates from a search's result ("results": one
// dictionary per record with "_name" and "_kind") and the alias names, each
// name once regardless of case, handed out as the query does.
void jnewobj_completion_collect(t_dictionary *found, const char *text, long mode, long naliases, t_symbol **aliases,
                                long *count, t_symbol ***names, t_symbol ***kinds);
// The box's class name space: its patcher's "classnamespace", else "box".
t_symbol *jnewobj_completion_namespace(t_jbox *x);
