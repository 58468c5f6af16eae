// Snapshot dictionaries, the reader and writer, file names, file ids and the
// snapshot folder.
#include "parameters/snapshot/snapshot_file.h"

#include "core/object/interfaces/dialog_interface.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "core/object/interfaces/zovdb_interface.h"
#include "core/path/files/locatefile.h"
#include "zov/atom.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/json.h"
#include "zov/kernel.h"
#include "zov/logging.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysfile.h"
#include "zov/sysmem.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

// Reads, builds and saves snapshots: dictionaries with a few descriptive keys and, where present,
// a payload, a list and a fileref that names the file holding them. Readers work on a dictionary
// of their own, checked by parse, and fetch missing content from the referenced file. Writers
// collect the parts, put them together in snapshotwriter_createdict and save the result as JSON
// text. The functions on bare dictionaries use a temporary reader or writer to move content
// between dictionary and file, and build the fileref with its id.
struct snapshotreader {
    // Owned; snapshotreader_free releases it, which ends the payload and list pointers too.
    t_dictionary *parsed = nullptr;
    t_dictionary *payload = nullptr; // inside parsed
    t_dictionary *list = nullptr;    // inside parsed
    t_symbol *filetype = nullptr, *type = nullptr, *subtype = nullptr;
    t_atom_long version = 0, minor_version = 0;
    t_symbol *name = nullptr, *origin = nullptr, *file_name = nullptr, *file_path = nullptr;
    t_atom_long file_pos = -1;
    t_atom_long zipped = 0;
};

// The pointer members without initialisers hold no usable value after a plain new;
// snapshotwriter_new sets them all, so create writers through it. built, payload and list are
// owned and freed by snapshotwriter_free.
struct snapshotwriter {
    t_symbol *name, *origin, *type, *subtype;
    t_dictionary *built = nullptr;
    t_dictionary *payload = nullptr, *list = nullptr;
    t_symbol *file_name, *file_path;
    t_atom_long file_pos = -1;
    // adopt decides ownership: on, the writer takes over the dictionaries given to it; off, it
    // clones them and the caller keeps its own.
    char embed = 0, zipped = 0, adopt = 0;
};

namespace {

// Four characters packed into one number, the first in the highest byte. File searches, dialogs
// and the creation of files use it as the file type.
constexpr uint32_t k_snapshot_type = (uint32_t('z') << 24) | (uint32_t('v') << 16) | (uint32_t('@') << 8) | 's';
constexpr short k_pathmax = 2048;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

t_symbol *empty()
{
    return gensym("");
}

bool blank(t_symbol *s)
{
    return !s || !*s->s_name;
}

// The result is still owned by d. A null d or a missing key gives null, and the lookup helpers
// below take null as well, so calls can be chained without checks.
t_dictionary *sub(t_dictionary *d, const char *key)
{
    t_object *o = nullptr;
    if (!d || dictionary_getdictionary(d, sym(key), &o) != ERR_NONE)
        return nullptr;
    return reinterpret_cast<t_dictionary *>(o);
}

// Both symbols and strings are tried because the code here writes both: snapshot_append_fileref
// stores filepath as a string and filename as a symbol.
t_symbol *sym_or(t_dictionary *d, const char *key, t_symbol *def)
{
    t_symbol *s = nullptr;
    if (d && dictionary_getsym(d, sym(key), &s) == ERR_NONE && s)
        return s;
    // A string value reads as its text.
    const char *text = nullptr;
    if (d && dictionary_getstring(d, sym(key), &text) == ERR_NONE && text)
        return gensym(text);
    return def;
}

t_atom_long long_or(t_dictionary *d, const char *key, t_atom_long def)
{
    t_atom_long v = def;
    if (d && dictionary_getlong(d, sym(key), &v) != ERR_NONE)
        v = def;
    return v;
}

t_dictionary *clone_or_null(t_dictionary *d)
{
    return d ? dictionary_clone(d) : nullptr;
}

void release(t_dictionary *&d)
{
    if (d)
        object_free(d);
    d = nullptr;
}

// 0 with the reader filled in; -1 when a required key is missing or the
// version is too new.
long parse(t_snapshotreader *x)
{
    t_dictionary *d = x->parsed;
    if (!d)
        return -1;
    t_symbol *filetype = sym_or(d, "filetype", nullptr);
    t_symbol *type = sym_or(d, "type", nullptr);
    t_atom_long version = 0;
    // Nothing in the reader changes until the required keys have passed. Version 2 is the highest
    // accepted and the one snapshotwriter_createdict writes; a newer format has to raise both
    // numbers.
    if (!filetype || !type || dictionary_getlong(d, sym("version"), &version) != ERR_NONE || version > 2)
        return -1;
    t_symbol *name = nullptr;
    if (dictionary_getsym(d, sym("name"), &name) != ERR_NONE || !name)
        return -1;
    x->filetype = filetype;
    x->type = type;
    x->version = version;
    x->minor_version = long_or(d, "minorversion", 0);
    x->name = name;
    x->origin = sym_or(d, "origin", empty());
    x->subtype = sym_or(d, "subtype", empty());
    x->zipped = long_or(d, "snapshot_is_zipped", 0);
    // Both pointers lead into parsed and are looked up again on each parse, so code that edits
    // parsed has to call this once more, as snapshotreader_from_userpath does.
    x->payload = sub(d, "snapshot");
    x->list = sub(d, "snapshotlist");
    if (t_dictionary *ref = sub(d, "fileref")) {
        x->file_name = sym_or(ref, "filename", empty());
        x->file_path = sym_or(ref, "filepath", empty());
        x->file_pos = long_or(ref, "filepos", -1);
    }
    return 0;
}

// d changes hands here whatever happens: a failed parse frees it along with the reader. The file
// symbols are set to the empty symbol first, since parse leaves them alone without a fileref.
t_snapshotreader *reader_adopting(t_dictionary *d)
{
    auto *x = new snapshotreader;
    x->file_name = x->file_path = empty();
    x->parsed = d;
    if (parse(x) != 0) {
        snapshotreader_free(x);
        return nullptr;
    }
    return x;
}

// The folder path id of a folder text; 0 when it cannot be made.
short folder_id(t_symbol *folder)
{
    if (blank(folder))
        return 0;
    short path = 0;
    char name[k_pathmax] = "";
    if (path_frompathname(folder->s_name, &path, name) != 0)
        return 0;
    // If the text splits into a parent folder and a last name, that name is itself looked up as a
    // folder inside the parent.
    if (*name) {
        short inner = 0;
        if (path_getpath(path, name, &inner) != 0)
            return 0;
        path = inner;
    }
    return path;
}

t_symbol *folder_text(short path)
{
    char name[k_pathmax] = "";
    if (path_topathname(path, "", name) != 0)
        return empty();
    // Trailing slashes go, so "/a/b/" becomes "/a/b", but a lone "/" survives because the loop
    // stops at one character.
    size_t n = strlen(name);
    while (n > 1 && name[n - 1] == '/')
        name[--n] = 0;
    return gensym(name);
}

bool application_flags()
{
    unsigned flags = zov_target_flags_get();
    return (flags & ZOV_TARGET_RUNTIME) && !(flags & ZOV_TARGET_ZFD);
}

bool file_exists_in(short path, const std::string &name)
{
    return path_exists(path, name.c_str()) != 0;
}

std::string with_extension(const char *name)
{
    std::string s = name;
    // Any dot counts as an extension: "lead" becomes "lead.zovsnap", while "lead.v2" stays as it
    // is.
    if (s.find('.') == std::string::npos)
        s += ".zovsnap";
    return s;
}

// The payload or the list, from the dictionary or else from its file.
t_dictionary *entry_or_file(t_snapshotreader *x, const char *key)
{
    // Content in the dictionary wins; the file is opened only when the key is missing and a file
    // name is known. The caller owns the result, a clone in both cases, since the file reader is
    // freed on the way out.
    t_dictionary *inner = x->parsed ? sub(x->parsed, key) : nullptr;
    if (inner)
        return dictionary_clone(inner);
    if (blank(x->file_name))
        return nullptr;
    t_snapshotreader *file = snapshotreader_from_fileref(x);
    t_dictionary *found = nullptr;
    if (file && file->parsed)
        found = clone_or_null(sub(file->parsed, key));
    snapshotreader_free(file);
    return found;
}

}

extern "C" {

// Reader

t_snapshotreader *snapshotreader_from_dictionary(t_dictionary *d)
{
    return d ? reader_adopting(dictionary_clone(d)) : nullptr;
}

t_snapshotreader *snapshotreader_from_filename(const char *filename, short path)
{
    if (!filename || !*filename)
        return nullptr;
    t_dictionary *d = nullptr;
    if (dictionary_read(filename, path, &d) != ERR_NONE || !d)
        return nullptr;
    return reader_adopting(d);
}

t_snapshotreader *snapshotreader_from_fileref(t_snapshotreader *x)
{
    if (!x || blank(x->file_name))
        return nullptr;
    short path = folder_id(x->file_path);
    if (!path)
        return nullptr;
    return snapshotreader_from_filename(x->file_name->s_name, path);
}

// A null name opens the file dialog, while an empty one is refused. The snapshot found then gets a
// fresh fileref for the place it was read from.
t_snapshotreader *snapshotreader_from_userpath(t_symbol *given, long import)
{
    char name[k_pathmax] = "";
    short path = 0;
    uint32_t type = 0;
    if (given) {
        if (blank(given))
            return nullptr;
        snprintf(name, sizeof name, "%s", given->s_name);
        if (locatefile_extended(name, &path, &type, &k_snapshot_type, 1) != 0) {
            // The second try with the extension added is only for names without a dot: "lead" is
            // searched as "lead" and then as "lead.zovsnap".
            if (strchr(given->s_name, '.'))
                return nullptr;
            snprintf(name, sizeof name, "%s.zovsnap", given->s_name);
            if (locatefile_extended(name, &path, &type, &k_snapshot_type, 1) != 0)
                return nullptr;
        }
    } else {
        interface_dialog_setkey(k_snapshot_type);
        if (interface_open_dialog(name, &path, &type, &k_snapshot_type, 1) != 0 || !*name)
            return nullptr;
    }
    t_snapshotreader *x = snapshotreader_from_filename(name, path);
    if (!x)
        return nullptr;
    char folder[k_pathmax] = "";
    if (path_topathname(path, "", folder) != 0)
        return x;
    t_symbol *filename = gensym(name);
    t_symbol *dir = folder_text(path);
    if (import) {
        t_symbol *written = nullptr, *written_dir = nullptr;
        // On import, a snapshot whose own file cannot be found is written to a new one, and the
        // fileref then names that copy. If its file exists, written stays null and the opened file
        // is used.
        snapshot_ensurefilesnapshot(x->parsed, &written, &written_dir);
        if (!blank(written)) {
            filename = written;
            dir = written_dir;
        }
    }
    // The old entry is deleted first because snapshot_append_fileref adds nothing when the folder
    // cannot be resolved; a stale reference would stay otherwise. The parse that follows refreshes
    // the reader's symbols and pointers.
    dictionary_deleteentry(x->parsed, sym("fileref"));
    snapshot_append_fileref(x->parsed, x->name, filename, dir, x->origin, -1);
    parse(x);
    return x;
}

void snapshotreader_free(t_snapshotreader *x)
{
    if (!x)
        return;
    release(x->parsed);
    delete x;
}

long snapshotreader_fitstype(t_snapshotreader *x, long ntypes, t_symbol **types, long listok)
{
    if (!x || !x->parsed)
        return 0;
    auto one_of = [&](t_symbol *t) {
        // Types are compared as pointers, which works because gensym gives the same symbol for the
        // same text.
        for (long i = 0; i < ntypes; ++i)
            if (types && types[i] == t)
                return true;
        return false;
    };
    // A list fits if every entry that can be read has one of the types; the first that does not
    // decides. Unreadable entries are skipped, and a list without readable ones fits whatever was
    // asked.
    if (listok && x->type == sym("list")) {
        long count = 0;
        t_atom *entries = nullptr;
        if (!x->list || dictionary_getatoms(x->list, sym("entries"), &count, &entries) != ERR_NONE || count == 0)
            return 1;
        bool any = false;
        for (long i = 0; i < count; ++i) {
            auto *entry = reinterpret_cast<t_dictionary *>(atom_getobj(entries + i));
            t_snapshotreader *r = entry && object_classname(entry) == sym("dictionary")
                                      ? snapshotreader_from_dictionary(entry)
                                      : nullptr;
            if (!r)
                continue;
            any = true;
            bool fits = ntypes > 0 && one_of(r->type);
            snapshotreader_free(r);
            if (!fits)
                return 0;
        }
        return ntypes > 0 || !any ? 1 : 0;
    }
    return ntypes > 0 && one_of(x->type) ? 1 : 0;
}

void snapshotreader_getsnapshot(t_snapshotreader *x, t_dictionary **out)
{
    if (!out)
        return;
    *out = nullptr;
    if (!x)
        return;
    if (x->parsed) {
        *out = dictionary_clone(x->parsed);
    } else if (t_snapshotreader *file = snapshotreader_from_fileref(x)) {
        *out = clone_or_null(file->parsed);
        snapshotreader_free(file);
    }
}

void snapshotreader_getpayload(t_snapshotreader *x, t_dictionary **out)
{
    if (out)
        *out = x ? entry_or_file(x, "snapshot") : nullptr;
}

void snapshotreader_getlist(t_snapshotreader *x, t_dictionary **out)
{
    if (out)
        *out = x ? entry_or_file(x, "snapshotlist") : nullptr;
}

// Looks at the dictionary alone. snapshotreader_getpayload may still return content from the
// referenced file when this says 0.
long snapshotreader_haspayload(t_snapshotreader *x)
{
    return x && x->parsed && x->payload ? 1 : 0;
}

long snapshotreader_haslist(t_snapshotreader *x)
{
    return x && x->parsed && x->list ? 1 : 0;
}

t_symbol *snapshotreader_getname(t_snapshotreader *x)
{
    return x ? x->name : nullptr;
}

t_symbol *snapshotreader_getorigin(t_snapshotreader *x)
{
    return x ? x->origin : nullptr;
}

t_symbol *snapshotreader_gettype(t_snapshotreader *x)
{
    return x ? x->type : nullptr;
}

t_symbol *snapshotreader_getsubtype(t_snapshotreader *x)
{
    return x ? x->subtype : nullptr;
}

void snapshotreader_getversion(t_snapshotreader *x, t_atom_long *version, t_atom_long *minor)
{
    if (version)
        *version = x ? x->version : 0;
    if (minor)
        *minor = x ? x->minor_version : 0;
}

t_symbol *snapshotreader_getfileid(t_snapshotreader *x)
{
    return x ? snapshot_getfileid(x->parsed) : empty();
}

// Writer

t_snapshotwriter *snapshotwriter_new(t_symbol *name, t_symbol *origin, const char *type, const char *subtype,
                                     long embed, long adopt)
{
    // Type and subtype are required; a missing name or origin becomes the empty symbol, so later
    // code can read s_name without a check.
    if (!type || !subtype)
        return nullptr;
    auto *x = new snapshotwriter;
    x->name = name ? name : empty();
    x->origin = origin ? origin : empty();
    x->type = gensym(type);
    x->subtype = gensym(subtype);
    x->file_name = x->file_path = empty();
    x->embed = embed ? 1 : 0;
    x->adopt = adopt ? 1 : 0;
    return x;
}

// Content in d is preferred; what is missing is read from the file it refers to. Adopt is 0, so d
// is left untouched and the writer holds clones.
t_snapshotwriter *snapshotwriter_fromsnapshot(t_dictionary *d)
{
    if (!d)
        return nullptr;
    t_snapshotwriter *x = snapshotwriter_new(snapshot_getname(d), snapshot_getorigin(d),
                                             snapshot_gettype(d)->s_name, snapshot_getsubtype(d)->s_name,
                                             snapshot_getembed(d), 0);
    snapshotwriter_copyfileref(x, d);
    t_dictionary *payload = sub(d, "snapshot");
    t_dictionary *list = sub(d, "snapshotlist");
    if (!payload || !list) {
        // A reader on the stack that carries only file name and folder is enough for
        // snapshotreader_from_fileref. It owns nothing and must not be passed to
        // snapshotreader_free, which would delete it.
        t_snapshotreader probe;
        probe.file_name = x->file_name;
        probe.file_path = x->file_path;
        if (t_snapshotreader *file = payload && list ? nullptr : snapshotreader_from_fileref(&probe)) {
            if (!payload)
                x->payload = clone_or_null(file->payload);
            if (!list)
                x->list = clone_or_null(file->list);
            snapshotreader_free(file);
        }
    }
    if (payload)
        x->payload = dictionary_clone(payload);
    if (list)
        x->list = dictionary_clone(list);
    return x;
}

void snapshotwriter_free(t_snapshotwriter *x)
{
    if (!x)
        return;
    release(x->built);
    release(x->payload);
    release(x->list);
    delete x;
}

void snapshotwriter_addpayload(t_snapshotwriter *x, t_dictionary *payload)
{
    if (!x)
        return;
    // An earlier payload is dropped. With adopt on, the dictionary now belongs to the writer and
    // the caller must not free it.
    release(x->payload);
    x->payload = x->adopt ? payload : clone_or_null(payload);
}

void snapshotwriter_addlist(t_snapshotwriter *x, t_dictionary *list)
{
    if (!x)
        return;
    release(x->list);
    x->list = x->adopt ? list : clone_or_null(list);
}

void snapshotwriter_addfileref(t_snapshotwriter *x, t_symbol *filename, t_symbol *folder, long pos)
{
    if (!x)
        return;
    // A blank name stays blank, which tells snapshotwriter_writefilesnapshot to choose one; others
    // get the extension if they have no dot.
    x->file_name = blank(filename) ? empty() : gensym(with_extension(filename->s_name).c_str());
    x->file_path = folder ? folder : empty();
    x->file_pos = pos;
}

void snapshotwriter_copyfileref(t_snapshotwriter *x, t_dictionary *d)
{
    t_dictionary *ref = sub(d, "fileref");
    if (!x || !ref)
        return;
    x->file_name = sym_or(ref, "filename", empty());
    x->file_path = sym_or(ref, "filepath", empty());
    x->file_pos = long_or(ref, "filepos", -1);
}

void snapshotwriter_setembed(t_snapshotwriter *x, long embed)
{
    if (x)
        x->embed = embed ? 1 : 0;
}

void snapshotwriter_setorigin(t_snapshotwriter *x, t_symbol *origin)
{
    if (x)
        x->origin = origin ? origin : empty();
}

// The folder stays, so the next snapshotwriter_writefilesnapshot picks an unused name in the same
// place.
void snapshotwriter_resetfilename(t_snapshotwriter *x)
{
    if (x)
        x->file_name = empty();
}

t_symbol *snapshotwriter_getfilename(t_snapshotwriter *x)
{
    return x ? x->file_name : empty();
}

t_symbol *snapshotwriter_getfilepath(t_snapshotwriter *x)
{
    return x ? x->file_path : empty();
}

void snapshotwriter_createdict(t_snapshotwriter *x, long withfileref)
{
    if (!x)
        return;
    release(x->built);
    t_dictionary *d = dictionary_new();
    x->built = d;
    dictionary_appendsym(d, sym("filetype"), sym("ORVSnapshot"));
    dictionary_appendlong(d, sym("version"), 2);
    dictionary_appendlong(d, sym("minorversion"), 0);
    dictionary_appendsym(d, sym("name"), x->name);
    dictionary_appendsym(d, sym("origin"), x->origin);
    dictionary_appendsym(d, sym("type"), x->type);
    dictionary_appendsym(d, sym("subtype"), x->subtype);
    dictionary_appendlong(d, sym("embed"), x->embed);
    if (x->zipped)
        dictionary_appendlong(d, sym("snapshot_is_zipped"), 1);
    auto add = [&](const char *key, t_dictionary *&value) {
        if (!value)
            return;
        // Adopted content is moved, not copied: clearing the pointer keeps snapshotwriter_free
        // from releasing what the new dictionary now owns. A second build has no content left to
        // add, unless it is given to the writer again.
        if (x->adopt) {
            dictionary_appenddictionary(d, sym(key), reinterpret_cast<t_object *>(value));
            value = nullptr;
        } else {
            dictionary_appenddictionary(d, sym(key), reinterpret_cast<t_object *>(dictionary_clone(value)));
        }
    };
    add("snapshot", x->payload);
    add("snapshotlist", x->list);
    if (withfileref && !blank(x->file_name))
        snapshot_append_fileref(d, x->name, x->file_name, x->file_path, x->origin, static_cast<long>(x->file_pos));
}

void snapshotwriter_buildtodictionary(t_snapshotwriter *x, t_dictionary **out)
{
    if (!out)
        return;
    *out = nullptr;
    if (!x)
        return;
    snapshotwriter_createdict(x, 1);
    *out = clone_or_null(x->built);
}

t_dictionary *snapshotwriter_extractdictionary(t_snapshotwriter *x)
{
    if (!x)
        return nullptr;
    snapshotwriter_createdict(x, 1);
    // Clearing built passes ownership to the caller without a clone. Any payload or list still
    // held is freed; an adopted one has already moved into d.
    t_dictionary *d = x->built;
    x->built = nullptr;
    release(x->payload);
    release(x->list);
    return d;
}

long snapshotwriter_writefilesnapshot(t_snapshotwriter *x)
{
    if (!x)
        return -1;
    // A blank name is filled before a blank folder; snapshot_newname falls back on the same
    // default folder, so the name is checked for clashes in the folder used below.
    if (blank(x->file_name)) {
        x->file_name = snapshot_newname(x);
        x->file_pos = -1;
    }
    if (blank(x->file_path))
        x->file_path = snapshot_snapshotfolder();
    if (blank(x->file_name) || blank(x->file_path))
        return -1;
    // The final name is stored back in the writer, where snapshot_setembed and
    // snapshot_ensurefilesnapshot read it after a successful write.
    x->file_name = gensym(with_extension(x->file_name->s_name).c_str());
    std::string full = std::string(x->file_path->s_name) + "/" + x->file_name->s_name;
    short path = 0;
    char name[k_pathmax] = "";
    if (path_frompotentialpathname(full.c_str(), &path, name) != 0)
        return -1;
    return snapshotwriter_saveto(x, name, path);
}

long snapshotwriter_saveto(t_snapshotwriter *x, const char *filename, short path)
{
    if (!x || !filename)
        return -1;
    // The adopted payload must outlive the file: build on clones.
    char adopt = x->adopt;
    x->adopt = 0;
    // The file gets no fileref of its own; that entry is for dictionaries that point at a file.
    snapshotwriter_createdict(x, 0);
    x->adopt = adopt;
    t_jsonwriter *json = jsonwriter_new();
    t_zov_err err = jsonwriter_writedictionary(json, x->built);
    t_handle text = nullptr;
    if (err == ERR_NONE)
        err = jsonwriter_getoutput(json, &text);
    if (err != ERR_NONE || !text) {
        object_free(json);
        return err != ERR_NONE ? err : -1;
    }
    t_filehandle f = nullptr;
    long result = path_createsysfile(filename, path, k_snapshot_type, &f);
    if (result == 0) {
        t_ptr_uint count = strlen(*text);
        result = sysfile_write(f, &count, *text);
        sysfile_close(f);
    }
    object_free(json);
    return result;
}

// Dictionaries

t_symbol *snapshot_getname(t_dictionary *d)
{
    return sym_or(d, "name", empty());
}

t_symbol *snapshot_getorigin(t_dictionary *d)
{
    return sym_or(d, "origin", empty());
}

t_symbol *snapshot_gettype(t_dictionary *d)
{
    return sym_or(d, "type", empty());
}

t_symbol *snapshot_getsubtype(t_dictionary *d)
{
    return sym_or(d, "subtype", empty());
}

char snapshot_getembed(t_dictionary *d)
{
    return long_or(d, "embed", 0) ? 1 : 0;
}

void snapshot_setname(t_dictionary *d, t_symbol *name)
{
    if (d && name)
        dictionary_appendsym(d, sym("name"), name);
}

// The id is read from the fileref as stored and not worked out again, so it reflects the place the
// file had when the fileref was made.
t_symbol *snapshot_getfileid(t_dictionary *d)
{
    return sym_or(sub(d, "fileref"), "snapshotfileid", empty());
}

void snapshot_getfilepathandname(t_dictionary *d, t_symbol **folder, t_symbol **filename)
{
    t_dictionary *ref = sub(d, "fileref");
    if (folder)
        *folder = sym_or(ref, "filepath", empty());
    if (filename)
        *filename = sym_or(ref, "filename", empty());
}

// The snapshot's own folder first: a same-named file elsewhere on the search
// path belongs to another document.
long snapshot_getfilenameandvol(t_dictionary *d, t_symbol **filename, short *path)
{
    t_symbol *folder = nullptr, *name = nullptr;
    snapshot_getfilepathandname(d, &folder, &name);
    if (filename)
        *filename = empty();
    if (blank(name))
        return -1;
    if (short dir = folder_id(folder); dir && path_exists(dir, name->s_name) != 0) {
        if (filename)
            *filename = name;
        if (path)
            *path = dir;
        return 0;
    }
    // The search works in the buffer, and what it leaves there is returned as the name. The folder
    // may differ from the one in the fileref.
    char found[k_pathmax] = "";
    snprintf(found, sizeof found, "%s", name->s_name);
    short dir = 0;
    uint32_t type = 0;
    if (locatefile_extended(found, &dir, &type, &k_snapshot_type, 1) == 0) {
        if (filename)
            *filename = gensym(found);
        if (path)
            *path = dir;
        return 0;
    }
    return -1;
}

long snapshot_fileexists(t_dictionary *d)
{
    short path = 0;
    return snapshot_getfilenameandvol(d, nullptr, &path) == 0 ? 1 : 0;
}

void snapshot_deletefile(t_dictionary *d)
{
    t_symbol *name = nullptr;
    short path = 0;
    if (snapshot_getfilenameandvol(d, &name, &path) != 0)
        return;
    char full[k_pathmax] = "";
    // The full path is made before the deletion and passed to interface_zovdb_removefile after it.
    // Without a full path the deletion is still tried, but that last call is skipped.
    bool named = path_topotentialname(path, name->s_name, full, 0) == 0;
    path_deletefile(name->s_name, path);
    if (named)
        interface_zovdb_removefile(full);
}

void snapshot_setembed(t_dictionary *d, long mode)
{
    // Mode 0 brings the content into the dictionary and marks it embedded; mode 1 moves it to the
    // file and clears the mark; mode 2 reads the content in but leaves the mark alone. Other modes
    // do nothing.
    if (!d || application_flags())
        return;
    char was = snapshot_getembed(d);
    auto read_in = [&] {
        // The reader holds a clone of d, so replacing entries in d does not disturb the reads. The
        // clones it returns are handed over to d.
        t_snapshotreader *r = snapshotreader_from_dictionary(d);
        if (!r)
            return;
        t_dictionary *payload = nullptr, *list = nullptr;
        snapshotreader_getpayload(r, &payload);
        snapshotreader_getlist(r, &list);
        if (payload)
            dictionary_appenddictionary(d, sym("snapshot"), reinterpret_cast<t_object *>(payload));
        if (list)
            dictionary_appenddictionary(d, sym("snapshotlist"), reinterpret_cast<t_object *>(list));
        snapshotreader_free(r);
    };
    if (mode == 0) {
        if (!was)
            read_in();
        dictionary_appendlong(d, sym("embed"), 1);
    } else if (mode == 1) {
        if (was) {
            // The content leaves the dictionary only once its file holds it,
            // and the dictionary then names that file.
            t_snapshotwriter *w = snapshotwriter_fromsnapshot(d);
            snapshotwriter_setembed(w, 0);
            bool written = snapshotwriter_writefilesnapshot(w) == 0;
            if (written) {
                dictionary_deleteentry(d, sym("fileref"));
                snapshot_append_fileref(d, w->name, w->file_name, w->file_path, w->origin,
                                        static_cast<long>(w->file_pos));
                dictionary_deleteentry(d, sym("snapshot"));
                dictionary_deleteentry(d, sym("snapshotlist"));
            }
            snapshotwriter_free(w);
            // After a failed write nothing in d has changed, neither the content nor the embed
            // mark.
            if (!written)
                return;
        }
        dictionary_appendlong(d, sym("embed"), 0);
    } else if (mode == 2) {
        read_in();
    }
}

void snapshot_ensurefilesnapshot(t_dictionary *d, t_symbol **filename, t_symbol **folder)
{
    if (filename)
        *filename = nullptr;
    if (folder)
        *folder = nullptr;
    // The out pointers stay null unless a new file was written, which is how a caller can tell. d
    // itself is not changed, so adding a fileref to it is left to the caller.
    if (!d || application_flags() || snapshot_fileexists(d))
        return;
    t_snapshotwriter *w = snapshotwriter_fromsnapshot(d);
    if (snapshotwriter_writefilesnapshot(w) == 0) {
        if (filename)
            *filename = w->file_name;
        if (folder)
            *folder = w->file_path;
    }
    snapshotwriter_free(w);
}

void snapshot_append_fileref(t_dictionary *d, t_symbol *name, t_symbol *filename, t_symbol *folder,
                             t_symbol *origin, long pos)
{
    if (!d || blank(filename))
        return;
    // The fileref is built apart and attached last, so a folder that cannot be resolved leaves d
    // without a half-made entry.
    t_dictionary *ref = dictionary_new();
    dictionary_appendsym(ref, sym("name"), name ? name : empty());
    dictionary_appendsym(ref, sym("filename"), filename);
    char conformed[k_pathmax] = "";
    if (!blank(folder))
        path_nameconform(folder->s_name, conformed, 0, 10);
    dictionary_appendstring(ref, sym("filepath"), conformed);
    dictionary_appendlong(ref, sym("filepos"), pos);
    short path = folder_id(folder);
    if (!path) {
        zovlogger_log(nullptr, ZOVLOG_LEVEL_ERROR, "snapshot_append_fileref: error getting path from %s", folder ? folder->s_name : "");
        object_free(ref);
        return;
    }
    if (t_symbol *id = snapshot_createfileid(filename->s_name, path, origin, pos); !blank(id))
        dictionary_appendsym(ref, sym("snapshotfileid"), id);
    dictionary_appenddictionary(d, sym("fileref"), reinterpret_cast<t_object *>(ref));
}

t_symbol *snapshot_createfileid(const char *filename, short path, t_symbol *origin, long pos)
{
    char full[k_pathmax] = "";
    if (!filename || path_topotentialname(path, filename, full, 0) != 0) {
        zovlogger_log(nullptr, ZOVLOG_LEVEL_ERROR, "snapshot_createfileid: error getting full path name");
        return empty();
    }
    // The id hashes the place, not the content: "/a/x.zovsnap" with origin "synth" and position 2
    // gives the text "/a/x.zovsnapsynth2". Saving over the file keeps the id, while moving or
    // renaming it gives another.
    std::string text = std::string(full) + (origin ? origin->s_name : "") + std::to_string(pos);
    char *digest = nullptr;
    if (md5_hash(text.data(), static_cast<long>(text.size()), &digest) != ERR_NONE || !digest)
        return empty();
    for (char *c = digest; *c; ++c)
        if (*c >= 'A' && *c <= 'F')
            *c = static_cast<char>(*c - 'A' + 'a');
    t_symbol *id = gensym(digest);
    sysmem_freeptr(digest);
    return id;
}

t_symbol *snapshot_snapshotfolder(void)
{
    // A project keeps its snapshots in the folder of their kind.
    if (t_object *project = zovcore_event_getproject(nullptr))
        if (auto kind = static_cast<short>(reinterpret_cast<t_ptr_int>(
                object_method(project, sym("getpathforfilekind"), sym("zovsnapshot")))))
            return folder_text(kind);
    // Without a project folder, "Snapshots" in the user folder is used and created when missing.
    // The desktop steps in if the creation fails or there is no user folder; with no folder at all
    // the result is empty.
    short user = path_userzovfolder();
    short folder = 0;
    if (user && path_getpath(user, "Snapshots", &folder) != 0) {
        short err = path_createfolder(user, "Snapshots", &folder);
        if (err) {
            object_error(nullptr, "could not create '%s' folder in the Zov folder (%i)", "Snapshots", err);
            folder = path_desktopfolder();
        }
    }
    if (!user)
        folder = path_desktopfolder();
    return folder ? folder_text(folder) : empty();
}

t_symbol *snapshot_newname(t_snapshotwriter *x)
{
    if (!x)
        return empty();
    t_symbol *folder = blank(x->file_path) ? snapshot_snapshotfolder() : x->file_path;
    // The name becomes a file name in that folder: no separators may lead
    // out of it.
    std::string base = x->name ? x->name->s_name : "";
    for (char &c : base)
        if (c == '/' || c == ':' || c == '\\')
            c = '_';
    // This path is built only to get the folder id; the names tried below come from base.
    std::string first = std::string(folder->s_name) + "/" + base + ".zovsnap";
    short path = 0;
    char name[k_pathmax] = "";
    if (blank(folder) || path_frompotentialpathname(first.c_str(), &path, name) != 0)
        return empty();
    std::string candidate = base + ".zovsnap";
    if (!file_exists_in(path, candidate))
        return gensym(candidate.c_str());
    time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    char date[32];
    // A taken name gets the local date and then a counter: "lead.zovsnap",
    // "lead_YYYYMMDD.zovsnap", "lead_YYYYMMDD_1.zovsnap" and so on until one is free. tm_year
    // counts from 1900 and tm_mon from 0, hence the two additions.
    snprintf(date, sizeof date, "%d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    std::string dated = base + "_" + date;
    candidate = dated + ".zovsnap";
    for (long n = 1; file_exists_in(path, candidate); ++n)
        candidate = dated + "_" + std::to_string(n) + ".zovsnap";
    return gensym(candidate.c_str());
}

long snapshot_userpathtofilename(t_symbol *given, t_symbol *name, t_symbol **filename, short *folder)
{
    char file[k_pathmax] = "";
    short path = 0;
    if (!blank(given)) {
        // A given path has to name a file, not just a folder, and is used without adding an
        // extension.
        if (path_frompotentialpathname(given->s_name, &path, file) != 0 || !*file)
            return -1;
    } else {
        std::string proposed = name ? name->s_name : "";
        // The last extension is replaced, so "lead.v2" is proposed as "lead.zovsnap". A dot at the
        // very start is no extension: ".lead" becomes ".lead.zovsnap".
        if (size_t dot = proposed.rfind('.'); dot != std::string::npos && dot > 0)
            proposed.resize(dot);
        proposed += ".zovsnap";
        snprintf(file, sizeof file, "%s", proposed.c_str());
        interface_saveas_promptset("Save Snapshot...");
        interface_saveas_setselectedtype(k_snapshot_type);
        interface_saveas_autoextension(true);
        uint32_t type = k_snapshot_type;
        if (interface_saveasdialog_extended(file, &path, &type, &k_snapshot_type, 1) != 0)
            return -1;
    }
    if (filename)
        *filename = gensym(file);
    if (folder)
        *folder = path;
    return 0;
}

// Builds a short description without the content: one tag for the snapshot and, under
// "snapshotlist", one for each entry that can be read. The caller owns the tag, which is null when
// d does not parse.
void snapshotlist_createmetatag(t_dictionary *d, t_dictionary **tag, const char *filename, short path, long pos)
{
    if (!tag)
        return;
    *tag = nullptr;
    t_snapshotreader *r = snapshotreader_from_dictionary(d);
    if (!r)
        return;
    auto make = [&](t_snapshotreader *e, long at) {
        t_dictionary *t = dictionary_new();
        dictionary_appendstring(t, sym("name"), e->name->s_name);
        dictionary_appendstring(t, sym("origin"), e->origin->s_name);
        dictionary_appendstring(t, sym("type"), e->type->s_name);
        dictionary_appendstring(t, sym("subtype"), e->subtype->s_name);
        // The position goes into the id: pos for the snapshot itself, the index for an entry of
        // its list. Entries with the same origin in one file therefore get different ids.
        t_symbol *id = snapshot_createfileid(filename, path, e->origin, at);
        dictionary_appendsym(t, sym("snapshotfileid"), id);
        dictionary_appendlong(t, sym("version"), e->version);
        dictionary_appendlong(t, sym("minorversion"), e->minor_version);
        return t;
    };
    *tag = make(r, pos);
    long count = 0;
    t_atom *entries = nullptr;
    if (r->list && dictionary_getatoms(r->list, sym("entries"), &count, &entries) == ERR_NONE && count > 0) {
        std::vector<t_atom> tags;
        for (long i = 0; i < count; ++i) {
            auto *entry = reinterpret_cast<t_dictionary *>(atom_getobj(entries + i));
            t_snapshotreader *e =
                entry && object_classname(entry) == sym("dictionary") ? snapshotreader_from_dictionary(entry) : nullptr;
            if (!e)
                continue;
            t_atom a;
            // The index counts skipped entries too: if the second entry is unreadable, the third
            // still gets position 2.
            atom_setobj(&a, make(e, i));
            tags.push_back(a);
            snapshotreader_free(e);
        }
        if (!tags.empty()) {
            dictionary_appendatoms(*tag, sym("snapshotlist"), static_cast<long>(tags.size()), tags.data());
            t_atom_long current = 0;
            if (dictionary_getlong(r->list, sym("current_snapshot"), &current) == ERR_NONE)
                dictionary_appendlong(*tag, sym("current_snapshot"), current);
        }
    }
    // The list and its entries belong to the reader, so it is freed only after their last use.
    snapshotreader_free(r);
}

}
