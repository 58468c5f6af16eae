// What the patcher tells its views, how it makes, finds and shows them, and
// the patcher messages that face windows.
#pragma once

#include "patcher/record/jpatcher.h"
#include "zov/jwind.h"

extern "C" {

// Notifications: at once on the main thread, else queued to it with copies
// of their atoms. A box's "free" always runs at once: the box goes next.
ZOV_API void jpatcher_patchernotify(t_object *patcher, t_symbol *what);
ZOV_API void jpatcher_linenotify(t_object *patcher, t_object *cord, t_symbol *what);
// The patcher's part of a box notification: argv holds (what, box).
ZOV_API void jpatcher_doboxnotify(t_object *patcher, t_symbol *s, short argc, t_atom *argv);
ZOV_API void jpatcher_viewnotify(t_object *patcher, t_object *view, t_symbol *what);
ZOV_API void jpatcher_redraw(t_object *patcher);
ZOV_API void jpatcher_refresh(t_object *patcher);
ZOV_API void jpatcher_redrawpendingnow(t_object *patcher);
ZOV_API void jbox_boxnotifyredrawifspooled(t_object *box);
ZOV_API void jpatcher_update_boxes_before_vis(t_object *patcher);

// The notification handler; always 0.
ZOV_API long jpatcher_notify(t_object *patcher, t_symbol *s, t_symbol *msg, void *sender, void *data);

// Views.
ZOV_API t_object *jpatcher_getview(t_object *patcher, long flags);
ZOV_API t_object *jpatcher_getfirstview(t_object *patcher);
ZOV_API long jpatcher_canbevisible(t_object *patcher);
ZOV_API t_object *jpatcher_vis_imp(t_object *patcher, long check);
ZOV_API long jpatcher_get_dontshowsubpatcher(void);
ZOV_API void jpatcher_set_dontshowsubpatcher(long flag);
ZOV_API void jpatcher_notifypreview(t_object *patcher, t_atom_long value);

// Box listeners, bulk updates and editing transactions.
ZOV_API void jpatcher_addboxlistener(t_object *patcher, t_object *listener);
ZOV_API void jpatcher_removeboxlistener(t_object *patcher, t_object *listener);
ZOV_API void jpatcher_beginbulkupdate(t_object *patcher);
ZOV_API void jpatcher_finishbulkupdate(t_object *patcher);
ZOV_API void jpatcher_notifybegintransaction(t_object *patcher, t_object *target);
ZOV_API void jpatcher_notifyendtransaction(t_object *patcher, t_object *target);

}

// Adds the notification and view messages to the patcher class.
void jpatcher_viewmethods_init(t_class *c);

// Sends a typed message to every view in list order.
void jpatcher_to_views(t_jpatcher *x, t_symbol *selector, long argc, t_atom *argv);
