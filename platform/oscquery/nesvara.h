// The OSCQuery server (class "nesvara", "nobox"): made with a port, it binds
// an HTTP socket on every IPv4 interface, or on the loopback interface only
// when a second argument is non-zero, as page servers are made ("port" is
// the bound port, 0 when binding failed); "oscqueryenable" 1 starts serving. Each GET is answered
// on the main thread from the patchers listed under
// "###OSCQuery_sources###" (a wait of at most a second, else 503). Idle
// connections are closed after 10 s, and so is one whose request is not
// whole 10 s after it opened (or after the answer before); at most 64 are
// served (16 from one address), and requests with a body or past the size
// limits are refused at once (405, 414, 431), a target holding a NUL 400.
#pragma once

#include "zov/types.h"

#include <chrono>
#include <string>

extern "C" {

// Registers the class once.
void nesvara_initclass(void);

}

// One answer: the status and the JSON body. Runs on the main thread; path
// is the request's path, host_info set for "?HOST_INFO", local_ip the
// address the client reached.
struct nesvara_answer {
    int status = 200;
    std::string body;
};
nesvara_answer nesvara_answer_request(const std::string &path, bool host_info, const std::string &local_ip);

// The time a connection has for a whole request (10 s), for servers started
// after the call; tests shorten it.
void nesvara_request_limit_set(std::chrono::milliseconds limit);

// The connections the server holds now (each a slot of the limits).
long nesvara_connections(t_object *server);
