// The bundle's entry point: discovery, the common symbols, the shared host
// list's class, then the box class.
#include "lookup.h"
#include "param_visitors.h"
#include "remote.h"
#include "remote_hosts.h"

extern "C" ZOV_API void ext_main(void *)
{
    lookup::init();
    pexo::common_symbols_init();
    remote_hosts_register();
    remote_register();
}
