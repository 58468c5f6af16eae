// Accessors of the preferences that do more than store: the scheduler's
// settings, the global zoom, the log, the external editor and the OSC
// defaults. Every getter answers one atom; a setter without a value does
// nothing unless its row says otherwise.
#include "app/prefs/preferences_accessors.h"

#include "app/interface/jmenu_records.h"
#include "app/interface/app_commands.h"
#include "app/object/templates.h"
#include "app/object/zov_sched_settings.h"
#include "app/prefs/simple_prefs.h"
#include "app/services/neighbour_settings.h"
#include "projects/project/project.h"
#include "zov/jmenu.h"

#include "core/object/interfaces/logging_support.h"
#include "core/object/messages/dispatch.h"
#include "core/object/messages/message_debug.h"
#include "core/sched/timing/sched_poll.h"
#include "core/sched/timing/sched_prefs.h"
#include "core/sched/timing/systimer.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/dictionary.h"
#include "zov/jgraphics.h"
#include "zov/jwind.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/sched.h"
#include "zov/scheduler.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <unordered_map>

// The drawing layer comes with the toolkit; without it the factor is kept here.
#pragma weak jgraphics_getglobalzoomfactor
#pragma weak jgraphics_setglobalzoomfactor
// So does the window layer.
#pragma weak jwind_refreshscrollbarmode
// The default project folders are the project module's, in the toolkit library.
#pragma weak project_getdefaultpotentialpath
#pragma weak project_setdefaultpotentialpath

namespace {

// Preferences are read and written here through getter and setter pairs, found by key in one
// table, with the services' accessors tried after it. Some pairs hand the value to the module that
// owns it, such as the scheduler, the log or the application object, and read it back from there;
// others keep it in one map shared by the unit, keyed by preference name. A pair that serves
// several preferences tells them apart by the name of the attribute passed in. The seed call fills
// the map with defaults and overwrites what it finds, so it has to come before saved values are
// restored.
constexpr size_t k_path_bytes = 2048;

// Values the accessors keep themselves, by preference name.
std::unordered_map<t_symbol *, t_atom> &stored()
{
    // Built on first use, so a call made while other units are still constructing their statics
    // finds a usable map. Keys are interned symbols, so equal names share one pointer and the
    // lookup never compares text.
    static std::unordered_map<t_symbol *, t_atom> values;
    return values;
}

// A factor, not a percentage: 1.0 is 100 %. It is read and written only while the drawing layer's
// weak functions are null.
double s_zoom_without_toolkit = 1.0;

// A null attribute gives a null name, which preferences_stored_put drops and app_attr_of matches
// with no row.
t_symbol *name_of(t_object *attr)
{
    return attr ? reinterpret_cast<t_attr *>(attr)->name : nullptr;
}

t_zov_err answer(long *ac, t_atom **av, const t_atom &value)
{
    // When the caller passes no array, one is allocated and becomes the caller's to free. The flag
    // that tells the two cases apart is not passed on, so the caller has to know which it asked
    // for.
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != ERR_NONE)
        return ERR_NO_MEMORY;
    **av = value;
    return ERR_NONE;
}

t_zov_err answer_long(long *ac, t_atom **av, t_atom_long v)
{
    t_atom a;
    atom_setlong(&a, v);
    return answer(ac, av, a);
}

t_zov_err answer_float(long *ac, t_atom **av, double v)
{
    t_atom a;
    atom_setfloat(&a, v);
    return answer(ac, av, a);
}

// Tests both the count and the pointer, since a setter may be called with either one missing.
bool has_value(long ac, t_atom *av)
{
    return ac > 0 && av;
}

// --- values kept here ---

void store(t_object *attr, const t_atom &value)
{
    // Goes through the shared map under the attribute's name, so preferences_stored_get called
    // with the same attribute answers this value.
    preferences_stored_put(attr, value);
}

void store_long(t_object *attr, t_atom_long v)
{
    t_atom a;
    atom_setlong(&a, v);
    store(attr, a);
}

void store_sym(t_object *attr, t_symbol *s)
{
    t_atom a;
    atom_setsym(&a, s);
    store(attr, a);
}

// The OSC modes: an integer, anything else 0.
t_zov_err set_osc_mode(t_object *, t_object *attr, long ac, t_atom *av)
{
    // A float counts as anything else: 2.0 stores 0, not 2. A call without a value stores 0 too,
    // where set_only_long would keep the old one.
    store_long(attr, has_value(ac, av) && atom_gettype(av) == ATOM_LONG ? atom_getlong(av) : 0);
    return ERR_NONE;
}

t_zov_err set_osc_prefixmode(t_object *x, t_object *attr, long ac, t_atom *av)
{
    // The mode is worked out once because it is used twice, for the stored value and for the state
    // of the prefix field. Mode 2 enables "oscprefix"; 0, 1 or a value of the wrong type disables
    // it. Without an object only the mode is stored.
    const t_atom_long mode = has_value(ac, av) && atom_gettype(av) == ATOM_LONG ? atom_getlong(av) : 0;
    store_long(attr, mode);
    // Only the "Custom" mode takes a typed prefix.
    if (x)
        object_attr_setdisabled(x, gensym("oscprefix"), mode != 2);
    return ERR_NONE;
}

// A value of another type is ignored without an error, and the symbol stored before stays.
t_zov_err set_only_symbol(t_object *, t_object *attr, long ac, t_atom *av)
{
    if (has_value(ac, av) && atom_gettype(av) == ATOM_SYMBOL)
        store(attr, *av);
    return ERR_NONE;
}

// Accepts integer atoms alone: 7400 is stored, while 7400.0 or a symbol leaves the old number in
// place. No range is applied.
t_zov_err set_only_long(t_object *, t_object *attr, long ac, t_atom *av)
{
    if (has_value(ac, av) && atom_gettype(av) == ATOM_LONG)
        store(attr, *av);
    return ERR_NONE;
}

// The application's name without its extension: the cut is made only in
// the last path component, so a dot in a folder name stays.
t_zov_err set_externaleditor(t_object *, t_object *attr, long ac, t_atom *av)
{
    if (!has_value(ac, av))
        return ERR_NONE;
    // With a slash, "/opt/tools/my.editor.app" becomes "my.editor": the folders go, then the text
    // from the last dot. Without a slash the name is kept whole, so "my.editor" stays as it is and
    // storing a result again does not shorten it further.
    std::string name(atom_getsym(av)->s_name);
    // Keeps at most 2047 bytes, which leaves room for a terminator in a buffer of k_path_bytes.
    if (name.size() >= k_path_bytes)
        name.resize(k_path_bytes - 1);
    const size_t slash = name.rfind('/');
    if (slash == std::string::npos) {
        store_sym(attr, gensym(name.c_str()));
        return ERR_NONE;
    }
    std::string base = name.substr(slash + 1);
    const size_t dot = base.rfind('.');
    if (dot != std::string::npos)
        base.resize(dot);
    store_sym(attr, gensym(base.c_str()));
    return ERR_NONE;
}

// The default template of ordinary patchers ("box").
t_zov_err get_default_template(t_object *, t_object *, long *ac, t_atom **av)
{
    // The templates module holds this value, so the getter asks it each time and nothing goes into
    // the shared map. A default changed elsewhere is therefore seen here as well.
    t_atom a;
    atom_setsym(&a, templates_getdefault(gensym("box")));
    return answer(ac, av, a);
}

t_zov_err set_default_template(t_object *, t_object *, long ac, t_atom *av)
{
    if (has_value(ac, av) && atom_gettype(av) == ATOM_SYMBOL)
        templates_setdefault(gensym("box"), atom_getsym(av));
    return ERR_NONE;
}

// --- the scheduler ---

t_zov_err get_slop(t_object *, t_object *, long *ac, t_atom **av)
{
    // Answers the slop the scheduler is using now, not the number last written through set_slop,
    // so an adjustment made on the way in is visible.
    return answer_float(ac, av, sched_currentslop());
}

t_zov_err set_slop(t_object *, t_object *, long ac, t_atom *av)
{
    if (has_value(ac, av))
        schedprefs_setslop(atom_getfloat(av));
    return ERR_NONE;
}

// One getter for the three throttles, with the scheduler function as a template argument. That
// function is called with -1 and a pointer and the answer is what it leaves in n, which starts at
// 0.
template <void (*accessor)(long, long *)> t_zov_err get_throttle(t_object *, t_object *, long *ac, t_atom **av)
{
    long n = 0;
    accessor(-1, &n);
    return answer_long(ac, av, n);
}

// Each scheduler setting gets its own instance, which needs no lookup by name. The value is passed
// on without a range check here, so any limit has to come from the function it is given.
template <void (*apply)(long)> t_zov_err set_long_through(t_object *, t_object *, long ac, t_atom *av)
{
    if (has_value(ac, av))
        apply(static_cast<long>(atom_getlong(av)));
    return ERR_NONE;
}

t_zov_err get_earlywake(t_object *, t_object *, long *ac, t_atom **av)
{
    return answer_long(ac, av, systimer_getearlywake() ? 1 : 0);
}

// An attribute of the application object, clamped on the way in.
struct app_attr {
    // Links a preference to the application attribute behind it, whose name lacks the "set"
    // prefix.
    const char *pref;
    const char *attr;
    // NAN in min means that the row has no range and the value passes unclamped. Only min is
    // tested, so a row needs either both bounds or neither.
    double min;
    double max;
    // Chooses between the float and the integer attribute calls, in the getter and in the setter
    // alike.
    bool is_float;
};

// A preference served by get_app_attr or set_app_attr needs a row here as well as one in
// s_accessors. Without it the getter answers 0 and the setter does nothing.
const app_attr s_app_attrs[] = {
    {"seteventinterval", "eventinterval", 1, 30, false},
    {"setmixerlatency", "mixerlatency", 10, 250, true},
    {"setmixerramptime", "mixerramptime", 1, 150, true},
    {"setmixergbitmode", "mixergbitmode", NAN, NAN, false},
    {"setmixerparallel", "mixerparallel", NAN, NAN, false},
    {"setscrollbarmode", "scrollbarmode", NAN, NAN, false},
    {"setarrowkeysscrollpatcher", "arrowkeysscrollpatcher", NAN, NAN, false},
    {"setnativefontpanel", "nativefontpanel", NAN, NAN, false},
};

const app_attr *app_attr_of(t_object *attr)
{
    // The name is compared with each row's interned symbol by pointer; a name that is in no row
    // gives null.
    t_symbol *name = name_of(attr);
    for (const auto &a : s_app_attrs)
        if (name == gensym(a.pref))
            return &a;
    return nullptr;
}

t_zov_err get_app_attr(t_object *x, t_object *attr, long *ac, t_atom **av)
{
    const app_attr *a = app_attr_of(attr);
    // Before the application object exists the getter still answers, with 0, so its caller gets
    // one atom either way.
    if (!a || !x)
        return answer_long(ac, av, 0);
    if (a->is_float)
        return answer_float(ac, av, object_attr_getfloat(x, gensym(a->attr)));
    return answer_long(ac, av, object_attr_getlong(x, gensym(a->attr)));
}

t_zov_err set_app_attr(t_object *x, t_object *attr, long ac, t_atom *av)
{
    const app_attr *a = app_attr_of(attr);
    if (!a || !x || !has_value(ac, av))
        return ERR_NONE;
    double v = atom_getfloat(av);
    // The clamp works on the float form, and an integer row then drops the fraction:
    // "seteventinterval" turns 45 into 30 and 12.7 into 12, and "setmixerlatency" turns 5 into
    // 10.0. Rows without a range read the integer from the atom directly, which spares large
    // values the trip through a double.
    if (!std::isnan(a->min))
        v = std::clamp(v, a->min, a->max);
    if (a->is_float)
        object_attr_setfloat(x, gensym(a->attr), v);
    else
        object_attr_setlong(x, gensym(a->attr), std::isnan(a->min) ? atom_getlong(av) : static_cast<t_atom_long>(v));
    return ERR_NONE;
}

// Every window shows the new scroll-bar mode at once.
t_zov_err set_scrollbarmode(t_object *x, t_object *attr, long ac, t_atom *av)
{
    if (!has_value(ac, av))
        return ERR_NONE;
    // The attribute is written before the windows are refreshed; in the other order they would
    // redraw with the old mode.
    set_app_attr(x, attr, ac, av);
    if (jwind_refreshscrollbarmode)
        jwind_refreshscrollbarmode();
    return ERR_NONE;
}

// --- the neighbours' settings ---

t_zov_err answer_sym(long *ac, t_atom **av, const char *text)
{
    t_atom a;
    atom_setsym(&a, gensym(text));
    return answer(ac, av, a);
}

// The editing log recovers edits unless the choice is "Never".
t_zov_err set_crashrecovery(t_object *, t_object *attr, long ac, t_atom *av)
{
    if (!has_value(ac, av) || atom_gettype(av) != ATOM_SYMBOL)
        return ERR_NONE;
    // The choice is stored as given and the undo manager gets only on or off. "Ask", like any
    // symbol other than "Never", turns recovery on. A value that is not a symbol changes neither.
    store(attr, *av);
    undomanager_setcrashrecovery(atom_getsym(av) != gensym("Never"));
    return ERR_NONE;
}

// Both folder preferences use the same getter and setter; this number tells the project module
// which is meant, 1 for the device folder and 0 for the projects folder.
long is_device_folder(t_object *attr)
{
    return name_of(attr) == gensym("defaultz4ddevicesfolder") ? 1 : 0;
}

t_zov_err get_projectfolder(t_object *, t_object *attr, long *ac, t_atom **av)
{
    // Starts as an empty string, which is what the getter answers when the project module is
    // absent.
    char path[k_path_bytes] = "";
    if (project_getdefaultpotentialpath)
        project_getdefaultpotentialpath(path, is_device_folder(attr));
    return answer_sym(ac, av, path);
}

t_zov_err set_projectfolder(t_object *, t_object *attr, long ac, t_atom *av)
{
    if (!has_value(ac, av) || atom_gettype(av) != ATOM_SYMBOL)
        return ERR_NONE;
    char path[k_path_bytes] = "";
    // The copy is bounded: a path longer than 2047 bytes is cut and still ends in a terminator.
    std::snprintf(path, sizeof path, "%s", atom_getsym(av)->s_name);
    if (project_setdefaultpotentialpath)
        project_setdefaultpotentialpath(path, is_device_folder(attr));
    return ERR_NONE;
}

t_zov_err get_urlproxy(t_object *, t_object *, long *ac, t_atom **av)
{
    // The proxy is read through the web module, while set_urlproxy writes an attribute of the
    // application object; neither uses the shared map.
    char proxy[k_path_bytes] = "";
    cweb_getproxyurlfromfile(proxy, sizeof proxy);
    return answer_sym(ac, av, proxy);
}

t_zov_err set_urlproxy(t_object *x, t_object *, long ac, t_atom *av)
{
    // A missing value or one of another type does not return early here, as it does in
    // set_projectfolder: the attribute is written anyway and the old proxy is replaced.
    t_symbol *proxy = has_value(ac, av) && atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av) : gensym("");
    if (x)
        object_attr_setsym(x, gensym("zovurlproxy"), proxy);
    return ERR_NONE;
}

// Kept in the simple preferences, whose file is rewritten on a change.
t_zov_err get_cachesize(t_object *, t_object *, long *ac, t_atom **av)
{
    // The answer has whatever type the dictionary holds. If the dictionary or the key is missing,
    // the float 1 is the default.
    t_atom a;
    t_dictionary *d = simpleprefs_dictionary();
    if (d && dictionary_getatom(d, gensym("defaultcachesize"), &a) == ERR_NONE)
        return answer(ac, av, a);
    return answer_float(ac, av, 1);
}

t_zov_err set_cachesize(t_object *, t_object *, long ac, t_atom *av)
{
    // The atom is stored as it came, with no check of type or range.
    if (t_dictionary *d = simpleprefs_dictionary(); d && has_value(ac, av))
        dictionary_appendatom(d, gensym("defaultcachesize"), av);
    return ERR_NONE;
}

t_zov_err get_debugport(t_object *, t_object *, long *ac, t_atom **av)
{
    return answer_long(ac, av, cweb_getremotedebuggingport());
}

// The browser takes the port when it starts.
t_zov_err set_debugport(t_object *, t_object *, long ac, t_atom *av)
{
    if (!has_value(ac, av))
        return ERR_NONE;
    const long port = static_cast<long>(atom_getlong(av));
    // Writing the current port again, as restoring saved preferences may do, neither posts the
    // notice nor sets the port.
    if (port != cweb_getremotedebuggingport()) {
        post("veza: Remote Debugging Port will update on Zov restart");
        cweb_setremotedebuggingport(port);
    }
    return ERR_NONE;
}

// The message debugger's queue holds the count.
t_zov_err get_debugqueuesize(t_object *, t_object *, long *ac, t_atom **av)
{
    // The queue writes the count through this pointer. Without a queue object the answer stays 0.
    t_atom_long count = 0;
    if (s_debugqueue_instance)
        object_method(s_debugqueue_instance, gensym("geteventcount"), &count);
    return answer_long(ac, av, count);
}

t_zov_err set_debugqueuesize(t_object *, t_object *, long ac, t_atom *av)
{
    if (!has_value(ac, av) || !s_debugqueue_instance)
        return ERR_NONE;
    // Values outside 0 to 100 are pulled to the nearer end: 250 becomes 100 and -3 becomes 0. The
    // count then travels in the pointer argument itself, not as an address.
    const t_atom_long count = std::clamp<t_atom_long>(atom_getlong(av), 0, 100);
    object_method(s_debugqueue_instance, gensym("seteventcount"), reinterpret_cast<void *>(count));
    return ERR_NONE;
}

// Has the argument list of a deferred method because preferences_colortitlebar queues it with
// defer_low; the arguments are not used.
void refresh_windows(t_object *, t_symbol *, short, t_atom *)
{
    zov_refreshall();
}

// --- the drawing layer ---

double zoom_factor()
{
    // The test is on the function's address, which is null when the weak symbol was not resolved.
    return jgraphics_getglobalzoomfactor ? jgraphics_getglobalzoomfactor() : s_zoom_without_toolkit;
}

t_zov_err get_zoom(t_object *, t_object *, long *ac, t_atom **av)
{
    // Adding a half before the floor rounds to the nearest percent. A factor of 1.15 times 100
    // comes out just under 115 in floating point, and a plain cast would show 114.
    return answer_long(ac, av, static_cast<t_atom_long>(std::floor(zoom_factor() * 100 + 0.5)));
}

t_zov_err set_zoom(t_object *, t_object *, long ac, t_atom *av)
{
    if (!has_value(ac, av))
        return static_cast<t_zov_err>(-1);
    // Takes a percentage and keeps a factor: 125 becomes 1.25, 300 is held at 2.0 and 10 at 0.5. A
    // call without a value fails with -1 and leaves the zoom alone.
    const double zoom = std::clamp(atom_getfloat(av), 50.0, 200.0) / 100;
    if (jgraphics_setglobalzoomfactor)
        jgraphics_setglobalzoomfactor(zoom);
    else
        s_zoom_without_toolkit = zoom;
    return ERR_NONE;
}

// --- the log ---

t_zov_err get_loglevel(t_object *, t_object *, long *ac, t_atom **av)
{
    // The preference holds a menu index while the logger works with levels, so the value is
    // converted in both directions.
    return answer_long(ac, av, preferences_loglevel_index(logging_get_loglevel()));
}

t_zov_err set_loglevel(t_object *, t_object *, long ac, t_atom *av)
{
    if (!has_value(ac, av))
        return static_cast<t_zov_err>(-1);
    const long index = static_cast<long>(atom_getlong(av));
    const long level = preferences_loglevel_of_index(index);
    // Tests the menu index, not the level, so of all the choices only 1 posts the warning.
    if (index == 1)
        post("Zov log level set to TRACE, this level might impact performance");
    logging_set_loglevel(level);
    return ERR_NONE;
}

t_zov_err get_logtoconsole(t_object *, t_object *, long *ac, t_atom **av)
{
    return answer_long(ac, av, logging_get_logtosystemconsole() ? 1 : 0);
}

t_zov_err set_logtoconsole(t_object *, t_object *, long ac, t_atom *av)
{
    if (!has_value(ac, av))
        return static_cast<t_zov_err>(-1);
    // Any non-zero number counts as on and is passed on as 1.
    logging_set_logtosystemconsole(atom_getlong(av) ? 1 : 0);
    return ERR_NONE;
}

// Using preferences_stored_get as the getter also decides seeding: preferences_accessors_seed
// gives a default only to keys with that getter. A setter paired with it has to write to the
// shared map, or the getter will go on answering the old value.
const preferences_accessor s_accessors[] = {
    {"setslop", get_slop, set_slop},
    {"setpollthrottle", get_throttle<sched_setpollthrottle>, set_long_through<schedprefs_setpollthrottle>},
    {"setqueuethrottle", get_throttle<sched_setqueuethrottle>, set_long_through<schedprefs_setqueuethrottle>},
    {"setsysqelemthrottle", get_throttle<sysqelem_setthrottle>, set_long_through<schedprefs_setsysqelemthrottle>},
    {"systimerearlywake", get_earlywake, set_long_through<schedprefs_setsystimerearlywake>},
    {"seteventinterval", get_app_attr, set_app_attr},
    {"setmixerlatency", get_app_attr, set_app_attr},
    {"setmixerramptime", get_app_attr, set_app_attr},
    {"setmixergbitmode", get_app_attr, set_app_attr},
    {"setmixerparallel", get_app_attr, set_app_attr},
    {"setscrollbarmode", get_app_attr, set_scrollbarmode},
    {"setarrowkeysscrollpatcher", get_app_attr, set_app_attr},
    {"setnativefontpanel", get_app_attr, set_app_attr},
    {"globalzoomfactor", get_zoom, set_zoom},
    {"crashrecovery", preferences_stored_get, set_crashrecovery},
    {"defaultprojectsfolder", get_projectfolder, set_projectfolder},
    {"defaultz4ddevicesfolder", get_projectfolder, set_projectfolder},
    {"zovurlproxyname", get_urlproxy, set_urlproxy},
    {"defaultcachesize", get_cachesize, set_cachesize},
    {"jwebremotedebuggingport", get_debugport, set_debugport},
    {"debugqueuesize", get_debugqueuesize, set_debugqueuesize},
    {"externaleditor", preferences_stored_get, set_externaleditor},
    {"default_template", get_default_template, set_default_template},
    {"loglevel", get_loglevel, set_loglevel},
    {"logtosystemconsole", get_logtoconsole, set_logtoconsole},
    {"oscsendmode", preferences_stored_get, set_osc_mode},
    {"oscreceivemode", preferences_stored_get, set_osc_mode},
    {"oscvaluemode", preferences_stored_get, set_osc_mode},
    {"oscsendudpaddr", preferences_stored_get, set_only_symbol},
    {"oscprefix", preferences_stored_get, set_only_symbol},
    {"oscsendudpport", preferences_stored_get, set_only_long},
    {"oscreceiveudpport", preferences_stored_get, set_only_long},
    {"oscprefixmode", preferences_stored_get, set_osc_prefixmode},
};

} // namespace

t_zov_err preferences_stored_get(t_object *, t_object *attr, long *ac, t_atom **av)
{
    t_atom none;
    atom_setsym(&none, gensym(""));
    const t_atom *value = preferences_stored_find(name_of(attr));
    // The kept atom is copied into the answer, so the caller may change its array without touching
    // the map.
    return answer(ac, av, value ? *value : none);
}

// Replaces a value already kept under the name. With a null attribute nothing is stored.
void preferences_stored_put(t_object *attr, const t_atom &value)
{
    if (t_symbol *name = name_of(attr))
        stored()[name] = value;
}

const t_atom *preferences_stored_find(t_symbol *name)
{
    // The pointer leads into the map. Adding other names does not move the entry, but a later put
    // under the same name changes the value seen through it.
    auto it = stored().find(name);
    return it == stored().end() ? nullptr : &it->second;
}

bool preferences_accessor_lookup(const preferences_accessor *rows, size_t count, const char *key, method *getter,
                                 method *setter)
{
    // A null key ends the loop before the first comparison and is reported as not found. Both
    // outputs are written on every path, so they need no initial value; if a key appears twice,
    // the first row wins.
    for (size_t i = 0; key && i < count; ++i)
        if (std::strcmp(rows[i].key, key) == 0) {
            *getter = fn_cast<method>(rows[i].get);
            *setter = fn_cast<method>(rows[i].set);
            return true;
        }
    *getter = nullptr;
    *setter = nullptr;
    return false;
}

// Makes the local answer function available outside this unit.
t_zov_err preferences_answer(long *ac, t_atom **av, const t_atom &value)
{
    return answer(ac, av, value);
}

extern "C" {

// The local table is searched first, so a key present in both places gets the accessors from here.
bool preferences_accessors_find(const char *key, method *getter, method *setter)
{
    if (preferences_accessor_lookup(s_accessors, std::size(s_accessors), key, getter, setter))
        return true;
    return preferences_services_find(key, getter, setter);
}

void preferences_accessors_seed(const char *key, const char *type, const char *deflt)
{
    method get = nullptr, set = nullptr;
    // A getter other than preferences_stored_get reads its value from the owning module, which has
    // its own start value, so such a key is skipped. A key without default text stays out of the
    // map too.
    if (!preferences_accessors_find(key, &get, &set) || get != fn_cast<method>(preferences_stored_get) || !deflt)
        return;
    t_atom a;
    // A type other than "symbol", or none, is read as a whole number: "7400" gives 7400, "1.5"
    // gives 1 and text without leading digits gives 0.
    if (type && std::strcmp(type, "symbol") == 0)
        atom_setsym(&a, gensym(deflt));
    else
        atom_setlong(&a, std::atol(deflt));
    // Written straight to the map and not through the setter, so seeding has no side effects: a
    // default for "crashrecovery" does not reach the undo manager, for example.
    stored()[gensym(key)] = a;
}

void preferences_preempt(t_object *, signed char value)
{
    // Tells the scheduler of the change and keeps the new state.
    schedprefs_setoverdrive(value ? 1 : 0);
    jmenu_command_setstate(gensym("overdrive"), value ? 1 : 0);
    // Whether the command is enabled depends on the lock count alone, not on the new value. The
    // lookup may find no command, and then only the scheduler and the menu state follow.
    if (t_jcommand *command = jcommand_lookup(gensym("overdrive")))
        jcommand_enable(command, zov_overdrive_lockcount() == 0);
}

void preferences_colortitlebar(t_object *, signed char)
{
    // Without an application object bound to "zov" nothing is queued.
    if (auto *app = static_cast<t_object *>(gensym("zov")->s_thing))
        defer_low(app, fn_cast<method>(refresh_windows), nullptr, 0, nullptr);
}

t_symbol *preferences_crashrecovery_choice(void)
{
    // Reads the map directly and answers "Ask" both when nothing is kept and when the kept atom is
    // not a symbol.
    auto it = stored().find(gensym("crashrecovery"));
    return it != stored().end() && atom_gettype(&it->second) == ATOM_SYMBOL ? atom_getsym(&it->second)
                                                                           : gensym("Ask");
}

long preferences_loglevel_index(long level)
{
    // Index 0 is reserved for "Default", so each level moves up by one: level 0 is index 1 and
    // level 6 is index 7.
    return level >= ZOVLOG_LEVEL_TRACE && level <= ZOVLOG_LEVEL_OFF ? level + 1 : 0;
}

// The mapping cannot be fully reversed: 0 gives the info level, which preferences_loglevel_index
// does not turn back into 0. Unknown indexes, negative ones included, also give info.
long preferences_loglevel_of_index(long index)
{
    // 0 "Default" and 3 "Info" are both the info level.
    switch (index) {
    case 1: return ZOVLOG_LEVEL_TRACE;
    case 2: return ZOVLOG_LEVEL_DEBUG;
    case 4: return ZOVLOG_LEVEL_WARN;
    case 5: return ZOVLOG_LEVEL_ERROR;
    case 6: return ZOVLOG_LEVEL_CRITICAL;
    case 7: return ZOVLOG_LEVEL_OFF;
    default: return ZOVLOG_LEVEL_INFO;
    }
}

}
