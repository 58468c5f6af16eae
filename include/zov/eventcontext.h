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
    EVENTCONTEXT_CLASS_LOADING = 8,
    EVENTCONTEXT_CLASS_PARAMETER = 9,
    EVENTCONTEXT_CLASS_PASTE = 10,
    EVENTCONTEXT_CLASS_TRANSPORT = 11,
    EVENTCONTEXT_CLASS_HELP = 12,
    EVENTCONTEXT_CLASS_SAVE = 13,
    EVENTCONTEXT_CLASS_BACKGROUNDTASK = 14,
    EVENTCONTEXT_CLASS_MAPPING = 16,
    EVENTCONTEXT_CLASS_DEBUGGER = 18 /* the message debugger holds */
};

/* Variants the event reporter names. */
enum {
    EVENTCONTEXT_VARIANT_NONE = 0,
    EVENTCONTEXT_VARIANT_COMMAND = 256,
    EVENTCONTEXT_VARIANT_MOUSE = 512,
    EVENTCONTEXT_VARIANT_KEYBOARD = 768,
    EVENTCONTEXT_VARIANT_ENTERTEXT = 769,
    EVENTCONTEXT_VARIANT_PAINT = 770,
    EVENTCONTEXT_VARIANT_WINDOW = 771,
    EVENTCONTEXT_VARIANT_CONSTRUCTION = 1024,
    EVENTCONTEXT_VARIANT_LOADBANG = 1025,
    EVENTCONTEXT_VARIANT_ZOVTILDE = 1026,
    EVENTCONTEXT_VARIANT_ZDEV = 1027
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

/* Opens a record on the calling thread and makes it current; null only
   when no record could be had (then nothing was opened). */
ZOV_API t_eventcontext *eventcontext_begin(t_atom_long evclass, t_atom_long variant, t_atom_long flags,
                                           t_object *object);
/* Ends the calling thread's current record; contexts end in reverse order,
   on the thread that began them. */
ZOV_API void eventcontext_end(void);
ZOV_API void eventcontext_end_checked(void);
/* The calling thread's current record, or null. */
ZOV_API t_eventcontext *eventcontext_get(void);
/* Replaces the current record without touching either; returns the old. */
ZOV_API t_eventcontext *eventcontext_set(t_eventcontext *ec);
/* Does nothing: event numbers come from the records themselves. */
ZOV_API void evnum_incr(void);

ZOV_EXTERN_C_END

#endif
