// The class "pexo.remote": its messages, its static attributes with their
// accessors, creation and destruction. Every trampoline only reaches the
// box's core.
#include "remote.h"
#include "remote_method.h"

#include "param_visitors.h"
#include "remote_symbols.h"

#include "zov/atom.h"
#include "zov/atom_values.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/utils.h"

namespace {

// Set at the end of `remote_register`. `remote_new` allocates from it, so boxes can be made only
// after that.
t_class *s_remote_class = nullptr;

// Requires `x->remote` to be set, which `remote_new` does before it handles any argument.
Remote &core(t_remote *x)
{
    return *x->remote;
}

// One atom for a get accessor.
t_zov_err answer(long *ac, t_atom **av, t_atom value)
{
    // `atom_alloc` provides the room for the atom and sets the count. On failure nothing is
    // written through `*av`, and the caller gets the same error code whatever the cause.
    if (atom_alloc(ac, av, nullptr) != ERR_NONE)
        return ERR_NO_MEMORY;
    **av = value;
    return ERR_NONE;
}

// Lets a setter accept exactly one atom of exactly the given type, with no conversion. The integer
// 5 is turned away for a symbol attribute, and so is an empty list.
bool one_of(long ac, const t_atom *av, long type)
{
    return ac == 1 && av && atom_gettype(av) == type;
}

// Looser than `one_of`: 20 and 20.5 both pass, a symbol does not. It serves the delay and
// transport attributes, where either kind of number makes sense.
bool one_number(long ac, const t_atom *av)
{
    return ac == 1 && av && (atom_gettype(av) == ATOM_LONG || atom_gettype(av) == ATOM_FLOAT);
}

} // namespace

extern "C" {

// Messages -------------------------------------------------------------------

void remote_message_tramp(t_remote *x, t_symbol *, long argc, t_atom *argv)
{
    // The selector is dropped here and for presets, so the core sees only the atoms that follow
    // the word.
    core(x).message(argc, argv);
}

void remote_preset_tramp(t_remote *x, t_symbol *, long argc, t_atom *argv)
{
    core(x).preset(argc, argv);
}

void remote_midi_tramp(t_remote *x, t_atom_long n)
{
    // Bound to the "int" message, so each integer sent to the box is handed on as one MIDI byte.
    core(x).midi(n);
}

void remote_status_tramp(t_remote *x)
{
    core(x).report_status();
}

void remote_unload_all(t_remote *x)
{
    core(x).unload_all();
}

void remote_loadbang_tramp(t_remote *x)
{
    // The same report as for "status", so a patch learns the connection state, dictionary, presets
    // and host names on loading, without asking.
    core(x).report_status();
}

void remote_notify_tramp(t_remote *x, t_symbol *s, t_symbol *msg, void *sender, void *data)
{
    // Receives the notices of the host list to which the core attached itself. The core acts on
    // `msg` alone and ignores the other arguments.
    core(x).notify(s, msg, sender, data);
}

void remote_assist_tramp(t_remote *x, void *b, long m, long a, char *s)
{
    // The core writes its hint into `s`, and leaves the buffer untouched for an `m` other than 1
    // or 2 or an outlet index outside 0 to 2.
    core(x).assist(b, m, a, s);
}

void remote_set_save(t_remote *x, t_symbol *s)
{
    core(x).set_save(s);
}

void remote_set_load(t_remote *x, t_symbol *s)
{
    core(x).set_load(s);
}

void remote_patcher_destroy(t_remote *x, t_symbol *s)
{
    core(x).patcher_destroy(s);
}

void remote_set_destroy(t_remote *x, t_symbol *s)
{
    core(x).set_destroy(s);
}

void remote_patcher_rename(t_remote *x, t_symbol *from, t_symbol *to)
{
    // The present name comes first and the new one second, as for sets below; both are symbols, so
    // the compiler would not catch a swap.
    core(x).patcher_rename(from, to);
}

void remote_set_rename(t_remote *x, t_symbol *from, t_symbol *to)
{
    core(x).set_rename(from, to);
}

void remote_launch_webinterface(t_remote *x)
{
    core(x).launch_webinterface();
}

// Attribute accessors --------------------------------------------------------

t_zov_err remote_getattr_addr_tramp(t_remote *x, t_object *, long *ac, t_atom **av)
{
    // Built from the link's string at each query. The attributes keep no storage of their own, so
    // a getter shows what the core holds at that moment.
    return answer(ac, av, atom_make_sym(core(x).addr()));
}

t_zov_err remote_setattr_addr_tramp(t_remote *x, t_object *, long ac, t_atom *av)
{
    // A value of the wrong kind is dropped and the call still returns `ERR_NONE`, as in the
    // setters below. An accepted address resets the box's view of the connection, even when it
    // equals the current one.
    if (one_of(ac, av, ATOM_SYMBOL))
        core(x).set_addr(atom_getsym(av));
    return ERR_NONE;
}

t_zov_err remote_getattr_port_tramp(t_remote *x, t_object *, long *ac, t_atom **av)
{
    return answer(ac, av, atom_make_long(core(x).port()));
}

t_zov_err remote_setattr_port_tramp(t_remote *x, t_object *, long ac, t_atom *av)
{
    // Only an integer atom will do, unlike in the transport setters: 5678 is passed on, 5678.0
    // leaves the port as it was.
    if (one_of(ac, av, ATOM_LONG))
        core(x).set_port(atom_getlong(av));
    return ERR_NONE;
}

t_zov_err remote_getattr_name_tramp(t_remote *x, t_object *, long *ac, t_atom **av)
{
    return answer(ac, av, atom_make_sym(core(x).name()));
}

t_zov_err remote_setattr_name_tramp(t_remote *x, t_object *, long ac, t_atom *av)
{
    if (one_of(ac, av, ATOM_SYMBOL))
        core(x).set_name(atom_getsym(av));
    return ERR_NONE;
}

t_zov_err remote_getattr_inst_tramp(t_remote *x, t_object *, long *ac, t_atom **av)
{
    return answer(ac, av, atom_make_long(core(x).inst()));
}

t_zov_err remote_setattr_inst_tramp(t_remote *x, t_object *, long ac, t_atom *av)
{
    if (one_of(ac, av, ATOM_LONG))
        core(x).set_inst(atom_getlong(av));
    return ERR_NONE;
}

t_zov_err remote_getattr_patcher_name_tramp(t_remote *x, t_object *, long *ac, t_atom **av)
{
    return answer(ac, av, atom_make_sym(core(x).patcher_name()));
}

t_zov_err remote_setattr_patcher_name_tramp(t_remote *x, t_object *, long ac, t_atom *av)
{
    if (one_of(ac, av, ATOM_SYMBOL))
        core(x).set_patcher_name(atom_getsym(av));
    return ERR_NONE;
}

t_zov_err remote_getattr_set_name_tramp(t_remote *x, t_object *, long *ac, t_atom **av)
{
    // The accessor is called `get_set_name` because `set_name` is already the setter of the host's
    // name. Likewise the setter below must call `set_set_name`; `set_name` would compile too, but
    // would change the host.
    return answer(ac, av, atom_make_sym(core(x).get_set_name()));
}

t_zov_err remote_setattr_set_name_tramp(t_remote *x, t_object *, long ac, t_atom *av)
{
    if (one_of(ac, av, ATOM_SYMBOL))
        core(x).set_set_name(atom_getsym(av));
    return ERR_NONE;
}

t_zov_err remote_getattr_preset_initial_tramp(t_remote *x, t_object *, long *ac, t_atom **av)
{
    return answer(ac, av, atom_make_sym(core(x).initial_preset()));
}

t_zov_err remote_setattr_preset_initial_tramp(t_remote *x, t_object *, long ac, t_atom *av)
{
    if (one_of(ac, av, ATOM_SYMBOL))
        core(x).set_initial_preset(atom_getsym(av));
    return ERR_NONE;
}

t_zov_err remote_getattr_preset_midi_channel_tramp(t_remote *x, t_object *, long *ac, t_atom **av)
{
    return answer(ac, av, atom_make_sym(core(x).midi_channel_preset()));
}

t_zov_err remote_setattr_preset_midi_channel_tramp(t_remote *x, t_object *, long ac, t_atom *av)
{
    // Channel numbers have to arrive as symbols as well: the symbol "10" passes, the integer 10 is
    // ignored.
    if (one_of(ac, av, ATOM_SYMBOL))
        core(x).set_midi_channel_preset(atom_getsym(av));
    return ERR_NONE;
}

t_zov_err remote_getattr_fdbkdel_tramp(t_remote *x, t_object *, long *ac, t_atom **av)
{
    // Shows the delay after the core's lower limit, so setting 2 reads back as 5.
    return answer(ac, av, atom_make_float(core(x).fdbkdel()));
}

t_zov_err remote_setattr_fdbkdel_tramp(t_remote *x, t_object *, long ac, t_atom *av)
{
    if (one_number(ac, av))
        core(x).set_fdbkdel(atom_getfloat(av));
    return ERR_NONE;
}

t_zov_err remote_getattr_trans_roll_tramp(t_remote *x, t_object *, long *ac, t_atom **av)
{
    // Answers 0 or 1, since the core keeps a flag and not the number last set.
    return answer(ac, av, atom_make_long(core(x).transport_rolling()));
}

t_zov_err remote_setattr_trans_roll_tramp(t_remote *x, t_object *, long ac, t_atom *av)
{
    if (one_number(ac, av))
        core(x).set_transport_rolling(atom_getlong(av));
    return ERR_NONE;
}

t_zov_err remote_getattr_trans_sync_tramp(t_remote *x, t_object *, long *ac, t_atom **av)
{
    return answer(ac, av, atom_make_long(core(x).transport_sync()));
}

t_zov_err remote_setattr_trans_sync_tramp(t_remote *x, t_object *, long ac, t_atom *av)
{
    if (one_number(ac, av))
        core(x).set_transport_sync(atom_getlong(av));
    return ERR_NONE;
}

t_zov_err remote_getattr_trans_bpm_tramp(t_remote *x, t_object *, long *ac, t_atom **av)
{
    return answer(ac, av, atom_make_float(core(x).transport_bpm()));
}

t_zov_err remote_setattr_trans_bpm_tramp(t_remote *x, t_object *, long ac, t_atom *av)
{
    // Accepts an integer too, so 120 sets the tempo just as 120.5 does.
    if (one_number(ac, av))
        core(x).set_transport_bpm(atom_getfloat(av));
    return ERR_NONE;
}

// Creation and destruction ---------------------------------------------------

void *remote_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_remote *>(object_alloc(s_remote_class));
    // Without memory for the box there is nothing to undo yet; the null result reports the failure
    // to the engine.
    if (!x)
        return nullptr;
    // The order of the next three steps matters. The attribute setters reach the core through
    // `x->remote`, so it must be assigned before the arguments are processed. The start comes
    // last, so that the I/O thread and the clock begin with the address, port and delay given in
    // the box.
    x->remote = new Remote(&x->ob);
    attr_args_process(x, argc, argv);
    x->remote->start();
    return x;
}

void remote_free(t_remote *x)
{
    // Together with the reset to null below, this makes a second call do nothing.
    if (!x->remote)
        return;
    delete x->remote;
    x->remote = nullptr;
}

} // extern "C"

namespace {

// One row of the table in `remote_register`. The rows are filled by position, so a field added in
// the middle shifts the values of every row, and neighbouring strings can be swapped without a
// compiler error.
struct static_attr {
    const char *name;
    const char *type;
    method get;
    method set;
    const char *label;
    const char *default_text; // null: none declared
    const char *style;        // null: none
    const char *enumvals;     // null: none
};

void add_static_attr(t_class *c, const static_attr &a)
{
    t_object *attr = attribute_new(a.name, gensym(a.type), 0, a.get, a.set);
    // Must come before the calls below, which find the attribute by its name in the class.
    class_addattr(c, attr);
    t_symbol *name = gensym(a.name);
    // The default is parsed with the attribute's own type, so the text has to be valid for that
    // type.
    if (a.default_text)
        class_attr_addattr_parse(c, name, "default", gensym(a.type), 0, a.default_text);
    if (a.style)
        class_attr_addattr_parse(c, name, "style", gensym("symbol"), 0, a.style);
    if (a.enumvals)
        class_attr_addattr_parse(c, name, "enumvals", gensym("atom"), 0, a.enumvals);
    // The label goes in as one ready atom instead of parsed text, so its spaces cannot split it
    // into several values.
    t_atom label;
    atom_setsym(&label, gensym(str_tr(a.label)));
    class_attr_addattr_atoms(c, name, "label", gensym("symbol"), 0, 1, &label);
}

} // namespace

long remote_register(void)
{
    // Both symbol tables must be filled before a box exists: the core's constructor reads the
    // second, and its notices and dictionary messages use the first.
    pexo::common_symbols_init();
    remote_symbols_make();
    // `ATOM_VARARGS` makes the creation arguments arrive as a count and an array, which is the
    // signature of `remote_new`.
    t_class *c = class_new("pexo.remote", as_method(remote_new), as_method(remote_free),
                           static_cast<long>(sizeof(t_remote)), nullptr, ATOM_VARARGS, 0);

    // The types after each name must agree with the trampoline's parameters, because `as_method`
    // hides the real signature from the compiler. A rename, for example, lists two symbols. The
    // final 0 ends the list.
    class_addmethod(c, as_method(remote_message_tramp), "message", ATOM_VARARGS, 0);
    class_addmethod(c, as_method(remote_preset_tramp), "preset", ATOM_VARARGS, 0);
    class_addmethod(c, as_method(remote_midi_tramp), "int", ATOM_LONG, 0);
    class_addmethod(c, as_method(remote_status_tramp), "status", 0);
    class_addmethod(c, as_method(remote_unload_all), "unloadall", 0);
    // These three are called by the engine itself and take its fixed arguments, so they are marked
    // private and not given argument types.
    class_addmethod(c, as_method(remote_loadbang_tramp), "loadbang", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(remote_notify_tramp), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(remote_assist_tramp), "assist", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(remote_set_save), "setsave", ATOM_SYMBOL, 0);
    class_addmethod(c, as_method(remote_set_load), "setload", ATOM_SYMBOL, 0);
    class_addmethod(c, as_method(remote_patcher_destroy), "patcherdestroy", ATOM_SYMBOL, 0);
    class_addmethod(c, as_method(remote_set_destroy), "setdestroy", ATOM_SYMBOL, 0);
    class_addmethod(c, as_method(remote_patcher_rename), "patcherrename", ATOM_SYMBOL, ATOM_SYMBOL, 0);
    class_addmethod(c, as_method(remote_set_rename), "setrename", ATOM_SYMBOL, ATOM_SYMBOL, 0);
    class_addmethod(c, as_method(remote_launch_webinterface), "launchwebinterface", 0);

    // The constructor looks up most of these attributes by name, so a rename here must be repeated
    // there. The menu text of "patchername" is only a placeholder, replaced for each box once
    // names are known. The digits in the channel menu are quoted so that they become symbols, the
    // only kind its setter accepts.
    const static_attr attrs[] = {
        {"addr", "symbol", as_method(remote_getattr_addr_tramp), as_method(remote_setattr_addr_tramp),
         "The address of the host to communicate with", "\"\"", nullptr, nullptr},
        {"port", "long", as_method(remote_getattr_port_tramp), as_method(remote_setattr_port_tramp),
         "The port on the host to communicate on", nullptr, nullptr, nullptr},
        {"name", "symbol", as_method(remote_getattr_name_tramp), as_method(remote_setattr_name_tramp),
         "The name of the host to communicate with", "\"\"", nullptr, nullptr},
        {"inst", "long", as_method(remote_getattr_inst_tramp), as_method(remote_setattr_inst_tramp),
         "The index of the instance to target", nullptr, nullptr, nullptr},
        {"patchername", "symbol", as_method(remote_getattr_patcher_name_tramp),
         as_method(remote_setattr_patcher_name_tramp), "The name of the patcher", "\"\"", "enum", "\"\""},
        {"setname", "symbol", as_method(remote_getattr_set_name_tramp), as_method(remote_setattr_set_name_tramp),
         "The name of the current set", "\"\"", "enum", "\"\""},
        {"presets/initial", "symbol", as_method(remote_getattr_preset_initial_tramp),
         as_method(remote_setattr_preset_initial_tramp), "The name of the preset to load on reboot", "\"\"", nullptr,
         nullptr},
        {"presets/midi_channel", "symbol", as_method(remote_getattr_preset_midi_channel_tramp),
         as_method(remote_setattr_preset_midi_channel_tramp),
         "The midi channel (or omni or none) to use to change presets with program change messages", "none", "enum",
         "omni \"1\" \"2\" \"3\" \"4\" \"5\" \"6\" \"7\" \"8\" \"9\" \"10\" \"11\" \"12\" \"13\" \"14\" \"15\" \"16\" "
         "none"},
        {"fdbkdel", "float64", as_method(remote_getattr_fdbkdel_tramp), as_method(remote_setattr_fdbkdel_tramp),
         "The number of milliseconds to ignore incoming parmater updates after a local update for feedback "
         "suppression",
         nullptr, nullptr, nullptr},
        {"transport/rolling", "long", as_method(remote_getattr_trans_roll_tramp),
         as_method(remote_setattr_trans_roll_tramp), "Transport Rolling", nullptr, "onoff", nullptr},
        {"transport/sync", "long", as_method(remote_getattr_trans_sync_tramp),
         as_method(remote_setattr_trans_sync_tramp), "Transport Sync", nullptr, "onoff", nullptr},
        {"transport/bpm", "float64", as_method(remote_getattr_trans_bpm_tramp),
         as_method(remote_setattr_trans_bpm_tramp),
         "Remote control and visualization of the transport tempo (beats per minute)", nullptr, nullptr, nullptr},
    };
    for (const static_attr &a : attrs)
        add_static_attr(c, a);
    attr_addfilterset_clip(class_attr_get(c, gensym("inst")), 1, 0, 0, 0);

    // Registered only when the methods and attributes are complete. The pointer is stored
    // afterwards for `remote_new`.
    class_register(gensym("box"), c);
    s_remote_class = c;
    return 0;
}
