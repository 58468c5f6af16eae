/*
 * Lists the manager's output ports and keeps the bytes sent to them in memory by port id. Sending
 * and reading back first check under the manager's lock that the port is still listed, so a
 * removed port is refused before its record is read. The record outlives single removals and is
 * emptied by sysmidi_removeoutputports.
 */
#include "objects/midi/sysmidi_ports.h"
#include "objects/midi/sysmidi_state.h"

#include "zov/sysmem.h"

#include <algorithm>
#include <atomic>
#include <map>

namespace {

// The bytes sent to each port, by port id; read and written under the
// manager's lock.
std::map<t_atom_long, std::vector<unsigned char>> s_sent;
std::atomic<long> s_opened{0};

// The caller must already hold the lock.
bool is_output(const t_midiportinfo *port)
{
    const auto &out = zov_sysmidi::ports(false);
    return std::find(out.begin(), out.end(), port) != out.end();
}

}

extern "C" {

long sysmidi_openports(void)
{
    ++s_opened;
    return 0;
}

long sysmidi_openports_count(void)
{
    return s_opened.load();
}

long sysmidi_has_outgoing_mapping(void)
{
    std::lock_guard lock(zov_sysmidi::lock());
    const auto &out = zov_sysmidi::ports(false);
    return std::any_of(out.begin(), out.end(), [](const t_midiportinfo *p) { return p->mapping && !p->deleted; })
               ? 1
               : 0;
}

long sysmidi_getindexedports(void *, t_sysmidi_port ***ports)
{
    if (!ports)
        return 0;
    std::lock_guard lock(zov_sysmidi::lock());
    const auto &out = zov_sysmidi::ports(false);
    // One extra zeroed slot ends the array. Three ports with one marked deleted give four slots,
    // two filled, and a result of 2.
    auto *list = static_cast<t_sysmidi_port **>(
        sysmem_newptrclear(static_cast<t_ptr_size>((out.size() + 1) * sizeof(t_sysmidi_port *))));
    *ports = list;
    if (!list)
        return 0;
    long n = 0;
    for (t_midiportinfo *p : out)
        if (!p->deleted)
            list[n++] = p;
    return n;
}

t_zov_err sysmidi_sendbytes(t_sysmidi_port *port, long count, long status, long data1, long data2)
{
    std::lock_guard lock(zov_sysmidi::lock());
    if (!port || !is_output(port) || count < 1 || count > 3)
        return ERR_FAILED;
    const long bytes[3] = {status, data1, data2};
    auto &sent = s_sent[port->id];
    // Only the low byte is kept: 0x190 is recorded as 0x90.
    for (long i = 0; i < count; ++i)
        sent.push_back(static_cast<unsigned char>(bytes[i] & 0xff));
    return ERR_NONE;
}

t_sysmidi_port *sysmidi_addoutputport(t_symbol *name, int16_t firstchannel, char mapfeedback)
{
    t_midiportinfo *p = zov_sysmidi::add_port(name, false, nullptr);
    if (!p)
        return nullptr;
    p->offset = firstchannel;
    // add_port left mapping off, so switching it on here is seen as a change and counted.
    sysmidi_domappingenable(p, mapfeedback, 0);
    return p;
}

void sysmidi_removeoutputports(void)
{
    // Runs before the lock is taken, as it locks for itself.
    sysmidi_test_removeall(0);
    std::lock_guard lock(zov_sysmidi::lock());
    s_sent.clear();
}

long sysmidi_port_getsent(t_sysmidi_port *port, unsigned char *bytes, long max)
{
    std::lock_guard lock(zov_sysmidi::lock());
    if (!port || !is_output(port))
        return 0;
    const auto it = s_sent.find(port->id);
    if (it == s_sent.end())
        return 0;
    const long n = static_cast<long>(it->second.size());
    for (long i = 0; i < n && i < max && bytes; ++i)
        bytes[i] = it->second[static_cast<size_t>(i)];
    // Returns the full count even when less was copied: with 6 bytes recorded and max 4, it copies
    // 4 and returns 6. Null bytes just asks for the count.
    return n;
}

}
