// The other text forms of a dictionary: the listing, the console dump,
// attribute syntax, JSON strings and files, the clipboard and YAML files.
#include "core/containers/dictionary.h"

#include "core/object/messages/dispatch.h"
#include "core/path/paths/path_replacefile.h"
#include "core/path/paths/pathobject.h"
#include "core/sched/system/sysfile_text.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr_args.h"
#include "zov/common_symbols.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/json.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysfile.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

using namespace zov_dictionary;

namespace {

// Rows are formatted on the stack with snprintf, so a longer row is cut at 2047 characters and
// still terminated. Each nested level of a dump keeps its own row buffer while it recurses.
constexpr size_t kRowSize = 2048;               // a posted row, terminator included
// Longer text is cut at 4095 characters and is not a failure: vsnprintf then returns the full
// length it wanted, which is not negative.
constexpr size_t kFormatSize = 4096;            // dictionary_sprintf's text, terminator included

// Dictionaries being written, outermost first: one that holds itself,
// however deeply, is not entered again.
using ancestry = std::vector<t_dictionary *>;

// The search covers the ancestors of the dictionary now being written, not everything written
// before. Callers push a dictionary on the way in and pop it on the way out, so one held under two
// sibling keys is written twice, while one that contains itself is cut off at the inner
// occurrence.
bool entered(const ancestry &path, t_dictionary *d)
{
    return std::find(path.begin(), path.end(), d) != path.end();
}

t_dictionary *dictionary_in(const t_atom *a)
{
    return static_cast<t_dictionary *>(object_of_class(a, _sym_dictionary));
}

// Returns a terminated copy in sysmem memory, which passes to the caller, or null when the
// allocation fails. The extra byte is for the terminator, so a length of 0 still asks for one
// byte.
char *copy_text(const char *text, size_t length)
{
    auto *out = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(length + 1)));
    if (!out)
        return nullptr;
    std::memcpy(out, text, length);
    out[length] = 0;
    return out;
}

// Listing. Entries end with a carriage return, turned into line feeds at
// the end, so that the trailing ones can go.

void list_dictionary(std::string &out, t_dictionary *d, size_t depth, ancestry &path)
{
    // Pushed before the values are walked, so that a value leading back here finds d on the path.
    // The pop at the end must match it, or later siblings would be taken for ancestors.
    path.push_back(d);
    // Held until the keys are freed: av below points into the dictionary's own storage, so the
    // entries must stay put while their text is taken.
    dictionary_transaction_lock(d);
    long count = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(d, &count, &keys);
    // With a = 1 and b holding a dictionary with c = 2, the loop builds "a: 1", then "b: ", then
    // "c: 2" indented by three spaces, each closed by one carriage return.
    for (long i = 0; i < count; ++i) {
        out.append(3 * depth, ' ');
        out += keys[i]->s_name;
        out += ": ";
        long ac = 0;
        t_atom *av = nullptr;
        t_dictionary_entry *e = find_entry(d, keys[i]);
        // A memory block has no text, and must not be asked for a class.
        if (!e || entry_is_block(e) || dictionary_getatoms_ext(d, keys[i], 0, &ac, &av) != ERR_NONE || ac <= 0) {
            // The key is still listed with nothing after the colon, so a block or an empty atom
            // array remains visible in the text.
            out += '\r';
            continue;
        }
        // Remembers whether the last atom was a dictionary. Its listing has already ended the
        // line, and one more carriage return would leave a blank one.
        bool ended_in_dictionary = false;
        for (long j = 0; j < ac; ++j) {
            ended_in_dictionary = false;
            if (t_dictionary *sub = dictionary_in(&av[j])) {
                out += '\r';
                if (!entered(path, sub))
                    list_dictionary(out, sub, depth + 1, path);
                ended_in_dictionary = true;
                continue;
            }
            long size = 0;
            char *text = nullptr;
            // The text is allocated by the call and freed here for each atom. The conversion flag
            // above is 0, so listing a dictionary does not turn its string objects into symbols.
            if (atom_gettext(1, &av[j], &size, &text, 0) == ERR_NONE && text) {
                out += text;
                sysmem_freeptr(text);
            }
            if (j < ac - 1)
                out += ' ';
        }
        if (!ended_in_dictionary)
            out += '\r';
    }
    dictionary_freekeys(d, count, keys);
    dictionary_transaction_unlock(d);
    path.pop_back();
}

// Dump.

struct dump_state {
    // Without it dump_entry stops after the entry's own row, and neither dictionaries nor atom
    // arrays are opened.
    bool recurse;
    bool tolog;
    ancestry path;
};

// The row goes in as an argument to %s and not as the format, since keys and values may hold
// percent signs. The cpost branch adds the line end itself.
void emit(const dump_state &st, const char *row)
{
    if (st.tolog)
        cpost("%s\n", row);
    else
        object_post(nullptr, "%s", row);
}

// Declared ahead because the dump is mutually recursive: dump_dictionary walks the entries,
// dump_entry opens their values, and dump_nested comes back to dump_dictionary.
void dump_dictionary(t_dictionary *d, dump_state &st);

// The braces are posted even for a dictionary already on the path, so a cycle shows as an empty
// pair and the recursion ends there.
void dump_nested(t_dictionary *sub, dump_state &st)
{
    emit(st, "{");
    if (!entered(st.path, sub))
        dump_dictionary(sub, st);
    emit(st, "}");
}

// Posts the count, then one row per atom numbered from 0. Only dictionaries among the atoms are
// opened further; an atom array inside an atom array stays a single row.
void dump_atomarray(t_atomarray *aa, dump_state &st)
{
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(aa, &ac, &av);
    char row[kRowSize];
    std::snprintf(row, sizeof row, "-> atomarray (%ld items)", ac);
    emit(st, row);
    for (long i = 0; i < ac; ++i) {
        std::snprintf(row, sizeof row, "%ld: %s", i, atom_string(&av[i]));
        emit(st, row);
        if (t_dictionary *sub = dictionary_in(&av[i]))
            dump_nested(sub, st);
    }
}

// Callback for dictionary_funall, which passes st through as the second argument. The cast at the
// call hides the real signature from the compiler, so a change to these parameters would not be
// caught there.
void *dump_entry(t_dictionary_entry *e, dump_state *st)
{
    const char *key = e->de_key ? e->de_key->s_name : "";
    const t_atom *v = &e->de_value;
    char row[kRowSize];
    // Tested before any look at the value, because a block has no object header to take a class
    // from. Its row has the key alone.
    if (entry_is_block(e)) {
        std::snprintf(row, sizeof row, "%s: ", key);
        emit(*st, row);
        return nullptr;
    }
    if (atomisstring(v)) {
        auto *str = static_cast<t_string *>(v->a_w.w_obj);
        // The read lock covers the formatting as well as the fetch: text points into the string
        // object, whose buffer must not change while it is copied into the row.
        string_rdlock(str);
        const char *text = string_getptr(str);
        std::snprintf(row, sizeof row, "%s: %s: %s", key, atom_string(v), text && *text ? text : "(empty)");
        string_rdunlock(str);
    } else {
        std::snprintf(row, sizeof row, "%s: %s", key, atom_string(v));
    }
    emit(*st, row);
    if (!st->recurse)
        return nullptr;
    if (t_dictionary *sub = dictionary_in(v))
        dump_nested(sub, *st);
    else if (auto *aa = static_cast<t_atomarray *>(object_of_class(v, _sym_atomarray)))
        dump_atomarray(aa, *st);
    return nullptr;
}

void dump_dictionary(t_dictionary *d, dump_state &st)
{
    st.path.push_back(d);
    dictionary_funall(d, fn_cast<method>(dump_entry), &st);
    st.path.pop_back();
}

// Objects made by class name, as the file functions make their reader and
// writer.
t_object *new_by_name(t_symbol *classname)
{
    // The nulls fill the unused constructor arguments. The result may be null; otherwise the
    // caller frees it with object_free.
    return static_cast<t_object *>(
        object_new_imp(_sym_nobox, classname, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
}

// The "yaml" object, kept for the process once made, and its two methods.
using yaml_read_fn = t_zov_err (*)(t_object *, const char *, short, t_dictionary **);
using yaml_write_fn = t_zov_err (*)(t_object *, t_dictionary *, const char *, short);

// Guards the creation in dictionary_yaml_init. The three values below are set there and not
// changed afterwards, so they can be read without the mutex once that function has returned
// ERR_NONE.
std::mutex s_yaml_mutex;
t_object *s_yaml;
method s_yaml_read;
method s_yaml_write;

// The lookup can answer with the function method_false instead of null. Mapping it to null gives
// the callers one test for a missing method and keeps them from calling it through the wrong
// function type.
method yaml_method(t_symbol *name)
{
    method m = zgetfn(s_yaml, name);
    return m == fn_cast<method>(method_false) ? nullptr : m;
}

using file_writer = short (*)(short, const char *, const char *, size_t);

// Makes the complete JSON text first and then hands it to write, the one step in which
// dictionary_write and dictionary_write_settings differ. A write result of 0 means success;
// another code is reported and returned as it is.
t_zov_err write_dictionary_file(t_dictionary *d, const char *filename, short path, file_writer write)
{
    if (!d || !filename)
        return ERR_FAILED;
    t_object *writer = new_by_name(_sym_jsonwriter);
    if (!writer)
        return ERR_FAILED;
    object_method(writer, _sym_writedictionary, d);
    t_handle json = nullptr;
    object_method(writer, _sym_getoutput, &json);
    if (json)
        sysfile_text_convert_breaks(json, TEXT_LB_NATIVE | TEXT_NULL_TERMINATE);
    // Copied before the writer is freed, since the output handle goes with the writer. The text is
    // taken up to its terminator, which TEXT_NULL_TERMINATE asked for.
    const std::string text = json && *json ? *json : "";
    object_free(writer);
    const short err = write(path, filename, text.data(), text.size());
    if (err)
        object_error(nullptr, "error %d writing %s", static_cast<int>(err), filename);
    return err;
}

} // namespace

extern "C" {

// Display.

t_zov_err dictionary_stringify(t_dictionary *d, char **text)
{
    if (!d || !text)
        return ERR_FAILED;
    std::string out;
    out.reserve(2048);
    ancestry path;
    list_dictionary(out, d, 0, path);
    std::replace(out.begin(), out.end(), '\r', '\n');
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    // The caller's pointer is set only once this copy exists, so it is left untouched on
    // ERR_NO_MEMORY. On success the caller owns the block.
    char *block = copy_text(out.data(), out.size());
    if (!block)
        return ERR_NO_MEMORY;
    *text = block;
    return ERR_NONE;
}

t_zov_err dictionary_dump(t_dictionary *d, long recurse, long tolog)
{
    if (!d)
        return ERR_FAILED;
    // The path starts empty, as dump_dictionary adds d itself.
    dump_state st{recurse != 0, tolog != 0, {}};
    dump_dictionary(d, st);
    return ERR_NONE;
}

void dictionary_postinstances(void)
{
    post("dictionary: %lld instances alive, %lld instances cumulative", dictionary_instance_count(),
         dictionary_cumulative_instance_count());
}

// Building from text.

t_dictionary *dictionary_fromtext(const char *text)
{
    t_dictionary *d = dictionary_new_hashsize(DICTIONARY_DEFAULT_SLOTS);
    if (!d)
        return nullptr;
    long ac = 0;
    t_atom *av = nullptr;
    // The parsed atoms come back in an allocated array, which is freed below once
    // attr_args_dictionary has put them into d.
    atom_setparse_flags(&ac, &av, text, 0);
    attr_args_dictionary(d, ac, av);
    sysmem_freeptr(av);
    return d;
}

// A null format and a formatting error are both treated as empty text, so neither makes the call
// return null by itself.
t_dictionary *dictionary_vsprintf(const char *format, va_list args)
{
    char text[kFormatSize];
    text[0] = 0;
    if (!format || std::vsnprintf(text, sizeof text, format, args) < 0)
        text[0] = 0;
    return dictionary_fromtext(text);
}

t_dictionary *dictionary_sprintf(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    t_dictionary *d = dictionary_vsprintf(format, args);
    va_end(args);
    return d;
}

// JSON strings and files.

t_dictionary *dictionary_fromjson(const char *text)
{
    if (!text)
        return nullptr;
    t_jsonreader *reader = jsonreader_new();
    if (!reader)
        return nullptr;
    t_atom result;
    // Set to an empty atom first, so that a parse that leaves no result can be told from one that
    // left an object.
    result.a_type = ATOM_NONE;
    result.a_w.w_obj = nullptr;
    t_zov_err err = jsonreader_parse(reader, text, &result);
    object_free(reader);
    if (result.a_type != ATOM_OBJECT || !result.a_w.w_obj)
        return nullptr;
    // The dictionary passes to the caller only when the parse succeeded. One left by a failed
    // parse, or a top-level object of another class, is freed below.
    if (t_dictionary *d = dictionary_in(&result); d && err == ERR_NONE)
        return d;
    object_free(result.a_w.w_obj);
    return nullptr;
}

// Returns sysmem text that the caller owns, or null. With both flags the text is written on one
// line and then compressed; if the compression fails the result is null, not the plain text.
char *dictionary_object_stringify(t_dictionary *d, long flags)
{
    if (!d)
        return nullptr;
    t_jsonwriter *writer = jsonwriter_new();
    if (!writer)
        return nullptr;
    // Set before jsonwriter_writedictionary, the call that produces the text.
    if (flags & DICTIONARY_STRINGIFY_ONELINE)
        writer->format = 0;
    jsonwriter_writedictionary(writer, d);
    t_handle json = nullptr;
    jsonwriter_getoutput(writer, &json);
    char *result = nullptr;
    if (json && *json) {
        size_t length = std::strlen(*json);
        if (flags & DICTIONARY_STRINGIFY_COMPRESSED) {
            t_handle packed = sysmem_newhandle(0);
            if (packed && compression_compressjson_headless(*json, static_cast<long>(length), packed) == ERR_NONE)
                result = copy_text(*packed, std::strlen(*packed));
            sysmem_freehandle(packed);
        } else {
            result = copy_text(*json, length);
        }
    }
    object_free(writer); // the output goes with it
    return result;
}

// Written beside the file and renamed over it: a crash or a full disk on
// the way leaves the old contents.
t_zov_err dictionary_write(t_dictionary *d, const char *filename, short path)
{
    return write_dictionary_file(d, filename, path, path_writefile_replacing);
}

}

namespace {

// Reads and parses the open file, and closes it.
t_zov_err read_opened(t_filehandle file, const char *filename, t_dictionary **d)
{
    t_handle text = sysmem_newhandle(0);
    t_zov_err err = ERR_FAILED;
    if (text)
        err = sysfile_readtextfile(file, text, 0, 0);
    // Closed before the outcome of the read is looked at, so no path leaves the file open. The
    // caller's d is written on success alone and has been set to null by then.
    sysfile_close(file);
    if (err != ERR_NONE) {
        sysmem_freehandle(text);
        return err;
    }
    t_object *reader = new_by_name(_sym_jsonreader);
    // The parser is given a bare C string without a length, so the text must be terminated first.
    if (!reader || sysmem_nullterminatehandle(text) != 0) {
        if (reader)
            object_free(reader);
        sysmem_freehandle(text);
        return ERR_FAILED;
    }
    t_atom result;
    result.a_type = ATOM_NONE;
    result.a_w.w_obj = nullptr;
    err = static_cast<t_zov_err>(reinterpret_cast<t_ptr_int>(object_method(reader, _sym_parse, *text, &result)));
    if (err != ERR_NONE) {
        char why[256];
        // The message is built from the reader and the text, so both must still be alive here.
        // Anything the failed parse produced is freed next, as nothing else holds it.
        jsonreader_errorstring(reinterpret_cast<t_jsonreader *>(reader), *text, why);
        cpost("dictionary_read error in %s:\n%s\n", filename, why);
        if (result.a_type == ATOM_OBJECT && result.a_w.w_obj)
            object_free(result.a_w.w_obj);
    } else if (result.a_type == ATOM_OBJECT && result.a_w.w_obj) {
        if (t_dictionary *read = dictionary_in(&result)) {
            *d = read;
        } else {
            object_free(result.a_w.w_obj);
            err = ERR_FAILED;
        }
    } else {
        err = ERR_FAILED;
    }
    object_free(reader);
    sysmem_freehandle(text);
    return err;
}

}

// Here filename serves only the error message and may be null; the file itself is found through r.
t_zov_err dictionary_read_fileref(const t_fileref *r, const char *filename, t_dictionary **d)
{
    if (!d)
        return ERR_FAILED;
    *d = nullptr;
    if (!r)
        return ERR_FAILED;
    t_filehandle file = nullptr;
    if (short err = path_opensysfile_fileref(r, &file, PATH_READ_PERM))
        return err;
    return read_opened(file, filename ? filename : "", d);
}

extern "C" {

t_zov_err dictionary_read(const char *filename, short path, t_dictionary **d)
{
    if (!d)
        return ERR_FAILED;
    *d = nullptr;
    t_filehandle file = nullptr;
    if (short err = path_opensysfile(filename, path, &file, PATH_READ_PERM))
        return err;
    return read_opened(file, filename, d);
}

void dictionary_copytoclipboard(t_dictionary *d)
{
    if (!d)
        return;
    t_object *clipboard = new_by_name(_sym_clipboard);
    if (!clipboard)
        return;
    object_method(clipboard, _sym_fromdictionary, d);
    object_free(clipboard);
}

// YAML files.

t_zov_err dictionary_yaml_init(void)
{
    // Held across the creation, so that two threads cannot each make an object.
    std::lock_guard<std::mutex> lock(s_yaml_mutex);
    if (s_yaml)
        return ERR_NONE;
    // Tried again on later calls while the class cannot be had: it may be
    // loaded later.
    auto *yaml = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("yaml"), 0, nullptr));
    if (!yaml)
        return ERR_FAILED;
    s_yaml = yaml;
    // An object that lacks one of the methods still counts as initialised. The read and write
    // functions each test their own pointer, so one can work without the other.
    s_yaml_read = yaml_method(gensym("dictionary_yamlread"));
    s_yaml_write = yaml_method(gensym("dictionary_yamlwrite"));
    return ERR_NONE;
}

t_zov_err dictionary_read_yaml(const char *filename, short path, t_dictionary **d)
{
    if (!d)
        return ERR_FAILED;
    *d = nullptr;
    if (dictionary_yaml_init() != ERR_NONE || !s_yaml_read)
        return ERR_FAILED;
    // Called directly through the typed pointer, so yaml_read_fn must match the method's real
    // parameters.
    return fn_cast<yaml_read_fn>(s_yaml_read)(s_yaml, filename, path, d);
}

t_zov_err dictionary_write_yaml(t_dictionary *d, const char *filename, short path)
{
    if (dictionary_yaml_init() != ERR_NONE || !s_yaml_write)
        return ERR_FAILED;
    return fn_cast<yaml_write_fn>(s_yaml_write)(s_yaml, d, filename, path);
}

}

t_zov_err dictionary_write_settings(t_dictionary *d, const char *filename, short path)
{
    return write_dictionary_file(d, filename, path, path_writefile_if_changed);
}
