// Process-wide state of the patcher loader that the old-format readers and
// object creation share.
#pragma once

#include "zov/dictionary.h"
#include "zov/types.h"

extern "C" {

// 1 while the file being loaded is protected (inside an open collective, or
// an old binary file whose header marks it so): it is not shown as text.
ZOV_API extern char g_zov_no_unlock;
}

// The installed or known packages that object creation names in its hints
// (not owned); null until the package service provides them.
bool loader_serverpackages_set(t_dictionary *packages);

// JSON patcher documents parsed since start-up (cached ones are not parsed
// again): for the load benchmark's stages and tests.
long loader_jsonparses();

// Loads a document of an open collective's volume (its load-at-open step).
t_object *loader_collective_document(const char *name, short vol, uint32_t type);

// Sends the message when the object understands it ("vis", "front").
void loader_send(void *o, const char *msg);
