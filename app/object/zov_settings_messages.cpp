// The application object's messages that other modules of the kernel
// answer: search paths, fonts, file formats, box colours, substitutions,
// and the diagnostics that print what the kernel holds.
#include "app/object/zov_handlers.h"
#include "app/object/zov_object.h"
#include "app/platform/system_queries.h"

#include "core/object/messages/dispatch.h"
#include "core/object/interfaces/xpcoll_interface.h"
#include "core/path/files/fileformat.h"
#include "core/path/files/locatefile.h"
#include "patcher/styles/fontmap.h"
#include "zov/atom.h"
#include "zov/key.h"
#include "zov/boxcolor.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/nametab.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/systhread.h"
#include "zov/xpcoll.h"
#include "objects/network/remote_frame.h"
#include "ui/newobj/substitute.h"

#include <climits>

namespace {

long s_notypeinfo = 0;

} // namespace

void zov_debugipc(t_object *, long on)
{
    zovremote_setdebugipc(on);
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

void zov_sendapppath(t_object *, t_symbol *receiver)
{
    path_sendapppath(receiver);
}

void zov_dumppathcache(t_object *)
{
    path_dumppathcache();
}

void zov_pathtest(t_object *, t_symbol *s, long)
{
    path_test(s);
}

// This platform stores no file type codes, so the setting is only kept.
void zov_notypeinfo(t_object *, long on)
{
    s_notypeinfo = on != 0;
}

// "shortcut" key message...
void zov_shortcut(t_object *, t_symbol *, long ac, t_atom *av)
{
    if (ac >= 2 && av)
        shortcut_addentry(av, ac - 1, av + 1);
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

// Sniffers and kinds, as the start-up files define them.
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


namespace {

// Names for object boxes, on the main thread where the boxes read them.
void definition_apply(t_object *, t_symbol *s, long argc, t_atom *argv)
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

// A symbol and at least one more atom, else ignored. From another thread
// the atoms are copied and the change waits for the main thread.
void definition(t_object *x, t_symbol *s, long argc, t_atom *argv)
{
    if (argc < 2 || !argv || atom_gettype(argv) != ATOM_SYMBOL)
        return;
    if (systhread_ismainthread())
        definition_apply(x, s, argc, argv);
    else if (argc <= SHRT_MAX)
        defer_low(x, fn_cast<method>(definition_apply), s, static_cast<short>(argc), argv);
}

}

void zov_define(t_object *x, t_symbol *s, long argc, t_atom *argv)
{
    definition(x, s, argc, argv);
}

void zov_definesubstitution(t_object *x, t_symbol *s, long argc, t_atom *argv)
{
    definition(x, s, argc, argv);
}

void zov_definetag(t_object *x, t_symbol *s, long argc, t_atom *argv)
{
    definition(x, s, argc, argv);
}

void zov_setdefinepackage(t_object *x, t_symbol *s, long argc, t_atom *argv)
{
    definition(x, s, argc, argv);
}

void zov_findertest(t_object *)
{
    finder_test();
}

void zov_editmenustatus(t_object *)
{
    cocoa_utils_editmenustatus();
}

extern "C" {

long zov_notypeinfo_get(void)
{
    return s_notypeinfo;
}

}
