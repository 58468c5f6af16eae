// The application object's diagnostic messages: they post the engine's
// state to the console, switch extra notes on and off, and run small
// self-tests. None changes anything but its flag.
#include "app/object/zov_handlers.h"
#include "app/object/zov_reply.h"

#include "audio/midi/sysmidi.h"

#include "core/object/classes/external_load.h"
#include "core/object/interfaces/post.h"
#include "core/object/interfaces/zov_core_init.h"
#include "core/object/messages/outlet_send.h"
#include "core/object/messages/dispatch.h"
#include "core/path/paths/pathobject.h"
#include "core/sched/timing/sched_poll.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary_text.h"
#include "zov/external.h"
#include "zov/filewatcher.h"
#include "zov/jdialog.h"
#include "zov/legacy.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/rand.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systhread.h"
#include "zov/systime.h"
#include "zov/utils.h"
#include "zov/zstring.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// The text dialog is the toolkit library's: absent in headless programs,
// where the test dialog answers as cancelled.
#pragma weak jdialog_showtext

namespace {

// ---- the allocation benchmark ----

struct bench_pass {
    // A format for post that must take exactly two strings: the thread's name and the poll note.
    const char *entering;
    const char *unit;
    // Turns bytes into the unit above for the printed sizes: 1572864 bytes with 1048576 print as
    // 1.5 MB.
    double divisor;
    const char *mark;
    // Sizes run from base to base + modulo - 1. The first pass covers 0 to 32734 bytes, the second
    // 32736 to 65470.
    t_ptr_size base;
    t_ptr_size modulo;
};

// Records per pass, and also the divisor of the averages.
constexpr long kBenchRecords = 10240;

const bench_pass s_passes[] = {
    {"entering getbytes iteration in %s thread%s\n", "bytes", 1, "size < SYSMEM_ZEZ_GETBYTES", 0, 32735},
    {"entering 1. > getbytes iteration in %s thread%s\n", "MB", 1048576, "size > SYSMEM_ZEZ_GETBYTES", 32736, 32735},
    {"entering 2. > getbytes iteration in %s thread%s\n", "MB", 1048576, "size > SYSMEM_ZEZ_GETBYTES", 1048576,
     1048576},
    {"entering 3. > getbytes iteration in %s thread%s\n", "MB", 1048576, "size > SYSMEM_ZEZ_GETBYTES", 20971521,
     1048576},
};

double now_ms()
{
    using namespace std::chrono;
    // The steady clock does not jump when the system's time is changed, so differences are never
    // negative.
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void membench_run()
{
    // The poll question is asked on the main thread only; elsewhere the note stays empty.
    const char *thread = systhread_ismainthread() ? "main" : systhread_istimerthread() ? "timer" : "unknown";
    const char *inpoll = systhread_ismainthread() && sched_isinpoll() ? " (isinpoll)" : "";
    struct record {
        double size, alloc, free;
    };
    // One table serves all the passes; each pass overwrites every record before the statistics
    // read it.
    std::vector<record> table(kBenchRecords);
    for (const bench_pass &pass : s_passes) {
        post(pass.entering, thread, inpoll);
        for (record &r : table) {
            const t_ptr_size size = pass.base + static_cast<t_ptr_size>(rerand()) % pass.modulo;
            // Three readings of the clock bound two spans: t1 ends the allocation and starts the
            // freeing. Each block is freed before the next is made, so a run holds one block at a
            // time.
            const double t0 = now_ms();
            void *block = sysmem_newptr(size);
            const double t1 = now_ms();
            sysmem_freeptr(block);
            r = {static_cast<double>(size), t1 - t0, now_ms() - t1};
        }
        const record *slowest_alloc = &table[0], *slowest_free = &table[0];
        double alloc_sum = 0, free_sum = 0, size_sum = 0;
        for (const record &r : table) {
            // The comparison is strict, so among equal times the earliest record is the one
            // reported with its size.
            slowest_alloc = r.alloc > slowest_alloc->alloc ? &r : slowest_alloc;
            slowest_free = r.free > slowest_free->free ? &r : slowest_free;
            alloc_sum += r.alloc;
            free_sum += r.free;
            size_sum += r.size;
        }
        post("%s: longest getbytes %f ms (size %f %s), average %f ms (size %f %s); longest freebytes %f ms "
             "(size %f %s), average %f ms\n",
             pass.mark, slowest_alloc->alloc, slowest_alloc->size / pass.divisor, pass.unit,
             alloc_sum / kBenchRecords, size_sum / kBenchRecords / pass.divisor, pass.unit, slowest_free->free,
             slowest_free->size / pass.divisor, pass.unit, free_sum / kBenchRecords);
    }
}

void membench_scheduled(t_object *, t_symbol *, short, t_atom *)
{
    membench_run();
}

// ---- the schedule-purge self-test ----

void post_string(t_object *x, t_symbol *, short, t_atom *)
{
    // The scheduler hands its target over as an object; here the target is the string itself,
    // hence the cast.
    post("%s", string_getptr(reinterpret_cast<t_string *>(x)));
}

void post_later(t_string *s, long delay)
{
    // The string is both the owner of the scheduled call and the data it prints, so freeing it
    // while the call waits is what the self-test exercises.
    schedule_defer(s, fn_cast<method>(post_string), delay, nullptr, 0, nullptr);
}

// ---- non-built-in externals ----

void report_nonfactory(short folder, int depth)
{
    // Bounds the walk where links lead a folder back into itself.
    if (depth > 64)
        return;
    // The state stays open while subfolders are walked, so a deep tree holds one open state per
    // level.
    t_folderstate *state = path_openfolder(folder);
    if (!state)
        return;
    uint32_t type = 0;
    char name[MAX_PATH_CHARS];
    while (path_foldernextfile(state, &type, name, 0)) {
        if (type == path_fourcc("iLaX")) {
            t_symbol *factory = classfilename_getproperty_forfile(gensym(name), folder, gensym("orvfactoryexternal"));
            // A file without the property is reported too, since null is not "yes".
            if (factory != gensym("yes"))
                post("%s: non-factory external\n", name);
        } else if (type == path_fourcc("fold")) {
            short sub = 0;
            // path_getpath answers 0 on success; a subfolder that cannot be resolved is skipped
            // and the walk goes on.
            if (!path_getpath(folder, name, &sub) && sub)
                report_nonfactory(sub, depth + 1);
        }
    }
    path_closefolder(state);
}

} // namespace

void zov_debug(t_object *, long on)
{
    // Any nonzero argument is stored as 1.
    g_zov_debug = on ? 1 : 0;
    post(on ? "turning on debugging" : "turning off debugging");
}

void zov_size(t_object *)
{
    post("%lld symbols in memory", static_cast<long long>(symtab_total()));
}

void zov_printversion(t_object *)
{
    post("%s", zov_core_version_text());
}

void zov_getversion(t_object *, t_symbol *receiver)
{
    // Only the low 16 bits are sent, read as a signed number.
    zov_reply_long(receiver, static_cast<int16_t>(zovversion()));
}

void zov_externs(t_object *)
{
    post("%s", str_tr("Installed external objects"));
    long count = 0;
    t_symbol **names = nullptr;
    if (class_namespace_getclassnames(_sym_box, &count, &names) || !names)
        return;
    for (long i = 0; i < count; ++i) {
        t_class *c = class_findbyname(_sym_box, names[i]);
        // Classes without a folder, which includes names that find no class, are left out of the
        // list.
        const short folder = c ? class_getpath(c) : 0;
        if (!folder)
            continue;
        char text[MAX_PATH_CHARS + 256];
        // The high bit of the folder number tells the two sources apart: set, the class came from
        // a folder on disk and the full path is shown; clear, from a collective, which has no such
        // path to print.
        if (folder & 0x8000) {
            char path[MAX_PATH_CHARS] = "";
            path_toabsolutesystempath(folder, nullptr, path);
            const size_t n = std::strlen(path);
            // A slash is added only when the path lacks one, so "/a" and "/a/" both give
            // "/a/name". The buffer has room beyond the longest path, and snprintf cuts what still
            // does not fit.
            std::snprintf(text, sizeof text, "%s%s%s", path, n && path[n - 1] == '/' ? "" : "/", names[i]->s_name);
        } else {
            std::snprintf(text, sizeof text, "%s (%s)", names[i]->s_name, str_tr("installed from a collective"));
        }
        post(" %s", text);
    }
    // Frees the array of names; the symbols in it belong to the symbol table.
    sysmem_freeptr(names);
}

void zov_printsymvalue(t_object *, t_symbol *s)
{
    if (!s)
        return;
    // The bound pointer is printed as a number and never followed, so any value is fine here,
    // including null.
    const auto value = reinterpret_cast<t_atom_long>(s->s_thing);
    post("%s value %lx (%ld)", s->s_name, static_cast<unsigned long>(value), static_cast<long>(value));
}

void zov_postobjectcasts(t_object *, long on)
{
    g_zov_postobjectcasts = on ? 1 : 0;
}

void zov_goto(t_object *, long month, long day, long year)
{
    // Zeroed first, so the time of day is midnight; the message's order is month, day, year, and
    // the seconds are posted in hexadecimal.
    t_datetime date = {};
    date.year = static_cast<uint32_t>(year);
    date.month = static_cast<uint32_t>(month);
    date.day = static_cast<uint32_t>(day);
    post("%llx", static_cast<unsigned long long>(systime_datetoseconds(&date)));
}

void zov_mempagealign(t_object *, long on)
{
    sysmem_setmempagealign(on);
}

// Writing past a block to check the page-aligned mode is left out.
void zov_mempagetest(t_object *) {}

// Posts whether overdrive is on before measuring, since that bears on which thread the scheduled
// run uses; each run names its thread in its own lines.
void zov_membench(t_object *x)
{
    // Starts the random sizes from a fixed seed, and the first number is thrown away.
    rand_setseed(0);
    rerand();
    post(sched_isoverdrive() ? "membench: overdrive is on\n" : "membench: overdrive is off\n");
    // Once on the scheduler's thread, once here.
    schedule_delay(x, fn_cast<method>(membench_scheduled), 0, nullptr, 0, nullptr);
    membench_run();
}

void zov_test2floats(t_object *, double f1, double f2)
{
    post("f1=%f, f2=%f", f1, f2);
}

void zov_test3floats(t_object *, double f1, double f2, double f3)
{
    post("f1=%f, f2=%f, f3=%f", f1, f2, f3);
}

void zov_test4floats(t_object *, double f1, double f2, double f3, double f4)
{
    post("f1=%f, f2=%f, f3=%f, f4=%f", f1, f2, f3, f4);
}

void zov_test5floats(t_object *, t_symbol *, long argc, t_atom *argv)
{
    // Arguments that are not given print as 0, and those after the fifth are ignored.
    double f[5] = {};
    for (long i = 0; i < 5 && i < argc; ++i)
        f[i] = atom_getfloat(argv + i);
    post("f1=%f, f2=%f, f3=%f, f4=%f, f5=%f", f[0], f[1], f[2], f[3], f[4]);
}

void zov_runfuzzyfloatcmptests(t_object *)
{
    fuzzy_floatcmp_runtests();
}

// Ending the process and breaking into a debugger are left out.
void zov_crash(t_object *) {}
void zov_debugbreak(t_object *) {}

// Queues calls far ahead and frees their strings at once. A call that outlived its string would
// later post from freed memory, so the test depends on object_free taking an object's pending
// calls out of the schedule.
void zov_testschedulepurge(t_object *)
{
    t_string *hello = string_new("hello");
    post_later(hello, 1000000);
    object_free(hello);
    // Several calls wait at the same time here, with delays of 1000000, 2000000 and 3000000, so
    // removal is tried with more than one entry queued.
    t_string *strings[] = {string_new("hello again"), string_new("hello"), string_new("again")};
    for (long i = 0; i < 3; ++i)
        post_later(strings[i], 1000000 * (i + 1));
    for (t_string *s : strings)
        object_free(s);
}

void zov_testdialog(t_object *, t_symbol *prompt, t_symbol *deftext)
{
    char *text = nullptr;
    // Without the toolkit the result is 0 and text stays null, so only the first line is posted.
    const long result = !jdialog_showtext ? 0 : jdialog_showtext(prompt ? prompt->s_name : "", deftext ? deftext->s_name : "", 0, &text);
    post("result is %d", static_cast<int>(result));
    if (text && *text)
        post("and text is %s", text);
}

void zov_printproperty(t_object *, t_symbol *classname, t_symbol *property)
{
    // Nulls are carried through: an unknown class, a missing name or an unset property ends in a
    // null value and nothing is posted.
    t_class *c = classname ? class_findbyname(_sym_box, classname) : nullptr;
    t_symbol *value = c && property ? class_getproperty(c, property) : nullptr;
    if (value)
        post("property %s of %s is %s", property->s_name, classname->s_name, value->s_name);
}

void zov_reportnonfactoryexternals(t_object *)
{
    // A folder number of 0 means there is no support folder, and nothing is walked.
    if (const short support = path_appsupport_zovfolder())
        report_nonfactory(support, 0);
}

void zov_takedump(t_object *)
{
    sched_takedump();
}

void zov_printqueue(t_object *)
{
    sched_printqueue();
}

void zov_filewatcher_dump(t_object *x, long value)
{
    filewatcher_dump(x, value);
}

void zov_dict_instances(t_object *)
{
    dictionary_postinstances();
}

void zov_midilist(t_object *)
{
    sysmidi_listinfo();
}

void zov_purgemididevices(t_object *)
{
    sysmidi_purge_missing();
}

void *zov_within_freeobject(t_object *)
{
    // The answer is a number widened to pointer size to fit the return type; it must not be
    // followed.
    return reinterpret_cast<void *>(static_cast<t_atom_long>(within_freeobject()));
}
