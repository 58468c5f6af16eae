#include "zov/udp.h"

#include "objects/network/udp_classes.h"
#include "objects/network/udpdatagram.h"
#include "zov/syssock.h"

#include <mutex>

extern "C" long udp_init(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        udpreceiver_initclass();
        udpsender_initclass();
        udpdatagram_initclass();
    });
    return syssock_init();
}
