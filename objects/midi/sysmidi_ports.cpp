#include "objects/midi/sysmidi_ports.h"

#include "zov/sysmem.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace {

struct port_entry {
    t_sysmidi_port port;
    std::vector<unsigned char> sent;
};

// Ports are added on the main thread and sent to from feedback timers.
std::mutex s_mutex;
std::vector<std::unique_ptr<port_entry>> s_ports;
std::atomic<long> s_opened{0};

port_entry *entry_of(t_sysmidi_port *port)
{
    for (auto &p : s_ports)
        if (&p->port == port)
            return p.get();
    return nullptr;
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
    std::lock_guard lock(s_mutex);
    return std::any_of(s_ports.begin(), s_ports.end(), [](const auto &p) { return p->port.mapfeedback != 0; })
               ? 1
               : 0;
}

long sysmidi_getindexedports(void *, t_sysmidi_port ***ports)
{
    if (!ports)
        return 0;
    std::lock_guard lock(s_mutex);
    auto *list = static_cast<t_sysmidi_port **>(sysmem_newptrclear(
        static_cast<t_ptr_size>((s_ports.size() + 1) * sizeof(t_sysmidi_port *))));
    *ports = list;
    if (!list)
        return 0;
    for (size_t i = 0; i < s_ports.size(); ++i)
        list[i] = &s_ports[i]->port;
    return static_cast<long>(s_ports.size());
}

t_zov_err sysmidi_sendbytes(t_sysmidi_port *port, long count, long status, long data1, long data2)
{
    std::lock_guard lock(s_mutex);
    port_entry *e = entry_of(port);
    if (!e || count < 1 || count > 3)
        return ERR_FAILED;
    const long bytes[3] = {status, data1, data2};
    for (long i = 0; i < count; ++i)
        e->sent.push_back(static_cast<unsigned char>(bytes[i] & 0xff));
    return ERR_NONE;
}

t_sysmidi_port *sysmidi_addoutputport(t_symbol *name, int16_t firstchannel, char mapfeedback)
{
    auto e = std::make_unique<port_entry>();
    e->port = {name, firstchannel, mapfeedback};
    std::lock_guard lock(s_mutex);
    s_ports.push_back(std::move(e));
    return &s_ports.back()->port;
}

void sysmidi_removeoutputports(void)
{
    std::lock_guard lock(s_mutex);
    s_ports.clear();
}

long sysmidi_port_getsent(t_sysmidi_port *port, unsigned char *bytes, long max)
{
    std::lock_guard lock(s_mutex);
    port_entry *e = entry_of(port);
    if (!e)
        return 0;
    long n = static_cast<long>(e->sent.size());
    for (long i = 0; i < n && i < max && bytes; ++i)
        bytes[i] = e->sent[static_cast<size_t>(i)];
    return n;
}

}
