// The application object fills the enumerated menus that name it (recent
// files, templates, colours, preference editors, windows, extras, examples
// and the four snippet menus), opens the file behind a chosen item and
// answers the commands' "updatecommand".
#include "app/interface/menu_lists.h"
#include "app/plugin/plugin_build.h"

#include "app/interface/app_commands.h"
#include "app/interface/jmenu_records.h"
#include "app/interface/later_services.h"
#include "app/interface/window_menu.h"
#include "app/object/templates.h"
#include "app/services/extras_menus.h"
#include "app/shell/sched_notify.h"
#include "core/object/messages/dispatch.h"
#include "core/object/messages/eventcontext.h"
#include "core/object/messages/message_debug.h"
#include "core/sched/timing/sched_poll.h"
#include "database/packages/startup_doload.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/external.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/hashtab.h"
#include "zov/kernel.h"
#include "zov/linklist.h"
#include "zov/loader.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/wiretap.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr long kColourSwatches = 17;
constexpr long kTypeMaskZovFiles = 1;
constexpr uint32_t kTypeAudioCode = 0x74445350; // 'tDSP'
constexpr uint32_t kTypeVideoCode = 0x74564452; // 'tVDR'

hashtab *s_template_table = nullptr;
t_jcommand *s_template_command = nullptr;
hashtab *s_editors_table = nullptr;
short s_editors_folder = 0;
bool s_editors_looked = false;
hashtab *s_examples_table = nullptr;
short s_examples_folder = 0;
bool s_examples_looked = false;

enum { kSnipBox, kSnipAudio, kSnipVideo, kSnipExport, kSnipKinds };
hashtab *s_clippings[kSnipKinds] = {};

t_symbol *sym(const char *s)
{
    return gensym(s);
}

bool embedded()
{
    return zov_target_flags_get() & ZOV_TARGET_PLUGIN;
}

void replace_table(hashtab *&table)
{
    if (table)
        object_free(table);
    table = hashtab_new(0);
}

// A folder found once by name on the search path; 0 when there is none.
short folder_once(const char *name, short &folder, bool &looked)
{
    if (!looked) {
        looked = true;
        short found = 0;
        folder = path_sysnameinpath(name, &found) ? 0 : found;
    }
    return folder;
}

bool item_id(long argc, const t_atom *argv, t_atom_long *id)
{
    if (argc < 2 || !argv || (atom_gettype(argv + 1) != ATOM_LONG && atom_gettype(argv + 1) != ATOM_FLOAT))
        return false;
    *id = atom_getlong(argv + 1);
    return true;
}

void show_if_patcher(void *loaded)
{
    auto *x = static_cast<t_object *>(loaded);
    if (x && object_classname(x) == _sym_jpatcher)
        object_method(x, sym("vis"));
}

// ---- fillers ----

void zov_listrecent(t_object *, t_jmenu *menu, t_jcommand *command)
{
    recent_enumerate(menu, command);
}

void zov_listtemplates(t_object *, t_jmenu *menu, t_jcommand *command)
{
    templates_enumerate(menu, command);
}

void zov_listcolors(t_object *, t_jmenu *menu, t_jcommand *command)
{
    for (long i = 0; i < kColourSwatches; ++i)
        jmenu_addenum2(menu, command, "", nullptr);
}

void zov_listnothing(t_object *, t_jmenu *, t_jcommand *) {}

// The audio status editor has a window of its own.
long editors_filter(uint32_t, const char *name, short)
{
    return name && std::strstr(name, "Audio Status") ? 1 : 0;
}

void zov_listeditors(t_object *, t_jmenu *menu, t_jcommand *command)
{
    const short folder = folder_once("preference-editors", s_editors_folder, s_editors_looked);
    if (!folder)
        return;
    replace_table(s_editors_table);
    jmenu_enumerate_path(menu, command, folder, 0x2 | 0x4, editors_filter, kTypeMaskZovFiles, s_editors_table,
                         nullptr);
}

void zov_listwindows(t_object *, t_jmenu *menu, t_jcommand *command)
{
    interface_listwindows(menu, command);
}

void zov_listexamples(t_object *, t_jmenu *menu, t_jcommand *command)
{
    if (zov_plugin_build())
        return;
    const short folder = folder_once("examples", s_examples_folder, s_examples_looked);
    if (!folder)
        return;
    replace_table(s_examples_table);
    jmenu_enumerate_path_ext(menu, command, folder, 0x1 | 0x2, examples_filter, examples_filter, kTypeMaskZovFiles,
                             s_examples_table, nullptr);
}

// A snippet file's kind, from its "patcher" > "snippetinfo" > "type".
t_symbol *snippet_kind(const char *name, short folder)
{
    t_dictionary *d = nullptr;
    t_symbol *kind = _sym_nothing;
    if (dictionary_read(name, folder, &d) || !d)
        return kind;
    t_object *patcher = nullptr;
    t_object *info = nullptr;
    t_symbol *type = nullptr;
    if (!dictionary_getdictionary(d, sym("patcher"), &patcher) && patcher &&
        !dictionary_getdictionary(reinterpret_cast<t_dictionary *>(patcher), sym("snippetinfo"), &info) && info &&
        !dictionary_getsym(reinterpret_cast<t_dictionary *>(info), sym("type"), &type) && type)
        kind = type;
    object_free(d);
    return kind;
}

bool is_snippet_of(const char *name, short folder, const char *kind)
{
    return std::strstr(name, ".zovsnip") && snippet_kind(name, folder) == sym(kind);
}

long box_filter(uint32_t, const char *name, short folder)
{
    return std::strstr(name, ".zovpat") || is_snippet_of(name, folder, "") ? 0 : 1;
}

long audio_filter(uint32_t type, const char *name, short folder)
{
    return type == kTypeAudioCode || is_snippet_of(name, folder, "tarnaudio") ? 0 : 1;
}

long video_filter(uint32_t type, const char *name, short folder)
{
    return type == kTypeVideoCode || is_snippet_of(name, folder, "tarnvidra") ? 0 : 1;
}

long export_filter(uint32_t, const char *name, short folder)
{
    return std::strstr(name, ".pexopat") || is_snippet_of(name, folder, "pexo") ? 0 : 1;
}

// The package folders of a sub-folder name, as path ids.
std::vector<short> package_folders(const char *name)
{
    std::vector<short> out;
    linklist *list = packages_createsubpathlist_ext(name, 0, nullptr);
    if (!list)
        return out;
    for (t_atom_long i = 0, n = linklist_getsize(list); i < n; ++i)
        out.push_back(static_cast<short>(reinterpret_cast<t_atom_long>(linklist_getindex(list, i))));
    object_free(list);
    return out;
}

void list_snippet_folder(t_jmenu *menu, t_jcommand *command, short folder, t_jmenu_filefilter filter,
                         hashtab *table, const char *kind)
{
    char name[MAX_FILENAME_CHARS] = "";
    short parent = 0;
    if (path_getname(folder, name, &parent))
        return;
    std::string label;
    short labelfolder = parent;
    if (parent == path_userzovfolder()) {
        label = "User Snippets";
    } else if (parent == path_appsupport_zovfolder()) {
        label = "ORV";
    } else {
        // A package's folder: its name, and the folder holding the package.
        char package[MAX_FILENAME_CHARS] = "";
        short above = 0;
        if (path_getname(parent, package, &above))
            return;
        label = package;
        labelfolder = above;
    }
    char id[MAX_PATH_CHARS];
    std::snprintf(id, sizeof id, "enumeratepath_%s_%s_%d", label.c_str(), kind, labelfolder);
    t_jmenu *sub = jmenu_lookup(sym(id));
    const bool made = !sub;
    if (made && !(sub = jmenu_make(sym(id), sym(label.c_str()), 0, 0)))
        return;
    jmenu_enumerate_path(sub, command, folder, 0x1 | 0x2 | 0x8, filter, 0, table, sym(kind));
    if (made)
        jmenu_addsubmenu(menu, sub, command);
}

void list_clippings(t_jmenu *menu, t_jcommand *command, int slot, t_jmenu_filefilter filter, const char *kind)
{
    interface_listclippings_withhashtab_andfilter(menu, command, &s_clippings[slot], filter, sym(kind));
}

void zov_listclippings_box(t_object *, t_jmenu *menu, t_jcommand *command)
{
    list_clippings(menu, command, kSnipBox, box_filter, "box");
}

void zov_listclippings_audio(t_object *, t_jmenu *menu, t_jcommand *command)
{
    list_clippings(menu, command, kSnipAudio, audio_filter, "dsp.tarn");
}

void zov_listclippings_video(t_object *, t_jmenu *menu, t_jcommand *command)
{
    list_clippings(menu, command, kSnipVideo, video_filter, "vdr.tarn");
}

void zov_listclippings_export(t_object *, t_jmenu *menu, t_jcommand *command)
{
    list_clippings(menu, command, kSnipExport, export_filter, "pexo");
}

// ---- openers ----

void zov_editor(t_object *, t_symbol *, long argc, t_atom *argv)
{
    t_atom_long id = 0;
    if (!item_id(argc, argv, &id))
        return;
    post("prefeditors_fromcmd cmd %lx", static_cast<unsigned long>(id));
    uint32_t type = 0;
    char name[MAX_PATH_CHARS] = "";
    short folder = 0;
    if (!s_editors_table || jmenu_enumerate_getfile(s_editors_table, id, &type, name, &folder, nullptr))
        return;
    if (auto *loaded = static_cast<t_object *>(fileload_unique(name, folder, type, 1)))
        object_method(loaded, sym("vis"));
}

void zov_listextras(t_object *, t_jmenu *menu, t_jcommand *command)
{
    if (!zov_plugin_build())
        extras_enumerate(menu, command);
}

void zov_listextras_packages(t_object *, t_jmenu *menu, t_jcommand *command)
{
    if (!zov_plugin_build())
        extras_packages_enumerate(menu, command);
}

void zov_extra(t_object *, t_symbol *s, long argc, t_atom *argv)
{
    if (!embedded())
        extras_menuitem(s == sym("extrapackage"), argc, argv);
}

void zov_extrabyname(t_object *, t_symbol *, long argc, t_atom *argv)
{
    if (argc > 0 && atom_gettype(argv) == ATOM_SYMBOL)
        extras_fromname(atom_getsym(argv));
}

void zov_example(t_object *, t_symbol *, long argc, t_atom *argv)
{
    if (!embedded())
        examples_menuitem(s_examples_table, argc, argv);
}

void zov_examplebyname(t_object *, t_symbol *, long argc, t_atom *argv)
{
    if (argc < 1 || atom_gettype(argv) != ATOM_SYMBOL || !s_examples_table)
        return;
    uint32_t type = 0;
    char name[MAX_PATH_CHARS] = "";
    short folder = 0;
    if (!jmenu_enumerate_getfilebyname(s_examples_table, atom_getsym(argv), &type, name, &folder, nullptr))
        show_if_patcher(fileload(name, folder));
}

// ---- command state ----

// The debugger can step while it holds a stopped message.
bool debugger_canstep()
{
    return s_traceloop_list && linklist_getsize(s_traceloop_list) > 0;
}

bool debugger_canpause()
{
    return g_zov_trace.load() > 0 && !debugger_canstep();
}

long updatecommand(t_object *x, t_symbol *message, t_atom *)
{
    const std::string name = message ? message->s_name : "";
    auto is = [&name](std::initializer_list<const char *> names) {
        for (const char *n : names)
            if (name == n)
                return true;
        return false;
    };
    if (is({"openrecent", "openrecentproject", "openrecenthelpfile"}))
        jmenu_command_invalidate(message, nullptr, nullptr);
    if (is({"tracestep", "tracecontinue", "traceabort"}))
        return debugger_canstep();
    if (name == "tracepause")
        return debugger_canpause();
    if (name == "disablealldebugging")
        return g_zov_trace.load();
    if (name == "stopscheduler")
        return !g_zov_disable_schedstop && !g_zov_ouchstop;
    if (name == "resume")
        return g_zov_ouchstop != 0;
    if (name == "removeallwiretaps")
        return wiretap_count();
    if (is({"subwindow", "subwindow2"}))
        jmenu_command_invalidate(message, nullptr, nullptr);
    if (name == "reference")
        return zov_reference_enable(message);
    if (is({"documentation", "newproj"}))
        return 1;
    // Runtime programs have no console window to show.
    if (name == "zovwindow")
        return (zov_target_flags_get() & ZOV_TARGET_RUNTIME) ? 0 : 1;
    if (message && object_attr_get(x, message)) {
        long ac = 0;
        t_atom *av = nullptr;
        if (!object_attr_getvalueof(x, message, &ac, &av) && ac > 0 && atom_gettype(av) == ATOM_LONG)
            jmenu_command_setstate(message, atom_getlong(av));
        if (av)
            sysmem_freeptr(av);
    }
    return -1;
}

void *zov_updatecommand(t_object *x, t_symbol *message, t_atom *scratch)
{
    return reinterpret_cast<void *>(static_cast<t_atom_long>(updatecommand(x, message, scratch)));
}

void add_filler(t_class *c, method fn, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        class_addmethod(c, fn, name, ATOM_PRIVATE, 0);
}

}

void interface_addmenulistmessages(t_class *c)
{
    interface_addlistmessages(c, fn_cast<method>(zov_editor), {"editor"});
    interface_addlistmessages(c, fn_cast<method>(zov_extra), {"extra", "extrapackage"});
    interface_addlistmessages(c, fn_cast<method>(zov_extrabyname), {"extrabyname"});
    interface_addlistmessages(c, fn_cast<method>(zov_example), {"example"});
    interface_addlistmessages(c, fn_cast<method>(zov_examplebyname), {"examplebyname"});
    add_filler(c, fn_cast<method>(zov_listrecent), {"listrecent", "listrecentprojects", "listrecenthelpfiles"});
    add_filler(c, fn_cast<method>(zov_listtemplates), {"listtemplates"});
    add_filler(c, fn_cast<method>(zov_listcolors), {"listcolors"});
    add_filler(c, fn_cast<method>(zov_listnothing), {"listfonts"});
    add_filler(c, fn_cast<method>(zov_listeditors), {"listeditors"});
    add_filler(c, fn_cast<method>(zov_listwindows), {"listwindows"});
    add_filler(c, fn_cast<method>(zov_listextras), {"listextras"});
    add_filler(c, fn_cast<method>(zov_listextras_packages), {"listextras_packages"});
    add_filler(c, fn_cast<method>(zov_listexamples), {"listexamples"});
    add_filler(c, fn_cast<method>(zov_listclippings_box), {"listclippings_box"});
    add_filler(c, fn_cast<method>(zov_listclippings_audio), {"listclippings_dsp.tarn"});
    add_filler(c, fn_cast<method>(zov_listclippings_video), {"listclippings_vdr.tarn"});
    add_filler(c, fn_cast<method>(zov_listclippings_export), {"listclippings_pexo"});
    add_filler(c, fn_cast<method>(zov_updatecommand), {"updatecommand"});
}

extern "C" {

long zov_reference_enable(t_symbol *message)
{
    t_object *window = interface_gettopwindow();
    if (!window || !zgetfn(window, sym("reference_enable")))
        return 1;
    return reinterpret_cast<t_atom_long>(object_method(window, sym("reference_enable"), message));
}

void templates_enumerate(t_jmenu *menu, t_jcommand *command)
{
    const std::vector<short> folders = templates_rebuildfolders(command);
    s_template_command = command;
    if (folders.empty() || !command)
        return;
    hashtab *table = nullptr;
    if (command->message == sym("template")) {
        replace_table(s_template_table);
        table = s_template_table;
    }
    for (size_t i = 0; i < folders.size(); ++i) {
        const long flags = 0x1 | 0x2 | (i ? 0x8 : 0);
        jmenu_enumerate_path(menu, command, folders[i], flags, nullptr, kTypeMaskZovFiles, table, nullptr);
        if (!jcommand_iswatchingpath(command, folders[i]))
            jcommand_watchpath(command, folders[i], 0);
    }
}

void interface_listclippings_withhashtab_andfilter(t_jmenu *menu, t_jcommand *command, hashtab **slot,
                                                   t_jmenu_filefilter filter, t_symbol *kind)
{
    if (eventcontext_insideclass(1) || !slot || !menu || !command)
        return;
    replace_table(*slot);
    std::vector<short> folders = package_folders("clippings");
    short user = 0;
    if (short home = path_userzovfolder(); home && !path_getpath(home, "snippets", &user) && user)
        folders.push_back(user);
    // The user's folder is also among the package folders: list it once.
    for (short f : package_folders("snippets"))
        if (std::find(folders.begin(), folders.end(), f) == folders.end())
            folders.push_back(f);
    for (short folder : folders)
        list_snippet_folder(menu, command, folder, filter, *slot, kind->s_name);
}
}
