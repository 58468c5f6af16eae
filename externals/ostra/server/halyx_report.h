// Reporting changes of mirrored objects to the clients: which attribute a
// notification stands for, the client's own change left out, buddies always.
#pragma once

#include "halyx_tables.h"

// Reports attribute `attr` of `x`: not `attr` itself when `x` is this
// thread's ignore mark, its buddies in every case.
void halyx_report_attribute(halyx_tables *t, t_object *x, t_symbol *attr);
// The notifications of an object other than a patcher or a view: "free",
// "modified", "setvalueof", the button presses, "message_pressed" and
// "attr_modified" (data: the attribute object).
void halyx_object_notified(halyx_tables *t, t_object *x, t_symbol *msg, void *data);

// The notifications of a mirrored patcher: a watched attribute is reported,
// and every changed attribute joins the patcher's open transaction;
// "willfree" removes the patcher's mirror.
void halyx_patcher_notified(halyx_tables *t, t_object *patcher, t_symbol *msg, void *data);

// A view's transactions: "begintransaction" opens an empty list for its
// patcher, "endtransaction" reports, for every box of a supported class
// without a style of its own, each listed attribute through the class's
// style map, and drops the list.
// The box notifications of a mirrored patcher's view: new boxes wait for the
// next flush (so a box made and deleted at once is never added), a freed box
// leaves the waiting list, a box moved in z-order takes its new place.
// Answers whether the caller should (re)start the 100 ms flush clock.
bool halyx_view_notified(halyx_tables *t, t_object *view, t_symbol *msg, t_object *box);
// Adds every waiting box whose object is not added yet, and empties the list.
void halyx_flush_pending(halyx_tables *t);
// Reports the rectangles and text of every polled box whose text changed.
void halyx_text_poll(halyx_tables *t);
