/* The extended mouse event the box component hands an object for every
   mouse, touch or pen event, and its accessors. Valid C. */
#ifndef ZOV_MOUSEEVENT_H
#define ZOV_MOUSEEVENT_H

#include "zov/jgraphics.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

typedef enum e_mouseevent_type {
    MOUSEEVENT_TYPE_MOUSE = 1,
    MOUSEEVENT_TYPE_TOUCH = 2,
    MOUSEEVENT_TYPE_PEN = 3 /* any other pointer source */
} e_mouseevent_type;

typedef struct _mouseevent {
    int32_t type;          /* e_mouseevent_type */
    int64_t index;         /* the pointer source, the touch number */
    t_pt position;         /* relative to the box, canvas units */
    int32_t modifiers;     /* the system's modifier bits */
    double pressure;
    double orientation;
    double rotation;
    double tiltX;
    double tiltY;
    t_pt screenposition;   /* screen pixels */
    t_rect contactrect;    /* relative to the box; all 0 without a contact size */
} t_mouseevent;

/* A null event reads as zeros. */
ZOV_API int32_t mouseevent_gettype(const t_mouseevent *e);
ZOV_API int64_t mouseevent_getindex(const t_mouseevent *e);
ZOV_API t_pt mouseevent_getposition(const t_mouseevent *e);
ZOV_API int32_t mouseevent_getmodifiers(const t_mouseevent *e);
ZOV_API double mouseevent_getpressure(const t_mouseevent *e);
ZOV_API double mouseevent_getorientation(const t_mouseevent *e);
ZOV_API double mouseevent_getrotation(const t_mouseevent *e);
ZOV_API double mouseevent_gettiltX(const t_mouseevent *e);
ZOV_API double mouseevent_gettiltY(const t_mouseevent *e);
ZOV_API t_pt mouseevent_getscreenposition(const t_mouseevent *e);
ZOV_API t_rect mouseevent_getcontactrect(const t_mouseevent *e);

ZOV_EXTERN_C_END

#endif
