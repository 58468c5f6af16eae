// The device's presets, patchers and sets: the commands the box sends and
// the device's reports it shows. Only the two preset attributes keep what
// the patch sets; "patchername" and "setname" wait for the device.
#include "remote.h"

#include "remote_symbols.h"

#include "zov/atom.h"
#include "zov/post.h"
#include "zov/symbol.h"

namespace {

const char *const sets_control = "/pexo/inst/control/sets/";
const char *const unload_address = "/pexo/inst/control/unload";

// The second symbol is the text update_set_name shows when no set is loaded, so picking it in the
// attribute counts as a request to unload and not as a name.
bool nothing_loaded(t_symbol *s)
{
    return s == gensym("") || s == remote_syms.nopatcher;
}

} // namespace

// A report from the device changes the shown value and notifies, but sends nothing back;
// set_initial_preset is the direction that sends.
void Remote::update_initial_preset(const std::string &name)
{
    initial_preset_sym_ = gensym(name.c_str());
    notify_attr(initial_preset_attr_);
}

void Remote::update_midi_channel_preset(const std::string &channel)
{
    midi_channel_preset_sym_ = gensym(channel.c_str());
    notify_attr(midi_channel_preset_attr_);
}

// The same list goes two ways: into the attribute's menu and out of the box as a status message.
void Remote::update_set_names(const std::vector<std::string> &names)
{
    set_enum_menu(setname_attr_, names);
    std::vector<t_atom> atoms(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        atom_setsym(&atoms[i], gensym(names[i].c_str()));
    send_status(remote_syms.set_names, static_cast<long>(atoms.size()), atoms.data());
}

void Remote::update_set_name(const std::string &name)
{
    if (name == set_name_str_)
        return;
    // The name is kept as the device sent it, apart from the symbol shown, so the comparison above
    // also recognises a repeated report of no set.
    set_name_str_ = name;
    set_name_sym_ = name.empty() ? remote_syms.nopatcher : gensym(name.c_str());
    notify_attr(setname_attr_);
}

void Remote::set_initial_preset(t_symbol *s)
{
    // Kept at once, without waiting for the device to confirm.
    initial_preset_sym_ = s;
    send(link_.instance_prefix() + "/presets/initial", {std::string(s->s_name)});
}

void Remote::set_midi_channel_preset(t_symbol *s)
{
    midi_channel_preset_sym_ = s;
    send(link_.instance_prefix() + "/presets/midi_channel", {std::string(s->s_name)});
}

// The index goes out as a 64-bit integer whose upper half is zero.
void Remote::set_patcher_name(t_symbol *s)
{
    // Passing through 32 unsigned bits keeps the number from being negative: -1 would go out as
    // 4294967295, not as the -1 that unload_all sends.
    std::int64_t index = static_cast<std::uint32_t>(link_.inst());
    if (nothing_loaded(s))
        send(unload_address, {index});
    else
        send("/pexo/inst/control/load", {index, std::string(s->s_name)});
}

void Remote::set_set_name(t_symbol *s)
{
    if (nothing_loaded(s))
        send(unload_address, {std::int64_t(-1)});
    else
        send(std::string(sets_control) + "load", {std::string(s->s_name)});
}

void Remote::preset(long argc, t_atom *argv)
{
    if (argc < 1) {
        object_error(owner_, "preset with no data");
        return;
    }
    if (atom_gettype(argv) != ATOM_SYMBOL) {
        object_error(owner_, "Missing method");
        return;
    }
    t_symbol *method = atom_getsym(argv);
    if (method == remote_syms.list) {
        report_instance_presets();
        return;
    }
    // The method's name becomes the end of the address sent, so anything outside these five is
    // refused here.
    if (method != remote_syms.load && method != remote_syms.save && method != remote_syms.del &&
        method != remote_syms.initial && method != remote_syms.midi_channel) {
        object_error(owner_, "unknown preset method %s", method->s_name);
        return;
    }
    std::string value;
    // "initial" alone is allowed and sends an empty value; the other methods need an argument.
    if (method == remote_syms.initial && argc == 1) {
        value.clear();
    } else if (method == remote_syms.midi_channel && argc == 2 && atom_gettype(argv + 1) == ATOM_LONG) {
        // An integer channel must be 1 to 16 and is sent as text: 10 goes out as "10". A channel
        // given as a symbol takes the branch below instead.
        t_atom_long channel = atom_getlong(argv + 1);
        if (channel < 1 || channel > 16) {
            object_error(owner_, "midi_channel %d is out of range", static_cast<int>(channel));
            return;
        }
        value = std::to_string(channel);
    } else {
        if (argc != 2 || atom_gettype(argv + 1) != ATOM_SYMBOL) {
            object_error(owner_, "preset %s requires 1 symbol argument", method->s_name);
            return;
        }
        t_symbol *name = atom_getsym(argv + 1);
        if (method != remote_syms.initial && name == gensym("")) {
            object_error(owner_, "preset %s requires 1 non empty symbol argument", method->s_name);
            return;
        }
        value = name->s_name;
    }
    // "preset load foo" sends "foo" to the instance's prefix followed by "/presets/load".
    send(link_.instance_prefix() + "/presets/" + method->s_name, {value});
}

// An empty name is dropped without a post, unlike in preset, which reports it.
void Remote::send_set_command(const char *command, t_symbol *name)
{
    if (name != gensym(""))
        send(std::string(sets_control) + command, {std::string(name->s_name)});
}

void Remote::set_save(t_symbol *s)
{
    send_set_command("save", s);
}

void Remote::set_load(t_symbol *s)
{
    send_set_command("load", s);
}

void Remote::set_destroy(t_symbol *s)
{
    send_set_command("destroy", s);
}

void Remote::set_rename(t_symbol *from, t_symbol *to)
{
    if (from != gensym(""))
        send(std::string(sets_control) + "rename", {std::string(from->s_name), std::string(to->s_name)});
}

void Remote::patcher_destroy(t_symbol *s)
{
    if (s != gensym(""))
        send(std::string("/pexo/patchers/") + s->s_name + "/destroy", {});
}

void Remote::patcher_rename(t_symbol *from, t_symbol *to)
{
    // The old name is part of the address and the new one is the argument; set_rename instead
    // sends both names as arguments to a fixed address.
    if (from != gensym(""))
        send(std::string("/pexo/patchers/") + from->s_name + "/rename", {std::string(to->s_name)});
}

void Remote::unload_all()
{
    send(unload_address, {std::int64_t(-1)});
}
