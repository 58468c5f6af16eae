// The one door through which boxes enter a patcher, and what sits around it:
// creation from box text, atoms and formats, placeholders for missing
// classes, the placement offset, the new-object log and the paste's name
// changes.
#pragma once

#include "zov/dictionary.h"
#include "zov/class.h"
#include "zov/types.h"

struct _jpatcher;

// The patcher message "newobject": a box from a box dictionary (or a
// {"box": ...} wrapper) or an old-style record. 0 also when not even a
// placeholder could be made; -1 or the lookup's error code otherwise.
t_zov_err jpatcher_newobject(struct _jpatcher *x, t_symbol *s, long argc, t_atom *argv, t_atom *rv);

// The default path while boxes are made in the patcher: the patcher's own
// folder, else the application's for a top patcher. Set for a run of boxes,
// every box of the run finds it in place; the default before is restored
// when the scope ends.
class jpatcher_boxpath_scope {
public:
    explicit jpatcher_boxpath_scope(struct _jpatcher *x);
    ~jpatcher_boxpath_scope();
    jpatcher_boxpath_scope(const jpatcher_boxpath_scope &) = delete;
    jpatcher_boxpath_scope &operator=(const jpatcher_boxpath_scope &) = delete;

private:
    short previous_;
};

// What a class made for a document's box when it is no box placed in a
// patcher (a damaged document can name a class of plain objects): freed,
// as nothing would hold it, and null returned for the placeholder.
t_object *jpatcher_keep_placed_box(t_object *made);

// The patcher messages of this module, added at class set-up.
void jpatcher_newobjectmethods_init(t_class *c);

extern "C" {

ZOV_API t_object *newobject_fromboxtext(t_object *patcher, const char *text);
ZOV_API t_dictionary *dictionary_fromboxtext(const char *text);
ZOV_API t_object *newobject_fromdictionary(t_object *patcher, t_dictionary *d);
ZOV_API t_object *newobject_sprintf(t_object *patcher, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
ZOV_API t_object *newobject_fromatoms(t_object *patcher, long argc, t_atom *argv);
ZOV_API t_object *jpatcher_makejuibogus(t_object *patcher, t_symbol *classname, t_dictionary *d);

ZOV_API t_object *jpatcher_getclassfactory(t_object *patcher);
ZOV_API void jpatcher_offsetobject(t_object *patcher, t_object *box);
ZOV_API void jpatcher_setoffset(t_object *patcher, double x, double y);
ZOV_API void jpatcher_getoffset(t_object *patcher, double *x, double *y);

// Adds the box to the new-object log when one is kept and the box is not
// its last entry.
ZOV_API void jpatcher_lognewobject(t_object *patcher, t_object *box);
ZOV_API long jpatcher_beginlognewobjects(t_object *patcher);
ZOV_API long jpatcher_endlognewobjects(t_object *patcher);
ZOV_API long jpatcher_getnewobjects(t_object *patcher, long *count, t_atom **atoms);
ZOV_API long jpatcher_getnewobjectssize(t_object *patcher);

ZOV_API t_symbol *jpatcher_getnamechange(t_object *patcher, t_symbol *name);
ZOV_API t_object *jpatcher_setnextobexprototype(t_object *prototype);
ZOV_API t_object *jpatcher_getnextobexprototype(void);
ZOV_API long jpatcher_loading_eventcontext(void);

}
