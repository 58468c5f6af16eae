/*
 * Finds template files in a list of folders, copies their patcher-level settings onto a patcher,
 * and saves a patcher back as a template. The folder list is shared state: it is rebuilt from the
 * package folders (and, inside a host, from two "Templates" folders), searched in order so that
 * the first folder holding a name wins, and added to when a patcher is saved. Applying goes from
 * name to file to dictionary to its "patcher" part, whose keys are filtered and renamed one at a
 * time before they are set. Default names, one for each kind of patcher, are held in memory.
 */
#include "app/object/templates.h"

#include "app/interface/jmenu_records.h"
#include "app/plugin/plugin_build.h"
#include "core/path/paths/path_migrate.h"
#include "core/object/classes/external_load.h"
#include "core/object/interfaces/jpatcher_interface.h"
#include "database/packages/packages_paths.h"
#include "patcher/documents/jpatcher_dictionary.h"
#include "patcher/documents/jpatcher_save.h"
#include "patcher/styles/dynamiccolor.h"
#include "patcher/styles/style_attr.h"
#include "patcher/styles/style_hooks.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/external.h"
#include "zov/linklist.h"
#include "zov/logging.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysfile.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

constexpr const char *k_suffix = ".zovpat";
// With the terminating zero a file name takes at most 512 bytes, which is what templates_find may
// copy out.
constexpr size_t k_filename_bytes = 511;
constexpr uint32_t k_json_type = 0x4a534f4e; // 'JSON'

std::vector<short> s_folders;
// Tells a list that was never built from one that was built and came out empty; templates_folders
// rebuilds in both cases. A save can add a folder while this is still false, and the next search
// then still builds the full list.
bool s_folders_made = false;
// Kept so that rebuilds started from inside this code can pass the same command on, and so that
// templates_savepatcher can add a new folder to its watch. Null means that there is nothing to
// watch with.
t_jcommand *s_command = nullptr;
std::unordered_map<t_symbol *, t_symbol *> *s_defaults = nullptr;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Always copied, whatever the patcher says of the attribute.
const std::unordered_set<t_symbol *> &always_copied()
{
    // Built once, on the first call. Symbols are unique for each text, so comparing pointers is
    // enough for the lookup.
    static const std::unordered_set<t_symbol *> names = [] {
        std::unordered_set<t_symbol *> out;
        for (const char *n : {"defrect", "locked_bgcolor", "editing_bgcolor", "bglocked", "openinpresentation",
                              "default_fontsize", "default_fontface", "default_fontname", "gridonopen", "gridsize",
                              "gridsnaponopen", "statusbarvisible", "toolbarvisible", "lefttoolbarpinned",
                              "toptoolbarpinned", "righttoolbarpinned", "bottomtoolbarpinned",
                              "toolbars_unpinned_last_save", "tallnewobj", "boxanimatetime", "enablehscroll",
                              "enablevscroll", "devicewidth", "style", "showrootpatcherontab", "objectsnaponopen",
                              "subpatcher_template", "default_bgcolor", "rect", "cluebar"})
            out.insert(gensym(n));
        return out;
    }();
    return names;
}

std::string template_filename(const char *name)
{
    // The suffix is looked for anywhere in the name: "mix" becomes "mix.zovpat", while
    // "mix.zovpat" stays as it is.
    std::string file = name;
    if (!std::strstr(name, k_suffix))
        file += k_suffix;
    if (file.size() > k_filename_bytes)
        file.resize(k_filename_bytes);
    return file;
}

std::unordered_map<t_symbol *, t_symbol *> &defaults()
{
    // Made on first use and kept until the process ends, so no destructor runs on it at exit.
    if (!s_defaults)
        s_defaults = new std::unordered_map<t_symbol *, t_symbol *>();
    return *s_defaults;
}

bool is_none(t_symbol *name)
{
    // Compares with the translated text, the same symbol templates_getfilenames puts first in the
    // menu, so a menu choice can be handed straight to templates_setdefault.
    return name == gensym_tr("<none>");
}

bool applies(t_object *patcher, t_symbol *key)
{
    // Tested before the patcher is asked, so these keys pass even without a "save" flag. The
    // substring test lets through every key built around "bgfillcolor", whatever stands before or
    // after it.
    if (always_copied().count(key) || std::strstr(key->s_name, "bgfillcolor"))
        return true;
    if (!object_attr_get(patcher, key))
        return false;
    // Other keys pass when the patcher has the attribute and either saves it with the file or
    // treats it as a style attribute. The rest, such as the list of boxes, is left in the
    // template.
    return object_attr_attr_getlong(patcher, key, sym("save")) != 0 || object_attr_isstyleattr(patcher, key);
}

t_symbol *receiving_attribute(t_symbol *key)
{
    // One lookup, not a chain: "default_bgcolor" ends at "bgcolor" and does not go on to
    // "locked_bgcolor", although "bgcolor" is itself a key here. A key that is not listed keeps
    // its own name.
    static const std::unordered_map<t_symbol *, t_symbol *> renamed = {
        {gensym("default_bgcolor"), gensym("bgcolor")},
        {gensym("bgcolor"), gensym("locked_bgcolor")},
        {gensym("default_fontname"), gensym("fontname")},
        {gensym("default_fontface"), gensym("fontface")},
        {gensym("default_fontsize"), gensym("fontsize")},
    };
    const auto it = renamed.find(key);
    return it == renamed.end() ? key : it->second;
}

void apply_entry(t_object *patcher, t_dictionary *d, t_symbol *key)
{
    // The test uses the name as the template has it; the renaming comes after it.
    if (!applies(patcher, key))
        return;
    long ac = 0;
    t_atom *av = nullptr;
    // The atoms are still the dictionary's, so they are used at once and not freed here. An entry
    // without values leaves the patcher's attribute alone.
    if (dictionary_getatoms(d, key, &ac, &av) != ERR_NONE || ac < 1 || !av)
        return;
    t_symbol *attribute = receiving_attribute(key);
    object_attr_setvalueof(patcher, attribute, ac, av);
    // Patcher files write these two flags as 2 when on, so a template's 1
    // means off.
    if (attribute == sym("gridonopen") || attribute == sym("gridsnaponopen"))
        object_attr_setlong(patcher, attribute, object_attr_getlong(patcher, attribute) == 2 ? 1 : 0);
}

std::string folder_name(short folder)
{
    char name[MAX_PATH_CHARS] = "";
    // An empty string stands for a folder that has no path name; add_folder does not match on it.
    return path_topathname(folder, "", name) == 0 ? std::string(name) : std::string();
}

// A folder made again (a new path id for the same place) takes the place
// of its old entry, so that it is searched and listed once.
void add_folder(short folder)
{
    // Folder 0 means no folder, and an id already in the list keeps its place, so the search order
    // does not change.
    if (!folder || std::find(s_folders.begin(), s_folders.end(), folder) != s_folders.end())
        return;
    const std::string name = folder_name(folder);
    for (short &entry : s_folders)
        if (!name.empty() && folder_name(entry) == name) {
            // Replacing in place also keeps the rank of the folder: a user folder that was first
            // in the list stays first under its new id.
            entry = folder;
            return;
        }
    s_folders.push_back(folder);
}

// A "/" would leave the Templates folder.
std::string within_folder(const char *name)
{
    std::string out = name;
    // "drums/kick" becomes "drums-kick".
    std::replace(out.begin(), out.end(), '/', '-');
    return out;
}

bool write_text(const std::string &filename, short folder, t_handle text)
{
    t_filehandle file = nullptr;
    if (path_createsysfile(filename.c_str(), folder, k_json_type, &file) || !file)
        return false;
    // The length comes from the terminating zero, so the handle must hold zero-terminated text.
    // The zero itself is not written.
    t_ptr_uint count = std::strlen(*text);
    const bool written = sysfile_write(file, &count, *text) == ERR_NONE;
    // The file is closed whether or not the write worked; the result tells the caller if the
    // template may be made a default.
    sysfile_close(file);
    return written;
}

std::string base_name(const char *file)
{
    std::string name = file;
    const size_t dot = name.rfind('.');
    // Only the last extension goes: "a.b.zovpat" gives "a.b". A name whose only dot comes first is
    // kept whole, as it would otherwise become empty.
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

} // namespace

void templates_fixup(short destination)
{
    path_migrate_oldfolder(destination, "templates");
}

const std::vector<short> &templates_rebuildfolders(t_jcommand *command)
{
    // Stored even when null, so a caller that only wants a fresh list must pass s_command back or
    // the watch is lost.
    s_command = command;
    // The returned reference is to this same vector. Do not keep iterators into it across a call
    // that may rebuild it or add a folder.
    s_folders.clear();
    s_folders_made = true;
    // Inside a host the user's templates come first, then the shared ones.
    if (zov_plugin_build()) {
        short user = 0, shared = 0;
        // The user's folder is created when needed, while the shared one below is only looked up.
        if (const short home = path_userzovfolder(); home && path_createfolder(home, "Templates", &user) == 0 && user) {
            templates_fixup(user);
            add_folder(user);
        }
        if (const short all = path_systemzovfolder(); all && path_getpath(all, "Templates", &shared) == 0)
            add_folder(shared);
    }
    linklist *list = packages_createsubpathlist("templates", 0);
    // The list carries folder ids in its pointer slots, so each is turned back into a number. A
    // null list gives a count of 0 and skips the loop.
    for (t_atom_long i = 0, n = list ? linklist_getsize(list) : 0; i < n; ++i)
        add_folder(static_cast<short>(reinterpret_cast<t_atom_long>(linklist_getindex(list, i))));
    if (list)
        object_free(list);
    return s_folders;
}

const std::vector<short> &templates_folders()
{
    // Without the templates menu nothing rebuilds the list: an empty one is
    // looked for again, so a folder made since is found.
    if (!s_folders_made || s_folders.empty())
        templates_rebuildfolders(s_command);
    return s_folders;
}

extern "C" {

short templates_find(t_symbol *name, char *filename, short *path)
{
    if (!name)
        return -1;
    const std::string file = template_filename(name->s_name);
    for (short folder : templates_folders()) {
        uint64_t modified = 0;
        // The modification date itself is not used; getting one shows that the folder has the
        // file.
        if (path_getfilemoddate(file.c_str(), folder, &modified) != 0)
            continue;
        if (filename)
            std::memcpy(filename, file.c_str(), file.size() + 1);
        if (path)
            *path = folder;
        return 0;
    }
    return -1;
}

void templates_applyattributes(t_object *patcher, t_symbol *name)
{
    char file[MAX_PATH_CHARS];
    short folder = 0;
    if (!patcher || templates_find(name, file, &folder) != 0)
        return;
    t_dictionary *d = nullptr;
    if (dictionary_read(file, folder, &d) != ERR_NONE || !d)
        return;
    templates_applyattributesfrompatcherdictionary(patcher, d);
    // The dictionary read here belongs to this function. The one below only reads it, so a caller
    // passing its own dictionary still has to free it.
    object_free(d);
}

void templates_applyattributesfrompatcherdictionary(t_object *patcher, t_dictionary *d)
{
    t_object *sub = nullptr;
    if (!patcher || !d || dictionary_getdictionary(d, sym("patcher"), &sub) != ERR_NONE || !sub)
        return;
    // A part of d, freed together with it.
    auto *settings = reinterpret_cast<t_dictionary *>(sub);
    long count = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys(settings, &count, &keys) == ERR_NONE && keys) {
        for (long i = 0; i < count; ++i)
            apply_entry(patcher, settings, keys[i]);
        dictionary_freekeys(settings, count, keys);
    }
    // The steps from here on take the whole "patcher" dictionary, for settings that the key-by-key
    // copy above does not carry: saved attribute descriptions, dynamic colours, toolbar changes
    // and styles.
    object_process_saved_attr_attributes(patcher, settings);
    object_dynamiccolor_postprocess(patcher, settings);
    interface_jpatcher_toolbarmods_fromdictionary(patcher, settings);
    long conflict = 0;
    jpatcher_definestylesfromdictionary(patcher, settings, &conflict);
}

void templates_savepatcher(t_object *patcher, t_symbol *name, long makedefault)
{
    const char *shown = name ? name->s_name : "";
    short folder = 0;
    const short user = path_userzovfolder();
    if (!user || path_createfolder(user, "Templates", &folder) != 0 || !folder) {
        error("%s: can't create templates folder", shown);
        return;
    }
    // Added at once, so that the new template can be found without a rebuild.
    add_folder(folder);
    if (s_command && !jcommand_iswatchingpath(s_command, folder))
        jcommand_watchpath(s_command, folder, 0);
    // Checked after the folder is made, so a blank name still leaves the folder created, listed
    // and watched.
    if (!name || !name->s_name[0]) {
        error("can't create template with a blank name");
        return;
    }
    t_handle text = nullptr;
    if (!patcher || jpatcher_savetohandle(patcher, &text) != ERR_NONE || !text)
        return;
    const std::string file = template_filename(within_folder(name->s_name).c_str());
    // The default changes only after the file was written, so a failed save keeps the earlier one.
    // The kind is read from the patcher's own "classnamespace".
    if (write_text(file, folder, text) && makedefault)
        templates_setdefault(object_attr_getsym(patcher, sym("classnamespace")), name);
    sysmem_freehandle(text);
}

t_object *templates_loaddefault(t_symbol *classnamespace)
{
    t_symbol *name = templates_getdefault(classnamespace);
    // Looked up before the patcher is made, so a missing file costs no object. The name can be
    // read without a null check because templates_getdefault answers with the empty symbol
    // instead.
    if (!name->s_name[0] || templates_find(name, nullptr, nullptr) != 0)
        return nullptr;
    // A new empty patcher dressed by the template: its boxes stay in the file.
    auto *patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, _sym_jpatcher, 0, nullptr));
    if (patcher)
        templates_applyattributes(patcher, name);
    return patcher;
}

t_object *templates_load(const char *, short)
{
    return nullptr;
}

t_object *templates_load_quiet(const char *, short, long)
{
    return nullptr;
}

t_symbol *templates_getdefault(t_symbol *classnamespace)
{
    // A null kind is looked up as "box", the key that templates_setdefault uses for null too.
    const auto it = defaults().find(classnamespace ? classnamespace : _sym_box);
    return it == defaults().end() ? sym("") : it->second;
}

void templates_setdefault(t_symbol *classnamespace, t_symbol *name)
{
    if (!name)
        return;
    defaults()[classnamespace && classnamespace->s_name[0] ? classnamespace : _sym_box] =
        is_none(name) ? sym("") : name;
}

long templates_getfilenames(long *count, t_symbol ***names)
{
    // Both outputs are cleared first, so every early return leaves a count of 0 and no array.
    if (count)
        *count = 0;
    if (names)
        *names = nullptr;
    uint32_t types[TYPELIST_MAXTYPES];
    short ntypes = 0;
    typelist_make(types, TYPELIST_ZOVFILES, &ntypes);
    std::vector<t_symbol *> found;
    // The folders as the packages give them now, as the templates menu lists them.
    for (short folder : templates_rebuildfolders(s_command)) {
        t_folderstate *state = path_openfolder(folder);
        if (!state)
            continue;
        char file[MAX_PATH_CHARS];
        uint32_t type = 0;
        while (path_foldernextfile(state, &type, file, 0)) {
            // Only files of the program's own types are listed; sub-folders and other files are
            // passed over.
            if (!typelist_included(type, types, ntypes))
                continue;
            char full[MAX_PATH_CHARS] = "";
            path_topathname(folder, file, full);
            zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "appending file %s\n", full);
            found.push_back(sym(base_name(file).c_str()));
        }
        path_closefolder(state);
    }
    if (found.empty())
        return 0;
    const long n = static_cast<long>(found.size()) + 1;
    auto **out = static_cast<t_symbol **>(sysmem_newptr(static_cast<long>(sizeof(t_symbol *)) * n));
    if (!out)
        return 0;
    out[0] = gensym_tr("<none>");
    for (long i = 1; i < n; ++i) {
        out[i] = found[static_cast<size_t>(i - 1)];
        zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "name %ld is %s\n", i, out[i]->s_name);
    }
    symbolarray_sort(n - 1, out + 1);
    if (count)
        *count = n;
    if (names)
        *names = out;
    return n;
}

}
