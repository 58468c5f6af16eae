#pragma once
// The core of one "pexo.remote" box: its outlets, queues and timers, the
// instance dictionary, the shared host list, and the main-thread half of
// the link (the operations the inbound signals call). The connection
// itself, with the addressing fields and the I/O thread, is `RemoteLink`.

#include "input_signal.h"
#include "midi_parser.h"
#include "osc_out.h"
#include "remote_link.h"

#include "zov/clock.h"
#include "zov/dictionary.h"
#include "zov/qelem.h"
#include "zov/types.h"

#include <atomic>
#include <limits>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

/// One data reference mirrored as an attribute of the box.
struct DataRefAttr {
    t_object *attr = nullptr;
    std::string name;
    std::string value;
};

class Remote {
public:
    /// Makes, in order: the qelems and the feedback clock, the outlets
    /// (status, MIDI, outport), the registered instance dictionary, and the
    /// attachment to the shared host list.
    explicit Remote(t_object *owner);
    /// Detaches from the host list, frees the dictionary, joins the I/O
    /// thread, then frees the qelems and the clock.
    ~Remote();
    Remote(const Remote &) = delete;
    Remote &operator=(const Remote &) = delete;

    /// After the attribute arguments: the I/O thread, then the feedback clock.
    void start();

    // Addressing.
    void set_addr(t_symbol *s);
    void set_name(t_symbol *s);
    void set_port(t_atom_long port);
    void set_inst(t_atom_long inst);
    t_symbol *addr() const;
    t_symbol *name() const;
    t_atom_long port() const;
    t_atom_long inst() const;
    void update_addr(const std::string &host, std::int64_t port);
    /// The box looks disconnected at once: empty description and lists, "connected" 0.
    void reset_connection();

    // Queues and status.
    void queue_process();
    void set_connected(bool connected);
    void report_connected();
    void report_status();
    void report_instance_presets();
    void report_host_names();
    void notify(t_symbol *s, t_symbol *msg, void *sender, void *data);
    void assist(void *b, long m, long a, char *s) const;

    // Instance description, parameters and data references.
    void handle_instance_info(const InstanceInfo &info);
    void update_instance_info(const InstanceInfo &info);
    void update_params(const ParamTable &params);
    void update_param(const ParamUpdate &update);
    void update_data_refs(const DataRefMap &refs);
    void update_data_ref(const std::string &name, const std::string &value);
    void add_param(const std::string &name, ParamNum param);
    void add_param(const std::string &name, ParamEnum param);
    void remove_param(const std::string &name);
    void getattr_param(t_object *attr, long *ac, t_atom **av);
    void setattr_param(t_object *attr, long ac, t_atom *av);
    void getattr_data_ref(t_object *attr, long *ac, t_atom **av);
    void setattr_data_ref(t_object *attr, long ac, t_atom *av);
    /// One packet for the device; any engine thread.
    void enqueue_out(std::vector<std::uint8_t> packet) { link_.enqueue_out(std::move(packet)); }
    void set_fdbkdel(double ms);
    double fdbkdel() const noexcept { return fdbkdel_ms_; }
    void pending_clock();
    void pending_qelem();

    // Presets, patchers and sets.
    void update_presets(const std::vector<std::string> &names);
    void update_initial_preset(const std::string &name);
    void update_midi_channel_preset(const std::string &channel);
    void update_patcher_names(const std::vector<std::string> &names);
    void update_set_names(const std::vector<std::string> &names);
    void update_set_name(const std::string &name);
    void set_initial_preset(t_symbol *s);
    void set_midi_channel_preset(t_symbol *s);
    void set_patcher_name(t_symbol *s);
    void set_set_name(t_symbol *s);
    t_symbol *initial_preset() const noexcept { return initial_preset_sym_; }
    t_symbol *midi_channel_preset() const noexcept { return midi_channel_preset_sym_; }
    t_symbol *patcher_name() const noexcept { return patcher_name_sym_; }
    t_symbol *get_set_name() const noexcept { return set_name_sym_; }
    void preset(long argc, t_atom *argv);
    void set_save(t_symbol *s);
    void set_load(t_symbol *s);
    void set_destroy(t_symbol *s);
    void set_rename(t_symbol *from, t_symbol *to);
    void patcher_destroy(t_symbol *s);
    void patcher_rename(t_symbol *from, t_symbol *to);
    void unload_all();

    // Messages, MIDI, transport and the web interface.
    void message(long argc, t_atom *argv);
    void midi(t_atom_long byte);
    void handle_inport(const InportMessage &m);
    void handle_midi(const MIDIMessage &m);
    void set_transport_rolling(t_atom_long on);
    void set_transport_sync(t_atom_long on);
    void set_transport_bpm(double bpm);
    void handle_transport_rolling(bool on);
    void handle_transport_sync(bool on);
    void handle_transport_bpm(double bpm);
    t_atom_long transport_rolling() const noexcept { return rolling_ ? 1 : 0; }
    t_atom_long transport_sync() const noexcept { return sync_ ? 1 : 0; }
    double transport_bpm() const noexcept { return bpm_; }
    void launch_webinterface();

    t_symbol *info_dict_name() const noexcept { return info_dict_name_; }
    t_dictionary *info_dict() const noexcept { return info_dict_; }
    RemoteLink &link() noexcept { return link_; }

private:
    /// Builds one message and queues it; nothing when it does not fit.
    void send(const std::string &address, const std::vector<protocol::OscOut> &args);
    void send_set_command(const char *command, t_symbol *name);
    void send_status(t_symbol *selector, long argc, t_atom *argv);
    /// A message on an outlet, cut to the 32,767 atoms a message can carry.
    static void send_message(void *outlet, t_symbol *selector, std::size_t argc, t_atom *argv);
    void set_enum_menu(t_object *attr, const std::vector<std::string> &names);
    void notify_attr(t_object *attr);
    // Adds the attribute to the box and the record under `param_mutex_`; the caller holds `attr_mutex_`.
    void insert_param(const std::string &name, t_object *attr, ParamRecord record);

    t_object *owner_;
    Pexo::MidiStreamParser midi_parser_;
    t_qelem *inbound_qelem_ = nullptr;
    t_clock *feedback_clock_ = nullptr;
    t_qelem *feedback_qelem_ = nullptr;
    void *outport_outlet_ = nullptr;
    void *midi_outlet_ = nullptr;
    void *status_outlet_ = nullptr;
    bool connected_ = false;
    t_dictionary *info_dict_ = nullptr;
    t_symbol *info_dict_name_ = nullptr;
    t_symbol *patcher_name_sym_;
    t_symbol *set_name_sym_;
    std::string patcher_name_str_;
    std::string set_name_str_;

    std::mutex attr_mutex_;  // before param_mutex_
    std::mutex param_mutex_; // before the link's prefix and outbound locks
    ParamTable params_;
    std::unordered_map<std::string, DataRefAttr> data_refs_;
    std::atomic<double> fdbkdel_ms_{10}; // also read by the clock on the scheduler's thread

    t_object *addr_attr_ = nullptr;
    t_object *port_attr_ = nullptr;
    t_object *name_attr_ = nullptr;
    t_object *patchername_attr_ = nullptr;
    t_object *setname_attr_ = nullptr;
    t_object *initial_preset_attr_ = nullptr;
    t_object *midi_channel_preset_attr_ = nullptr;
    t_object *bpm_attr_ = nullptr;
    t_object *rolling_attr_ = nullptr;
    t_object *sync_attr_ = nullptr;

    static constexpr const char *web_port = "3000";

    t_object *hosts_ = nullptr;
    mutable std::mutex presets_mutex_;
    std::vector<t_symbol *> presets_;
    t_symbol *initial_preset_sym_;
    t_symbol *midi_channel_preset_sym_;

    double bpm_ = 100;
    double bpm_local_time_ = std::numeric_limits<double>::lowest();
    bool rolling_ = false;
    double rolling_local_time_ = std::numeric_limits<double>::lowest();
    bool sync_ = true;
    double sync_local_time_ = std::numeric_limits<double>::lowest();

    // Last: its I/O thread reads the link's own fields only, and stops
    // before anything above goes.
    RemoteLink link_;
};

/// The box: the engine's object header, then its core.
struct _remote {
    t_object ob;
    Remote *remote;
};
typedef struct _remote t_remote;

extern "C" {
/// Registers "pexo.remote" in "box" and makes the module symbols.
ZOV_API long remote_register(void);
ZOV_API void *remote_new(t_symbol *s, long argc, t_atom *argv);
ZOV_API void remote_free(t_remote *x);
}
