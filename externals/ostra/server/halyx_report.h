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
