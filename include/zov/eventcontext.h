/* Event contexts: per thread, a stack of records saying why the running
   code runs (start-up, a clock, a queue element...), and which object the
   event concerns. Valid C and C++. */
#ifndef ZOV_EVENTCONTEXT_H
#define ZOV_EVENTCONTEXT_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* Event classes. */
enum {
    EVENTCONTEXT_CLASS_UNKNOWN = 0,
    EVENTCONTEXT_CLASS_STARTUP = 1,
    EVENTCONTEXT_CLASS_UI = 2,
    EVENTCONTEXT_CLASS_QUEUE = 3,
    EVENTCONTEXT_CLASS_SCHEDULER = 4,
    EVENTCONTEXT_CLASS_SYSQUEUE = 5,
    EVENTCONTEXT_CLASS_AUDIO = 6,
    EVENTCONTEXT_CLASS_MIDI = 7,
    EVENTCONTEXT_CLASS_LOADING = 8
};

typedef struct _eventcontext {
    t_atom_long ec_class;
    t_atom_long ec_variant;
    t_atom_long ec_flags;
    t_object *ec_object;   /* may be replaced while the context is open */
    t_atom_long ec_id;     /* event number, from 1 */
    struct _eventcontext *ec_previous;
    int32_t ec_inuse;      /* pool records: 1 while taken */
} t_eventcontext;

/* Opens a record on the calling thread and makes it current. */
ZOV_API t_eventcontext *eventcontext_begin(t_atom_long evclass, t_atom_long variant, t_atom_long flags,
                                           t_object *object);
/* Ends the calling thread's current record; contexts end in reverse order. */
ZOV_API void eventcontext_end(void);
ZOV_API void eventcontext_end_checked(void);
/* The calling thread's current record, or null. */
ZOV_API t_eventcontext *eventcontext_get(void);
/* Replaces the current record without touching either; returns the old. */
ZOV_API t_eventcontext *eventcontext_set(t_eventcontext *ec);

ZOV_EXTERN_C_END

#endif
