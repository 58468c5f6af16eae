// The colour panel: one shared object between the desktop's colour window
// and its clients (colour wells, colour cells), and the colour proxies that
// relay a client's part of it. Without a client, panel colours go to the
// front patcher's selection.
#pragma once

#include "zov/jdialog.h"
#include "zov/jgraphics.h"
#include "zov/object.h"

struct _colorproxy;
typedef void (*t_colorproxy_callback)(t_object *owner, t_atom_long kind, t_jrgba *color);

// A client's link to the panel: 1 attached and idle, 2 a drag is being
// reported, 3 that drag ended.
typedef struct _colorproxy {
    t_object ob;
    t_colorproxy_callback callback;
    t_object *owner;
    t_atom_long state;
} t_colorproxy;

class ColorPanelMouseTrackTimer;
class PatcherComponent;

typedef struct _colorpanel {
    t_object ob;
    t_colorproxy *proxy;
    t_jrgba color;
    char showing;
    char tracking;
    ColorPanelMouseTrackTimer *timer; // made on first use, never freed
} t_colorpanel;

extern "C" {

ZOV_API void colorpanel_initclass(void);
// The one panel (made by colorpanel_initclass).
ZOV_API t_colorpanel *colorpanel_get(void);
ZOV_API void colorpanel_enable(t_colorproxy *proxy, const t_jrgba *color, long show);
ZOV_API void colorpanel_attach(t_colorproxy *proxy);
ZOV_API void colorpanel_detach(t_colorproxy *proxy);
ZOV_API void colorpanel_stoptracking(void);
ZOV_API void colorpanel_colorchanged(t_colorpanel *x, t_jrgba *color);
// A patcher component's selection changed: an open panel with no client
// takes the selection's colour.
ZOV_API void colorpanel_notify_selection_changed(PatcherComponent *component);
ZOV_API void colorpanel_panelclosing(t_colorpanel *x);
// The tracking timer's tick: a mouse-up after a drag ends it.
ZOV_API void colorpanel_mousetrack_tick(void);
ZOV_API t_colorproxy *colorproxy_new(t_colorproxy_callback callback, t_object *owner);

}
