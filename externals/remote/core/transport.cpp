// Messages and MIDI both ways, the device's transport, and its web page.
// Transport reports inside the feedback delay after a local set are
// dropped, not held: the device reports its state again soon enough.
#include "remote.h"

#include "zov/atom.h"
#include "zov/dispatch.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/scheduler.h"
#include "zov/symbol.h"

#include <cmath>

// Sends to the current instance: the tag foo with 1 and 2 goes to "/pexo/inst/0/messages/in/foo"
// for index 0. Nothing is sent until each atom has been checked, so a bad one stops the whole
// message.
void Remote::message(long argc, t_atom *argv)
{
    if (argc < 1) {
        object_error(owner_, "message with no data");
        return;
    }
    if (atom_gettype(argv) != ATOM_SYMBOL) {
        object_error(owner_, "Missing message tag.");
        return;
    }
    std::string tag = atom_getsym(argv)->s_name;
    // Only one leading slash is dropped, so "/foo" and "foo" give the same path.
    if (!tag.empty() && tag[0] == '/')
        tag.erase(0, 1);
    std::vector<protocol::OscOut> values;
    // A tag followed by bang alone is sent without values, just like a bare tag. A bang among
    // other atoms is refused by the loop below.
    bool lone_bang = argc == 2 && atom_gettype(argv + 1) == ATOM_SYMBOL && atom_getsym(argv + 1) == gensym("bang");
    for (long i = 1; i < argc && !lone_bang; ++i) {
        long type = atom_gettype(argv + i);
        if (type != ATOM_LONG && type != ATOM_FLOAT) {
            object_error(owner_, "Only the symbol bang or one or more numeric values are allowed in messages.");
            return;
        }
        values.emplace_back(static_cast<double>(atom_getfloat(argv + i)));
    }
    send(link_.instance_prefix() + "/messages/in/" + tag, values);
}

void Remote::midi(t_atom_long byte)
{
    // Only the low 8 bits count: 256 is parsed as 0. Each run of bytes the parser hands over
    // becomes one send.
    midi_parser_.process(static_cast<std::uint8_t>(byte & 0xFF), [this](const std::uint8_t *bytes, std::size_t n) {
        std::vector<protocol::OscOut> values;
        for (std::size_t i = 0; i < n; ++i)
            values.emplace_back(static_cast<std::int64_t>(bytes[i]));
        send(link_.instance_prefix() + "/midi/in", values);
    });
}

void Remote::handle_inport(const InportMessage &m)
{
    // A message without values still needs one atom, to hold the bang that stands for it.
    std::vector<t_atom> atoms(m.values.empty() ? 1 : m.values.size());
    if (m.values.empty())
        atom_setsym(&atoms[0], gensym("bang"));
    for (std::size_t i = 0; i < m.values.size(); ++i)
        atom_setfloat(&atoms[i], m.values[i]);
    send_message(outport_outlet_, gensym(m.tag.c_str()), atoms.size(), atoms.data());
}

void Remote::handle_midi(const MIDIMessage &m)
{
    for (std::int64_t b : m.bytes)
        outlet_int(midi_outlet_, b);
}

void Remote::set_transport_rolling(t_atom_long on)
{
    rolling_ = on != 0;
    // Starts the feedback delay, in which handle_transport_rolling ignores the device's reports.
    rolling_local_time_ = gettime_forobject(owner_);
    send("/pexo/jack/transport/rolling", {rolling_});
}

void Remote::set_transport_sync(t_atom_long on)
{
    sync_ = on != 0;
    sync_local_time_ = gettime_forobject(owner_);
    send("/pexo/jack/transport/sync", {sync_});
}

void Remote::set_transport_bpm(double bpm)
{
    if (bpm < 0.01)
        bpm = 0.01;
    // Stamped before the comparison, so setting the same tempo again sends nothing but still
    // restarts the delay.
    bpm_local_time_ = gettime_forobject(owner_);
    if (bpm == bpm_)
        return;
    bpm_ = bpm;
    send("/pexo/jack/transport/bpm", {bpm});
}

void Remote::handle_transport_rolling(bool on)
{
    // With a local set at 1000 ms and a delay of 200, reports up to and including 1200 are
    // dropped. The member is written directly, since going through the setter would send the
    // device its own report back.
    if (gettime_forobject(owner_) > rolling_local_time_ + fdbkdel_ms_ && on != rolling_) {
        rolling_ = on;
        notify_attr(rolling_attr_);
    }
}

void Remote::handle_transport_sync(bool on)
{
    if (gettime_forobject(owner_) > sync_local_time_ + fdbkdel_ms_ && on != sync_) {
        sync_ = on;
        notify_attr(sync_attr_);
    }
}

void Remote::handle_transport_bpm(double bpm)
{
    // A NaN would be shown and then differ from every later tempo.
    if (std::isnan(bpm))
        return;
    if (gettime_forobject(owner_) > bpm_local_time_ + fdbkdel_ms_ && bpm != bpm_) {
        bpm_ = bpm;
        notify_attr(bpm_attr_);
    }
}

void Remote::launch_webinterface()
{
    if (!connected_) {
        object_warn(owner_, "Cannot launch web interface before remote is connected");
        return;
    }
    // Uses the stored address with web_port, not the link's own port.
    std::string url = "http://" + link_.addr() + ":" + web_port;
    auto *application = static_cast<t_object *>(gensym("zov")->s_thing);
    // The symbol has no object bound to it, so there is nothing to ask for a browser.
    if (!application)
        return;
    t_atom a;
    atom_setsym(&a, gensym(url.c_str()));
    object_method_typed(application, gensym("launchbrowser"), 1, &a, nullptr);
}
