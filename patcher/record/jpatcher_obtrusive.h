// Obtrusive errors: messages queued on a patcher for its window's message
// bar, one shown at a time, each dismissed by the user or by its identity.
// The objects an entry names are held weakly: a freed one reads as null
// and is never called.
#pragma once

#include "zov/class.h"

extern "C" {

// Files an error with the patcher whose window shows it (this one or the
// nearest ancestor with a visible window). Strings are copied; object,
// owner, linktext, hyperlink and dontshowid may be null. A text already in
// that patcher's list is not queued again. noshow: no window comes forward.
ZOV_API void jpatcher_error_obtrusive_owner_options(t_object *patcher, t_object *object, const char *message,
                                                    t_object *owner, long param, const char *linktext,
                                                    const char *hyperlink, t_symbol *dontshowid, long noshow);
ZOV_API void jpatcher_error_obtrusive(t_object *patcher, t_object *object, const char *message,
                                      const char *linktext, const char *hyperlink, t_symbol *dontshowid);
ZOV_API void jpatcher_error_obtrusive_owner(t_object *patcher, t_object *object, const char *message,
                                            t_object *owner, long param, const char *linktext,
                                            const char *hyperlink, t_symbol *dontshowid);

ZOV_API long jpatcher_obtrusiveerror_count(t_object *patcher);
// 0, or -1 without such an entry (object and message out cleared). Every out
// pointer may be null; owner and param are given only with object. Strings
// are borrowed until the entry is dismissed.
ZOV_API long jpatcher_get_obtrusiveerror(t_object *patcher, long index, t_object **object, const char **message,
                                         t_object **owner, long *param, const char **linktext,
                                         const char **hyperlink, t_symbol **dontshowid);
// Tells the entry's owner "errordismissed" with its param, removes it and
// tells the views; they are told even when there was no such entry.
ZOV_API void jpatcher_clear_obtrusiveerror(t_object *patcher, long index);
// The first entry with that identity: 0, or -1 when there is none.
ZOV_API long jpatcher_clear_obtrusiveerror_matching_dontshowid(t_object *patcher, t_symbol *id);
// A "zov:" target is a message for the application object; any other is
// left to the message bar.
ZOV_API void jpatcher_obtrusiveerror_linkclicked(t_object *patcher, const char *linktext, const char *link);

}

struct _jpatcher;

// Dismisses every entry from the front, then frees the list: part of
// freeing the patcher.
void jpatcher_obtrusiveerrors_free(_jpatcher *x);
// The patcher messages "error", "errorhideable" and "errorwithlink".
void jpatcher_errormethods_init(t_class *c);
