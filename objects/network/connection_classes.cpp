/*
 * Starts sockets before registering the connection classes, once per process; concurrent callers
 * wait.
 */
#include "objects/network/connection_classes.h"

#include "zov/syssock.h"

#include <mutex>

void connection_classes_init()
{
    static std::once_flag once;
    std::call_once(once, [] {
        syssock_init();
        tcpconnection_initclass();
        namedpipe_initclasses();
    });
}
