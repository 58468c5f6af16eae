// The text frame of remote-object requests and replies, and the trace of
// the remote service.
#pragma once

#include "zov/types.h"

#include <cstdint>

// Writes one message on a connection (a tcpconnection): 0, or -1 at the
// first short write or when the header does not fit 2,048 bytes.
long zovremote_sendmessage(void *connection, t_symbol *selector, long argc, const t_atom *argv, long flags,
                           long contentlength, const char *content);
// Reads one message. The selector place is required; the arguments are
// parsed only when both their places are given (the caller frees them);
// content without a place is read and dropped. On the main thread the read
// runs on a thread of its own while the main thread serves requests.
long zovremote_readmessage(void *connection, t_symbol **selector, long *argc, t_atom **argv, long *flags,
                           long *contentlength, char **content);
// The same, always blocking the calling thread.
long zovremote_readmessage_blocking(void *connection, t_symbol **selector, long *argc, t_atom **argv, long *flags,
                                    long *contentlength, char **content);

// The remote-protocol trace, on while the application's "debugipc" is.
void zovremote_setdebugipc(long on);
long zovremote_getdebugipc();
long zovremote_getmode();
void zovremote_trace(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// "main" or "secondary", as the trace names the calling thread.
const char *zovremote_threadkind();

// A call of a connection message with C arguments and its integer answer.
long zovremote_call(void *connection, const char *selector, const void *a = nullptr, const void *b = nullptr);
