// The file browser's actions on snippet files. Factory snippets are never
// changed: editing or opening one works on a copy in the user's folder.
#include "ui/editing/snippets/patcher_snippets.h"

#include "zov/db.h"
#include "ui/editing/snippets/snippets.h"
#include "core/object/interfaces/zovdb_interface.h"
#include "zov/atom.h"
#include "zov/charset.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/loader.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

// The file database is the application's: without it nothing is found.
#pragma weak zovdb_query_bound
#pragma weak db_result_numrecords
#pragma weak db_result_string

namespace {

// Carries out what the file browser asks of a snippet file and tells it how that went. A request
// dictionary holds a "snippet" record; the record's id or name is looked up in the file database,
// which yields a file name and folder, and the action then works on that file. Edit and duplicate
// write the resulting id back into the record, which travels to the browser inside the same
// request. Edit and delete also keep the database in step with the files they write or remove. The
// last functions open a browser window with a search for one snippet.
t_symbol *S(const char *s)
{
    return gensym(s);
}

constexpr char k_extension[] = ".zovsnip";
constexpr uint32_t k_snippet_type = ('z' << 24) | ('S' << 16) | ('n' << 8) | 'p';

// snippet_locate reads these columns by position, file name first and folder second, so both
// queries have to select them in this order.
constexpr char k_by_id[] = "SELECT _filename, _path FROM _things WHERE _kind = 'snippetfile' AND _status = '' AND _id = ?";
constexpr char k_by_name[] =
    "SELECT _filename, _path FROM _things WHERE _kind = 'snippetfile' AND _status = '' AND _name = ?";
constexpr char k_file_of_id[] = "SELECT _filename FROM _things WHERE _id = ?";

t_object *file_browser()
{
    return static_cast<t_object *>(object_findregistered(S("nobox"), S("filebrowser")));
}

void bring_to_front()
{
    if (auto *app = static_cast<t_object *>(S("zov")->s_thing))
        object_method(app, S("bringalltofront"));
}

// A missing dictionary, key or string gives an empty text. The result is a copy, so it stays valid
// when the entry is replaced afterwards.
std::string text_of(t_dictionary *d, const char *key)
{
    const char *text = nullptr;
    return d && dictionary_getstring(d, S(key), &text) == ERR_NONE && text ? text : "";
}

// Passes a null dictionary on as null, so calls can be nested without a test between them. The
// result belongs to its parent and is not freed by the callers.
t_dictionary *sub(t_dictionary *d, const char *key)
{
    t_object *o = nullptr;
    return d && dictionary_getdictionary(d, S(key), &o) == ERR_NONE ? reinterpret_cast<t_dictionary *>(o) : nullptr;
}

// "Beat.zovsnip" gives "Beat"; a name without the suffix, or with it in other letter case, comes
// back whole.
std::string without_extension(const std::string &file)
{
    const size_t n = sizeof k_extension - 1;
    return file.size() >= n && file.compare(file.size() - n, n, k_extension) == 0 ? file.substr(0, file.size() - n)
                                                                                : file;
}

// A name becomes a file name in a folder: a separator or a dot name would
// leave it.
bool usable_name(const std::string &name)
{
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

std::string full_name(const char *file, short path)
{
    char full[MAX_PATH_CHARS];
    return path_topathname(path, file, full) == 0 ? full : "";
}

// A located and read snippet file: its name, folder and document.
struct snippet_file {
    // The size has to match the 512 that snippet_locate writes up to.
    char name[512] = "";
    short path = 0;
    t_dictionary *doc = nullptr;

    // Owns doc, so the early returns of the actions need no cleanup of their own. A copy of the
    // struct would free the document twice.
    ~snippet_file()
    {
        if (doc)
            object_free(doc);
    }
    // snippet_locate answers 0 for a query that finds nothing, hence the extra tests of folder and
    // name.
    bool locate(t_dictionary *record) { return snippet_locate(record, name, &path) == 0 && path && name[0]; }
    bool read(t_dictionary *record) { return locate(record) && dictionary_read(name, path, &doc) == ERR_NONE && doc; }
};

// Changes the document in memory, writes it, and only then removes the old file, so a failed write
// does not cost the user the original. Keys missing from the request leave the document's values
// as they are.
long snippet_edit(t_dictionary *request, t_dictionary *record)
{
    snippet_file f;
    t_dictionary *patcher = nullptr;
    if (!f.read(record) || !(patcher = sub(f.doc, "patcher")))
        return -1;
    short target = f.path;
    if (snippet_pathisreadonly(f.path) && !(target = snippet_makeuserfolder()))
        return -1;
    std::string file = f.name;
    const std::string wanted = text_of(request, "name");
    t_dictionary *info = sub(patcher, "snippetinfo");
    // The request carries names without the suffix, so the file's own is stripped before
    // comparing. An empty or unchanged name means no renaming.
    if (!wanted.empty() && wanted != without_extension(f.name)) {
        if (!usable_name(wanted))
            return -1;
        char used[512];
        snippet_verify_filename(wanted.c_str(), used, target);
        // The name actually used can differ from the one asked for; the record is told, so that
        // the browser learns of it.
        if (wanted != used)
            dictionary_appendstring(record, S("name"), used);
        if (info)
            dictionary_appendstring(info, S("name"), used);
        file = std::string(used) + k_extension;
    }
    if (info) {
        for (const char *key : {"tags", "description"})
            if (dictionary_hasentry(request, S(key))) {
                const std::string value = text_of(request, key);
                dictionary_appendstring(info, S(key), value.c_str());
                dictionary_appendstring(patcher, S(key), value.c_str());
            }
        if (dictionary_hasentry(request, S("type")))
            dictionary_appendstring(info, S("type"), text_of(request, "type").c_str());
    }
    if (dictionary_write(f.doc, file.c_str(), target) != ERR_NONE)
        return -1;
    // Only the file read is replaced: a user file that happens to have the
    // old name of a factory snippet is someone else's.
    if (file != f.name && target == f.path) {
        // The database entry is removed by full path, which is worked out before the file goes.
        const std::string old = full_name(f.name, f.path);
        path_deletefile(f.name, f.path);
        interface_zovdb_removefile(old.c_str());
    }
    t_atom_long id = 0;
    // A file that is written but not registered still counts as success, with id 0. snippet_locate
    // takes 0 as no id and goes by the record's name instead.
    if (interface_zovdb_addfile(full_name(file.c_str(), target).c_str(), &id) != 0)
        id = 0;
    dictionary_appendlong(record, S("id"), id);
    return 0;
}

// Needs the file's place but not its contents, so the document is not read here. A factory file is
// first copied to the user's folder under a name from snippet_verify_filename, and the copy is
// what opens.
long snippet_open(t_dictionary *record)
{
    snippet_file f;
    if (!f.locate(record))
        return -1;
    std::string file = f.name;
    short path = f.path;
    if (snippet_pathisreadonly(f.path)) {
        if (!(path = snippet_makeuserfolder()))
            return -1;
        char used[512];
        snippet_verify_filename(without_extension(f.name).c_str(), used, path);
        file = std::string(used) + k_extension;
        if (path_copyfile(f.path, f.name, path, file.c_str()) != 0)
            return -1;
    }
    auto *opened = static_cast<t_object *>(fileload_type(file.c_str(), path, k_snippet_type));
    if (!opened)
        return -1;
    object_method(opened, S("vis"));
    bring_to_front();
    return 0;
}

// A null action becomes an empty name and ends as unknown, with -1.
long act(t_symbol *action, t_dictionary *request, t_dictionary *record)
{
    const std::string a = action ? action->s_name : "";
    if (a == "snippet_edit")
        return snippet_edit(request, record);
    if (a == "snippet_open")
        return snippet_open(record);
    if (a == "snippet_copy")
        return snippet_copy_frombrowser(record);
    if (a == "snippet_duplicate")
        return snippet_duplicate_frombrowser(record);
    if (a == "snippet_delete")
        return snippet_delete_frombrowser(record);
    cpost("snippet_action_frombrowser: unknown action\n");
    return -1;
}

} // namespace

extern "C" {

// Both outputs are cleared before the lookup, so a caller can tell an empty answer by them.
// filename must have room for 512 characters.
long snippet_locate(t_dictionary *snippet, char *filename, short *path)
{
    if (!snippet || !filename || !path)
        return -1;
    filename[0] = 0;
    *path = 0;
    t_atom_long id = 0;
    dictionary_getlong(snippet, S("id"), &id);
    std::string value;
    const char *sql = nullptr;
    // A nonzero id wins over the name, and with neither there is nothing to ask for. The value is
    // bound to the query, not pasted into it, so a quote in a name cannot change the statement.
    if (id != 0) {
        value = std::to_string(id);
        sql = k_by_id;
    } else if (dictionary_hasentry(snippet, S("name"))) {
        value = text_of(snippet, "name");
        sql = k_by_name;
    } else {
        return -1;
    }
    const char *values[] = {value.c_str()};
    t_db_result *r = nullptr;
    // The function is a weak symbol, null in a program without the database, so it has to be
    // tested before the call.
    if (!zovdb_query_bound || zovdb_query_bound(&r, sql, 1, values) != 0)
        return -1;
    long err = 0;
    if (db_result_numrecords(r) > 0) {
        const char *file = db_result_string(r, 0, 0);
        const char *folder = db_result_string(r, 0, 1);
        char rest[MAX_PATH_CHARS];
        short found = 0;
        // A record whose folder no longer resolves is an error, unlike a query without records.
        if (!file || !folder || path_frompathname(folder, &found, rest) != 0 || !found) {
            err = -1;
        } else {
            std::snprintf(filename, 512, "%s", file);
            *path = found;
        }
    }
    object_free(r);
    return err;
}

bool snippet_pathisreadonly(short path)
{
    const short user = snippet_userfolder();
    // With no "Snippets" folder every path counts as read-only: edit and open then make the
    // folder, while delete refuses.
    return !user || !path_inpath(path, user);
}

bool snippet_exists_forobjectname(t_symbol *classname)
{
    if (!classname)
        return false;
    // The record has a name and no id, which sends snippet_locate to the query by name.
    t_dictionary *record = dictionary_new();
    dictionary_appendstring(record, S("name"), (std::string(classname->s_name) + " Example").c_str());
    char name[512];
    short path = 0;
    const bool found = snippet_locate(record, name, &path) == 0 && path;
    object_free(record);
    return found;
}

long snippet_copy_frombrowser(t_dictionary *snippet)
{
    snippet_file f;
    // A file without a "patcher" is refused before the clipboard is touched.
    if (!f.read(snippet) || !sub(f.doc, "patcher"))
        return -1;
    auto *clip = static_cast<t_object *>(object_new(S("nobox"), S("clipboard")));
    if (!clip)
        return -1;
    object_method(clip, S("fromdictionary"), f.doc);
    object_free(clip);
    bring_to_front();
    return 0;
}

long snippet_duplicate_frombrowser(t_dictionary *snippet)
{
    snippet_file f;
    t_dictionary *info = nullptr;
    if (!f.read(snippet) || !(info = sub(sub(f.doc, "patcher"), "snippetinfo")) ||
        !dictionary_hasentry(info, S("name")))
        return -1;
    std::string name = text_of(info, "name");
    // Tests the start of the name alone, so duplicating "Copy of Beat" does not give "Copy of Copy
    // of Beat".
    if (name.rfind("Copy of ", 0) != 0)
        name = "Copy of " + name;
    snippet_cut(name, 511);
    dictionary_appendstring(info, S("name"), name.c_str());
    // The info keeps its name; only the file's is made free.
    const t_atom_long id = snippet_save_underfreename(f.doc, name.c_str(), nullptr);
    if (id <= 0)
        return -1;
    // From here on the record stands for the duplicate, not for the file it was made from.
    dictionary_appendlong(snippet, S("id"), id);
    return 0;
}

long snippet_delete_frombrowser(t_dictionary *snippet)
{
    snippet_file f;
    if (!f.locate(snippet) || snippet_pathisreadonly(f.path))
        return -1;
    const std::string full = full_name(f.name, f.path);
    path_deletefile(f.name, f.path);
    interface_zovdb_removefile(full.c_str());
    return 0;
}

// An argument that is no dictionary is dropped without an answer, as there is nowhere to put
// "error". A request without a "snippet" record gets -1.
void snippet_action_frombrowser(t_object *, t_symbol *action, long argc, t_atom *argv)
{
    auto *o = argc > 0 && argv ? static_cast<t_object *>(atom_getobj(argv)) : nullptr;
    if (!o || object_classname(o) != S("dictionary"))
        return;
    auto *request = reinterpret_cast<t_dictionary *>(o);
    t_dictionary *record = sub(request, "snippet");
    const long result = record ? act(action, request, record) : -1;
    dictionary_appendlong(request, S("error"), result);
    // The callback gets the same request back, now with its "error" and any changes to the record.
    // Without a registered browser the action has still been done.
    if (t_object *browser = file_browser()) {
        t_atom a[2];
        atom_setsym(a, action);
        atom_setobj(a + 1, request);
        object_method_typed(browser, S("snippet_callback"), 2, a, nullptr);
    }
}

void snippet_showbrowserforname(const char *filename)
{
    if (!file_browser() || !filename)
        return;
    std::string name = filename;
    if (name.size() > 511)
        name.resize(511);
    const size_t at = name.find(k_extension);
    if (at != std::string::npos)
        name.resize(at);
    // A name with a space is quoted to stay one search term: My Beat is searched as "My Beat".
    const bool quote = name.find(' ') != std::string::npos;
    const std::string search =
        std::string("factory:false kind:snippet ") + (quote ? "\"" : "") + name + (quote ? "\"" : "");
    // Encoding can turn one byte into three, as a space into %20, and one more is for the
    // terminator: 31 characters need 94.
    std::string encoded(search.size() * 3 + 1, '\0');
    if (charset_urlencode(search.c_str(), encoded.data()) != ERR_NONE)
        return;
    // Going through c_str drops the unused rest of the buffer, which would otherwise end up in the
    // route.
    const std::string route = "#/browse/" + std::string(encoded.c_str());
    t_atom a[2];
    atom_setsym(a, S(route.c_str()));
    atom_setsym(a + 1, S("file"));
    if (auto *browser = static_cast<t_object *>(object_new_typed(S("nobox"), S("unibrowser"), 2, a)))
        (void)browser; // the browser window keeps itself
}

void snippet_showbrowserforid(t_atom_long id)
{
    const std::string value = std::to_string(id);
    const char *values[] = {value.c_str()};
    t_db_result *r = nullptr;
    if (!zovdb_query_bound || zovdb_query_bound(&r, k_file_of_id, 1, values) != 0)
        return;
    // The file name is read from the result, so the result is freed after the browser call.
    if (db_result_numrecords(r) > 0)
        if (const char *file = db_result_string(r, 0, 0))
            snippet_showbrowserforname(file);
    object_free(r);
}

void *snippet_getpathcache(void)
{
    return nullptr;
}

long patcherview_savesnippetwithname(t_object *, t_symbol *)
{
    return -1;
}

}
