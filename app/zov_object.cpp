#include "app/zov_object.h"

#include "core/object/messages/dispatch.h"
#include "core/object/messages/message_debug.h"
#include "core/object/interfaces/xpcoll_interface.h"
#include "core/path/files/fileformat.h"
#include "core/path/files/locatefile.h"
#include "patcher/styles/fontmap.h"
#include "zov/atom.h"
#include "zov/boxcolor.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/systhread.h"
#include "zov/attr.h"
#include "zov/sched.h"
#include "zov/sysprocess.h"
#include "objects/network/remote_frame.h"
#include "ui/newobj/substitute.h"

#include <climits>
#include <cstddef>
#include "zov/xpcoll.h"

namespace {

// The application preferences of the patchers' OSC settings.
struct zov_app {
    t_object ob;
    t_atom_long oscsendmode;
    t_symbol *oscsendudpaddr;
    t_atom_long oscsendudpport;
    t_atom_long oscreceivemode;
    t_atom_long oscreceiveudpport;
    t_atom_long oscqueryenable;
    t_atom_long oscprefixmode;
    t_symbol *oscprefix;
    t_atom_long oscvaluemode;
    t_atom_long oscuseparamprefix;
    t_atom_long oscparamenableddefault;
    // The pacing of the main-thread services: milliseconds between queue
    // services and polls; display refreshes per second.
    t_atom_long eventinterval;
    t_atom_float refreshrate;
};

t_class *s_zov_class = nullptr;
long s_notypeinfo = 0;
void (*s_quit_handler)(void) = nullptr;
t_sysprocesswatcher *s_launcher_watch = nullptr;
// Save settings: a sorted patcher dictionary, saved files joining the
// search path. Both off until a preference turns them on.
long s_sortpatcherdictonsave = 0;
long s_savesingletons = 0;

void *zov_new()
{
    auto *x = static_cast<zov_app *>(object_alloc(s_zov_class));
    if (!x)
        return nullptr;
    x->oscsendudpaddr = gensym("127.0.0.1");
    x->oscsendudpport = 30337;
    x->oscreceiveudpport = 30338;
    x->oscprefixmode = 1;
    x->oscprefix = gensym("");
    x->oscuseparamprefix = 1;
    x->oscparamenableddefault = 1;
    x->eventinterval = 2;
    x->refreshrate = 30;
    return x;
}

void zov_quit(t_object *)
{
    if (s_quit_handler)
        s_quit_handler();
}

void quit_deferred(void *, t_symbol *, short, t_atom *)
{
    zov_quit(nullptr);
}

// On the watcher's thread: the quit goes through the low-priority queue.
void launcher_ended(void *)
{
    defer_low(nullptr, fn_cast<method>(quit_deferred), nullptr, 0, nullptr);
}

// Quits the application once the process (its launcher) has ended.
void zov_quitonprocessclose(t_object *, long pid)
{
    if (s_launcher_watch)
        sysprocesswatcher_free(s_launcher_watch);
    s_launcher_watch = pid > 0 ? sysprocesswatcher_new(static_cast<int32_t>(pid), fn_cast<method>(launcher_ended),
                                                       nullptr)
                               : nullptr;
}

// Deep links (domain, first segment) have no handler yet.
void zov_deeplink(t_object *, t_symbol *, t_symbol *) {}

void zov_debugipc(t_object *, long on)
{
    zovremote_setdebugipc(on);
}

void zov_addoscattrs(t_class *c)
{
    struct row {
        const char *name;
        bool symbol;
        long offset;
    };
    const row rows[] = {
        {"oscsendmode", false, offsetof(zov_app, oscsendmode)},
        {"oscsendudpaddr", true, offsetof(zov_app, oscsendudpaddr)},
        {"oscsendudpport", false, offsetof(zov_app, oscsendudpport)},
        {"oscreceivemode", false, offsetof(zov_app, oscreceivemode)},
        {"oscreceiveudpport", false, offsetof(zov_app, oscreceiveudpport)},
        {"oscqueryenable", false, offsetof(zov_app, oscqueryenable)},
        {"oscprefixmode", false, offsetof(zov_app, oscprefixmode)},
        {"oscprefix", true, offsetof(zov_app, oscprefix)},
        {"oscvaluemode", false, offsetof(zov_app, oscvaluemode)},
        {"oscuseparamprefix", false, offsetof(zov_app, oscuseparamprefix)},
        {"oscparamenableddefault", false, offsetof(zov_app, oscparamenableddefault)},
    };
    for (const row &r : rows)
        class_addattr(c, attr_offset_new(r.name, r.symbol ? _sym_symbol : _sym_long, 0, nullptr, nullptr, r.offset));
}

// Font substitutions: (font name, replacement).
void zov_fontmap(t_object *, t_symbol *font, t_symbol *replacement)
{
    fontmap_map(font, replacement, 0);
}

void zov_genericfontmap(t_object *, t_symbol *font, t_symbol *replacement)
{
    fontmap_map(font, replacement, 1);
}

void zov_savefontmap(t_object *, t_symbol *font, t_symbol *replacement)
{
    fontmap_savemap(font, replacement, 0);
}

void zov_genericsavefontmap(t_object *, t_symbol *font, t_symbol *replacement)
{
    fontmap_savemap(font, replacement, 1);
}

// Search path: [entry number] [path [label]].
void zov_setsearchpath(t_object *, t_symbol *, long argc, t_atom *argv)
{
    path_setsearchpath(argc, argv, 1);
}

void zov_setsearchpath_nonrecursive(t_object *, t_symbol *, long argc, t_atom *argv)
{
    path_setsearchpath(argc, argv, 0);
}

void zov_addfiletosearchpath(t_object *, t_symbol *pathname)
{
    path_addfile(pathname->s_name);
}

void zov_removefilefromsearchpath(t_object *, t_symbol *pathname)
{
    path_removefile(pathname->s_name);
}

// No action paths are kept: their heading stands alone.
void zov_paths(t_object *)
{
    post("-- startup paths:");
    path_printnamed("zov-startup");
    post("-- search paths:");
    path_printlist(path_searchlist);
    post("-- help paths:");
    path_printlist(path_helplist);
    post("-- action paths:");
    post("-- current default paths:");
    path_printlist(path_defaultlist);
}

// Without a path only the help path name is cleared.
void zov_sethelppath(t_object *, t_symbol *path)
{
    path_sethelppath(path && path->s_name[0] ? path : gensym("<none>"));
}

void zov_setactionpath(t_object *, t_symbol *) {}

void zov_sendapppath(t_object *, t_symbol *receiver)
{
    path_sendapppath(receiver);
}

void zov_dumppathcache(t_object *)
{
    path_dumppathcache();
}

void zov_pathtest(t_object *, t_symbol *s)
{
    path_test(s);
}

// This platform stores no file type codes, so the setting is only kept.
void zov_notypeinfo(t_object *, long on)
{
    s_notypeinfo = on != 0;
}

// "sortpatcherdictonsave" and "savesingletons" with a flag set the setting;
// without one they only answer it.
long zov_setting(long *setting, long argc, t_atom *argv)
{
    if (argc > 0 && argv)
        *setting = atom_getlong(argv) != 0;
    return *setting;
}

long zov_sortpatcherdictonsave(t_object *, t_symbol *, long argc, t_atom *argv)
{
    return zov_setting(&s_sortpatcherdictonsave, argc, argv);
}

long zov_savesingletons(t_object *, t_symbol *, long argc, t_atom *argv)
{
    return zov_setting(&s_savesingletons, argc, argv);
}

// "traceenable" flag (0 when missing): patchers switch their tracing on and
// off through it, so the count is the number of patchers tracing; the
// answer is 1 while any does.
long zov_traceenable(t_object *, t_symbol *, long argc, t_atom *argv)
{
    const bool on = argc > 0 && argv && atom_getlong(argv) != 0;
    long count = g_zov_trace.load();
    count = on ? (count > 0 ? count : 0) + 1 : (count > 1 ? count - 1 : 0);
    g_zov_trace.store(count);
    return count > 0;
}

// "shortcut" key message...: the entries would only fill a list that
// nothing reads, so none is kept; the lines are still understood.
void zov_shortcut(t_object *, t_symbol *, long, t_atom *)
{
}

// Legacy box colours arrive as 8-bit components; the table keeps 16 bits.
void zov_boxcolor(t_object *, long index, long red, long green, long blue, long save)
{
    if (index < 1 || index >= BOXCOLOR_COUNT)
        return;
    auto wide = [](long v) { return static_cast<unsigned short>((v & 0xff) << 8); };
    t_boxrgb c = {wide(red), wide(green), wide(blue)};
    boxcolor_setcolor(index, &c, static_cast<short>(save != 0));
}

// Replies "list" red green blue (8-bit) to the object bound to the receiver.
void zov_getboxcolor(t_object *, long index, t_symbol *receiver)
{
    if (index < 0 || index >= BOXCOLOR_COUNT || !receiver->s_thing)
        return;
    t_boxrgb c = {};
    box_getcolor(nullptr, index, &c);
    t_atom rgb[3];
    atom_setlong(rgb, c.red >> 8);
    atom_setlong(rgb + 1, c.green >> 8);
    atom_setlong(rgb + 2, c.blue >> 8);
    object_method_typed(receiver->s_thing, _sym_list, 3, rgb, nullptr);
}

// File formats, sniffers and kinds, as the start-up files define them.
void zov_fileformat(t_object *, t_symbol *, long argc, t_atom *argv)
{
    fileformat_message(argc, argv);
}

void zov_definesniffer(t_object *x, t_symbol *s, long argc, t_atom *argv)
{
    fileformat_definesniffer(x, s, argc, argv);
}

void zov_definekind(t_object *x, t_symbol *s, long argc, t_atom *argv)
{
    filekind_define(x, s, argc, argv);
}

void zov_formats(t_object *)
{
    fileformat_printlist();
}

void zov_dumpkinds(t_object *)
{
    filekind_dump();
}

void zov_dumpxpcolls(t_object *, long on)
{
    xpcoll_setdebug(on);
}

// Application options; the only one so far is read by a standalone's
// collective when it hands its patchers on.
void zov_setoption(t_object *, t_symbol *option, long on)
{
    if (option == gensym("cantclosetoplevelpatchers"))
        g_cantclosetoplevelpatchers = on;
}

void zov_useslowbutcompletesearching(t_object *, long on)
{
    locatefile_setslowbutcomplete(on);
}

// No documentation viewer or text editor exists yet: both are answered and
// do nothing.
void zov_showdoc(t_object *, t_symbol *, long, t_atom *)
{
}

// The first line of an old-format patcher text names the version it was
// written in; any loads, so the line is taken and ignored.
void zov_v2(t_object *)
{
}

// Names for object boxes, on the main thread where the boxes read them.
void zov_definition_apply(t_object *, t_symbol *s, long argc, t_atom *argv)
{
    t_symbol *name = atom_getsym(argv);
    if (s == gensym("define"))
        substitute_set(name, argc - 1, argv + 1, 0);
    else if (s == gensym("definesubstitution"))
        substitute_set(name, argc - 1, argv + 1, 1);
    else if (s == gensym("definetag"))
        substitute_settag(name, argc - 1, argv + 1);
    else if (s == gensym("setdefinepackage"))
        substitute_setstickypackage(argc, argv);
}

// "define", "definesubstitution", "definetag" and "setdefinepackage": a
// symbol and at least one more atom, else ignored. From another thread the
// atoms are copied and the change waits for the main thread.
void zov_definition(t_object *x, t_symbol *s, long argc, t_atom *argv)
{
    if (argc < 2 || !argv || atom_gettype(argv) != ATOM_SYMBOL)
        return;
    if (systhread_ismainthread())
        zov_definition_apply(x, s, argc, argv);
    else if (argc <= SHRT_MAX)
        defer_low(x, fn_cast<method>(zov_definition_apply), s, static_cast<short>(argc), argv);
}

void zov_addmessages(t_class *c)
{
    class_addmethod(c, fn_cast<method>(zov_fileformat), "fileformat", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(zov_definesniffer), "definesniffer", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(zov_definekind), "definekind", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(zov_formats), "formats", 0);
    class_addmethod(c, fn_cast<method>(zov_dumpkinds), "dumpkinds", 0);
    class_addmethod(c, fn_cast<method>(zov_dumpxpcolls), "dumpxpcolls", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(zov_setoption), "setoption", ATOM_SYMBOL, ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(zov_useslowbutcompletesearching), "useslowbutcompletesearching", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(zov_showdoc), "showdoc", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(zov_v2), "v2", 0);
    class_addmethod(c, fn_cast<method>(zov_fontmap), "fontmap", ATOM_SYMBOL, ATOM_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(zov_genericfontmap), "genericfontmap", ATOM_SYMBOL, ATOM_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(zov_savefontmap), "savefontmap", ATOM_SYMBOL, ATOM_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(zov_genericsavefontmap), "genericsavefontmap", ATOM_SYMBOL, ATOM_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(zov_setsearchpath), "setsearchpath", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(zov_setsearchpath_nonrecursive), "setsearchpath_nonrecursive", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(zov_addfiletosearchpath), "addfiletosearchpath", ATOM_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(zov_removefilefromsearchpath), "removefilefromsearchpath", ATOM_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(zov_paths), "paths", 0);
    class_addmethod(c, fn_cast<method>(zov_sethelppath), "sethelppath", ATOM_DEFAULT_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(zov_setactionpath), "setactionpath", ATOM_DEFAULT_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(zov_sendapppath), "sendapppath", ATOM_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(zov_dumppathcache), "dumppathcache", 0);
    class_addmethod(c, fn_cast<method>(zov_pathtest), "pathtest", ATOM_DEFAULT_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(zov_notypeinfo), "notypeinfo", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(zov_boxcolor), "boxcolor", ATOM_LONG, ATOM_LONG, ATOM_LONG, ATOM_LONG, ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(zov_getboxcolor), "getboxcolor", ATOM_LONG, ATOM_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(zov_traceenable), "traceenable", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(zov_shortcut), "shortcut", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(zov_quit), "quit", 0);
    class_addmethod(c, fn_cast<method>(zov_quitonprocessclose), "quitonprocessclose", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(zov_debugipc), "debugipc", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(zov_deeplink), "deeplink", ATOM_SYMBOL, ATOM_SYMBOL, 0);
    zov_addoscattrs(c);
    class_addattr(c, attr_offset_new("eventinterval", _sym_long, 0, nullptr, nullptr, offsetof(zov_app, eventinterval)));
    class_addattr(c, attr_offset_new("refreshrate", _sym_float64, 0, nullptr, nullptr, offsetof(zov_app, refreshrate)));
    class_addmethod(c, fn_cast<method>(zov_sortpatcherdictonsave), "sortpatcherdictonsave", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(zov_savesingletons), "savesingletons", ATOM_VARARGS, 0);
    for (const char *name : {"define", "definesubstitution", "definetag", "setdefinepackage"})
        class_addmethod(c, fn_cast<method>(zov_definition), name, ATOM_VARARGS, 0);
}

}

extern "C" {

long zov_notypeinfo_get(void)
{
    return s_notypeinfo;
}

void zov_setquithandler(void (*fn)(void))
{
    s_quit_handler = fn;
}

void zov_initclass(void)
{
    if (s_zov_class)
        return;
    t_class *c = class_new("zov", fn_cast<method>(zov_new), nullptr, sizeof(zov_app), nullptr, ATOM_PRIVATE, 0);
    zov_addmessages(c);
    run_class_registration(c);
    class_register(_sym_nobox, c);
    s_zov_class = c;
}

void m_obj_init(void)
{
    t_symbol *name = gensym("zov");
    if (name->s_thing)
        return;
    zov_initclass();
    auto *x = static_cast<t_object *>(zov_new());
    if (!x)
        return;
    name->s_thing = x;
    // Registered, so that patchers and other clients can attach to it.
    object_register(_sym_nobox, symbol_unique(), x);
}

}
