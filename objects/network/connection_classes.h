// The byte-stream connection classes tcpconnection, namedpipeconnection and
// namedpipewrapper ("nobox"), registered by the remote-object service's
// start-up. Each listening object hands every accepted connection, a new
// object of its own class, to its handler with "handleconnection"; the
// handler owns it.
#pragma once

#include <string>

void connection_classes_init();

void tcpconnection_initclass();
void namedpipe_initclasses();

// The path of a socket name in the per-user socket folder:
// "/tmp/com.orvane.<euid>/<name>".
std::string tcpconnection_socketpath(const char *name);
