// The device window ("dovawind"): a patcher view shown inside the host audio
// program's own user interface, as a child window of one of its native
// windows or as a component in one of its native views. The host makes it
// by class name with the view as owner and drives it through attributes and
// "vis", "invis" and "unselectdevice"; the application itself never does.
// Plain header: the start-up includes it without the toolkit.
#pragma once

#include "zov/object.h"

#ifdef __cplusplus
class DovaDeviceComponent;
#else
typedef struct DovaDeviceComponent DovaDeviceComponent;
#endif

typedef struct _dovawind {
    t_object ob;
    void *obex;
    DovaDeviceComponent *component;
    t_object *assoc;
    // device x, y, width, height, then the visible part relative to the device
    t_atom_long devicerects[8];
    // 8 once the host set all eight values, 0 before or after a set of any
    // other length: the bounds follow only a whole set
    long devicerectcount;
    double scalefactor;
    t_object *nativehandle;
    char asview;
} t_dovawind;

#ifdef __cplusplus
extern "C" {
#endif

ZOV_API void dovawind_initclass(void);

#ifdef __cplusplus
}
#endif
