// The files clients ask for: a picture's size and kind, its bytes (SVG
// rendered to pixels or PNG at a requested size), and a PNG of a patcher's
// visible area. Main thread only; a request that cannot be served gets no
// answer.
#pragma once

#include "hlx_endpoint.h"

#include <cstdint>
#include <vector>

struct t_halyx_global;

// A name a client may ask for: no folder part and no "..", so that it never
// reaches outside the folders searched.
bool halyx_resource_name_is_allowed(const char *name);

// Renders SVG text at width × height, or at its natural size times `scale`
// when either is 0; the size and scale applied are written back. Pixels in
// the drawing interface's ARGB layout, or PNG file data. Empty on failure.
std::vector<unsigned char> halyx_create_SVG_data(const char *svg, long *width, long *height, double *scale, bool png);

// "GetResourceInfo", "GetResourceData" (one JSON string) and
// "CreateThumbnail" (one int64 patcher node uid); `data` is the server
// object. All answer 1.
int HLXGetResourceInfo(HLXEndpoint *endpoint, HLXOSCMessage *message, HLXConnection *connection, int32_t count,
                       HLXAtom *atoms, void *data);
int HLXGetResourceData(HLXEndpoint *endpoint, HLXOSCMessage *message, HLXConnection *connection, int32_t count,
                       HLXAtom *atoms, void *data);
int HLXCreateThumbnail(HLXEndpoint *endpoint, HLXOSCMessage *message, HLXConnection *connection, int32_t count,
                       HLXAtom *atoms, void *data);
