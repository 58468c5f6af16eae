// Dictionary files and coll exchange: reading and writing JSON and YAML,
// remembering and watching the last file, and copying entries from and to
// a coll. Everything here runs on the main thread.
#include "objects/data/dict_record.h"
#include "objects/data/value_kind.h"

#include "core/object/interfaces/dialog_interface.h"
#include "core/path/files/locatefile.h"
#include "platform/files/files.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/fileformat.h"
#include "zov/filewatcher.h"
#include "zov/outlet.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/sysmem.h"
#include "zov/systhread.h"
#include "zov/zstring.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace dataobj {

namespace {

// Moves a dictionary's contents between x->dictref and JSON or YAML files or a coll. An import
// finds the file by name or dialog, reads it into a temporary dictionary and clones that into
// dictref; an export settles the name and type, then writes dictref. Both report through
// notify_file on each way out. The remembered filepath, pathid and filename link them with the
// watcher: a changed file comes back through dictobj_filechanged as another import. on_main_thread
// runs a given function at once or defers it.
constexpr size_t kNameSize = 2048;

uint32_t type_of(const char *code)
{
    // Stays 0 when the lookup stores nothing, and 0 means "undecided" in the suffix rule.
    uint32_t t = 0;
    fileformat_cstrtofiletype(code, &t);
    return t;
}

uint32_t json_type()
{
    // Looked up on the first call and kept for later ones.
    static const uint32_t t = type_of("JSON");
    return t;
}

uint32_t yaml_type()
{
    static const uint32_t t = type_of("YAML");
    return t;
}

bool ends_with(const std::string &s, const char *suffix)
{
    // Compares from the last dot on, case and all: "a.json" ends with ".json", but "a.json.bak"
    // and "a.JSON" do not.
    size_t dot = s.rfind('.');
    return dot != std::string::npos && s.compare(dot, std::string::npos, suffix) == 0;
}

void notify_file(t_dictobj *x, t_symbol *selector, t_symbol *name, long ok)
{
    // The wrapper does not report through an outlet, so this is silent for it.
    if (is_dictwrap(x) || !x->outlets[kOutNotify])
        return;
    t_atom a[2];
    atom_setsym(a, name ? name : gensym("<unknown>"));
    atom_setlong(a + 1, ok);
    outlet_anything(x->outlets[kOutNotify], selector, 2, a);
}

void remember(t_dictobj *x, short path, const char *name)
{
    char full[MAX_PATH_CHARS] = "";
    // A name that can't be made absolute also clears what was remembered before, so the three
    // fields describe the same file or none.
    if (path_toabsolutesystempath(path, name, full) != 0) {
        dictobj_forget_file(x);
        return;
    }
    // With no folder given, the folder is taken back out of the full path; 0 stays if that fails.
    if (path == 0) {
        char file[MAX_PATH_CHARS] = "";
        short found = 0;
        path = path_frompathname(full, &found, file) == 0 ? found : 0;
    }
    x->filepath = gensym(full);
    x->pathid = path;
    x->filename = gensym(name);
}

void watch(t_dictobj *x, short path, const char *name)
{
    dictobj_watch_begin(&x->ob, path, name);
}

t_object *coll_of(t_dictobj *x, t_symbol *name)
{
    // The reference is whatever object is bound to the symbol, so it is checked before it gets a
    // message.
    auto *o = name ? static_cast<t_object *>(name->s_thing) : nullptr;
    if (!o || !object_valid(o)) {
        object_error(&x->ob, "%s is not an object reference", name ? name->s_name : "");
        return nullptr;
    }
    t_atom rv;
    rv.a_type = ATOM_NONE;
    // The object must answer "getname" with this very symbol. Symbols are compared by pointer, and
    // anything else bound to the name is refused here.
    if (object_method_typed(o, gensym("getname"), 0, nullptr, &rv) != ERR_NONE || rv.a_type != ATOM_SYMBOL ||
        rv.a_w.w_sym != name) {
        object_error(&x->ob, "%s is not a valid coll reference", name->s_name);
        return nullptr;
    }
    return o;
}

// The coll's entries: a linked list of atom arrays, each led by its key.
t_atomarray *entries_of(t_object *coll)
{
    t_atom rv;
    rv.a_type = ATOM_NONE;
    if (object_method_typed(coll, gensym("getentries"), 0, nullptr, &rv) != ERR_NONE)
        return nullptr;
    // The caller frees the returned array. A reply of another kind counts as no entries.
    t_object *o = object_of(&rv);
    return kind_of(o) == kind::array ? reinterpret_cast<t_atomarray *>(o) : nullptr;
}

struct deferred_call {
    void (*fn)(t_dictobj *, t_symbol *, long, t_atom *);
};

}

void dictobj_forget_file(t_dictobj *x)
{
    // The watcher is left alone; a caller that wants it gone frees it itself.
    x->filepath = nullptr;
    x->pathid = 0;
    x->filename = nullptr;
}

// The suffix rule: the type decides the suffix, or the suffix the type.
void dictobj_enforce_filesuffix(char *name, uint32_t *type)
{
    // With type 0, "a.yml" keeps its name and becomes YAML, while "a" becomes "a.json" and JSON. A
    // set type wins over the name: "a.yaml" with JSON becomes "a.yaml.json". A type that is
    // neither of the two nor 0 changes nothing.
    std::string s = name;
    auto append = [&](const char *suffix) {
        s += suffix;
        strncpy_zero(name, s.c_str(), static_cast<long>(kNameSize));
    };
    if (*type == json_type()) {
        if (!ends_with(s, ".json"))
            append(".json");
    } else if (*type == yaml_type()) {
        if (!ends_with(s, ".yaml") && !ends_with(s, ".yml"))
            append(".yaml");
    } else if (*type == 0) {
        if (ends_with(s, ".yaml") || ends_with(s, ".yml")) {
            *type = yaml_type();
        } else {
            *type = json_type();
            if (!ends_with(s, ".json"))
                append(".json");
        }
    }
}

void dictobj_doimport(t_dictobj *x, t_symbol *s, long ac, t_atom *av)
{
    // The variants of reading are reported as plain "read", so a listener has one selector to
    // match; other selectors pass through.
    t_symbol *report = s;
    if (!s || s == gensym("readagain") || s == gensym("readany") || s == gensym("readabspath"))
        report = gensym("read");
    t_symbol *shown = gensym("<unknown>");
    uint32_t type = 0;
    char name[kNameSize] = "";
    short path = 0;
    if (ac > 0 && av) {
        t_symbol *arg = atom_getsym(av);
        strncpy_zero(name, arg->s_name, static_cast<long>(kNameSize));
        // These three take the name as it stands. A plain "read" of "a" looks for "a.json".
        const bool exact = s == gensym("readany") || s == gensym("readagain") || s == gensym("readabspath");
        if (!exact)
            dictobj_enforce_filesuffix(name, &type);
        // The suffix rule may have set the type; it is cleared so that the type comes from the
        // file that is located.
        type = 0;
        if (locatefile_extended(name, &path, &type, nullptr, 0) != 0) {
            object_error(&x->ob, "file not found: %s", arg->s_name);
            notify_file(x, report, arg, 0);
            return;
        }
    } else if (interface_open_dialog(name, &path, &type, nullptr, -1) != 0) {
        // Reached when the dialog gives no file; dictref and the remembered file are unchanged.
        notify_file(x, report, shown, 0);
        return;
    }
    // A file given by its full path is reported by it.
    shown = ac > 0 && av && atom_getsym(av)->s_name[0] == '/' ? atom_getsym(av) : gensym(name);
    t_dictionary *d = nullptr;
    // Only the YAML type takes the YAML reader; any other type goes to dictionary_read.
    t_zov_err err = type == yaml_type() ? dictionary_read_yaml(name, path, &d) : dictionary_read(name, path, &d);
    long ok = 0;
    if (err != ERR_NONE || !d) {
        object_error(&x->ob, "cannot read dictionary: %ld", static_cast<long>(err));
        if (d)
            object_free(d);
    } else {
        // The contents go into the existing dictionary, so x->dictref stays the same object for
        // whoever holds it. A failed read never gets here and leaves the old contents, remembered
        // file and watcher in place.
        dictionary_clone_to_existing(d, x->dictref);
        object_free(d);
        dictobj_notify(x, nullptr);
        remember(x, path, name);
        // dictobj_filechanged passes two atoms, so a reload keeps the current watcher; starting a
        // new one would free it first. Reads with one atom or from the dialog start a fresh watch.
        if (ac <= 1)
            watch(x, path, name);
        ok = 1;
    }
    notify_file(x, report, shown, ok);
}

void dictobj_doexport(t_dictobj *x, t_symbol *s, long ac, t_atom *av)
{
    t_symbol *report = s ? s : gensym("write");
    uint32_t type = 0;
    char name[kNameSize] = "";
    short path = 0;
    t_symbol *arg = ac > 0 && av ? atom_getsym(av) : nullptr;
    t_symbol *shown = gensym("<unknown>");
    // An empty symbol counts as no name and opens the dialog; dictobj_writeagain relies on this.
    if (arg && arg != gensym("")) {
        // A new file by full path is split into its folder and name too. A
        // name of a folder, or of a file in a folder that is not there,
        // leaves nothing to write: only a plain name goes to the default
        // folder, where reading it finds it again.
        const bool split = path_frompotentialpathname(arg->s_name, &path, name) == 0;
        const int refused = split && !name[0]                                  ? EISDIR
                            : !split && path_namehasseparators(arg->s_name, nullptr) ? ENOENT
                                                                               : 0;
        if (refused) {
            // As any failed write: the remembered file is forgotten.
            object_error(&x->ob, "error %d writing %s", static_cast<int>(platform_files_error(refused)), arg->s_name);
            // The watcher goes along with the remembered file, or a later change would bring that
            // file back through dictobj_filechanged.
            if (x->watcher) {
                object_free(x->watcher);
                x->watcher = nullptr;
            }
            dictobj_forget_file(x);
            notify_file(x, report, arg, 0);
            return;
        }
        // Here the name has no separators, so it is written under path 0.
        if (!split) {
            path = 0;
            strncpy_zero(name, arg->s_name, static_cast<long>(kNameSize));
        }
        shown = arg;
    } else {
        interface_saveas_promptset("Export as file...");
        static const uint32_t types[] = {type_of("DICT"), json_type(), yaml_type()};
        if (interface_saveasdialog_extended(name, &path, &type, types, 3) != 0) {
            notify_file(x, report, shown, 0);
            return;
        }
    }
    // After the dialog the chosen type can add a suffix. With a name argument the type is still 0,
    // so the name decides it: "b.yml" is written as YAML.
    dictobj_enforce_filesuffix(name, &type);
    // Reports the name as written, with any added suffix, and not the argument as typed.
    shown = gensym(name);
    // The old watcher's pending change would read back our own write.
    if (x->watcher) {
        object_free(x->watcher);
        x->watcher = nullptr;
    }
    t_zov_err err = type == yaml_type() ? dictionary_write_yaml(x->dictref, name, path)
                                        : dictionary_write(x->dictref, name, path);
    // Cleared before the result is known, so a failed write leaves no remembered file.
    dictobj_forget_file(x);
    long ok = 0;
    if (err == ERR_NONE) {
        remember(x, path, name);
        // The new watch begins after the write is done, as the old one ended before it.
        watch(x, path, name);
        ok = 1;
    }
    notify_file(x, report, shown, ok);
}

void dictobj_readagain(t_dictobj *x)
{
    if (x->filepath) {
        // The full path goes in as a single atom, so the name gets no suffix and the watch is
        // started anew.
        t_atom a;
        atom_setsym(&a, x->filepath);
        dictobj_doimport(x, gensym("readagain"), 1, &a);
    } else {
        dictobj_doimport(x, gensym("read"), 0, nullptr);
    }
}

void dictobj_writeagain(t_dictobj *x)
{
    t_atom a;
    // Without a remembered file the empty symbol makes dictobj_doexport ask for a name.
    atom_setsym(&a, x->filepath ? x->filepath : gensym(""));
    dictobj_doexport(x, gensym("write"), 1, &a);
}

void dictobj_filechanged(t_dictobj *x, const char *filename, short path)
{
    // A watch can be started through dictobj_watch_begin without a remembered file, so the
    // watcher's own name and folder fill in. If they give no full path, the change is ignored.
    if (!x->filepath) {
        remember(x, path, filename ? filename : "");
        if (!x->filepath)
            return;
    }
    t_atom a[2];
    atom_setsym(a, x->filepath);
    // The import reads just the first atom; this one makes the count 2, which tells it to keep the
    // running watcher.
    atom_setlong(a + 1, 1);
    dictobj_doimport(x, gensym("readabspath"), 2, a);
}

void dictobj_dopullcoll(t_dictobj *x, t_symbol *name)
{
    t_object *coll = coll_of(x, name);
    t_atomarray *entries = coll ? entries_of(coll) : nullptr;
    if (!entries)
        return;
    // Merges into the dictionary: keys that the coll does not have keep their values. Entries that
    // are not arrays, or are empty, are skipped.
    for (t_atom_long i = 0; i < entries->ac; ++i) {
        auto *e = reinterpret_cast<t_atomarray *>(object_of(entries->av + i));
        if (kind_of(e) != kind::array || e->ac < 1)
            continue;
        t_symbol *key = nullptr;
        if (e->av[0].a_type == ATOM_SYMBOL) {
            key = e->av[0].a_w.w_sym;
        } else if (e->av[0].a_type == ATOM_LONG) {
            // A number key becomes its decimal text: the entry 5 a b is stored under "5" with the
            // values a b.
            char text[32];
            std::snprintf(text, sizeof text, "%lld", static_cast<long long>(e->av[0].a_w.w_long));
            key = gensym(text);
        }
        if (!key)
            continue;
        // The old entry is removed first, so the coll's value replaces it.
        dictionary_deleteentry(x->dictref, key);
        dictionary_appendatoms(x->dictref, key, static_cast<long>(e->ac - 1), e->av + 1);
    }
    // Freed after the loop, since the entries and their atoms are read out of this list.
    object_free(entries);
    // One notification for the whole pull, not one per entry.
    dictobj_notify(x, nullptr);
}

void dictobj_dopushcoll(t_dictobj *x, t_symbol *name)
{
    t_object *coll = coll_of(x, name);
    t_atomarray *entries = coll ? entries_of(coll) : nullptr;
    if (!entries)
        return;
    // The list was fetched just to check that the coll answers; its contents are not needed for a
    // push.
    object_free(entries);
    t_atom args[2];
    atom_setsym(args, name);
    atom_setlong(args + 1, 1);
    // The "store" messages go to a temporary coll made under the same name, which is freed at the
    // end.
    auto *shared = static_cast<t_object *>(object_new_typed(_sym_box, gensym("coll"), 2, args));
    if (!shared)
        return;
    // Held until the keys are freed, as the loop reads keys and values out of the dictionary.
    dictionary_transaction_lock(x->dictref);
    long n = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(x->dictref, &n, &keys);
    for (long i = 0; i < n; ++i) {
        long vc = 0;
        t_atom *vv = nullptr;
        if (dictionary_getatoms(x->dictref, keys[i], &vc, &vv) != ERR_NONE || vc < 1)
            continue;
        std::vector<t_atom> msg(1);
        atom_setsym(msg.data(), keys[i]);
        for (long j = 0; j < vc; ++j) {
            t_object *o = object_of(vv + j);
            if (kind_of(o) != kind::dictionary) {
                msg.push_back(vv[j]);
                continue;
            }
            // A nested dictionary is sent as the word "dictionary" and its name: key k holding one
            // registered as d1 gives "store k dictionary d1". Without a name just the word is
            // sent.
            t_atom a;
            atom_setsym(&a, _sym_dictionary);
            msg.push_back(a);
            t_symbol *dname = dictobj_namefromptr(reinterpret_cast<t_dictionary *>(o));
            if (dname && dname != gensym("")) {
                atom_setsym(&a, dname);
                msg.push_back(a);
            }
        }
        t_atom rv;
        object_method_typed(shared, gensym("store"), static_cast<long>(msg.size()), msg.data(), &rv);
    }
    if (keys)
        dictionary_freekeys(x->dictref, n, keys);
    dictionary_transaction_unlock(x->dictref);
    object_free(shared);
}

void on_main_thread(t_dictobj *x, void (*fn)(t_dictobj *, t_symbol *, long, t_atom *), t_symbol *s, long ac,
                    t_atom *av)
{
    // On the main thread fn has finished when this returns; otherwise it runs later, and x must
    // still exist then.
    if (systhread_ismainthread()) {
        fn(x, s, ac, av);
        return;
    }
    // The deferred call carries the function as its first atom.
    std::vector<t_atom> args(static_cast<size_t>(ac + 1));
    atom_setobj(args.data(), reinterpret_cast<void *>(fn));
    for (long i = 0; i < ac; ++i)
        args[static_cast<size_t>(i + 1)] = av[i];
    defer(x,
          as_method(+[](t_dictobj *o, t_symbol *sel, short n, t_atom *v) {
              // Takes the function back out of the first atom and passes on the rest, so f sees
              // the count and atoms the caller gave.
              auto f = reinterpret_cast<void (*)(t_dictobj *, t_symbol *, long, t_atom *)>(v[0].a_w.w_obj);
              f(o, sel, n - 1, v + 1);
          }),
          s, static_cast<short>(args.size()), args.data());
}

}

using namespace dataobj;

extern "C" {

short dictobj_cache_filepath(t_object *ob, short *path, const char *filename)
{
    auto *x = reinterpret_cast<t_dictobj *>(ob);
    char full[MAX_PATH_CHARS] = "";
    // This error is what the caller gets back; remember repeats the conversion for the record.
    short err = path_toabsolutesystempath(path ? *path : 0, filename, full);
    remember(x, path ? *path : 0, filename ? filename : "");
    // Hands back the folder as resolved, or 0 when the file could not be remembered.
    if (path)
        *path = x->pathid;
    return err;
}

long dictobj_watch_begin(t_object *ob, short path, const char *filename)
{
    auto *x = reinterpret_cast<t_dictobj *>(ob);
    // A record has one watcher at a time, so the old one is freed before its pointer is
    // overwritten.
    if (x->watcher)
        object_free(x->watcher);
    x->watcher = filewatcher_new(ob, path, filename);
    // The result is -1 when no watcher could be made, else that of starting it.
    return x->watcher ? filewatcher_start(x->watcher) : -1;
}

}
