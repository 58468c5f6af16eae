/*
 * Ties one box to its network link. Setters pass the addressing to the link; signals from the link
 * come back through a qelem, and the results leave as status messages, attribute notices and a
 * named dictionary. The link's callback does no more than set `inbound_qelem_`; `queue_process`
 * then takes the waiting signals and lets a visitor act on the core for each in turn. The symbol
 * table must be filled before the first core is built, and the I/O thread runs only between
 * `start` and the destructor.
 */
#include "remote.h"
#include "remote_method.h"

#include "out_packet.h"
#include "param_visitors.h"
#include "queue_visitor.h"
#include "remote_hosts.h"
#include "remote_symbols.h"

#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/dataobj.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/zstring.h"

#include <cstring>

// Shared by every box; its entries are not usable until `remote_symbols_make` has run.
RemoteSymbols remote_syms;

namespace {

// The constructor registers these trampolines with `owner` as their argument. That pointer can be
// taken as a `t_remote` because the object header is the first member of the struct.
void inbound_tramp(t_remote *x)
{
    x->remote->queue_process();
}

void pending_clock_tramp(t_remote *x)
{
    x->remote->pending_clock();
}

void pending_qelem_tramp(t_remote *x)
{
    x->remote->pending_qelem();
}

t_symbol *sym(const char *s)
{
    return gensym(s);
}

t_symbol *sym(const std::string &s)
{
    return gensym(s.c_str());
}

// An owning array of string objects, one per name.
t_object *string_array(const std::vector<std::string> &names)
{
    // Starts with no atoms, so an empty `names` gives an empty array and not a null pointer.
    t_atomarray *array = atomarray_new(0, nullptr);
    atomarray_flags(array, ATOMARRAY_FLAG_OWNED);
    for (const std::string &n : names) {
        t_atom a;
        atom_setobj(&a, string_new(n.c_str()));
        atomarray_appendatom(array, &a);
    }
    return reinterpret_cast<t_object *>(array);
}

} // namespace

void remote_symbols_make()
{
    // Filled by position: the order here must follow the order of the fields in `RemoteSymbols`.
    remote_syms = {sym("connected"),
                   sym("instance_info"),
                   sym("instance_presets"),
                   sym("host_names"),
                   sym("patcher_names"),
                   sym("set_names"),
                   sym("OSCQUERY_REMOTE_HOSTS_LOOKUP_NS"),
                   sym("OSCQUERY_REMOTE_HOSTS_MODIFIED"),
                   sym("OSCQUERY_REMOTE_HOSTS_LOOKUP"),
                   sym("load"),
                   sym("save"),
                   sym("delete"),
                   sym("initial"),
                   sym("midi_channel"),
                   sym("list"),
                   sym("<none>")};
}

// The link's callback reads `inbound_qelem_` when it is called, not when it is made, so it is
// enough that the qelem exists before `start` runs the I/O thread.
Remote::Remote(t_object *owner)
    : owner_(owner), patcher_name_sym_(remote_syms.nopatcher), set_name_sym_(remote_syms.nopatcher),
      initial_preset_sym_(sym("")), midi_channel_preset_sym_(sym("none")),
      link_([this] { qelem_set(inbound_qelem_); })
{
    inbound_qelem_ = qelem_new(owner, as_method(inbound_tramp));
    feedback_clock_ = clock_new(owner, as_method(pending_clock_tramp));
    feedback_qelem_ = qelem_new(owner, as_method(pending_qelem_tramp));
    // Each new outlet goes to the left of those before it.
    status_outlet_ = outlet_new(owner, nullptr);
    midi_outlet_ = outlet_new(owner, "int");
    outport_outlet_ = outlet_new(owner, nullptr);

    info_dict_ = dictionary_new();
    // Puts four empty arrays in the dictionary before it is registered, so it never appears under
    // its name without these keys. The blank instance name leaves the patcher name as initialised.
    update_instance_info(InstanceInfo{});
    info_dict_name_ = sym("");
    // Both the pointer and the name are taken from this call; status messages refer to the
    // dictionary by that name.
    info_dict_ = dictobj_register(info_dict_, &info_dict_name_);

    // These strings must match the names in the class's attribute table. The handles are kept so
    // that a change can be announced without another lookup.
    addr_attr_ = object_attr_get(owner, sym("addr"));
    port_attr_ = object_attr_get(owner, sym("port"));
    name_attr_ = object_attr_get(owner, sym("name"));
    patchername_attr_ = object_attr_get(owner, sym("patchername"));
    setname_attr_ = object_attr_get(owner, sym("setname"));
    initial_preset_attr_ = object_attr_get(owner, sym("presets/initial"));
    midi_channel_preset_attr_ = object_attr_get(owner, sym("presets/midi_channel"));
    bpm_attr_ = object_attr_get(owner, sym("transport/bpm"));
    rolling_attr_ = object_attr_get(owner, sym("transport/rolling"));
    sync_attr_ = object_attr_get(owner, sym("transport/sync"));

    hosts_ = static_cast<t_object *>(object_new(sym("nobox"), sym("oscquery-remote-hosts")));
    // A box without the host list still works; `report_host_names` then sends nothing.
    if (hosts_)
        object_attach_byptr(owner, hosts_);
}

Remote::~Remote()
{
    // Detached first, so that no notice from the list reaches a core that is being taken apart.
    if (hosts_) {
        object_detach_byptr(owner_, hosts_);
        object_free(hosts_);
        hosts_ = nullptr;
    }
    if (info_dict_)
        object_free(info_dict_);
    info_dict_ = nullptr;
    // The thread must have ended before `inbound_qelem_` is freed, because the link's callback
    // sets that qelem.
    link_.stop();
    qelem_free(inbound_qelem_);
    clock_unset(feedback_clock_);
    object_free(feedback_clock_);
    qelem_free(feedback_qelem_);
}

void Remote::start()
{
    link_.start();
    // The first tick comes after the current delay: 10 ms unless an attribute argument has changed
    // it.
    clock_fdelay(feedback_clock_, fdbkdel_ms_);
}

void Remote::send(const std::string &address, const std::vector<protocol::OscOut> &args)
{
    if (auto packet = pexo::out_packet(owner_, address, args))
        enqueue_out(std::move(*packet));
}

void Remote::send_status(t_symbol *selector, long argc, t_atom *argv)
{
    send_message(status_outlet_, selector, static_cast<std::size_t>(argc), argv);
}

// The device sets the length: cast as it stands, a longer list would wrap
// round to a count that loses every atom.
void Remote::send_message(void *outlet, t_symbol *selector, std::size_t argc, t_atom *argv)
{
    const std::size_t most = std::numeric_limits<short>::max();
    outlet_anything(outlet, selector, static_cast<short>(argc < most ? argc : most), argv);
}

void Remote::notify_attr(t_object *attr)
{
    // Announces only that the attribute changed; whoever listens has to read the new value through
    // the getter.
    if (attr)
        object_notify(owner_, pexo::common_symbols()->s_attr_modified, attr);
}

// Addressing -----------------------------------------------------------------

void Remote::set_addr(t_symbol *s)
{
    // Done before the link takes the new address, so the old instance's description and presets
    // leave the box first. This happens even if the address is the same as before.
    reset_connection();
    // The link's answer tells whether the other attribute, the name, must be announced too;
    // `set_name` does the same the other way round.
    if (link_.set_addr(s->s_name))
        notify_attr(name_attr_);
}

void Remote::set_name(t_symbol *s)
{
    reset_connection();
    if (link_.set_name(s->s_name))
        notify_attr(addr_attr_);
}

void Remote::set_port(t_atom_long port)
{
    link_.set_port(port);
}

void Remote::set_inst(t_atom_long inst)
{
    link_.set_inst(inst);
}

t_symbol *Remote::addr() const
{
    return sym(link_.addr());
}

t_symbol *Remote::name() const
{
    return sym(link_.name());
}

t_atom_long Remote::port() const
{
    return link_.port();
}

t_atom_long Remote::inst() const
{
    return link_.inst();
}

void Remote::update_addr(const std::string &host, std::int64_t port)
{
    // The address is announced on each call, the port only when the link says that it changed.
    bool port_changed = link_.update_addr(host, port);
    notify_attr(addr_attr_);
    if (port_changed)
        notify_attr(port_attr_);
}

void Remote::reset_connection()
{
    InstanceInfo none;
    none.name = remote_syms.nopatcher->s_name;
    handle_instance_info(none);
    update_patcher_names({});
    update_presets({});
    set_connected(false);
}

// Queues and status ----------------------------------------------------------

void Remote::queue_process()
{
    // The batch is moved into a local vector first, so the handlers never work on the link's own
    // queue.
    std::vector<InputSignal> signals = link_.take_input_signals();
    queue_visitor visitor{*this};
    for (const InputSignal &s : signals)
        std::visit(visitor, s);
}

void Remote::set_connected(bool connected)
{
    connected_ = connected;
    report_connected();
}

void Remote::report_connected()
{
    t_atom a;
    atom_setlong(&a, connected_ ? 1 : 0);
    send_status(remote_syms.connected, 1, &a);
}

void Remote::report_status()
{
    report_connected();
    t_atom info[2];
    // The message carries the word "dictionary" and the registered name, not the contents.
    atom_setsym(&info[0], pexo::common_symbols()->s_dictionary);
    atom_setsym(&info[1], info_dict_name_);
    send_status(remote_syms.instance_info, 2, info);
    report_instance_presets();
    report_host_names();
}

void Remote::report_instance_presets()
{
    std::lock_guard<std::mutex> lock(presets_mutex_);
    std::vector<t_atom> atoms(presets_.size());
    for (std::size_t i = 0; i < presets_.size(); ++i)
        atom_setsym(&atoms[i], presets_[i]);
    send_status(remote_syms.instance_presets, static_cast<long>(atoms.size()), atoms.data());
}

void Remote::report_host_names()
{
    if (!hosts_)
        return;
    t_atomarray *names = reinterpret_cast<t_remote_hosts *>(hosts_)->hosts->hosts();
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(names, &ac, &av);
    send_status(remote_syms.host_names, ac, av);
    // Freed only after the send, since `av` points into this array.
    object_free(names);
}

void Remote::notify(t_symbol *, t_symbol *msg, void *, void *)
{
    // Compares pointers, which works because `gensym` returns the same symbol for the same text.
    if (msg == remote_syms.hosts_modified)
        report_host_names();
}

void Remote::assist(void *, long m, long a, char *s) const
{
    // Listed from left to right, the reverse of the order in which the constructor makes the
    // outlets.
    static const char *const outlets[] = {"(message) Outport messages", "(int) MIDI bytes",
                                          "(message) Status messages"};
    if (m == 1)
        std::strcpy(s, "Messages and MIDI bytes");
    else if (m == 2 && a >= 0 && a < 3)
        std::strcpy(s, outlets[a]);
}

// Instance description, parameters and data references ----------------------

void Remote::handle_instance_info(const InstanceInfo &info)
{
    update_instance_info(info);
    t_atom a[2];
    atom_setsym(&a[0], pexo::common_symbols()->s_dictionary);
    atom_setsym(&a[1], info_dict_name_);
    send_status(remote_syms.instance_info, 2, a);
}

void Remote::update_instance_info(const InstanceInfo &info)
{
    // Cleared and refilled in place, so the name already sent out goes on leading to the same
    // dictionary.
    dictionary_clear(info_dict_);
    dictionary_appendatomarray(info_dict_, sym("params"), string_array(info.params));
    dictionary_appendatomarray(info_dict_, sym("inports"), string_array(info.inports));
    dictionary_appendatomarray(info_dict_, sym("outports"), string_array(info.outports));
    dictionary_appendatomarray(info_dict_, sym("data_refs"), string_array(info.data_refs));
    // A blank or repeated name ends here, so listeners hear only of real changes. Otherwise the
    // symbol is set before the notice, because the getter returns that symbol.
    if (info.name.empty() || info.name == patcher_name_str_)
        return;
    patcher_name_str_ = info.name;
    patcher_name_sym_ = sym(info.name);
    notify_attr(patchername_attr_);
}

void Remote::set_fdbkdel(double ms)
{
    // Delays have a floor of 5 ms: 2 is stored as 5, while 20 stays 20.
    fdbkdel_ms_ = ms < 5 ? 5 : ms;
}

// Presets, patchers and sets -------------------------------------------------

void Remote::update_presets(const std::vector<std::string> &names)
{
    {
        // The inner block releases the lock before the report, which takes the same non-recursive
        // mutex; holding it any longer would deadlock.
        std::lock_guard<std::mutex> lock(presets_mutex_);
        presets_.clear();
        for (const std::string &n : names)
            presets_.push_back(sym(n));
    }
    report_instance_presets();
}

// The menu holds "<none>" and at most 255 names; the status message all.
void Remote::set_enum_menu(t_object *attr, const std::vector<std::string> &names)
{
    if (!attr)
        return;
    // The first entry counts towards the limit: 300 names give 256 entries, the last 45 names
    // being left out.
    std::vector<t_symbol *> menu{remote_syms.nopatcher};
    for (std::size_t i = 0; i < names.size() && menu.size() < 256; ++i)
        menu.push_back(sym(names[i]));
    object_attr_setsym_array(attr, sym("enumvals"), static_cast<long>(menu.size()), menu.data());
}

void Remote::update_patcher_names(const std::vector<std::string> &names)
{
    set_enum_menu(patchername_attr_, names);
    std::vector<t_atom> atoms(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        atom_setsym(&atoms[i], sym(names[i]));
    send_status(remote_syms.patcher_names, static_cast<long>(atoms.size()), atoms.data());
}
