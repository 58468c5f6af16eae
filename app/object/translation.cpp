/*
 * Builds the text map and the folder substitutions for the chosen interface language at start-up,
 * and stores a new choice for the next start. translation_init has to run before
 * translation_initpaths and translation_initpreferences, because it fills the record list and sets
 * the current record that they read. Setting the preference changes the stored name and writes it
 * to disk, but leaves the running map, the current record and the search path as they are. The
 * current record therefore tells which language runs now, and the stored choice which one the next
 * start will look for.
 */
#include "app/object/translation.h"

#include "app/dialogs/alerts.h"
#include "app/object/zov_handlers.h"
#include "app/object/zov_object.h"
#include "app/platform/relaunch.h"
#include "app/platform/system_queries.h"
#include "app/prefs/preferences.h"
#include "app/prefs/preferences_catalogue.h"
#include "core/object/messages/dispatch.h"
#include "core/path/paths/pathlist.h"
#include "database/packages/packages_paths.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/hashtab.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysfile.h"
#include "zov/sysmem.h"
#include "zov/systhread.h"
#include "zov/translation_file.h"
#include "zov/utils.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

struct translation_entry {
    short folder;
    t_symbol *name;
    bool removed;
};

// One installed translation. s_list owns the records; the pointers handed out elsewhere are
// borrowed and end with release_state.
struct _translation {
    t_symbol *name = nullptr;
    short folder = 0;
    // The folders that substitute_subfolders put in the search path, parents before their
    // children.
    std::vector<translation_entry> substituted;
    t_atom_long version = 0;
    short docs_added = 0;   // the translated docs sub-folder put in the search path
    short docs_removed = 0; // the untranslated one taken out
    short docs = 0;         // the translation's own "docs" folder
};

namespace {

constexpr uint32_t k_folder_type = 0x666f6c64; // 'fold'
constexpr uint32_t k_text_type = 0x54455854;   // 'TEXT'
constexpr size_t k_label_bytes = 127;
constexpr size_t k_list_bytes = 4096;
constexpr const char *k_prefs_file = "translation2.zovpref";
constexpr const char *k_old_prefs_file = "translation.zovpref";
constexpr const char *k_version_file = "versioninfo.json";

// Shared with the engine through translation_core_map, so it must be withdrawn there before it is
// freed.
hashtab *s_map = nullptr;
// Holding the records by pointer keeps their addresses fixed while the list grows, which s_current
// and the results of translation_add depend on.
std::vector<std::unique_ptr<t_translation>> s_list;
// The chosen language, changed at once by set_language. It can differ from s_current until the
// restart.
t_symbol *s_current_name = nullptr;
// The translation applied at start-up; null means English. set_language does not touch it.
t_translation *s_current = nullptr;
t_dictionary *s_prefs = nullptr;
// A set of file names found under the translation's "interfaces" folder; the stored value 1 only
// marks presence.
hashtab *s_interfaces = nullptr;
short s_interfaces_folder = 0;
short s_extras = 0;
// True from translation_init until the preferences report that they are loaded; meanwhile the
// preference setter ignores what it is given.
bool s_waiting = false;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// The two characters after the first "(", or the first two.
std::string language_code(const char *name)
{
    const char *paren = std::strchr(name, '(');
    const char *from = paren ? paren + 1 : name;
    // "French (fr)" and "fr" both give "fr". A shorter text gives what it has, and an empty one
    // gives an empty code. Upper and lower case are kept apart.
    return std::string(from, strnlen(from, 2));
}

std::string unquoted(const char *s)
{
    std::string out;
    for (; *s; ++s)
        if (*s != '"')
            out.push_back(*s);
    return out;
}

std::string display_name(const char *code)
{
    char *name = nullptr;
    // The name comes in a block that is ours to free, so it is copied into the string first.
    cocoa_utils_getnameforlanguagecode(code, &name);
    std::string out = name ? name : "";
    if (name)
        sysmem_freeptr(name);
    return out;
}

// "Name (code)", or the code alone when the desktop has no name for it.
std::string language_label(const char *code)
{
    const std::string name = display_name(code);
    return name.empty() ? std::string(code) : name + " (" + code + ")";
}

short translations_folder()
{
    short folder = 0;
    // The support folder is preferred; the system folder serves only when the first has no such
    // sub-folder.
    if (const short support = path_getsupportpath(); support && path_getpath(support, "translations", &folder) == 0)
        return folder;
    folder = 0;
    if (const short system = path_systemzovfolder(); system && path_getpath(system, "Translations", &folder) == 0)
        return folder;
    return 0;
}

template <typename Fn> void each_entry(short folder, Fn fn)
{
    t_folderstate *state = path_openfolder(folder);
    if (!state)
        return;
    char name[MAX_PATH_CHARS];
    uint32_t type = 0;
    // The name buffer is reused for every entry, so a callback that keeps a name must copy it or
    // make a symbol of it. Each call has its own buffer and folder state, which is what lets
    // callbacks open further folders.
    while (path_foldernextfile(state, &type, name, 0))
        fn(name, type);
    path_closefolder(state);
}

template <typename Fn> void each_subfolder(short folder, Fn fn)
{
    each_entry(folder, [&](const char *name, uint32_t type) {
        short sub = 0;
        // Entries that cannot be turned into a folder id are skipped, so the callback can rely on
        // a sub-folder other than 0.
        if (type == k_folder_type && path_getpath(folder, name, &sub) == 0 && sub)
            fn(name, sub);
    });
}

t_atom_long read_version(short folder)
{
    t_dictionary *d = nullptr;
    t_atom_long version = 0;
    // A missing file and a file without "version" both count as version 0.
    if (dictionary_read(k_version_file, folder, &d) == ERR_NONE && d) {
        if (dictionary_getlong(d, sym("version"), &version) != ERR_NONE)
            version = 0;
        object_free(d);
    }
    return version;
}

t_translation *find_record(const char *name)
{
    for (const auto &r : s_list)
        if (translation_samelanguage(r->name->s_name, name))
            return r.get();
    return nullptr;
}

bool denotes_english(const char *name)
{
    return translation_samelanguage(name, "en");
}

void release_state()
{
    // The engine lets go of the map before it is freed; in the other order it could read freed
    // memory.
    translation_core_map(nullptr);
    if (s_map)
        object_free(s_map);
    s_map = nullptr;
    if (s_prefs)
        object_free(s_prefs);
    s_prefs = nullptr;
    if (s_interfaces)
        object_free(s_interfaces);
    s_interfaces = nullptr;
    s_interfaces_folder = 0;
    s_extras = 0;
    s_list.clear();
    // Pointed into the list just cleared. Folders already substituted in the search path are not
    // put back here.
    s_current = nullptr;
    packages_settranslation(nullptr, 0);
}

t_dictionary *read_preference_dictionary()
{
    t_dictionary *d = nullptr;
    // Three places are tried in turn: the present file name, then the older name in the support
    // folder, then the older name among the preferences. set_language writes only the present
    // name, so once a language has been set that file is found first. The caller owns the result.
    if (preferences_readdictionary(k_prefs_file, &d) == ERR_NONE && d)
        return d;
    d = nullptr;
    if (const short support = path_getsupportpath();
        support && dictionary_read(k_old_prefs_file, support, &d) == ERR_NONE && d)
        return d;
    d = nullptr;
    if (preferences_readdictionary(k_old_prefs_file, &d) == ERR_NONE && d)
        return d;
    return nullptr;
}

t_symbol *stored_choice()
{
    t_symbol *choice = nullptr;
    // Null stands for no preferences, no entry or an unusable one, and the callers treat it as
    // English.
    if (!s_prefs || dictionary_getsym(s_prefs, sym("current_translation"), &choice) != ERR_NONE || !choice)
        return nullptr;
    return choice;
}

void translation_prefsloaded(long kind, short)
{
    if (kind == 1)
        s_waiting = false;
}

// Each sub-folder of the translated folder, at every depth, takes the place
// of the system folder's sub-folder at the same place (when there is one).
void substitute_subfolders(t_translation *x, short translated, short system)
{
    // Going down with the system folder's counterpart keeps both trees in step. With a translated
    // "a/b" and system folders "a" and "a/b", both system folders leave the search path and the
    // translated ones enter it.
    each_subfolder(translated, [&](const char *name, short sub) {
        x->substituted.push_back({sub, sym(name), false});
        short counterpart = 0;
        if (system && path_getpath(system, name, &counterpart) == 0 && counterpart)
            path_remove(&path_searchlist, counterpart, 1);
        else
            counterpart = 0;
        path_addpath(sub, 1, 0);
        substitute_subfolders(x, sub, counterpart);
    });
}

short system_folder(const char *name)
{
    short folder = 0;
    return path_sysnameinpath(name, &folder) == 0 ? folder : 0;
}

void substitute_docs(t_translation *x, short translated)
{
    if (const short system = system_folder("docs")) {
        // Walks the system folder and not the translation, so a translated docs sub-folder is used
        // only when the system has one of the same name.
        each_subfolder(system, [&](const char *name, short) {
            short sub = 0;
            if (path_getpath(translated, name, &sub) != 0 || !sub)
                return;
            if (const short found = system_folder(name)) {
                x->docs_removed = found;
                path_remove(&path_searchlist, found, 1);
            }
            path_addpath(sub, 1, 0);
            x->docs_added = sub;
        });
    }
    // Set even when there is no system "docs" folder; translation_getdocspath answers from it.
    x->docs = translated;
}

void list_interfaces(short folder)
{
    each_entry(folder, [&](const char *name, uint32_t type) {
        short sub = 0;
        // Files at every depth are entered under their bare name, without the sub-folder.
        if (type != k_folder_type)
            hashtab_storelong(s_interfaces, sym(name), 1);
        else if (path_getpath(folder, name, &sub) == 0 && sub)
            list_interfaces(sub);
    });
}

// False, with the error posted, for a language no translation has.
bool set_language(t_symbol *name)
{
    std::string label;
    // Null, empty and English names share one path and need no installed translation; any other
    // name must match a record, or nothing is changed.
    if (name && name->s_name[0] && !denotes_english(name->s_name)) {
        if (!find_record(name->s_name)) {
            error("%s: no such translation", name->s_name);
            return false;
        }
        label = name->s_name;
    } else {
        label = translation_englishlabel();
        if (label.size() > k_label_bytes)
            label.resize(k_label_bytes);
    }
    // The name, the preference dictionary and the file are brought up to date together, so
    // translation_getcurrent sees the new choice straight away while the displayed texts stay as
    // they were.
    s_current_name = sym(label.c_str());
    if (!s_prefs)
        s_prefs = dictionary_new();
    dictionary_appendsym(s_prefs, sym("current_translation"), s_current_name);
    preferences_writedictionary(s_prefs, k_prefs_file);
    return true;
}

void relaunch_deferred(t_object *, t_symbol *, long, t_atom *)
{
    cocoa_utils_relaunchzov();
}

} // namespace

bool translation_samelanguage(const char *a, const char *b)
{
    if (!a || !b)
        return false;
    // Equal text is enough by itself; otherwise the codes decide, so "English (en)" and "en" are
    // the same language whatever the desktop calls it. A null name matches nothing, not even
    // another null.
    return std::strcmp(a, b) == 0 || language_code(a) == language_code(b);
}

std::string translation_englishlabel()
{
    return language_label("en");
}

extern "C" {

void translation_init(void)
{
    static bool registered = false;
    // Raised before the client is registered, so that a report of loaded preferences cannot be
    // undone by this line.
    s_waiting = true;
    // Registered once only, however often the start-up is run, while the rest of the state is made
    // anew each time.
    if (!registered)
        preferences_addclient(translation_prefsloaded);
    registered = true;

    release_state();
    // The engine reads the map from here on, before the application object exists.
    s_map = hashtab_new(0);
    translation_core_map(s_map);
    s_current_name = sym("English (en)");

    // The version -1 makes translation_add read the version file instead of writing one.
    if (const short folder = translations_folder())
        each_subfolder(folder, [](const char *name, short) { translation_add(name, -1); });

    s_prefs = read_preference_dictionary();
    t_symbol *choice = stored_choice();
    // For English the map stays empty and s_current null, so translation_initpaths has nothing to
    // do.
    if (!choice || denotes_english(choice->s_name))
        return;
    t_translation *record = find_record(choice->s_name);
    // A stored language whose folder is gone runs as English, but the stored choice itself is left
    // unchanged.
    if (!record)
        return;
    translation_read(record);
    // The record's folder name replaces the stored label here, for example "fr" for "French (fr)".
    s_current_name = record->name;
    packages_settranslation(record->name, record->folder);
    s_current = record;
}

void translation_initpaths(void)
{
    t_translation *x = s_current;
    if (!x)
        return;
    short sub = 0;
    // For these two only the sub-folders are exchanged; the top folder is neither added nor
    // removed. "tours" and "extras" below have the top folder exchanged as well.
    for (const char *name : {"help", "content"})
        if (path_getpath(x->folder, name, &sub) == 0 && sub)
            substitute_subfolders(x, sub, system_folder(name));
    if (path_getpath(x->folder, "docs", &sub) == 0 && sub)
        substitute_docs(x, sub);
    for (const char *name : {"tours", "extras"}) {
        if (path_getpath(x->folder, name, &sub) != 0 || !sub)
            continue;
        // Looked up before anything is exchanged, since both the walk through the sub-folders and
        // the removal need this id.
        const short system = system_folder(name);
        substitute_subfolders(x, sub, system);
        if (system)
            path_remove(&path_searchlist, system, 1);
        path_addpath(sub, 1, 0);
        if (std::strcmp(name, "extras") == 0)
            s_extras = sub;
    }
    if (path_getpath(x->folder, "interfaces", &sub) == 0 && sub) {
        s_interfaces_folder = sub;
        // Frees the set of an earlier call, so this function can run again without leaving one
        // behind.
        if (s_interfaces)
            object_free(s_interfaces);
        s_interfaces = hashtab_new(0);
        list_interfaces(sub);
    }
}

void translation_initpreferences(void)
{
    if (!preferences_define("translation", "symbol", "Language", nullptr, "Language", 0,
                            fn_cast<method>(preferences_attr_gettranslation),
                            fn_cast<method>(preferences_attr_settranslation), 0))
        return;
    t_class *c = zov_class();
    t_atom one;
    atom_setlong(&one, 1);
    class_attr_addattr_atoms(c, sym("translation"), "basic", _sym_long, 0, 1, &one);
    // Every label is quoted, so that a folder name with a blank stays one value.
    std::string values = "\"" + translation_englishlabel() + "\"";
    for (const auto &r : s_list) {
        const std::string item = " \"" + language_label(r->name->s_name) + "\"";
        // Keeps the text below 4096 bytes by leaving out whole labels, so no label is cut in the
        // middle of its quotes.
        if (values.size() + item.size() >= k_list_bytes)
            break;
        values += item;
    }
    class_attr_addattr_parse(c, sym("translation"), "style", _sym_symbol, 0, "enum");
    class_attr_addattr_parse(c, sym("translation"), "enumvals", _sym_atom, 0, values.c_str());
}

void translation_set(t_symbol *name)
{
    // The result is dropped: an unknown language has already been reported, and the stored choice
    // is then unchanged.
    set_language(name);
}

t_translation *translation_getcurrent(void)
{
    // Reads the stored preference and not s_current, so after a change it names the language of
    // the next start.
    t_symbol *choice = stored_choice();
    if (!choice || denotes_english(choice->s_name))
        return nullptr;
    return find_record(choice->s_name);
}

short translation_getinterfacepath(const char *filename, short *path)
{
    t_atom_long held = 0;
    // Without a translated "interfaces" folder the set is null and every file comes from the
    // system folder. The path output may be null.
    if (s_interfaces && filename && hashtab_lookuplong(s_interfaces, sym(filename), &held) == ERR_NONE) {
        if (path)
            *path = s_interfaces_folder;
        return 0;
    }
    return path_sysnameinpath("interfaces", path);
}

short translation_getdocspath(short *path)
{
    if (s_current && s_current->docs) {
        if (path)
            *path = s_current->docs;
        return 0;
    }
    return path_sysnameinpath("docs", path);
}

short translation_getbrowsertranslation(char *filename, short *path)
{
    if (!s_current || !path_exists(s_current->folder, "browser.js"))
        return -1;
    // The buffer needs at least 11 bytes, ten characters and the zero.
    if (filename)
        std::strcpy(filename, "browser.js");
    if (path)
        *path = s_current->folder;
    return 0;
}

void translation_getpreferredlanguage(char **code, char **name)
{
    cocoa_utils_getpreferredlanguage(code, name);
}

t_translation *translation_add(const char *foldername, t_atom_long version)
{
    const short parent = translations_folder();
    short folder = 0;
    if (!parent || !foldername || path_getpath(parent, foldername, &folder) != 0 || !folder)
        return nullptr;
    auto record = std::make_unique<t_translation>();
    record->name = sym(foldername);
    record->folder = folder;
    // Any version other than -1 is written to the folder's version file, replacing what that file
    // held.
    if (version == -1) {
        record->version = read_version(folder);
    } else {
        t_dictionary *d = dictionary_new();
        dictionary_appendlong(d, sym("version"), version);
        dictionary_write(d, k_version_file, folder);
        object_free(d);
        record->version = version;
    }
    // The list takes ownership; the pointer returned stays good until release_state clears the
    // list.
    s_list.push_back(std::move(record));
    return s_list.back().get();
}

void translation_read(t_translation *x)
{
    if (!x)
        return;
    each_entry(x->folder, [&](const char *name, uint32_t type) {
        // A ".csv" file is taken whatever its type code, as long as it is not a folder; other
        // files need the text type.
        if (type == k_text_type || (type != k_folder_type && std::strstr(name, ".csv")))
            translation_appendfile(name, x->folder);
    });
}

void translation_appendfile(const char *filename, short path)
{
    t_filehandle file = nullptr;
    if (!filename || path_opensysfile(filename, path, &file, PATH_READ_PERM))
        return;
    t_handle text = sysmem_newhandle(0);
    // The parsers get a plain character pointer, so the text must end in a zero before they see
    // it. If any of these steps fails, the map is left untouched.
    const bool read = text && sysfile_readtextfile(file, text, 0, 0) == ERR_NONE &&
                      sysmem_nullterminatehandle(text) == ERR_NONE;
    sysfile_close(file);
    if (read) {
        // Allows a call before translation_init has run: the new map is given to the engine at
        // once, so that the texts added here are seen.
        if (!s_map) {
            s_map = hashtab_new(0);
            translation_core_map(s_map);
        }
        if (std::strstr(filename, ".csv"))
            translation_processcsvfile(*text, s_map);
        else
            translation_processfile(*text, s_map);
    }
    if (text)
        sysmem_freehandle(text);
}

short translation_getextrasfolder(void)
{
    return s_extras;
}

t_symbol *translation_getname(const t_translation *x)
{
    return x ? x->name : nullptr;
}

short translation_getfolder(const t_translation *x)
{
    return x ? x->folder : 0;
}

t_atom_long translation_getversion(const t_translation *x)
{
    return x ? x->version : 0;
}

t_zov_err preferences_attr_gettranslation(t_object *, t_object *, long *ac, t_atom **av)
{
    if (!ac || !av)
        return ERR_FAILED;
    // The caller's own atom is used when there is one. Otherwise a new block is made, which the
    // caller has to free.
    if (!*av || *ac < 1) {
        *av = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
        if (!*av)
            return ERR_FAILED;
    }
    // Gives the chosen language, which may not yet be the one on screen.
    atom_setsym(*av, s_current_name ? s_current_name : sym("English (en)"));
    *ac = 1;
    return ERR_NONE;
}

t_zov_err preferences_attr_settranslation(t_object *, t_object *, long ac, t_atom *av)
{
    // The stored preferences name the language the interface already runs in.
    if (s_waiting || ac < 1 || !av || atom_gettype(av) != ATOM_SYMBOL)
        return ERR_NONE;
    t_symbol *wanted = atom_getsym(av);
    const std::string now = unquoted(s_current_name ? s_current_name->s_name : "");
    // Must come before set_language, which overwrites the name compared here. The quotes are taken
    // off because the menu labels carry them. Choosing the same language again gives 0, another
    // one 1.
    s_zovdb_droponquit = translation_samelanguage(unquoted(wanted->s_name).c_str(), now.c_str()) ? 0 : 1;
    if (!set_language(wanted))
        return ERR_NONE;
    const long answer = advise_explain("Restart Zov?", "Zov needs to restart after changing the language. Restart now?",
                                       "OK", "Cancel", nullptr);
    // Only the first button restarts. The choice is already on disk, so "Cancel" merely puts the
    // change off until the next start.
    if (answer != 1)
        return ERR_NONE;
    // The relaunch has to happen on the main thread; from any other thread it is queued through
    // defer.
    if (systhread_ismainthread())
        cocoa_utils_relaunchzov();
    else
        defer(zov_instance(), fn_cast<method>(relaunch_deferred), nullptr, 0, nullptr);
    return ERR_NONE;
}

}

void zov_settranslation(t_object *, t_symbol *name)
{
    // Stores the language without asking for a restart, unlike the preference setter.
    translation_set(name);
}
