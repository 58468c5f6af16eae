// Reading device files block by block and building the device's patcher,
// frozen devices (whose patcher block is a whole collective) included.
#include "patcher/documents/zdev_loader.h"

#include "core/path/files/fileformat.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "zov/dispatch.h"
#include "zov/eventcontext.h"
#include "zov/fileusage.h"
#include "zov/json.h"
#include "zov/loader.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/xpcoll.h"

#include <cstring>
#include <string>

namespace {

// Reads the tagged blocks of a device file and turns the patcher block into a patcher or a parsed
// dictionary. loader_lowload_zdev opens a loading context, has loader_loadzdev_tohandle fetch the
// block, and passes its bytes with a prototype table to lowload_jpatcher_fromzdev_data. That
// function unpacks a collective when it finds one, asks the application about the saved version
// and then builds. The kind and the frozen mark go into the device info dictionary along the way,
// when there is one.
constexpr uint32_t fourcc(const char (&s)[5])
{
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
           uint32_t(uint8_t(s[3]));
}

constexpr uint32_t kAmpf = fourcc("ampf"), kPtch = fourcc("ptch"), kCollective = fourcc("zv@c");

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// The count goes in as the size wanted and comes back as the size read, so a short read at the end
// of the file is a failure too.
bool read_exactly(t_filehandle f, void *buf, t_ptr_uint size)
{
    t_ptr_uint count = size;
    return sysfile_read(f, &count, buf) == ERR_NONE && count == size;
}

// The first byte ends up highest, matching fourcc: the bytes of "ptch" give 0x70746368. The output
// is set only when all four bytes were read.
bool read_tag(t_filehandle f, uint32_t *tag)
{
    unsigned char b[4];
    if (!read_exactly(f, b, 4))
        return false;
    *tag = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
    return true;
}

// Lengths have the opposite byte order to tags: the bytes 10 01 00 00 (hex) give 0x110, or 272.
bool read_length(t_filehandle f, uint32_t *length)
{
    unsigned char b[4];
    if (!read_exactly(f, b, 4))
        return false;
    *length = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    return true;
}

// Bytes left after the file's position; a length past them is refused before
// anything is allocated.
bool fits(t_filehandle f, uint32_t length)
{
    t_ptr_uint pos = 0, eof = 0;
    // Refusing a position past the end keeps the unsigned subtraction below from wrapping round to
    // a huge remainder.
    if (sysfile_getpos(f, &pos) != ERR_NONE || sysfile_geteof(f, &eof) != ERR_NONE || pos > eof)
        return false;
    return length <= eof - pos;
}

bool known_kind(uint32_t kind)
{
    for (uint32_t k : {fourcc("aaaa"), fourcc("mmmm"), fourcc("iiii"), fourcc("nagg"), fourcc("natt")})
        if (kind == k)
            return true;
    return false;
}

t_dictionary *device_info()
{
    return reinterpret_cast<t_dictionary *>(fileutils_get_zdev_info());
}

// The kind is the block's first four bytes, in the byte order of a tag. A shorter block, an
// unlisted kind or a missing info dictionary records nothing.
void record_kind(t_handle block, uint32_t length)
{
    if (length < 4)
        return;
    const auto *b = reinterpret_cast<const unsigned char *>(*block);
    uint32_t kind = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
    if (t_dictionary *info = device_info(); info && known_kind(kind))
        dictionary_appendlong(info, sym("zdevtype"), kind);
}

t_atom_long number_or(t_dictionary *d, const char *key, t_atom_long fallback)
{
    // The fallback is returned explicitly on an error, whatever the failed lookup did to the
    // value.
    t_atom_long value = fallback;
    if (dictionary_getlong(d, sym(key), &value) != ERR_NONE)
        return fallback;
    return value;
}

// The application's verdict on the saved version: true when it refuses.
bool version_refused(const char *data, long length)
{
    // The data is a counted buffer, so the parser gets a terminated copy that stops at the first
    // zero byte. Text that doesn't parse, or has no "appversion", is not refused here and goes on
    // to the builder.
    std::string text(data, strnlen(data, static_cast<size_t>(length)));
    t_jsonreader *reader = jsonreader_new();
    if (!reader)
        return false;
    t_atom parsed;
    parsed.a_type = ATOM_NONE;
    parsed.a_w.w_obj = nullptr;
    bool refused = false;
    if (jsonreader_parse(reader, text.c_str(), &parsed) == ERR_NONE && parsed.a_type == ATOM_OBJECT &&
        parsed.a_w.w_obj) {
        auto *document = reinterpret_cast<t_dictionary *>(parsed.a_w.w_obj);
        t_object *patcher = nullptr, *version = nullptr;
        if (object_classname(document) == sym("dictionary") &&
            dictionary_getdictionary(document, sym("patcher"), &patcher) == ERR_NONE && patcher &&
            dictionary_getdictionary(reinterpret_cast<t_dictionary *>(patcher), sym("appversion"), &version) ==
                ERR_NONE &&
            version) {
            // Numbers missing from the saved version take the fallbacks: one with only major 8 is
            // asked about as 8, 1, 8. A non-null answer means refusal.
            auto *v = reinterpret_cast<t_dictionary *>(version);
            auto *app = static_cast<t_object *>(sym("zov")->s_thing);
            // An application without the check accepts every version.
            if (app && zgetfn(app, sym("checkpatcherversion")))
                refused = object_method(app, sym("checkpatcherversion"),
                                        reinterpret_cast<void *>(number_or(v, "major", 5)),
                                        reinterpret_cast<void *>(number_or(v, "minor", 1)),
                                        reinterpret_cast<void *>(number_or(v, "revision", 8))) != nullptr;
        }
        // Frees the whole parsed document; the patcher and version dictionaries were only looked
        // up inside it and need no release of their own.
        object_free(parsed.a_w.w_obj);
    }
    object_free(reader);
    return refused;
}

// The main document of a frozen device's collective, read whole.
bool read_main_entry(short vol, std::string *out)
{
    t_filehandle f = nullptr;
    if (xpcoll_openfile(nullptr, vol, &f, PATH_READ_PERM) != 0 || !f)
        return false;
    t_ptr_uint length = 0;
    sysfile_geteof(f, &length);
    out->assign(length, '\0');
    // An empty entry counts as read and gives an empty string.
    bool ok = length == 0 || read_exactly(f, out->data(), length);
    sysfile_close(f);
    return ok;
}

void store_data(t_hashtab *table, const char *key, void *value)
{
    // Flagged as data because the values are numbers, symbols or null in a pointer's place, not
    // objects for the table to free.
    hashtab_storeflags(table, sym(key), value, CONTAINER_FLAG_DATA);
}

} // namespace

extern "C" {

long loader_loadzdev_nextblock_oftype(t_filehandle f, uint32_t *tag, uint32_t *length, t_handle *h)
{
    // Cleared before the arguments are checked, so a failure leaves the caller with a null handle
    // and nothing to free.
    if (h)
        *h = nullptr;
    if (!f || !tag || !length || !h)
        return -1;
    uint32_t found = 0, size = 0;
    if (!read_tag(f, &found) || !read_length(f, &size))
        return -1;
    if (*tag) {
        // After a header the position is at the block's data, so moving on by its size reaches the
        // next header. A block at 0 with size 20 has its data at 8 and the next tag at 28. Each
        // pass consumes at least a header, so the loop ends at the latest when no header can be
        // read.
        while (found != *tag) {
            if (!fits(f, size) || sysfile_setpos(f, SYSFILE_FROMMARK, static_cast<t_ptr_int>(size)) != ERR_NONE)
                return -1;
            if (!read_tag(f, &found) || !read_length(f, &size))
                return -1;
        }
    }
    if (!fits(f, size))
        return -1;
    t_handle block = sysmem_newhandle(size);
    if (!block)
        return -1;
    // A block of length 0 is valid and gives an empty handle without a read.
    if (size && !read_exactly(f, *block, size)) {
        sysmem_freehandle(block);
        return -1;
    }
    *tag = found;
    *length = size;
    *h = block;
    return 0;
}

long loader_loadzdev_tohandle(const char *name, short path, t_handle *h)
{
    if (h)
        *h = nullptr;
    t_filehandle f = nullptr;
    if (!name || !h || path_opensysfile(name, path, &f, PATH_READ_PERM) != 0 || !f)
        return -1;
    uint32_t tag = kAmpf, length = 0;
    t_handle block = nullptr;
    // This block is wanted only for the device's kind and is freed at once. Its absence is not
    // reported by itself: the search for "ptch" decides the result.
    if (loader_loadzdev_nextblock_oftype(f, &tag, &length, &block) == 0) {
        record_kind(block, length);
        sysmem_freehandle(block);
    }
    // From where the first search ended: without "ampf" nothing is left.
    tag = kPtch;
    long err = loader_loadzdev_nextblock_oftype(f, &tag, &length, &block);
    sysfile_close(f);
    if (err)
        return -1;
    *h = block;
    return 0;
}

void loader_getpatcherdictionary_fromzdev(const char *name, short path, t_dictionary **d)
{
    if (!d)
        return;
    *d = nullptr;
    // No collective is unpacked on this road, so only a block of JSON text gives a dictionary.
    t_handle block = nullptr;
    if (loader_loadzdev_tohandle(name, path, &block) != 0)
        return;
    t_jsonreader *reader = jsonreader_new();
    if (reader) {
        t_atom parsed;
        parsed.a_type = ATOM_NONE;
        parsed.a_w.w_obj = nullptr;
        const char *text = *block;
        long size = static_cast<long>(sysmem_handlesize(block));
        // The length is passed along because the block is not known to end in a zero byte. A root
        // that is some other object is freed below, since the caller receives only dictionaries.
        if (jsonreader_parse_len(reader, text, size, &parsed) == ERR_NONE && parsed.a_type == ATOM_OBJECT &&
            parsed.a_w.w_obj && object_classname(parsed.a_w.w_obj) == sym("dictionary")) {
            *d = reinterpret_cast<t_dictionary *>(parsed.a_w.w_obj);
        } else {
            if (parsed.a_type == ATOM_OBJECT && parsed.a_w.w_obj)
                object_free(parsed.a_w.w_obj);
            char why[1024] = {0};
            // The message has to be fetched while the reader and the block still exist; both are
            // freed below.
            jsonreader_errorstring(reader, text, why);
            error("error parsing patcher file %s", name ? name : "");
            error("%s", why);
        }
        object_free(reader);
    }
    sysmem_freehandle(block);
}

void *lowload_jpatcher_fromzdev_data(t_symbol *name, const char *data, long length, t_hashtab *table)
{
    const char *filename = name ? name->s_name : "";
    t_xpcoll *collective = nullptr;
    short vol = 0;
    std::string main;
    uint32_t type = 0;
    if (data && length > 0 && fileformat_sniffdata(data, uint64_t(length), &type, nullptr, 0) &&
        type == kCollective) {
        // The collective goes on reading its file after this call, while the caller's bytes may be
        // gone by then, so it gets a copy of its own.
        t_handle copy = sysmem_newhandle(static_cast<t_ptr_size>(length));
        if (!copy)
            return nullptr;
        std::memcpy(*copy, data, static_cast<size_t>(length));
        t_filehandle f = nullptr;
        // Once the open succeeds the file owns the copy, and closing the file releases it. Only
        // when the open fails must the handle be freed here.
        if (sysfile_openhandle(copy, SYSFILE_OWN_HANDLE, &f) != ERR_NONE || !f) {
            sysmem_freehandle(copy);
            return nullptr;
        }
        collective = xpcoll_opensysfile(filename, kCollective, f, 0, 0, nullptr);
        if (!collective) {
            sysfile_close(f);
            return nullptr;
        }
        // Held until the patcher is built; each way out below gives this reference back.
        xpcoll_reference(collective);
        vol = xpcoll_getvol(collective);
        // The collective keeps its own file: the patcher's boxes read it.
        if (!read_main_entry(vol, &main)) {
            xpcoll_dereference(collective);
            return nullptr;
        }
        // From here on the data points into the string, which is declared at function level so
        // that it lasts through the build.
        data = main.data();
        length = static_cast<long>(main.size());
    }
    // Runs after unpacking, so a frozen device is judged by its main document. A refusal leaves
    // the prototype table and the frozen mark untouched.
    if (data && length > 0 && version_refused(data, length)) {
        if (collective)
            xpcoll_dereference(collective);
        return nullptr;
    }

    // A table is made only when the caller gave none, and only that one is freed at the end. If it
    // can't be made, the build goes on without a prototype.
    t_hashtab *own = table ? nullptr : hashtab_new(0);
    t_hashtab *prototype = table ? table : own;
    // The volume stays 0 for plain JSON, which therefore gets no "vol" entry.
    if (prototype && vol)
        store_data(prototype, "vol", reinterpret_cast<void *>(static_cast<t_ptr_int>(vol)));
    if (prototype && collective)
        hashtab_storeflags(prototype, sym("collective"), collective, CONTAINER_FLAG_REF);
    if (t_dictionary *info = device_info(); info && collective) {
        dictionary_appendobject_flags(info, sym("collective"), reinterpret_cast<t_object *>(collective),
                                      CONTAINER_FLAG_REF);
        dictionary_appendlong(info, sym("frozen"), 1);
    }

    loader_device_cache_begin();
    // The earlier prototype is put back after the build, so a device loaded while another is
    // loading doesn't lose the outer one's table.
    t_object *previous = jpatcher_setnextobexprototype(reinterpret_cast<t_object *>(prototype));
    void *patcher = lowload_jpatcher_frombuffer(data, length);
    jpatcher_setnextobexprototype(previous);
    jpatcher_bulk_load_end();

    if (collective)
        xpcoll_dereference(collective);
    // Freed only now, because this table was the current prototype until the earlier one was
    // restored.
    if (own)
        object_free(own);
    return patcher;
}

}

void *loader_lowload_zdev(const char *name, short path)
{
    t_dictionary *info = dictionary_new();
    if (!info)
        return nullptr;
    dictionary_appendsym(info, sym("name"), sym(name));
    // The info dictionary is the context's subject, so it has to live until the context ends; that
    // is why it is freed last.
    eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, EVENTCONTEXT_VARIANT_ZDEV, 0, reinterpret_cast<t_object *>(info));
    void *patcher = nullptr;
    t_handle block = nullptr;
    if (loader_loadzdev_tohandle(name, path, &block) == 0) {
        t_hashtab *table = hashtab_new(0);
        if (table) {
            // These entries reach the patcher through the prototype table: the folder as a number,
            // the file name as a symbol, and one key with a null value.
            store_data(table, "###pluginvol###", reinterpret_cast<void *>(static_cast<t_ptr_int>(path)));
            store_data(table, "###pluginfilename###", sym(name));
            store_data(table, "##attributedefiner##", nullptr);
            patcher = lowload_jpatcher_fromzdev_data(sym(name), *block,
                                                     static_cast<long>(sysmem_handlesize(block)), table);
            object_free(table);
        }
        // The builder only borrows the block's bytes, so the handle is freed after it returns,
        // whether or not a patcher came out.
        sysmem_freehandle(block);
    }
    eventcontext_end();
    object_free(info);
    return patcher;
}
