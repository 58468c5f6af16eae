// The output-line listener (class "zovnode_stdio_connection", nobox): it
// listens on a local socket for a child's standard output or error, holds
// one client, and hands every line but the client's first to the line
// callback, on its own read thread.
#pragma once

#include "zov/types.h"

struct zovnode_stdio_connection;

using zovnode_stdio_status_fn = void (*)(zovnode_stdio_connection *x, t_symbol *state, void *data);
using zovnode_stdio_line_fn = void (*)(zovnode_stdio_connection *x, const char *text, long length, void *data);

void zovnode_stdio_connection_initclass();
zovnode_stdio_connection *zovnode_stdio_connection_new(zovnode_stdio_status_fn status,
                                                       zovnode_stdio_line_fn line, void *data);
// 0 once listening and a probe could connect, else the last failure.
long zovnode_stdio_connection_listen(zovnode_stdio_connection *x, t_symbol *path);
// The bytes written to the held client; 0 when none is held.
long zovnode_stdio_send_data(zovnode_stdio_connection *x, const char *text, long length);
bool zovnode_stdio_connection_isconnected(zovnode_stdio_connection *x);
void zovnode_stdio_connection_disconnect(zovnode_stdio_connection *x);
t_symbol *zovnode_stdio_connection_url_get(zovnode_stdio_connection *x);
void zovnode_stdio_connection_free(zovnode_stdio_connection *x);
