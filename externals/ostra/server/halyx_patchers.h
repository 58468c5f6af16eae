// Activating mirrored patchers (one per patcher holding frames), scanning
// their boxes, adding boxes, and the bodies of the client calls that change
// what is mirrored or what is known of a client. Main thread only.
#pragma once

#include "halyx_mirror.h"

void halyx_patcher_increment(halyx_tables *t, t_object *patcher);
void halyx_patcher_decrement(halyx_tables *t, t_object *patcher);
void halyx_scan_patcher(halyx_tables *t, t_object *patcher);
void halyx_remove_patcher_mirror(halyx_tables *t, t_object *patcher);
void HLXAddObjectWithJbox(halyx_tables *t, t_object *box);
// A frame's first paint: its patcher's first view is mirrored if it is not yet.
void halyx_ostra_frame_init(halyx_tables *t, t_object *frame);

// "SetSupportedObjects": a JSON object of class names to arrays of attribute names.
void halyx_set_supported_objects(halyx_tables *t, const char *json);
// "SetClientParam": stores the value and tells the listeners of names and orientations.
void halyx_set_client_param(halyx_tables *t, int64_t uid, int64_t connection, t_symbol *key, t_symbol *value);
// A client went: its data is dropped.
void halyx_remove_client(halyx_tables *t, int64_t uid);
// Pairs of long uid and symbol name, one per client with a "name".
std::vector<std::pair<int64_t, t_symbol *>> halyx_clients(halyx_tables *t);
