// No MIDI driver yet: nothing is loaded and nothing arrives.
#include "core/sched/system/sysmidi_stub.h"

long sysmidi_usingdriver()
{
    return 0;
}

long sysmidi_haspacket()
{
    return 0;
}

long sysmidi_rcvpacket(sysmidi_packetheader *, sysmidi_packetbytes *)
{
    return 1;
}

void sysmidi_stop() {}
