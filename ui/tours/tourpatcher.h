// The scripting ("tourpatcher") and cord-listening ("tourlistener") boxes
// of tour stops.
#pragma once

void tourpatcher_initclasses(void);
