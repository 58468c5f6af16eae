// The drivers: loading them from the "mididrivers" folder, adding them
// with their preference files, opening their ports once, and at shut-down
// writing every driver's preference file and stopping them.
#include "audio/midi/sysmidi_state.h"

#include "core/object/interfaces/zovcore_interface.h"
#include "core/object/messages/dispatch.h"
#include "core/path/files/locatefile.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/external.h"
#include "zov/kernel.h"
#include "zov/logging.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/textpreferences.h"
#include "zov/utils.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace zov_sysmidi {

namespace {

// gensym gives one symbol per text, so results can be compared by pointer, as driver_named does
// with d_name.
t_symbol *S(const char *s)
{
    return gensym(s);
}

std::string prefs_name(t_sysmididriver *d)
{
    return std::string("midi@") + (d->d_name ? d->d_name->s_name : "") + ".txt";
}

// The class name a driver file stands for: its name less the bundle suffix.
std::string class_name(const char *file)
{
    std::string name(file);
    size_t dot = name.rfind('.');
    // Only the last suffix goes, so "a.b.c" becomes "a.b"; a name whose only dot comes first is
    // kept whole.
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

// Makes an object of the file's class and keeps it only if it answers "mididriverinfo" and then
// reports itself usable. Anything else is freed here and never reaches the driver list.
void try_file(manager *m, const char *file, short folder, uint32_t type)
{
    zovcore_loader_setpath(type, folder);
    // The manager is bound to this symbol only while the object is being made, so a constructor
    // can reach it there; it is cleared right after.
    t_symbol *di = S("#SM_DI");
    di->s_thing = &m->ob;
    auto *d = static_cast<t_sysmididriver *>(object_new(S("nobox"), S(class_name(file).c_str())));
    di->s_thing = nullptr;
    // A class already registered loads no file and leaves the path set for
    // whatever is made next (an abstraction would then be looked for here).
    zovcore_loader_setpath(0, 0);
    if (!d)
        return;
    // The cast above checks nothing, since the folder may hold externals of other kinds. d_usable
    // is therefore read only after the object has shown that it has the driver method and has been
    // sent it.
    if (!has_method(&d->d_ob, "mididriverinfo")) {
        object_free(d);
        return;
    }
    object_method(&d->d_ob, S("mididriverinfo"));
    if (d->d_usable)
        add_driver(d);
    else
        object_free(d);
}

// Tries every external-object file of the folder, in folder order; the
// count of drivers added.
size_t try_folder(manager *m, short folder)
{
    uint32_t types[TYPELIST_MAXTYPES];
    short ntypes = 0;
    typelist_make(types, TYPELIST_EXTERNS, &ntypes);
    t_folderstate *it = path_openfolder(folder);
    if (!it)
        return 0;
    // The result is the growth of the driver list: 2 before and 5 after gives 3, however many
    // files were tried.
    size_t before = m->drivers->size();
    // The names are gathered first and the folder closed, so no folder walk is open while driver
    // code loads and runs.
    std::vector<std::pair<std::string, uint32_t>> files;
    uint32_t type = 0;
    char name[MAX_PATH_CHARS];
    while (path_foldernextfile(it, &type, name, 0))
        for (short i = 0; i < ntypes; ++i)
            if (types[i] == type) {
                files.emplace_back(name, type);
                // Stops at the first matching type, so a file is listed once even if its type
                // stands twice in the array.
                break;
            }
    path_closefolder(it);
    for (const auto &[file, t] : files) {
        zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "-> %s(%s)", "sysmidi_trydriver", file.c_str());
        double start = steadyclock_gettime();
        try_file(m, file.c_str(), folder, t);
        zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "<- %s(%s): %0.3f\n", "sysmidi_trydriver", file.c_str(),
                      (steadyclock_gettime() - start) / 1000.0);
    }
    return m->drivers->size() - before;
}

// Writes one port's settings as messages to "#SM". A "createport" line comes before the settings
// that name the port. An output "Synth" with letter 2 gives "#SM portabbrev outnum Synth 2".
void add_port_lines(t_binbuf *b, t_midiportinfo *p, bool input)
{
    t_symbol *list = S(input ? "innum" : "outnum");
    // The last two messages carry the direction as a number, 0 for inputs and 1 for outputs, the
    // reverse of the input argument used elsewhere.
    int k = input ? 0 : 1;
    if (p->usercreated)
        textpreferences_addraw(b, "ssss", S("#SM"), S("createport"), list, p->name);
    textpreferences_addraw(b, "ssssl", S("#SM"), S("portabbrev"), list, p->name, static_cast<int>(p->abbrev));
    textpreferences_addraw(b, "ssssl", S("#SM"), S("portoffset"), list, p->name, static_cast<int>(p->offset));
    textpreferences_addraw(b, "sssll", S("#SM"), S("portenable"), p->name, static_cast<int>(p->enabled), k);
    textpreferences_addraw(b, "sssll", S("#SM"), S("mappingenable"), p->name, static_cast<int>(p->mapping), k);
}

void save_prefs(manager *m, t_sysmididriver *d, short folder)
{
    t_binbuf *b = textpreferences_open();
    if (!b)
        return;
    textpreferences_add(b, "sss", S("midi"), S("driverselect"), S(""));
    // The missing lists are included so that settings of ports absent in this session are written
    // back and not lost.
    const int order[] = {INPUTS, OUTPUTS, MISSING_INPUTS, MISSING_OUTPUTS};
    {
        // The lock covers only the walk. It is released before "saveprefs", so the driver's method
        // may call lookups that take it again.
        std::shared_lock guard(lists_lock());
        for (int l : order)
            for (t_midiportinfo *p : *m->lists[l])
                if (p->driver == d && p->saved)
                    add_port_lines(b, p, l == INPUTS || l == MISSING_INPUTS);
    }
    t_symbol *md = S("#MD");
    // The driver appends its own lines to the same buffer. It is given "#MD", the symbol
    // add_driver binds to it while the file is read back.
    object_method(&d->d_ob, S("saveprefs"), md, b);
    textpreferences_close(b, prefs_name(d).c_str(), folder);
}

}

bool has_method(t_object *o, const char *name)
{
    return o && zgetfn(o, S(name)) != nullptr;
}

// Finds by symbol pointer; with two drivers of one name the first added wins, and null means none.
t_sysmididriver *driver_named(t_symbol *name)
{
    manager *m = instance();
    if (!m)
        return nullptr;
    for (t_sysmididriver *d : *m->drivers)
        if (d->d_name == name)
            return d;
    return nullptr;
}

// The order matters: the driver is set up with the manager, joins the list, has its listing
// requested, and only then has its preferences read, since those lines may look up its ports.
void add_driver(t_sysmididriver *d)
{
    manager *m = instance();
    if (!m || !d)
        return;
    object_method(&d->d_ob, S("setup"), &m->ob);
    m->drivers->push_back(d);
    // Raised after the push, so a thread that sees the flag also finds the driver in the list that
    // list_pending walks.
    if (has_method(&d->d_ob, "listdevices"))
        g_listing_pending.store(true, std::memory_order_release);
    // While this binding stands, sysmidi_nametoport_flags keeps a record for an unknown port name
    // and gives it this driver. Once it is cleared, unknown names give null again.
    t_symbol *md = S("#MD");
    md->s_thing = &d->d_ob;
    // The second file is tried only for "coremidi", and only when its own file could not be read.
    if (textpreferences_read(prefs_name(d).c_str(), 0, 0) != 0 && d->d_name == S("coremidi"))
        textpreferences_read("zovmidiprefs.txt", 0, 0);
    md->s_thing = nullptr;
}

std::atomic<bool> g_listing_pending{false};

// One thread lists; a lookup the listing makes itself answers from the
// lists as they stand.
void list_pending()
{
    static std::mutex one;
    thread_local bool listing = false;
    // Tested before the mutex is taken: std::mutex is not recursive, so a lookup made from inside
    // "listdevices" would otherwise lock it twice on one thread.
    if (listing)
        return;
    std::lock_guard guard(one);
    // Looked at under the mutex, so a thread that waited while another listed finds the work done
    // and leaves.
    if (!g_listing_pending.load(std::memory_order_acquire))
        return;
    listing = true;
    // Every driver with the method is asked, not just the new one, so a driver can be asked again
    // when a later one raises the flag.
    if (manager *m = instance())
        for (t_sysmididriver *d : *m->drivers)
            if (has_method(&d->d_ob, "listdevices"))
                object_method(&d->d_ob, S("listdevices"));
    listing = false;
    // Cleared only after the loop, so the flag does not report the listing done while drivers are
    // still adding ports.
    g_listing_pending.store(false, std::memory_order_release);
}

void free_drivers(manager *m)
{
    if (!m->drivers)
        return;
    std::vector<t_sysmididriver *> drivers;
    // The shared list is emptied before the first driver is freed, so a lookup made during a
    // driver's release finds no driver that is already gone.
    drivers.swap(*m->drivers);
    for (t_sysmididriver *d : drivers)
        object_free(d);
}

void open_all()
{
    ensure_listed();
    manager *m = instance();
    if (!m || m->portsopened)
        return;
    // Set before the messages go out, so a call back into here from a driver's "openports" returns
    // at once.
    m->portsopened = 1;
    for (t_sysmididriver *d : *m->drivers)
        if (has_method(&d->d_ob, "openports"))
            object_method(&d->d_ob, S("openports"));
}

}

using namespace zov_sysmidi;

extern "C" {

void sysmidi_initdrivers(void)
{
    manager *m = instance();
    if (!m)
        return;
    size_t added = 0;
    short folder = 0;
    if (path_sysnameinpath("mididrivers", &folder) == 0)
        added = try_folder(m, folder);
    // The fallback looks for an external named "coremidi" and then tries every external in the
    // folder that holds it, not that file alone.
    if (!added) {
        uint32_t types[TYPELIST_MAXTYPES];
        short ntypes = 0;
        typelist_make(types, TYPELIST_EXTERNS, &ntypes);
        char name[2048] = "coremidi";
        short found = 0;
        uint32_t type = 0;
        if (locatefile_extended(name, &found, &type, types, ntypes) == 0)
            added = try_folder(m, found);
    }
    if (!added)
        error("No midi driver folder or default driver");
}

long sysmidi_hasdriver(void)
{
    manager *m = instance();
    return m && !m->drivers->empty() ? 1 : 0;
}

long sysmidi_usingdriver(void)
{
    return sysmidi_hasdriver();
}

// Without a plug-in interface the ports open at once; with one, they open only when its
// "plugcontext" is 2. Otherwise portsopened stays 0 and a later call can still open them.
void sysmidi_openports(t_object *pluginterface)
{
    manager *m = instance();
    if (!m || m->portsopened)
        return;
    if (pluginterface && object_attr_getlong(pluginterface, S("plugcontext")) != 2)
        return;
    open_all();
}

void sysmidi_stop(void)
{
    manager *m = instance();
    if (!m)
        return;
    short folder = 0;
    // Every preference file is written before the first driver is stopped, while the drivers and
    // their ports are still in place. The two target flags, or a missing preferences folder, skip
    // the writing but not the stopping.
    if (!(zov_target_flags_get() & (ZOV_TARGET_EDITOR_NODB | ZOV_TARGET_ZFD)) && preferences_path(nullptr, 1, &folder) == 0)
        for (t_sysmididriver *d : *m->drivers)
            save_prefs(m, d, folder);
    // Drivers are only told to stop; free_drivers releases them.
    for (t_sysmididriver *d : *m->drivers)
        if (has_method(&d->d_ob, "stop"))
            object_method(&d->d_ob, S("stop"));
}

// Without a manager both lists are empty.
void sysmidi_listinfo(void)
{
    ensure_listed();
    manager *m = instance();
    for (int l : {INPUTS, OUTPUTS}) {
        post(l == INPUTS ? "input ports" : "output ports");
        portlist copy;
        if (m) {
            std::shared_lock guard(lists_lock());
            // Copied under the lock and posted outside it, so console output does not hold up
            // threads that change the lists.
            copy = *m->lists[l];
        }
        long position = 1;
        for (t_midiportinfo *p : copy) {
            // Letter 1 prints as "a", 3 as "c", and 0 or anything past 26 as "-".
            char letter = (p->abbrev >= 1 && p->abbrev <= 26) ? static_cast<char>('a' + p->abbrev - 1) : '-';
            post(" %ld -- %s (%s) %c %ld %ld %ld", position++, p->name->s_name,
                 p->driver && p->driver->d_name ? p->driver->d_name->s_name : "", letter,
                 static_cast<long>(reinterpret_cast<intptr_t>(p->driverdata)), static_cast<long>(p->id),
                 static_cast<long>(p->offset));
        }
    }
}

}
