/*
 * Stands in for the objects around a parameter: boxes that own one, remotes that follow one, and
 * the device and plug interface of a host. The fakes record what reaches them in vectors that the
 * test reads, and the device answers from maps that the test fills. All classes are registered
 * together by init_classes, which the public entry points that make objects call first. Hosts and
 * remotes are found through entries stored on the patcher, so they must be attached to the same
 * patcher as the parameters under test.
 */
#include "support/param_fakes.h"

#include "core/object/messages/dispatch.h"
#include "parameters/record/param_attr_util.h"
#include "support/host_box.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/hashtab.h"
#include "zov/linklist.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/systhread.h"

#include <atomic>
#include <cstddef>

namespace zov_test {

namespace {

// These stay null until init_classes runs, and s_box also serves as its "already done" flag.
t_class *s_box = nullptr;
t_class *s_device = nullptr;
t_class *s_plug = nullptr;
t_class *s_output = nullptr;

void *box_new(t_symbol *, long, t_atom *)
{
    auto *x = static_cast<param_test_box *>(object_alloc(s_box));
    // A float box: its records are Float unless saved settings say otherwise.
    object_parameter_init(&x->ob, 0);
    x->outlet = outlet_new(x, nullptr);
    // object_alloc runs no C++ constructors, so the containers are held by pointer, made here and
    // deleted in box_free.
    x->sent = new std::vector<double>;
    x->on_main = new std::vector<bool>;
    return x;
}

void box_free(param_test_box *x)
{
    delete x->sent;
    delete x->on_main;
}

// Acts as a change made at the box itself: the value is stored before the notification, so a
// getvalueof call made in answer to it reads the new value. Nothing is added to sent, which lists
// only values that came through setvalueof.
void box_float(param_test_box *x, double f)
{
    x->value = f;
    object_parameter_value_changed(&x->ob, 1);
}

t_zov_err box_getvalueof(param_test_box *x, long *ac, t_atom **av)
{
    if (atom_alloc(ac, av, nullptr) != ERR_NONE)
        return ERR_NO_MEMORY;
    atom_setfloat(*av, x->value);
    return ERR_NONE;
}

// Takes a value from the parameter side and records it with the thread it came on: sent[i] and
// on_main[i] describe the same call. An empty message is accepted and leaves no trace.
t_zov_err box_setvalueof(param_test_box *x, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_NONE;
    // fetch_add returns the count before this call: 0 when the box was idle, 1 when another call
    // was still inside. In the second case overlapped is set, and it stays set after both calls
    // have left.
    if (std::atomic_ref<int>(x->inside).fetch_add(1) != 0)
        x->overlapped = 1;
    x->value = atom_getfloat(av);
    x->sent->push_back(x->value);
    x->on_main->push_back(systhread_ismainthread() != 0);
    // A nonzero selfset makes the box set its own parameter from within setvalueof. The outcome
    // replaces the flag: 2 when the call returned -1, 3 otherwise. Both are nonzero, so the next
    // call tries again.
    if (x->selfset) {
        double real = x->value, normalised = 0;
        x->selfset = object_parameter_value_set(&x->ob, 1, &normalised, &real, 1) == -1 ? 2 : 3;
    }
    // Sent while inside is still raised, so a message that comes back to setvalueof through the
    // outlet counts as an overlap too.
    outlet_float(x->outlet, x->value);
    std::atomic_ref<int>(x->inside).fetch_sub(1);
    return ERR_NONE;
}

// Shared body of the plain device messages. It logs the name and three arguments as integers, so
// focus with 3, 0, 0 gives "focus 3 0 0"; a pointer argument shows up as its address in decimal.
// The answer is the map's entry for that name, or 0 when the test set none.
void *device_word(param_device *x, const char *name, void *a, void *b, void *c)
{
    std::string line = name;
    for (void *w : {a, b, c})
        line += " " + std::to_string(reinterpret_cast<t_atom_long>(w));
    x->log->push_back(line);
    auto found = x->answers->find(name);
    return reinterpret_cast<void *>(found == x->answers->end() ? 0 : found->second);
}

// Each use defines a device_ function whose message name, turned into a string, is both the start
// of the log line and the key into answers.
#define DEVICE_MESSAGE(name)                                                                     \
    void *device_##name(param_device *x, void *a, void *b, void *c)                               \
    {                                                                                            \
        return device_word(x, #name, a, b, c);                                                   \
    }
DEVICE_MESSAGE(begingesture)
DEVICE_MESSAGE(getlearningcolor)
DEVICE_MESSAGE(getparameterstate)
DEVICE_MESSAGE(getdevicestate)
DEVICE_MESSAGE(blob_changed)
DEVICE_MESSAGE(focus)
DEVICE_MESSAGE(deviceselected)
DEVICE_MESSAGE(setparamactive)
DEVICE_MESSAGE(fileref_changed)
DEVICE_MESSAGE(bankschanged)

// The host's context menu of a parameter: two items.
void *device_contextmenu_items(param_device *x, t_atom_long index, long *count, void *, void *, t_atom_long flags)
{
    x->log->push_back("contextmenu_items " + std::to_string(index) + " " + std::to_string(flags));
    // The caller may pass no count. The two unnamed arguments are left untouched and do not appear
    // in the log.
    if (count)
        *count = 2;
    return nullptr;
}

void *device_contextmenu_action(param_device *x, t_atom_long index, t_atom_long item)
{
    x->log->push_back("contextmenu_action " + std::to_string(index) + " " + std::to_string(item));
    return nullptr;
}

// Looks the index up in the manual map. Without an entry the result atom keeps what the caller put
// there, and the call still reports success. A message without arguments is looked up and logged
// as index -1.
t_zov_err device_getparamvalue_typemanual(param_device *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    t_atom_long index = ac > 0 ? atom_getlong(av) : -1;
    x->log->push_back("getparamvalue_typemanual " + std::to_string(index));
    auto found = x->manual->find(index);
    if (found != x->manual->end())
        atom_setfloat(rv, found->second);
    return ERR_NONE;
}

// The host's interface query: answers["dova_requested_api"] for any name.
t_zov_err device_dova_requested_api(param_device *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    // The requested name only goes into the log, as an empty string when the argument is missing
    // or not a symbol; it does not affect the answer.
    std::string name = ac > 0 && atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av)->s_name : "";
    x->log->push_back("dova_requested_api " + name);
    auto found = x->answers->find("dova_requested_api");
    atom_setlong(rv, found == x->answers->end() ? 0 : found->second);
    return ERR_NONE;
}

t_class *s_load_box = nullptr;
t_class *s_remote = nullptr;

// A box that enables its parameter while it is being made, where param_owner enables it
// afterwards. Its first argument is the parameter type, so an argument of 2 sets parameter_type to
// 2, and no argument sets 0.
void *load_box_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<param_test_box *>(object_alloc(s_load_box));
    x->outlet = outlet_new(x, nullptr);
    x->sent = new std::vector<double>;
    x->on_main = new std::vector<bool>;
    // As an object box gives its object, before the object is made whole.
    if (auto *box = static_cast<t_object *>(gensym("#B")->s_thing))
        object_obex_store(x, gensym("#B"), box);
    object_attr_setlong(x, gensym("parameter_enable"), 1);
    // The type belongs to the parameter record, not to the box, so it can be set only after
    // enabling and only if a record is there.
    if (t_object *r = object_parameter_getparameter(&x->ob))
        object_attr_setlong(r, gensym("parameter_type"), ac > 0 ? atom_getlong(av) : 0);
    return x;
}

void *remote_new(t_symbol *, long, t_atom *)
{
    auto *x = static_cast<param_remote *>(object_alloc(s_remote));
    x->log = new std::vector<std::string>;
    return x;
}

void remote_free(param_remote *x)
{
    delete x->log;
}

void remote_index(param_remote *x, t_atom_long index)
{
    x->log->push_back("index " + std::to_string(index));
}

void remote_relink(param_remote *x)
{
    x->log->push_back("relink");
}

// Plays the host's automation output: returns 1 when it takes the event and null when the test has
// set refuse, in which case nothing is recorded. The event is copied, so the caller's own may go
// out of scope afterwards.
void *output_write(t_object *x, void *, void *, t_param_automation_event *e)
{
    // The owner pointer lies directly behind the t_object header. param_host_new writes it at the
    // same offset, so the two places must change together.
    auto *owner = *reinterpret_cast<param_plug_interface **>(reinterpret_cast<char *>(x) + sizeof(t_object));
    if (owner->refuse)
        return nullptr;
    owner->events->push_back(*e);
    return reinterpret_cast<void *>(1);
}

void *plug_automationoutput(param_plug_interface *x)
{
    return x->output;
}

// Registers every class once; later calls return at the first test. The kernel has to be up before
// the first class_new, so kernel_init comes ahead of the class definitions.
void init_classes()
{
    if (s_box)
        return;
    kernel_init();
    host_box_init();
    s_box = class_new("paramtestbox", fn_cast<method>(box_new), fn_cast<method>(box_free), sizeof(param_test_box),
                      nullptr, ATOM_VARARGS, 0);
    // Tells the kernel where the obex field sits in the struct; object_obex_store, used later for
    // "#B", relies on such a field.
    class_obexoffset_set(s_box, offsetof(param_test_box, obex));
    class_addmethod(s_box, fn_cast<method>(box_float), "float", ATOM_FLOAT, 0);
    class_addmethod(s_box, fn_cast<method>(box_getvalueof), "getvalueof", ATOM_PRIVATE, 0);
    class_addmethod(s_box, fn_cast<method>(box_setvalueof), "setvalueof", ATOM_PRIVATE, 0);
    class_register(_sym_box, s_box);

    s_load_box = class_new("paramloadbox", fn_cast<method>(load_box_new), fn_cast<method>(box_free),
                           sizeof(param_test_box), nullptr, ATOM_VARARGS, 0);
    class_obexoffset_set(s_load_box, offsetof(param_test_box, obex));
    class_addmethod(s_load_box, fn_cast<method>(box_float), "float", ATOM_FLOAT, 0);
    class_addmethod(s_load_box, fn_cast<method>(box_getvalueof), "getvalueof", ATOM_PRIVATE, 0);
    class_addmethod(s_load_box, fn_cast<method>(box_setvalueof), "setvalueof", ATOM_PRIVATE, 0);
    // This class declares parameter_enable itself, with the parameter code's own getter and
    // setter, so setting the attribute in load_box_new runs that setter.
    class_addattr(s_load_box, attribute_new("parameter_enable", _sym_char, 0,
                                            fn_cast<method>(object_parameter_enable_get),
                                            fn_cast<method>(object_parameter_enable_set)));
    class_register(_sym_box, s_load_box);

    s_remote = class_new("paramtestremote", fn_cast<method>(remote_new), fn_cast<method>(remote_free),
                         sizeof(param_remote), nullptr, ATOM_VARARGS, 0);
    class_obexoffset_set(s_remote, offsetof(param_remote, obex));
    class_addmethod(s_remote, fn_cast<method>(remote_index), "index", ATOM_LONG, 0);
    class_addmethod(s_remote, fn_cast<method>(remote_relink), "relink", 0);
    // With no accessors given, the attribute reads and writes the struct field at this offset, so
    // a test can look at the field directly.
    class_addattr(s_remote, attr_offset_new("lastindex", _sym_long, 0, nullptr, nullptr,
                                            offsetof(param_remote, lastindex)));
    class_addattr(s_remote, attr_offset_new("normalized", _sym_long, 0, nullptr, nullptr,
                                            offsetof(param_remote, normalized)));
    class_register(_sym_box, s_remote);

    s_device = class_new("dovaowner", nullptr, nullptr, sizeof(param_device), nullptr, 0);
    // These handlers take raw C arguments, hence ATOM_PRIVATE. The two added after the loop take
    // atoms and write their answer into a result atom.
    for (auto [m, name] : std::initializer_list<std::pair<method, const char *>>{
             {fn_cast<method>(device_begingesture), "begingesture"},
             {fn_cast<method>(device_getlearningcolor), "getlearningcolor"},
             {fn_cast<method>(device_getparameterstate), "getparameterstate"},
             {fn_cast<method>(device_getdevicestate), "getdevicestate"},
             {fn_cast<method>(device_blob_changed), "blob_changed"},
             {fn_cast<method>(device_focus), "focus"},
             {fn_cast<method>(device_deviceselected), "deviceselected"},
             {fn_cast<method>(device_setparamactive), "setparamactive"},
             {fn_cast<method>(device_fileref_changed), "fileref_changed"},
             {fn_cast<method>(device_bankschanged), "bankschanged"},
             {fn_cast<method>(device_contextmenu_items), "contextmenu_items"},
             {fn_cast<method>(device_contextmenu_action), "contextmenu_action"}})
        class_addmethod(s_device, m, name, ATOM_PRIVATE, 0);
    class_addmethod(s_device, fn_cast<method>(device_getparamvalue_typemanual), "getparamvalue_typemanual",
                    ATOM_VARARGS_RESULT, 0);
    class_addmethod(s_device, fn_cast<method>(device_dova_requested_api), "dova_requested_api", ATOM_VARARGS_RESULT,
                    0);
    class_addattr(s_device, attr_offset_new("patcher", _sym_object, 0, nullptr, nullptr,
                                            offsetof(param_device, patcher)));
    class_register(_sym_nobox, s_device);

    s_plug = class_new("paramtestplug", nullptr, nullptr, sizeof(param_plug_interface), nullptr, 0);
    class_addmethod(s_plug, fn_cast<method>(plug_automationoutput), "automationoutput", ATOM_PRIVATE, 0);
    class_addattr(s_plug, attr_offset_new("plugcontext", _sym_long, 0, nullptr, nullptr,
                                          offsetof(param_plug_interface, plugcontext)));
    class_register(_sym_nobox, s_plug);

    // The output's one field is its plug interface.
    s_output = class_new("paramtestoutput", nullptr, nullptr, sizeof(t_object) + sizeof(void *), nullptr, 0);
    class_addmethod(s_output, fn_cast<method>(output_write), "write", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, s_output);
}

} // namespace

void param_test_box_init()
{
    init_classes();
}

void param_load_box_init()
{
    init_classes();
}

// Makes a remote in a box of the patcher and enters it in the patcher's table of modulators or of
// remotes, by the modulator flag. The box is handed back through the last argument when that is
// not null.
param_remote *param_remote_new(t_object *patcher, bool modulator, t_atom_long lastindex, t_jbox **box)
{
    init_classes();
    t_jbox *b = host_box(patcher, "paramtestremote");
    if (box)
        *box = b;
    auto *x = reinterpret_cast<param_remote *>(host_box_object(b));
    object_obex_store(x, gensym("#B"), &b->b_ob);
    x->lastindex = lastindex;
    object_register(_sym_nobox, symbol_unique(), x);
    t_symbol *key = gensym(modulator ? "_modulate_hash" : "_remote_hash");
    t_hashtab *table = nullptr;
    // The first remote of its kind on a patcher creates the table, and later ones share it.
    if (object_obex_lookup(patcher, key, reinterpret_cast<t_object **>(&table)) != ERR_NONE || !table) {
        table = hashtab_new(0);
        // Entries are held as references, so the table does not free the remotes it lists.
        hashtab_flags(table, CONTAINER_FLAG_REF);
        object_obex_store(patcher, key, reinterpret_cast<t_object *>(table));
    }
    // A fresh unique symbol as key keeps a second remote from replacing the first.
    hashtab_store(table, symbol_unique(), x);
    return x;
}

param_test_box *param_owner(t_object *patcher, t_jbox **box)
{
    init_classes();
    t_jbox *b = host_box(patcher, "paramtestbox");
    if (box)
        *box = b;
    auto *x = reinterpret_cast<param_test_box *>(host_box_object(b));
    // As an object box gives its object.
    object_obex_store(x, gensym("#B"), &b->b_ob);
    // Comes after "#B" is stored, so the box can already be found from its object while the
    // parameter is being enabled.
    object_attr_setlong(x, gensym("parameter_enable"), 1);
    return x;
}

::t_param_object *param_record(param_test_box *owner)
{
    return param_record_of(owner);
}

// Attaches a fake device to the patcher and, if asked, a plug interface with its output. Without
// the interface host.plug stays null. The caller ends the host with param_host_free.
param_host param_host_new(t_object *patcher, bool with_interface)
{
    init_classes();
    param_host h{};
    h.device = static_cast<param_device *>(object_alloc(s_device));
    h.device->patcher = patcher;
    h.device->log = new std::vector<std::string>;
    h.device->answers = new std::map<std::string, t_atom_long>;
    h.device->manual = new std::map<t_atom_long, double>;
    // Stored as a reference: the patcher finds the device under this name but does not own it, and
    // param_host_free frees it.
    object_obex_storeflags(patcher, gensym("##plugdevice##"), &h.device->ob, CONTAINER_FLAG_REF);
    if (with_interface) {
        h.plug = static_cast<param_plug_interface *>(object_alloc(s_plug));
        h.plug->plugcontext = 1;
        h.plug->events = new std::vector<t_param_automation_event>;
        // The output is a separate object that needs its way back to the interface before the
        // first "write", because output_write follows that pointer without a test.
        h.plug->output = static_cast<t_object *>(object_alloc(s_output));
        *reinterpret_cast<param_plug_interface **>(reinterpret_cast<char *>(h.plug->output) + sizeof(t_object)) =
            h.plug;
        object_obex_storeflags(patcher, gensym("##pluginterface##"), &h.plug->ob, CONTAINER_FLAG_REF);
    }
    return h;
}

// Neither class has a free routine, so the containers are deleted by hand, before the object that
// holds their pointers. The output likewise goes before the interface through which it is reached.
void param_host_free(param_host &host)
{
    if (host.device) {
        delete host.device->log;
        delete host.device->answers;
        delete host.device->manual;
        object_free(host.device);
    }
    if (host.plug) {
        delete host.plug->events;
        object_free(host.plug->output);
        object_free(host.plug);
    }
    // Clears both pointers, so a second call with the same host does nothing.
    host = param_host{};
}

}
