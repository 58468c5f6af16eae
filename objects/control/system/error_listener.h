// The error-listener list: objects that receive every error row posted
// anywhere as the message "error", and the error object that listens and
// sends what it hears out of its outlet. The console's posting path hands
// every error row to error_dispatch and every ordinary row to post_dispatch.
#pragma once

#include "zov/types.h"

extern "C" {

// Registers "error" in "box" once; later calls do nothing.
ZOV_API void error_initclass(void);

// Appends the object to the list (made on first use); it must answer the
// message "error" with any atoms.
ZOV_API void error_subscribe(t_object *x);
ZOV_API void error_unsubscribe(t_object *x);

// Sends every listener, in the order added, "error" with the row's words;
// with a posting object the symbol "name:" goes first. On the posting
// thread.
ZOV_API void error_dispatch(t_object *x, const char *name, const char *text);
// There are no post listeners: does nothing.
ZOV_API void post_dispatch(t_object *x, const char *name, const char *text);

}
