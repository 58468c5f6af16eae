// What the server adds to the shared tree at start-up (the "meta"
// parameters) and the application functions clients call on it.
#pragma once

#include "halyx_tables.h"
#include "hlx_endpoint.h"

// "version" and the nine motion parameters, under the root.
void halyx_create_meta_parameters(halyx_tables *t);
// "adname": the server's advertised name, under the root.
void halyx_create_adname_parameter(halyx_tables *t);

// "SetSupportedObjects" (one string) and "SetClientParam" (int64 uid, string
// key, string value); `data` is the tables. Both answer 1.
int HLXSetSupportedObjects(HLXEndpoint *endpoint, HLXOSCMessage *message, HLXConnection *connection, int32_t count,
                           HLXAtom *atoms, void *data);
int HLXSetClientParam(HLXEndpoint *endpoint, HLXOSCMessage *message, HLXConnection *connection, int32_t count,
                      HLXAtom *atoms, void *data);
