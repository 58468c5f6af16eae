#include "support/param_fakes.h"

#include "core/object/messages/dispatch.h"
#include "parameters/record/param_attr_util.h"
#include "support/host_box.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/linklist.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"
#include "zov/systhread.h"

#include <atomic>
#include <cstddef>

namespace zov_test {

namespace {

t_class *s_box = nullptr;
t_class *s_device = nullptr;
t_class *s_plug = nullptr;
t_class *s_output = nullptr;

void *box_new(t_symbol *, long, t_atom *)
{
    auto *x = static_cast<param_test_box *>(object_alloc(s_box));
    x->outlet = outlet_new(x, nullptr);
    x->sent = new std::vector<double>;
    x->on_main = new std::vector<bool>;
    return x;
}

void box_free(param_test_box *x)
{
    delete x->sent;
    delete x->on_main;
}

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

t_zov_err box_setvalueof(param_test_box *x, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_NONE;
    if (std::atomic_ref<int>(x->inside).fetch_add(1) != 0)
        x->overlapped = 1;
    x->value = atom_getfloat(av);
    x->sent->push_back(x->value);
    x->on_main->push_back(systhread_ismainthread() != 0);
    if (x->selfset) {
        double real = x->value, normalised = 0;
        x->selfset = object_parameter_value_set(&x->ob, 1, &normalised, &real, 1) == -1 ? 2 : 3;
    }
    outlet_float(x->outlet, x->value);
    std::atomic_ref<int>(x->inside).fetch_sub(1);
    return ERR_NONE;
}

void *device_word(param_device *x, const char *name, void *a, void *b, void *c)
{
    std::string line = name;
    for (void *w : {a, b, c})
        line += " " + std::to_string(reinterpret_cast<t_atom_long>(w));
    x->log->push_back(line);
    auto found = x->answers->find(name);
    return reinterpret_cast<void *>(found == x->answers->end() ? 0 : found->second);
}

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
DEVICE_MESSAGE(getparamvalue_typemanual)

void *output_write(t_object *x, void *, void *, t_param_automation_event *e)
{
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

void init_classes()
{
    if (s_box)
        return;
    kernel_init();
    host_box_init();
    s_box = class_new("paramtestbox", fn_cast<method>(box_new), fn_cast<method>(box_free), sizeof(param_test_box),
                      nullptr, ATOM_VARARGS, 0);
    class_obexoffset_set(s_box, offsetof(param_test_box, obex));
    class_addmethod(s_box, fn_cast<method>(box_float), "float", ATOM_FLOAT, 0);
    class_addmethod(s_box, fn_cast<method>(box_getvalueof), "getvalueof", ATOM_PRIVATE, 0);
    class_addmethod(s_box, fn_cast<method>(box_setvalueof), "setvalueof", ATOM_PRIVATE, 0);
    class_register(_sym_box, s_box);
    // The parameter mode, as the class set-up will add it.
    class_addattr(s_box, attribute_new("parameter_enable", _sym_char, 0, fn_cast<method>(object_parameter_enable_get),
                                       fn_cast<method>(object_parameter_enable_set)));

    s_device = class_new("dovaowner", nullptr, nullptr, sizeof(param_device), nullptr, 0);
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
             {fn_cast<method>(device_getparamvalue_typemanual), "getparamvalue_typemanual"}})
        class_addmethod(s_device, m, name, ATOM_PRIVATE, 0);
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

param_test_box *param_owner(t_object *patcher, t_jbox **box)
{
    init_classes();
    t_jbox *b = host_box(patcher, "paramtestbox");
    if (box)
        *box = b;
    auto *x = reinterpret_cast<param_test_box *>(host_box_object(b));
    // As an object box gives its object.
    object_obex_store(x, gensym("#B"), &b->b_ob);
    object_attr_setlong(x, gensym("parameter_enable"), 1);
    return x;
}

::t_param_object *param_record(param_test_box *owner)
{
    return param_record_of(owner);
}

param_host param_host_new(t_object *patcher, bool with_interface)
{
    init_classes();
    param_host h{};
    h.device = static_cast<param_device *>(object_alloc(s_device));
    h.device->patcher = patcher;
    h.device->log = new std::vector<std::string>;
    h.device->answers = new std::map<std::string, t_atom_long>;
    object_obex_storeflags(patcher, gensym("##plugdevice##"), &h.device->ob, CONTAINER_FLAG_REF);
    if (with_interface) {
        h.plug = static_cast<param_plug_interface *>(object_alloc(s_plug));
        h.plug->plugcontext = 1;
        h.plug->events = new std::vector<t_param_automation_event>;
        h.plug->output = static_cast<t_object *>(object_alloc(s_output));
        *reinterpret_cast<param_plug_interface **>(reinterpret_cast<char *>(h.plug->output) + sizeof(t_object)) =
            h.plug;
        object_obex_storeflags(patcher, gensym("##pluginterface##"), &h.plug->ob, CONTAINER_FLAG_REF);
    }
    return h;
}

void param_host_free(param_host &host)
{
    if (host.device) {
        delete host.device->log;
        delete host.device->answers;
        object_free(host.device);
    }
    if (host.plug) {
        delete host.plug->events;
        object_free(host.plug->output);
        object_free(host.plug);
    }
    host = param_host{};
}

}
