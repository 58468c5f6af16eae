#pragma once
// Applies one signal on the main thread: each alternative calls exactly one
// operation of the link core, with a copy of its contents.

#include "input_signal.h"

/// `Core` is the box's core; a template so the dispatch is tested alone.
template <typename Core>
struct queue_visitor {
    Core &core;

    void operator()(const ParamTable &v) const { core.update_params(v); }
    void operator()(const DataRefMap &v) const { core.update_data_refs(v); }
    void operator()(const ParamUpdate &v) const { core.update_param(v); }
    void operator()(const ConnectedStatus &v) const { core.set_connected(v.connected); }
    void operator()(const HostResolved &v) const { core.update_addr(v.host, v.port); }
    void operator()(const InportMessage &v) const { core.handle_inport(v); }
    void operator()(const MIDIMessage &v) const { core.handle_midi(v); }
    void operator()(const TransportRolling &v) const { core.handle_transport_rolling(v.rolling); }
    void operator()(const TransportSync &v) const { core.handle_transport_sync(v.sync); }
    void operator()(const TransportBPM &v) const { core.handle_transport_bpm(v.bpm); }
    void operator()(const DataRefMessage &v) const { core.update_data_ref(v.name, v.value); }
    void operator()(const InstanceInfo &v) const { core.handle_instance_info(v); }
    void operator()(const PresetList &v) const { core.update_presets(v.names); }
    void operator()(const PresetInitial &v) const { core.update_initial_preset(v.name); }
    void operator()(const PresetMIDIChannel &v) const { core.update_midi_channel_preset(v.channel); }
    void operator()(const PatcherNameList &v) const { core.update_patcher_names(v.names); }
    void operator()(const SetNameList &v) const { core.update_set_names(v.names); }
    void operator()(const SetCurrentName &v) const { core.update_set_name(v.name); }
};

template <typename Core>
queue_visitor(Core &) -> queue_visitor<Core>;

/// Below `lower` gives `lower`, above `upper` gives `upper`: `lower` wins
/// when the range is inverted, and NaN passes through.
inline double param_clamp(double v, double lower, double upper)
{
    if (v < lower)
        return lower;
    if (upper < v)
        return upper;
    return v;
}
