// The "Audio" page: rows with no storage of their own that read and write
// the audio engine object bound to "dsp". Without an engine every accessor
// answers -1 and changes nothing, so values restored before the engine is
// there leave the engine's own settings alone.
#include "app/prefs/preferences_audio.h"
#include "app/prefs/preferences.h"

#include "app/object/zov_object.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace {

using getter_fn = t_zov_err (*)(t_object *, t_object *, long *, t_atom **);
using setter_fn = t_zov_err (*)(t_object *, t_object *, long, t_atom *);

// Audio settings are shown as preferences while their values stay in the engine object. The set-up
// call defines one preference per table row, with a shared getter and setter that find the row by
// attribute name and forward to the engine attribute it names. Two rows have no such attribute:
// they reach a driver-specific option by its label, so the label is both display text and lookup
// key. Writing the driver therefore rebuilds those labels, and rows that do not apply are
// disabled. Set-up needs the application class; labels, disabling and change notices need the
// application object.
constexpr t_zov_err k_no_engine = static_cast<t_zov_err>(-1);

// The row's engine attribute; null for the option rows, which go by label.
struct audio_row {
    const char *key;
    const char *type;
    const char *label;
    const char *style;
    // The row's place on the page, passed on as the "order" attribute; it is not the index in the
    // table.
    long order;
    const char *engine_attr;
};

// The position in this table is the template argument of get_enum, so a row's choices follow it
// when rows are moved.
const audio_row s_rows[] = {
    {"dsp_driver", "long", "Audio Driver", "enumindex", 1, "attr_drivername"},
    {"dsp_inputdevice", "symbol", "Input Device", "enumindex", 2, "attr_inputdevicename"},
    {"dsp_outputdevice", "symbol", "Output Device", "enumindex", 3, "attr_outputdevicename"},
    {"dsp_option1", "symbol", "Option 1", "enumindex", 4, nullptr},
    {"dsp_option2", "symbol", "Option 2", "enumindex", 5, nullptr},
    {"dsp_samplerate", "symbol", "Sampling Rate", "enumindex", 7, "attr_sr"},
    {"dsp_iovectorsize", "symbol", "I/O Vector Size", "enumindex", 8, "attr_iovs"},
    {"dsp_signalvectorsize", "symbol", "Signal Vector Size", "enumindex", 9, "attr_vs"},
    {"dsp_overdrive", "symbol", "Overdrive", "onoff", 10, "attr_overdrive"},
    {"dsp_siai", "symbol", "Scheduler in Audio Interrupt", "onoff", 11, "attr_siai"},
    {"dsp_cpulimit", "symbol", "CPU Limit", nullptr, 12, "attr_cpulimit"},
};

t_object *engine()
{
    // Looked up on each call and not cached, so an engine bound later, or bound anew, is used from
    // the next call on.
    return static_cast<t_object *>(gensym("dsp")->s_thing);
}

t_object *app()
{
    return zov_instance();
}

const audio_row *row_of(t_object *attr)
{
    t_symbol *name = attr ? reinterpret_cast<t_attr *>(attr)->name : nullptr;
    for (const auto &r : s_rows)
        if (name == gensym(r.key))
            return &r;
    return nullptr;
}

// Copies n atoms into the caller's array, allocating it when it is too small.
t_zov_err answer(long *ac, t_atom **av, long n, const t_atom *values)
{
    char alloc = 0;
    // At least one atom is requested even for an empty list, and the count is then set to the true
    // n. An empty engine answer thus succeeds with a count of 0.
    if (atom_alloc_array(std::max(n, 1L), ac, av, &alloc) != ERR_NONE)
        return ERR_NO_MEMORY;
    std::copy(values, values + n, *av);
    *ac = n;
    return ERR_NONE;
}

// Answers the label as it stands on the application object, which may have been changed by
// audiopreferences_setoptions since the table's text was applied.
t_symbol *label_of(const char *key)
{
    t_object *x = app();
    t_symbol *label = x ? object_attr_attr_getsym(x, gensym(key), gensym("label")) : nullptr;
    return label ? label : gensym("");
}

// For the option rows this also changes which engine option get_row, set_row and get_enum address.
void set_label(const char *key, const char *label)
{
    t_atom a;
    atom_setsym(&a, gensym(label));
    if (t_object *x = app())
        object_attr_attr_setvalueof(x, gensym(key), gensym("label"), 1, &a);
}

void set_disabled(const char *key, bool disabled)
{
    if (t_object *x = app())
        object_attr_setdisabled(x, gensym(key), disabled ? 1 : 0);
}

// Announces the value as changed without writing it, so that whatever shows the row reads it
// again.
void touch(const char *key)
{
    if (t_object *x = app())
        object_attr_touch(x, gensym(key));
}

long engine_long(t_object *dsp, const char *engine_attr)
{
    return static_cast<long>(object_attr_getlong(dsp, gensym(engine_attr)));
}

t_zov_err get_row(t_object *, t_object *attr, long *ac, t_atom **av)
{
    t_object *dsp = engine();
    const audio_row *r = row_of(attr);
    if (!dsp || !r)
        return k_no_engine;
    // The engine returns the option's current choice as a number in the pointer result, so it is
    // converted back and never followed as an address.
    if (!r->engine_attr) {
        t_atom a;
        atom_setlong(&a, reinterpret_cast<intptr_t>(
                             object_method(dsp, gensym("getnamedoption"), label_of(r->key))));
        return answer(ac, av, 1, &a);
    }
    // The engine keeps a fraction and the page shows a percentage: 0.85 is answered as 85, held
    // within 0 to 100.
    if (std::strcmp(r->key, "dsp_cpulimit") == 0) {
        t_atom a;
        atom_setfloat(&a, std::clamp(object_attr_getfloat(dsp, gensym(r->engine_attr)) * 100, 0.0, 100.0));
        return answer(ac, av, 1, &a);
    }
    long n = 0;
    // Starts null with a count of 0, so the engine call allocates the array. The values are copied
    // into the caller's array and this one is freed here, on the error path too.
    t_atom *values = nullptr;
    t_zov_err err = object_attr_getvalueof(dsp, gensym(r->engine_attr), &n, &values);
    if (err == ERR_NONE)
        err = answer(ac, av, n, values);
    sysmem_freeptr(values);
    return err;
}

// A percentage or a fraction: at most 1 is a fraction already.
double cpu_fraction(double v)
{
    // So 85 gives 0.85, 0.5 stays 0.5, 250 is held at 1.0 and a negative number gives 0.
    if (v <= 0)
        return 0;
    if (v <= 1)
        return v;
    return std::min(v / 100, 1.0);
}

t_zov_err set_row(t_object *, t_object *attr, long ac, t_atom *av)
{
    t_object *dsp = engine();
    const audio_row *r = row_of(attr);
    // This check comes before the one for a value, so without an engine even an empty call answers
    // -1.
    if (!dsp || !r)
        return k_no_engine;
    if (ac < 1 || !av)
        return ERR_NONE;
    // A string object makes the comparisons below compare text; == on the raw pointers would
    // compare addresses.
    const std::string key = r->key;
    if (!r->engine_attr) {
        object_method(dsp, gensym("setnamedoption"), label_of(r->key),
                      reinterpret_cast<void *>(static_cast<intptr_t>(atom_getlong(av))));
        return ERR_NONE;
    }
    if (key == "dsp_cpulimit") {
        object_attr_setfloat(dsp, gensym(r->engine_attr), cpu_fraction(atom_getfloat(av)));
        return ERR_NONE;
    }
    object_attr_setvalueof(dsp, gensym(r->engine_attr), ac, av);
    // These follow-ups run after the engine has taken the value, because they depend on its new
    // state: a new driver may offer other options. "dsp_siai" can be used only while overdrive is
    // on, so writing 0 to overdrive disables it.
    if (key == "dsp_driver")
        audiopreferences_setoptions();
    else if (key == "dsp_iovectorsize")
        touch("dsp_signalvectorsize"); // the engine may have changed it too
    else if (key == "dsp_overdrive")
        set_disabled("dsp_siai", atom_getlong(av) == 0);
    return ERR_NONE;
}

// Called as the getter of a row's "enumvals" attribute, so the attribute passed in does not carry
// the row's key and row_of could not find it. The row is fixed at compile time by its index
// instead. Rows without an engine attribute ask for the choices of the option named by their
// label.
template <int index> t_zov_err get_enum(t_object *, t_object *, long *ac, t_atom **av)
{
    t_object *dsp = engine();
    if (!dsp)
        return k_no_engine;
    const audio_row &r = s_rows[index];
    long n = 0;
    t_atom *values = nullptr;
    t_zov_err err = ERR_NONE;
    if (r.engine_attr)
        err = object_attr_attr_getvalueof(dsp, gensym(r.engine_attr), gensym("enumvals"), &n, &values);
    else
        object_method(dsp, gensym("namedoptionenum"), label_of(r.key), &n, &values);
    if (err == ERR_NONE)
        err = answer(ac, av, n, values);
    sysmem_freeptr(values);
    return err;
}

// Turns a run-time index into one of the get_enum instances by expanding the sequence into an
// array, get_enum<0> first. The index is not checked, so i has to be below the length of the
// sequence.
template <int... index> constexpr getter_fn enum_getter(int i, std::integer_sequence<int, index...>)
{
    constexpr getter_fn all[] = {get_enum<index>...};
    return all[i];
}

} // namespace

extern "C" {

void audiopreferences_setup(void)
{
    t_class *c = zov_class();
    if (!c)
        return;
    constexpr int count = sizeof s_rows / sizeof s_rows[0];
    for (int i = 0; i < count; ++i) {
        const audio_row &r = s_rows[i];
        // If a preference cannot be defined, its order and choices are skipped and the loop goes
        // on with the next row.
        if (!preferences_define(r.key, r.type, r.label, r.style, "Audio", 0, fn_cast<method>(get_row),
                                fn_cast<method>(set_row), 0))
            continue;
        t_atom order;
        atom_setlong(&order, r.order);
        class_attr_addattr_atoms(c, gensym(r.key), "order", _sym_long, 0, 1, &order);
        if (r.style && std::strcmp(r.style, "enumindex") == 0) {
            getter_fn get = enum_getter(i, std::make_integer_sequence<int, count>{});
            if (t_object *enumvals = attribute_new("enumvals", _sym_atom, 0, fn_cast<method>(get), nullptr))
                if (class_attr_addattr(c, gensym(r.key), enumvals) != ERR_NONE)
                    object_free(enumvals);
        }
    }
    class_addmethod(c, fn_cast<method>(audiopreferences_touch), "audiopreferences_touch", ATOM_PRIVATE, 0);
}

void audiopreferences_setoptions(void)
{
    t_object *dsp = engine();
    if (!dsp)
        return;
    // The count comes back in the pointer result, like the option numbers in get_row.
    const long count = static_cast<long>(reinterpret_cast<intptr_t>(object_method(dsp, gensym("optioncount"))));
    bool input = false, output = false;
    const char *option_names[2] = {nullptr, nullptr};
    // Sorts the driver's options by name: the two device names only enable their rows, and others
    // fill the two free slots. "Input Device", "Clock", "Buffer" enables the input row, disables
    // the output row and labels the slots "Clock" and "Buffer". Null and empty names are skipped.
    for (long i = 0; i < count; ++i) {
        auto *name = static_cast<t_symbol *>(
            object_method(dsp, gensym("optionname"), reinterpret_cast<void *>(static_cast<intptr_t>(i))));
        if (!name || !name->s_name[0])
            continue;
        if (name == gensym("Input Device"))
            input = true;
        else if (name == gensym("Output Device"))
            output = true;
        else if (!option_names[0])
            option_names[0] = name->s_name;
        else
            option_names[1] = name->s_name; // a third name replaces the second
    }
    set_disabled("dsp_inputdevice", !input);
    set_disabled("dsp_outputdevice", !output);
    // An unused slot gets its default label back, so the name of an option from the previous
    // driver does not remain, and it is disabled below.
    set_label("dsp_option1", option_names[0] ? option_names[0] : "Option 1");
    set_label("dsp_option2", option_names[1] ? option_names[1] : "Option 2");
    set_disabled("dsp_option1", !option_names[0]);
    set_disabled("dsp_option2", !option_names[1]);
}

void audiopreferences_touch(void)
{
    // The two option rows and the CPU limit are not announced here.
    for (const char *key : {"dsp_driver", "dsp_inputdevice", "dsp_outputdevice", "dsp_samplerate",
                            "dsp_iovectorsize", "dsp_signalvectorsize", "dsp_overdrive", "dsp_siai"})
        touch(key);
    // Overdrive may have changed in the engine without passing through set_row, so the state of
    // "dsp_siai" is worked out again from the engine's own value.
    if (t_object *dsp = engine())
        set_disabled("dsp_siai", engine_long(dsp, "attr_overdrive") == 0);
}

}
