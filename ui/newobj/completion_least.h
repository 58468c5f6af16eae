// The object box's completion answers: candidates for what is typed, the
// typing mode at the caret, descriptions and argument and attribute
// documentation. The box registers these messages; the least forms answer
// nothing until the completion module replaces them.
#pragma once

#include "ui/newobj/jnewobj.h"
#include "zov/hashtab.h"

extern "C" {

// "autocompletion": the box itself answers the queries.
ZOV_API void jnewobj_autocompletion(t_jnewobj *x, t_object **out);
// "autocompletion_query": parallel name and kind arrays the caller frees, a
// history table or null, and the sort flag.
ZOV_API void jnewobj_autocompletion_query(t_jnewobj *x, const char *text, long mode, long *count, t_symbol ***names,
                                          t_symbol ***kinds, t_hashtab **history, char *sort);
// "tokenmode": 0 class name, 1 arguments, 2 attributes.
ZOV_API long jnewobj_tokenmode(t_jnewobj *x, const char *text, long caret, const char **start);
// "replacenametext": the length of the chosen name.
ZOV_API long jnewobj_replacenametext(t_jnewobj *x, t_symbol *name, const char *text, long caret, char **newtext,
                                     long *selstart, long *selend);
ZOV_API void jnewobj_getdescription(t_jnewobj *x, t_symbol *classname, void *unused, const char **description);
ZOV_API void jnewobj_getnametextandicon(t_jnewobj *x, t_symbol *name, t_symbol *kind, const char **text,
                                        t_object **icon);
// The records are arrays the caller frees; the answer is their count (1
// with none for an interface class).
ZOV_API long jnewobj_getargumentinfo(t_jnewobj *x, t_symbol *classname, long *count, void **records);
ZOV_API long jnewobj_getattributeinfo(t_jnewobj *x, t_symbol *classname, long *count, void **records);

}

// Adds the messages to the class.
void jnewobj_completion_messages(t_class *c);
