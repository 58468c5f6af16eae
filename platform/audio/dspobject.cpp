// The engine object "dsp". Setting "attr_dspstate" (or "start", "stop")
// runs or stops the engine; the other attributes are the settings the next
// start uses.
#include "platform/audio/dspobject.h"

#include "platform/audio/device_driver.h"
#include "platform/audio/engine.h"
#include "platform/audio/offline.h"
#include "platform/audio/offline_thread.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systhread.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <thread>
#include <vector>

namespace {

const char *const kDrivers[] = {"ALSA", "JACK", "offline"};
constexpr long kDriverCount = 3;

struct t_dspobject {
    t_object ob;
    char dspstate;
    long driver;
    char driver_chosen; // set by the user or by the first start
    char overdrive;
    char siai;
    long cpulimit;
    float cpu;
    t_symbol *offlinefile;
    t_symbol *inputdevice;
    t_symbol *outputdevice;
};

t_class *s_class = nullptr;
t_dspobject *s_dsp = nullptr;

// The driver when none was chosen: JACK when its type lists an output
// device, else ALSA. Asked at the first start, not at load: a load scans no
// driver.
void choose_default_driver(t_dspobject *x)
{
    if (x->driver_chosen)
        return;
    x->driver_chosen = 1;
    t_symbol **names = nullptr;
    const long count = device_driver_names(&x->ob, gensym("JACK"), 1, &names);
    // The first name is "None".
    x->driver = count > 1 ? 1 : 0;
    sysmem_freeptr(names);
}

bool start(t_dspobject *x)
{
    if (!offline_is_open())
        choose_default_driver(x);
    if (x->driver != 2 && !offline_is_open()) {
        if (!device_driver_start(&x->ob, gensym(kDrivers[x->driver]), x->inputdevice, x->outputdevice,
                                 x->siai != 0)) {
            error("can't start audio: %s", kDrivers[x->driver]);
            x->dspstate = 0;
            return false;
        }
        x->dspstate = 1;
        return true;
    }
    audioengine_start(x->siai != 0);
    // Offline without a test driving it: the engine renders on a thread of
    // its own, into the offline file when one is named.
    if (!offline_is_open() && !offline_thread_start(x->offlinefile)) {
        audioengine_stop();
        error("can't start audio: %s", kDrivers[x->driver]);
        x->dspstate = 0;
        return false;
    }
    x->dspstate = 1;
    return true;
}

void stop(t_dspobject *x)
{
    device_driver_stop();
    offline_thread_stop();
    audioengine_stop();
    x->dspstate = 0;
}

t_zov_err set_dspstate(t_dspobject *x, void *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_NONE;
    const bool on = atom_getlong(av) != 0;
    if (on && !x->dspstate)
        start(x);
    else if (!on && x->dspstate)
        stop(x);
    return ERR_NONE;
}

t_zov_err set_driver(t_dspobject *x, void *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_NONE;
    long index = -1;
    if (av->a_type == ATOM_SYMBOL) {
        for (long i = 0; i < kDriverCount; ++i)
            if (!std::strcmp(atom_getsym(av)->s_name, kDrivers[i]))
                index = i;
    } else {
        index = static_cast<long>(atom_getlong(av));
    }
    if (index >= 0 && index < kDriverCount) {
        x->driver = index;
        x->driver_chosen = 1;
    }
    return ERR_NONE;
}

t_zov_err get_driver(t_dspobject *x, t_object *, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != ERR_NONE)
        return ERR_NO_MEMORY;
    atom_setlong(*av, x->driver);
    return ERR_NONE;
}

// The sample rate and sizes live in the engine's settings; a change while
// running compiles the chain again.
t_zov_err get_setting(t_dspobject *, t_object *attr, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != ERR_NONE)
        return ERR_NO_MEMORY;
    audioengine_settings &s = audioengine_settings_get();
    t_symbol *name = static_cast<t_symbol *>(object_method(attr, gensym("getname")));
    const char *n = name ? name->s_name : "";
    atom_setlong(*av, !std::strcmp(n, "attr_sr") ? static_cast<t_atom_long>(s.sr)
                      : !std::strcmp(n, "attr_vs") ? s.vs
                                                  : s.iovs);
    return ERR_NONE;
}

t_zov_err set_setting(t_dspobject *, t_object *attr, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_NONE;
    const t_atom_long v = atom_getlong(av);
    if (v <= 0)
        return ERR_NONE;
    audioengine_settings &s = audioengine_settings_get();
    t_symbol *name = static_cast<t_symbol *>(object_method(attr, gensym("getname")));
    const char *n = name ? name->s_name : "";
    if (!std::strcmp(n, "attr_sr"))
        s.sr = static_cast<double>(v);
    else if (!std::strcmp(n, "attr_vs"))
        s.vs = static_cast<long>(v);
    else
        s.iovs = static_cast<long>(v);
    if (audioengine_running())
        audioengine_rebuild();
    return ERR_NONE;
}

t_zov_err get_cpu(t_dspobject *, t_object *, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != ERR_NONE)
        return ERR_NO_MEMORY;
    atom_setfloat(*av, audioengine_cpu());
    return ERR_NONE;
}

// Overdrive is the application's: read from and written to its object
// ("zov"), stored here only in a program without one.
t_object *application()
{
    return static_cast<t_object *>(gensym("zov")->s_thing);
}

t_zov_err get_overdrive(t_dspobject *x, t_object *, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != ERR_NONE)
        return ERR_NO_MEMORY;
    t_object *app = application();
    atom_setlong(*av, app ? (object_attr_getlong(app, gensym("overdrive")) != 0) : x->overdrive);
    return ERR_NONE;
}

t_zov_err set_overdrive(t_dspobject *x, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_NONE;
    const char on = atom_getlong(av) != 0;
    if (t_object *app = application())
        object_attr_setlong(app, gensym("overdrive"), on);
    else
        x->overdrive = on;
    return ERR_NONE;
}

// The value lists the audio preferences offer, asked each time they are
// shown: the driver's devices, and the rates and sizes of the device last
// made (common ones before any was).
t_zov_err answer_longs(long *ac, t_atom **av, const long *values, long n)
{
    char alloc = 0;
    if (atom_alloc_array(n > 0 ? n : 1, ac, av, &alloc) != ERR_NONE)
        return ERR_NO_MEMORY;
    for (long i = 0; i < n; ++i)
        atom_setlong(*av + i, values[i]);
    *ac = n;
    return ERR_NONE;
}

t_zov_err device_names_enum(long output, long *ac, t_atom **av)
{
    t_symbol **names = nullptr;
    const long n = s_dsp->driver == 2 ? 0 : device_driver_names(&s_dsp->ob, gensym(kDrivers[s_dsp->driver]), output, &names);
    char alloc = 0;
    t_zov_err err = atom_alloc_array(n > 0 ? n : 1, ac, av, &alloc);
    if (err == ERR_NONE) {
        for (long i = 0; i < n; ++i)
            atom_setsym(*av + i, names[i]);
        *ac = n;
    }
    sysmem_freeptr(names);
    return err;
}

t_zov_err rates_enum(long *ac, t_atom **av)
{
    double *rates = nullptr;
    const long n = device_driver_rates(&rates);
    std::vector<long> values;
    for (long i = 0; i < n; ++i)
        values.push_back(static_cast<long>(rates[i]));
    sysmem_freeptr(rates);
    if (values.empty())
        values = {44100, 48000, 88200, 96000, 176400, 192000};
    return answer_longs(ac, av, values.data(), static_cast<long>(values.size()));
}

t_zov_err iovs_enum(long *ac, t_atom **av)
{
    long *sizes = nullptr;
    const long n = device_driver_vectorsizes(&sizes);
    std::vector<long> values(sizes, sizes + (sizes ? n : 0));
    sysmem_freeptr(sizes);
    if (values.empty())
        values = {32, 64, 128, 256, 512, 1024, 2048};
    return answer_longs(ac, av, values.data(), static_cast<long>(values.size()));
}

// A signal vector is a power of two no longer than the I/O vector.
t_zov_err vs_enum(long *ac, t_atom **av)
{
    std::vector<long> values;
    for (long v = 1; v <= std::max(audioengine_settings_get().iovs, 1L) && v <= 2048; v *= 2)
        values.push_back(v);
    return answer_longs(ac, av, values.data(), static_cast<long>(values.size()));
}

t_zov_err get_enumvals(t_object *attr, t_object *, long *ac, t_atom **av)
{
    if (!ac || !av || !s_dsp)
        return ERR_FAILED;
    t_symbol *name = static_cast<t_symbol *>(object_method(attr, gensym("getname")));
    const char *n = name ? name->s_name : "";
    if (!std::strcmp(n, "attr_inputdevicename"))
        return device_names_enum(0, ac, av);
    if (!std::strcmp(n, "attr_outputdevicename"))
        return device_names_enum(1, ac, av);
    if (!std::strcmp(n, "attr_sr"))
        return rates_enum(ac, av);
    if (!std::strcmp(n, "attr_iovs"))
        return iovs_enum(ac, av);
    return vs_enum(ac, av);
}

void add_enumvals(t_class *c, const char *name)
{
    if (t_object *enumvals = attribute_new("enumvals", gensym("atom"), 0, fn_cast<method>(get_enumvals), nullptr))
        if (class_attr_addattr(c, gensym(name), enumvals) != ERR_NONE)
            object_free(enumvals);
}

// "driver setup" (the audio set-up's request) and other driver options are
// taken and have no effect: the devices here have no set-up of their own.
void dsp_driver(t_dspobject *, t_symbol *, long, t_atom *)
{
}

void dsp_start(t_dspobject *x)
{
    if (!x->dspstate)
        start(x);
}

void dsp_stop(t_dspobject *x)
{
    if (x->dspstate)
        stop(x);
}

t_zov_err dsp_getsr(t_dspobject *, t_symbol *, long, t_atom *, t_atom *rv)
{
    if (rv)
        atom_setfloat(rv, audioengine_settings_get().sr);
    return ERR_NONE;
}

// Device options: an input and an output device, none when offline.
long dsp_optioncount(t_dspobject *x)
{
    return x->driver == 2 ? 0 : 2;
}

t_symbol *dsp_optionname(t_dspobject *x, long index)
{
    if (x->driver == 2)
        return nullptr;
    return index == 0 ? gensym("Input Device") : index == 1 ? gensym("Output Device") : nullptr;
}

long dsp_getnamedoption(t_dspobject *, t_symbol *)
{
    return 0;
}

void dsp_nothing(t_dspobject *)
{
}

// Worker threads of high-priority parallel tasks: as many as processors
// (no audio work groups here), each given the audio thread's real-time
// policy when it joins.
long dsp_audiothreadcount(t_dspobject *)
{
    const unsigned n = std::thread::hardware_concurrency();
    return n ? static_cast<long>(n) : 1;
}

void *dsp_audiothreadjoin(t_dspobject *)
{
    // The period is one vector; before a device runs there is no rate to
    // measure it by, and no policy is set.
    const audioengine_settings &s = audioengine_settings_get();
    if (s.sr > 0 && s.vs > 0) {
        const double period = static_cast<double>(s.vs) * 1000.0 / s.sr;
        systhread_setrealtime(period, period * 0.5, period);
    }
    return nullptr;
}

void dsp_audiothreadleave(t_dspobject *, void *)
{
}

// The device's notices (direct calls from its wrapper).
void dsp_notifyabouttostart(t_dspobject *)
{
    device_driver_notice_started();
}

void dsp_sr(t_dspobject *, long sr)
{
    device_driver_notice_rate(sr);
}

void dsp_iovs(t_dspobject *, long iovs)
{
    device_driver_notice_blocksize(iovs);
}

void dsp_notifystopped(t_dspobject *)
{
    device_driver_notice_stopped();
}

void add_attr(t_class *c, const char *name, const char *type, long flags, method get, method set, long offset)
{
    class_addattr(c, attr_offset_new(name, gensym(type), flags, get, set, offset));
}

} // namespace

void dspobject_init()
{
    if (s_class)
        return;
    t_class *c = class_new("dsp", nullptr, nullptr, sizeof(t_dspobject), nullptr, 0);
    class_addmethod(c, fn_cast<method>(dsp_start), "start", ATOM_NONE, 0);
    class_addmethod(c, fn_cast<method>(dsp_stop), "stop", ATOM_NONE, 0);
    class_addmethod(c, fn_cast<method>(dsp_getsr), "getsr", ATOM_VARARGS_RESULT, 0);
    class_addmethod(c, fn_cast<method>(dsp_optioncount), "optioncount", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(dsp_optionname), "optionname", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(dsp_getnamedoption), "getnamedoption", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(dsp_nothing), "namedoptionenum", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(dsp_nothing), "setnamedoption", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(dsp_notifyabouttostart), "notifyabouttostart", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(dsp_sr), "sr", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(dsp_iovs), "iovs", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(dsp_notifystopped), "notifystopped", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(dsp_audiothreadcount), "audiothreadcount", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(dsp_audiothreadjoin), "audiothreadjoin", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(dsp_audiothreadleave), "audiothreadleave", ATOM_PRIVATE, 0);
    add_attr(c, "attr_dspstate", "char", 0, nullptr, fn_cast<method>(set_dspstate),
             offsetof(t_dspobject, dspstate));
    // Typed "atom", so that a message may name the driver: a "long" would
    // read a name as 0.
    add_attr(c, "attr_drivername", "atom", 0, fn_cast<method>(get_driver), fn_cast<method>(set_driver),
             offsetof(t_dspobject, driver));
    class_attr_addattr_parse(c, gensym("attr_drivername"), "enumvals", gensym("symbol"), 0, "ALSA JACK offline");
    for (const char *name : {"attr_sr", "attr_vs", "attr_iovs"})
        class_addattr(c, attribute_new(name, gensym("long"), 0, fn_cast<method>(get_setting),
                                       fn_cast<method>(set_setting)));
    add_attr(c, "attr_overdrive", "char", 0, fn_cast<method>(get_overdrive), fn_cast<method>(set_overdrive),
             offsetof(t_dspobject, overdrive));
    class_addmethod(c, fn_cast<method>(dsp_driver), "driver", ATOM_VARARGS, 0);
    add_attr(c, "attr_siai", "char", 0, nullptr, nullptr, offsetof(t_dspobject, siai));
    add_attr(c, "attr_cpulimit", "long", 0, nullptr, nullptr, offsetof(t_dspobject, cpulimit));
    add_attr(c, "attr_cpu", "float32", ATTR_FLAG_NO_SET | ATTR_FLAG_NO_USER_SET, fn_cast<method>(get_cpu), nullptr,
             offsetof(t_dspobject, cpu));
    add_attr(c, "attr_inputdevicename", "symbol", 0, nullptr, nullptr, offsetof(t_dspobject, inputdevice));
    add_attr(c, "attr_outputdevicename", "symbol", 0, nullptr, nullptr, offsetof(t_dspobject, outputdevice));
    add_attr(c, "offlinefile", "symbol", 0, nullptr, nullptr, offsetof(t_dspobject, offlinefile));
    for (const char *name : {"attr_inputdevicename", "attr_outputdevicename", "attr_sr", "attr_iovs", "attr_vs"})
        add_enumvals(c, name);
    class_register(gensym("nobox"), c);
    s_class = c;

    s_dsp = static_cast<t_dspobject *>(object_alloc(c));
    if (!s_dsp)
        return;
    s_dsp->offlinefile = gensym("");
    // Empty: the driver's default devices.
    s_dsp->inputdevice = gensym("");
    s_dsp->outputdevice = gensym("");
    gensym("dsp")->s_thing = &s_dsp->ob;
}

t_object *dspobject_get()
{
    return s_dsp ? &s_dsp->ob : nullptr;
}

long dspobject_driver()
{
    return s_dsp ? s_dsp->driver : 2;
}
