/*
 * Queues newly indexed files and later, on a harvest pass, reads details out of each one and
 * writes them to its database row. Scheduling copies a record into a request and wakes the worker;
 * a pass takes the queued requests and runs each in its own transaction. The file's type code, or
 * failing that its file kind, picks a reader, and most readers hand back a dictionary that is
 * stored as JSON in _things. Plug-in and device readers also update _search directly, under the
 * same row id. One sound reader object is shared by the whole pass.
 */
#include "database/index/zovdb_metadata.h"

#include "database/index/zovdb.h"
#include "database/index/zovdb_config.h"
#include "database/index/zovdb_harvest_json.h"
#include "parameters/snapshot/snapshot_file.h"
#include "patcher/documents/zdev_loader.h"
#include "core/path/files/fileformat.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/fileformat.h"
#include "zov/json.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysfile.h"
#include "zov/sysmem.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Packs four characters into one integer, first character highest, so "anno" becomes 0x616E6E6F.
// The array of 5 makes any literal that isn't four characters plus its terminator fail to compile.
// The unsigned char casts keep a character above 127 from sign-extending over the higher bytes.
constexpr uint32_t code(const char (&t)[5])
{
    return static_cast<uint32_t>(static_cast<unsigned char>(t[0])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(t[1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(t[2])) << 8 | static_cast<unsigned char>(t[3]);
}

// Frees the dictionary on every return path of a reader. Keep it as a local and never copy it,
// since both copies would free the same pointer.
struct owned_dictionary {
    t_dictionary *d = nullptr;
    ~owned_dictionary()
    {
        if (d)
            object_free(d);
    }
};

// The value and the row id are bound, but the column name is pasted into the statement, so pass
// only literals for it.
void set_search(const char *column, const char *value, t_atom_long row_id)
{
    const std::string id = std::to_string(static_cast<long long>(row_id));
    const std::string sql = std::string("UPDATE _search SET ") + column + " = ? WHERE docid = ?";
    const char *values[] = {value, id.c_str()};
    zovdb_query_bound_nofb(nullptr, sql.c_str(), 2, values);
}

// A case-sensitive substring test: "Fx|Generator" gives "instrument", while "synth" or an empty
// category gives "effect".
const char *category_word(const char *category)
{
    for (const char *word : {"Synth", "Generator", "Instrument"})
        if (std::strstr(category, word))
            return "instrument";
    return "effect";
}

// Answers a new dictionary the caller must free, or null when the file can't be read or has
// neither field; in that case _filtertext is left alone too.
t_dictionary *plugin_info(const zovdb_metadata_request &r)
{
    owned_dictionary read;
    if (dictionary_read(r.filename, r.path, &read.d) != ERR_NONE || !read.d)
        return nullptr;
    const char *manufacturer = zovdb_dictionary_text(read.d, "manu_name");
    const char *category = zovdb_dictionary_text(read.d, "category");
    if (!manufacturer && !category)
        return nullptr;
    t_dictionary *meta = dictionary_new();
    if (manufacturer)
        dictionary_appendsym(meta, gensym("manufacturer"), gensym(manufacturer));
    const char *word = category ? category_word(category) : "";
    if (category)
        dictionary_appendsym(meta, gensym("category"), gensym(word));
    // Category word and maker are joined by a space only when both exist: "instrument Acme", or
    // just "effect" or "Acme".
    std::string filter = word;
    if (category && manufacturer)
        filter += ' ';
    filter += manufacturer ? manufacturer : "";
    set_search("_filtertext", filter.c_str(), r.row_id);
    return meta;
}

// Takes the name of the enclosing folder as the manufacturer, without opening the file.
t_dictionary *plugin_folder(const zovdb_metadata_request &r)
{
    char folder[MAX_PATH_CHARS] = "";
    char last[MAX_PATH_CHARS] = "";
    if (path_topathname(r.path, "", folder) != 0)
        return nullptr;
    path_lastname(folder, last);
    // A folder such as "VST3" is a general plug-in folder, not a maker, so nothing is recorded for
    // it.
    if (std::strncmp(last, "VST", 3) == 0)
        return nullptr;
    t_dictionary *meta = dictionary_new();
    dictionary_appendsym(meta, gensym("manufacturer"), gensym(last));
    set_search("_filtertext", last, r.row_id);
    return meta;
}

t_dictionary *snapshot(const zovdb_metadata_request &r)
{
    owned_dictionary read;
    if (dictionary_read(r.filename, r.path, &read.d) != ERR_NONE || !read.d)
        return nullptr;
    t_dictionary *meta = nullptr;
    snapshotlist_createmetatag(read.d, &meta, r.filename, r.path, -1);
    return meta;
}

// An empty type counts as a missing one, so the row's _meta stays as it was.
t_dictionary *snippet(const zovdb_metadata_request &r)
{
    owned_dictionary read;
    if (dictionary_read(r.filename, r.path, &read.d) != ERR_NONE || !read.d)
        return nullptr;
    const char *type = zovdb_dictionary_text(zovdb_dictionary_dictionary(zovdb_dictionary_dictionary(read.d, "patcher"), "snippetinfo"), "type");
    if (!type || !type[0])
        return nullptr;
    t_dictionary *meta = dictionary_new();
    dictionary_appendsym(meta, gensym("type"), gensym(type));
    return meta;
}

// Answers nothing because it writes the text itself, to _things by _id and to _search by docid;
// both take the same row id.
void device_description(const zovdb_metadata_request &r)
{
    t_filehandle f = nullptr;
    if (path_opensysfile(r.filename, r.path, &f, 1) != 0 || !f)
        return;
    uint32_t tag = code("anno"), length = 0;
    t_handle h = nullptr;
    if (loader_loadzdev_nextblock_oftype(f, &tag, &length, &h) == 0 && h) {
        if (*h) {
            // Built from the block's length, so the block needs no terminating zero.
            const std::string text(*h, length);
            const std::string id = std::to_string(static_cast<long long>(r.row_id));
            const char *values[] = {text.c_str(), id.c_str()};
            zovdb_query_bound_nofb(nullptr, "UPDATE _things SET _desc = ? WHERE _id = ?", 2, values);
            set_search("_desc", text.c_str(), r.row_id);
        }
        sysmem_freehandle(h);
    }
    sysfile_close(f);
}

// Calls a method by name and reads its pointer-sized result as an integer. Unused arguments go
// along as null.
long call_long(void *x, const char *selector, void *a = nullptr, void *b = nullptr, void *c = nullptr,
               void *d = nullptr)
{
    return static_cast<long>(reinterpret_cast<t_ptr_int>(object_method(x, gensym(selector), a, b, c, d)));
}

void *as_arg(t_ptr_int v)
{
    return reinterpret_cast<void *>(v);
}

// The reader is created at the first audio file and handed back through the reference for later
// requests to reuse; the harvest pass frees it.
t_dictionary *sound(const zovdb_metadata_request &r, t_object *&reader)
{
    if (!reader)
        reader = static_cast<t_object *>(object_new(gensym("nobox"), gensym("jsoundfile")));
    if (!reader)
        return nullptr;
    // The method arguments are plain void pointers, so the const file name is copied to a writable
    // buffer, cut at 511 characters.
    char name[512];
    std::snprintf(name, sizeof name, "%s", r.filename);
    if (call_long(reader, "open", as_arg(r.path), name, as_arg(0), as_arg(0)) != 0)
        return nullptr;
    const long rate = call_long(reader, "getsr");
    const long format = call_long(reader, "getformat");
    const long length = call_long(reader, "getlength");
    const long channels = call_long(reader, "getchannelcount");
    // Milliseconds: a length of 88200 at a rate of 44100 gives 2000.00. A rate of 0 gives 0.0
    // instead of a division by zero.
    const double duration = rate ? static_cast<double>(length) * 1000.0 / static_cast<double>(rate) : 0.0;
    char type[8] = "";
    fileformat_typetostring(static_cast<uint32_t>(format), type);
    return dictionary_sprintf("@duration %.2f @channels %ld @format %s @sr %ld", duration, channels, type, rate);
}

// Leaves the row untouched if the dictionary can't be turned into text. The caller keeps ownership
// of meta.
void store_meta(t_dictionary *meta, t_atom_long row_id)
{
    t_jsonwriter *w = jsonwriter_new();
    t_handle text = nullptr;
    if (jsonwriter_writedictionary(w, meta) == ERR_NONE && jsonwriter_getoutput(w, &text) == ERR_NONE && text) {
        // Collapsed with its single quotes doubled: the text stands inside
        // the statement's quotes.
        char *collapsed = zovdb_collapsejsonstring(*text);
        const std::string sql = std::string("UPDATE _things SET _meta = '") + collapsed +
                                "' WHERE _id = " + std::to_string(static_cast<long long>(row_id));
        zovdb_query_direct_nofb(nullptr, sql.c_str());
        sysmem_freeptr(collapsed);
    }
    object_free(w);
}

// The type code decides first; the file kind is looked up only when no code matches. Whatever
// dictionary a reader answers is owned here, and is freed once stored. A null means there is no
// _meta to write.
void harvest_one(const zovdb_metadata_request &r, t_object *&reader)
{
    t_dictionary *meta = nullptr;
    if (r.type == code("AUin") || r.type == code("a3in") || r.type == code("aPin")) {
        meta = plugin_info(r);
    } else if (r.type == code("aPcs")) {
        meta = plugin_folder(r);
    } else if (r.type == code("zv@s")) {
        meta = snapshot(r);
    } else {
        t_symbol *kind = nullptr;
        filekind_getname(r.filename, r.path, &kind);
        const char *k = kind ? kind->s_name : "";
        if (std::strcmp(k, "snippetfile") == 0)
            meta = snippet(r);
        else if (std::strcmp(k, "zovfordova") == 0)
            device_description(r);
        else if (std::strcmp(k, "audiofile") == 0)
            meta = sound(r, reader);
    }
    if (meta) {
        store_meta(meta, r.row_id);
        object_free(meta);
    }
}

} // namespace

extern "C" {

// Copies everything it needs, so the record may go away after the call. The request is appended
// before the wake, so that the worker finds it when it looks.
void zovdb_metadata_schedule(const zovdb_insert_record *record)
{
    if (!zovdb_gate() || !record || !record->filename)
        return;
    zovdb_metadata_request r{};
    std::snprintf(r.filename, sizeof r.filename, "%s", record->filename);
    r.path = record->path;
    r.type = record->type;
    r.row_id = record->row_id;
    zovdb_metadata_queue_append(r);
    zovdb_worker_wake();
}

// Answers 1 once it has taken a batch, even if it stops early, and 0 when the gate is closed, the
// database is being freed or nothing was queued.
long zovdb_metadata_harvest_thread(void)
{
    if (!zovdb_gate())
        return 0;
    std::vector<zovdb_metadata_request> queue;
    zovdb_metadata_queue_take(queue);
    if (zovdb_flags().freeing || queue.empty())
        return 0;
    t_object *reader = nullptr;
    for (const zovdb_metadata_request &r : queue) {
        // Tested between requests and before the transaction opens, so a stop never leaves one
        // open or cuts a request in half.
        if (zovdb_flags().kill_worker & 1)
            break;
        // One transaction per request keeps its updates to _things and _search together.
        zovdb_transaction_start();
        harvest_one(r, reader);
        zovdb_transaction_end();
    }
    if (reader)
        object_free(reader);
    return 1;
}

}
