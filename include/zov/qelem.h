/* Queue elements: callbacks for the main thread. Setting a qelem queues it
   once, however often it is set before it runs; the main thread's queue
   service then calls fn(arg). Callable from any thread. Valid C and C++. */
#ifndef ZOV_QELEM_H
#define ZOV_QELEM_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

typedef struct _qelem t_qelem;

/* Unset and without an owner; null when memory is short. */
ZOV_API t_qelem *qelem_new(void *arg, method fn);
/* Queues it at the tail unless it is queued already. */
ZOV_API void qelem_set(t_qelem *q);
/* Moves or puts it at the head of the queue. */
ZOV_API void qelem_front(t_qelem *q);
ZOV_API void qelem_unset(t_qelem *q);
/* Unsets and releases it. */
ZOV_API void qelem_free(t_qelem *q);
/* The object whose freeing removes it from the queue (null: none). */
ZOV_API void qelem_setowner(t_qelem *q, t_object *owner);

/* The idle queue, used only when embedded in a host program; otherwise
   these are qelem_set, qelem_front, qelem_unset and qelem_free. */
ZOV_API void qelem_idleset(t_qelem *q);
ZOV_API void qelem_idlefront(t_qelem *q);
ZOV_API void qelem_idleunset(t_qelem *q);
ZOV_API void qelem_idlefree(t_qelem *q);

ZOV_EXTERN_C_END

#endif
