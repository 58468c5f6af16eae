// The patcher loader: every road that opens a patcher document ends in
// lowload_type, which picks the reader by the file's type and content.
// Only the outermost load clears the load-bang queue at its start and
// sends load-bang at its end, so a tree sees it once it is complete.
#include "patcher/documents/document_spans.h"
#include "patcher/documents/legacy_unadopted.h"
#include "patcher/documents/loader_globals.h"
#include "patcher/documents/loadbang_queue.h"
#include "patcher/record/jpatcher_internal.h"
#include "patcher/documents/zdev_loader.h"

#include "core/containers/free_prefetch.h"
#include "core/containers/jsonreader.h"
#include "core/object/interfaces/jed_interface.h"
#include "core/object/messages/dispatch.h"
#include "core/object/classes/legacy_class.h"
#include "core/path/files/fileformat.h"
#include "core/path/files/locatefile.h"
#include "core/sched/system/sysmem_document.h"
#include "core/symbols/text/binbuf.h"
#include "zov/attr.h"
#include "zov/binbuf.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/eventcontext.h"
#include "zov/external.h"
#include "zov/json.h"
#include "zov/loader.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/sysfile.h"
#include "zov/sysmem.h"
#include "zov/tokenizer.h"
#include "zov/xpcoll.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
// Set from begin_outermost to end_outermost, so loads begun while a tree is being built can tell
// they are inner ones. Inner loads neither clear the load-bang queue nor send load-bang, and
// loadbang_resume holds back while it is set.
char g_loader_inlowload = 0;
// Counts the running jpatcher_load_namespace calls only. Its value is compared with s_cacheowner
// to tell the load that made the document cache from those nested in it, so each return path must
// lower it again.
long g_jpatcher_loaddepth = 0;
}

namespace {

using recursion_list = std::vector<t_symbol *>;

// Nesting count of loadbang_suspend. While it is above zero, outermost loads neither clear the
// queue nor send load-bang.
long s_suspendcount = 0;
// Points at the list inside the innermost living fresh_recursion_list, which is on the stack, or
// is null when there is none.
recursion_list *s_recurselist = nullptr;
// Parsed documents by cache_key, so a file used many times in one tree is parsed once. It is made
// by the outermost document load, or beforehand by a bulk load, which then keeps it across loads.
hashtab *s_jsoncache = nullptr;
// Set to 1 while a bulk load holds the cache; jpatcher_bulk_load_end frees nothing unless it is
// set.
char s_bulk_load_cache = 0;
long s_disablesetoldreadatom = 0;
// Counts texts handed to the JSON reader, failed ones included. A load answered from the cache
// adds nothing.
long s_jsonparses = 0;
long s_textopens = 0;
// The load depth whose call made the document cache (it frees the cache
// when it returns), 0 when no load owns it.
long s_cacheowner = 0;
// Set just before a document the loader frees afterwards is made into a
// patcher, with its boxes and cords when they are read apart; taken by that
// call.
bool s_dispose_next = false;
// Borrowed from the stack of jpatcher_load_frombuffer_namespace, so it is good only for the one
// call that follows. That call takes it and clears it before doing anything else.
const loader_deferred *s_deferred_next = nullptr;

// The "patcher" key has to lie wholly within this many bytes from the start of a file for it to
// count as a JSON patcher.
constexpr size_t kSniffBytes = 256;
constexpr size_t kNameBytes = 512;
constexpr size_t kLongNameBytes = 2048;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Packs four characters into one number, first character highest, so "JSON" gives 0x4A534F4E. The
// array parameter takes literals of exactly four characters plus the terminator, and the unsigned
// casts keep a high byte from spreading its sign over the others.
constexpr uint32_t fourcc(const char (&s)[5])
{
    return (static_cast<uint32_t>(static_cast<unsigned char>(s[0])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(s[1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(s[2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(s[3]));
}

constexpr uint32_t kJSON = fourcc("JSON"), kTEXT = fourcc("TEXT"), kTrnX = fourcc("TrnX"), kzovb = fourcc("zovb"),
                   kzSnp = fourcc("zSnp"), kzdev = fourcc("zdev"), kzvc = fourcc("zv@c"), kzovc = fourcc("zovc");

// Starts a fresh recursion list for a name-driven load and puts the outer
// one back when it ends, so an inner load cannot wipe the outer's guard.
class fresh_recursion_list {
public:
    fresh_recursion_list() : outer_(s_recurselist) { s_recurselist = &mine_; }
    ~fresh_recursion_list() { s_recurselist = outer_; }
    fresh_recursion_list(const fresh_recursion_list &) = delete;
    fresh_recursion_list &operator=(const fresh_recursion_list &) = delete;

private:
    recursion_list mine_;
    recursion_list *outer_;
};

// Loads that start no list of their own, such as intload and primload, share whatever list is
// current, which is how a patcher containing itself is caught. With no list current they use one
// static list, so pushes and pops must balance there too.
recursion_list &recursion()
{
    static recursion_list fallback;
    return s_recurselist ? *s_recurselist : fallback;
}

// The first bytes of the file, zero-padded; false when it cannot be read.
bool sniff_patcher_key(const char *name, short path)
{
    t_filehandle f = nullptr;
    if (path_opensysfile(name, path, &f, PATH_READ_PERM) != 0 || !f)
        return false;
    char buf[kSniffBytes + 1] = {0};
    t_ptr_uint count = kSniffBytes;
    t_zov_err err = sysfile_read(f, &count, buf);
    sysfile_close(f);
    // A file shorter than the buffer may report an error and still deliver bytes, so only an error
    // with nothing read counts as a failure.
    if (err != ERR_NONE && count == 0)
        return false;
    static const char key[] = "\"patcher\"";
    const char *begin = buf;
    const char *end = buf + std::min<t_ptr_uint>(count, kSniffBytes);
    // The search key includes its quotes but not the terminator, so nine characters must match.
    // Searching only up to the count read keeps the zero padding out of it.
    return std::search(begin, end, key, key + sizeof(key) - 1) != end;
}

// A reference page, tutorial or vignette: an XML file with a double suffix.
bool is_documentation(const char *name)
{
    // The last suffix must be ".xml" in any case, and one of the inner suffixes must occur as
    // well. "dict.zovref.xml" passes, the final dot of ".zovref." being the one that begins
    // ".xml", while "dict.xml" does not.
    const char *dot = std::strrchr(name, '.');
    if (!dot || strcasecmp(dot, ".xml") != 0)
        return false;
    for (const char *part : {".zovref.", ".zovtut.", ".zovvig."})
        if (std::strstr(name, part))
            return true;
    return false;
}

void show_documentation(const char *name, short path)
{
    char full[kLongNameBytes] = {0};
    // If no full path can be formed, the bare name is passed on instead.
    if (path_topathname(path, name, full) != 0)
        std::snprintf(full, sizeof(full), "%s", name);
    // The application object is reached through the symbol "zov"; when it is not valid or has no
    // "showdoc" method, nothing is shown and no error is posted.
    auto *app = static_cast<t_object *>(sym("zov")->s_thing);
    if (!object_valid(app) || !zgetfn(app, sym("showdoc")))
        return;
    t_atom a;
    atom_setsym(&a, sym(full));
    object_method_typed(app, sym("showdoc"), 1, &a, nullptr);
}

// Name and path together make the key, so "osc" in path 3 becomes "osc+3" and stays apart from an
// "osc" in another folder. Lookup and store must both go through here.
t_symbol *cache_key(const char *name, short path)
{
    char buf[kLongNameBytes + 16];
    std::snprintf(buf, sizeof(buf), "%s+%d", name, path);
    return sym(buf);
}

void free_cache()
{
    // The documents were parsed before their patchers were made: cold.
    free_prefetch_scope cold;
    if (s_jsoncache)
        object_free(s_jsoncache);
    // Cleared so that the next load makes a cache of its own instead of using the freed one.
    s_jsoncache = nullptr;
}

// A damaged old file can make patchers that no box takes and that are not
// the file's result (two outermost patchers, one never closed, a nested one
// no box names): nothing would ever free them. Inner ones go first. When a
// patcher is left open (never popped) the result, a patcher nested in it or
// a box of it, is a part of one: the load then gives nothing.
void free_unplaced_patchers(std::vector<t_object *> &made, void *&result, const char *name)
{
    // A patcher is placed when a box holds it or p_assoc is set. The result is captured by
    // reference, so once it is set to null below, the former result counts as unplaced too and is
    // freed by the loop.
    auto unplaced = [&result](t_object *o) {
        t_jpatcher *p = jpatcher_cast(o);
        return p && o != result && !p->p_box && !p->p_assoc;
    };
    // A patcher the file left open (never popped) makes the whole file a part.
    if (std::any_of(made.begin(), made.end(), [](t_object *o) {
            t_jpatcher *p = jpatcher_cast(o);
            return p && p->p_oldformat && p->p_importing;
        }))
        result = nullptr;
    // A result that is not itself a patcher, such as a table, is given up as soon as any patcher
    // was left over.
    if (result && !jpatcher_cast(static_cast<t_object *>(result)) &&
        std::find_if(made.begin(), made.end(), unplaced) != made.end())
        result = nullptr;
    for (auto it = std::find_if(made.rbegin(), made.rend(), unplaced); it != made.rend();
         it = std::find_if(made.rbegin(), made.rend(), unplaced)) {
        t_object *o = *it;
        // Turns the reverse iterator into a forward one for the same element. The entry leaves the
        // list before its object is freed, and the search then starts over from the end, because
        // erasing makes the old iterator unusable.
        made.erase(std::next(it).base());
        error("%s: a patcher outside any box is left out", name);
        object_free(o);
    }
}

// A table's text (its values after "table") reads as the table.
bool starts_with_table(t_binbuf *b)
{
    long ti = 0;
    long vo = 0;
    t_atom a;
    // Only the first atom is looked at. An empty text gives no atom and so is no table.
    return binbuf_getatom(b, &ti, &vo, &a) == 0 && a.a_type == ATOM_SYMBOL && a.a_w.w_sym == _sym_table;
}

// A file that is no patcher, asked to open as text: an old binary file's
// text, unless the file is protected, or the file itself in the editor.
void open_as_text(t_binbuf *b, const char *name, short path, uint32_t type)
{
    bool shown = false;
    // Only the old binary type has to be shown through its decoded text; any other file is opened
    // by name and path, and b is not used.
    if (type != kzovb) {
        shown = interface_jed_openfile(name, path) == 0;
    } else if (g_zov_no_unlock) {
        error("%s: file is protected", name);
    } else {
        shown = interface_jed_binbuf(b) != nullptr;
    }
    // Only a successful opening counts, not a refused or failed one.
    if (shown)
        ++s_textopens;
}

// The old message-text and binary formats; kind receives the load's kind.
void *load_old_formats(const char *name, short path, uint32_t type, long argc, t_atom *argv, long openastext,
                       long *kind)
{
    // A binary file in the newer layout goes straight to bf_fastload and skips the text reading
    // and the clean-up of unplaced patchers below. If its layout cannot be determined the load
    // ends here, even when opening as text was asked for.
    if (type == kzovb) {
        short newformat = 0;
        if (bf_newformat(name, path, &newformat) != 0)
            return nullptr;
        if (newformat) {
            *kind = 2;
            return bf_fastload(name, path, 1, argc, argv);
        }
    }
    t_binbuf *b = binbuf_new();
    if (!b)
        return nullptr;
    // The old atom reading applies to this one binbuf_read and is put back at once, so that
    // nothing else is read that way. loader_setdisablesetoldreadatom turns the switch off, and
    // then neither call is made.
    long previous = s_disablesetoldreadatom ? 0 : cmdlex_setoldreadatom(1);
    short err = binbuf_read(b, name, path, type == kzovb ? 1 : 0);
    if (!s_disablesetoldreadatom)
        cmdlex_setoldreadatom(previous);
    void *result = nullptr;
    // The content decides: a text that binbuf_chkload turns down is never evaluated and can only
    // be opened as text.
    if (!err && binbuf_chkload(b)) {
        // Cleared before evaluating, so when lowload_type tests the flag afterwards it sees what
        // happened during this load.
        g_zov_memislow = 0;
        std::vector<t_object *> made;
        // The log points at the local list, so the outer one must be back in place before this
        // block ends. Saving it lets a load nested in another keep its own list of patchers.
        std::vector<t_object *> *outer = jpatcher_setmadelog(&made);
        {
            zov_loader::unadopted_watch watch;
            result = binbuf_loadeval_watched(b, argc, argv, zov_loader::unadopted_watch::on_record, &watch);
            // The last record's object, when it is not a patcher, is no
            // file's patcher, and may be held elsewhere (the buffer of an
            // inlet's comment is): nothing is loaded.
            if (result && !jpatcher_cast(static_cast<t_object *>(result)) && !starts_with_table(b))
                result = nullptr;
            // The watch is told the final result, after a non-patcher has been dropped, and is
            // gone before the unplaced patchers are freed.
            watch.finish(result);
        }
        free_unplaced_patchers(made, result, name);
        jpatcher_setmadelog(outer);
        *kind = type == kzovb ? 1 : 0;
    } else if (!err && openastext) {
        open_as_text(b, name, path, type);
    }
    // Freed only here because the table test and the editor both still need the text.
    object_free(b);
    return result;
}

// Sends the loaded tree its load-bang inside a load context for it.
void send_loadbangs(void *patcher)
{
    // With no patcher there is nothing to send to. While suspended the queue is left as it is, and
    // loadbang_resume deals with it later.
    if (!patcher || s_suspendcount)
        return;
    auto *p = static_cast<t_object *>(patcher);
    eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, EVENTCONTEXT_VARIANT_LOADBANG, 0, p);
    loadbang_patcher(p);
    // Emptied after the tree has had its load-bang, so that nothing left in the queue carries over
    // into a later load.
    loadbang_clearqueue();
    eventcontext_end();
}

// Begins an outermost load; true when this call began it.
bool begin_outermost()
{
    if (g_loader_inlowload)
        return false;
    // Entries left from earlier loads are dropped here, except during a suspension, when they are
    // being collected across several loads.
    if (!s_suspendcount)
        loadbang_clearqueue();
    g_loader_inlowload = 1;
    return true;
}

void end_outermost(bool began, void *patcher)
{
    if (!began)
        return;
    // The flag drops before load-bang goes out, so a patcher loaded in answer to a load-bang is an
    // outermost load itself and sends its own.
    g_loader_inlowload = 0;
    send_loadbangs(patcher);
}

// The file's type as its folder reports it; 0 when it cannot tell.
uint32_t type_of_file(const char *name, short path)
{
    // Three sources are asked in order: the type lookup, the file information, then the name's
    // suffix. A zero type from either of the first two counts as no answer and moves on to the
    // next.
    uint32_t type = 0;
    if (path_getzovfiletype(name, path, &type) == 0 && type)
        return type;
    t_fileinfo info = {};
    if (path_fileinfo(name, path, &info) == 0 && info.type)
        return info.type;
    return fileformat_type(name, &type) ? type : 0;
}

void *load_argpad(const char *name, short path, uint32_t type, long argc, t_atom *argv, long openastext)
{
    // Holds ten atoms, the same number crosshatch writes for loads without arguments.
    t_atom padded[10];
    long count = 0;
    argpad(argc, argv, &count, padded);
    return lowload_type(name, path, type, count, padded, openastext);
}

void set_dictionary_atoms(t_dictionary *d, const char *key, long argc, t_atom *argv)
{
    dictionary_deleteentry(d, sym(key));
    dictionary_appendatoms(d, sym(key), argc, argv);
}

void set_dictionary_sym(t_dictionary *d, const char *key, t_symbol *value)
{
    dictionary_deleteentry(d, sym(key));
    dictionary_appendsym(d, sym(key), value);
}

// The document without its boxes and cords, each of which is checked
// here, without making anything of it, to know that the whole text reads
// (a damaged one is read whole, for its error); each is read once, as its
// box or cord is made. False when the text is not of the plain shape or
// anything fails to read.
bool read_apart(t_jsonreader *reader, const char *text, long length, document_spans *spans, t_atom *rest)
{
    if (!document_spans_find(text, static_cast<size_t>(length), spans))
        return false;
    // Every box and cord is checked before the rest is parsed. Once building starts from the parts
    // there is no way back to reading the document whole, so a bad one has to be found here.
    for (const std::vector<document_span> *list : {&spans->boxes, &spans->lines})
        for (const document_span &span : *list)
            if (jsonreader_check_len(reader, text + span.begin, static_cast<long>(span.end - span.begin)) != ERR_NONE)
                return false;
    // atom_setobj clears the pointer and the type is then reset, so the tests below can tell
    // whether the parser really left an object.
    atom_setobj(rest, nullptr);
    rest->a_type = ATOM_NONE;
    t_zov_err err;
    {
        sysmem_document_reading_scope reading;
        err = jsonreader_parse_len(reader, spans->rest.c_str(), static_cast<long>(spans->rest.size()), rest);
    }
    if (err == ERR_NONE && rest->a_type == ATOM_OBJECT)
        return true;
    // On failure the caller parses the whole text into the same atom, so a half-read object is
    // freed and the atom emptied first.
    if (rest->a_type == ATOM_OBJECT && rest->a_w.w_obj)
        object_free(rest->a_w.w_obj);
    rest->a_type = ATOM_NONE;
    rest->a_w.w_obj = nullptr;
    return false;
}

}

// Loads with the placeholders "#0" to "#9" as arguments and never opens text in the editor. The
// fresh list means names already being loaded outside do not count as recursion.
t_object *loader_collective_document(const char *name, short vol, uint32_t type)
{
    fresh_recursion_list fresh;
    t_atom av[10];
    crosshatch(av);
    return static_cast<t_object *>(lowload_type(name, vol, type, 10, av, 0));
}

// If a cache is there already, neither it nor the bulk flag is touched, and its present holder
// still frees it. Otherwise the new one lasts until jpatcher_bulk_load_end.
void loader_device_cache_begin()
{
    if (s_jsoncache)
        return;
    s_jsoncache = hashtab_new(0);
    s_bulk_load_cache = 1;
}

void loader_send(void *o, const char *msg)
{
    // A null object, or one without the method, is passed over silently, so callers can send "vis"
    // or "front" to whatever a load returned.
    if (o && zgetfn(o, sym(msg)))
        object_method(o, sym(msg));
}

long loader_jsonparses()
{
    return s_jsonparses;
}

long loader_textopens()
{
    return s_textopens;
}

extern "C" {

void *lowload_type(const char *name, short path, uint32_t type, long argc, t_atom *argv, long openastext)
{
    if (!name)
        return nullptr;
    bool json = false;
    if (type == kTrnX || type == kTEXT || type == kzovb) {
        uint32_t bysuffix = 0;
        // A file reported as plain text may still be a JSON patcher. It is taken as one only if
        // its suffix says JSON and the key is found at its start; otherwise it goes to the old
        // formats.
        if (type == kTEXT && fileformat_type(name, &bysuffix) && bysuffix == kJSON) {
            json = sniff_patcher_key(name, path);
        } else if (type == kTEXT && is_documentation(name)) {
            show_documentation(name, path);
            // The page is already shown in the documentation viewer, so it must not open in the
            // editor as well.
            openastext = 0;
        }
    } else if (type == kJSON || type == kzSnp) {
        // A JSON type without the key near its start is not refused here. It falls through to the
        // old-format reader, which can then open it as text if asked to.
        json = sniff_patcher_key(name, path);
    } else if (type == kzdev) {
        // Its own road: no recursion guard, and the build sends the loadbangs.
        return loader_lowload_zdev(name, path);
    } else {
        return nullptr;
    }

    // The guard compares names alone, without the path. The interned symbol makes this a pointer
    // comparison.
    t_symbol *key = sym(name);
    recursion_list &list = recursion();
    if (std::find(list.begin(), list.end(), key) != list.end()) {
        error("patcher attempting to load itself: %s", name);
        error("perhaps you have mistakenly named a patcher file the same name as an object it contains. this is "
              "not permitted.");
        return nullptr;
    }
    // From here to the pop below there must be no early return, or the name would stay on the list
    // and later loads of it would be refused.
    list.push_back(key);
    bool began = begin_outermost();
    g_zov_no_unlock = path > 0 ? 1 : 0;

    long kind = 0;
    void *result = json ? jpatcher_load_namespace(name, path, argc, argv, _sym_box)
                        : load_old_formats(name, path, type, argc, argv, openastext, &kind);
    // A tree built while memory ran low is thrown away whole. Only the value 1 posts an error;
    // other values drop it silently.
    if (result && g_zov_memislow) {
        if (g_zov_memislow == 1)
            error("%s: can't load, out of memory", name);
        object_free(result);
        result = nullptr;
    } else if (result && zgetfn(result, sym("filename"))) {
        // Tells the new object its file name, path and format kind: 0 for text or JSON, 1 for the
        // old binary format, 2 for the newer binary one. This comes before load-bang, so the name
        // is known by then.
        object_method(result, sym("filename"), key, reinterpret_cast<void *>(static_cast<t_ptr_int>(path)),
                      reinterpret_cast<void *>(static_cast<t_ptr_int>(kind)));
    }

    recursion_list &after = recursion();
    if (!after.empty())
        after.pop_back();
    g_zov_no_unlock = 0;
    // Last, once the recursion list and the protection flag are back to rest, since load-bang can
    // start further loads.
    end_outermost(began, result);
    return result;
}

void *fileload(const char *name, short path)
{
    t_atom av[10];
    crosshatch(av);
    return fileload_extended(name, path, 0, 10, av, nullptr);
}

void *fileload_type(const char *name, short path, uint32_t type)
{
    t_atom av[10];
    crosshatch(av);
    return fileload_extended(name, path, type, 10, av, nullptr);
}

// With unique set, a patcher from the same file whose window is already open is returned as it is,
// without bringing it to the front.
void *fileload_unique(const char *name, short path, uint32_t type, long unique)
{
    if (unique)
        if (t_object *open = loader_findtoplevelwindow(name, path))
            return open;
    return fileload_type(name, path, type);
}

void *fileload_extended(const char *name, short path, uint32_t type, long argc, t_atom *argv, short *out)
{
    if (out)
        *out = 0;
    if (!name)
        return nullptr;
    char copy[kNameBytes];
    std::snprintf(copy, sizeof(copy), "%s", name);
    if (!type)
        type = type_of_file(copy, path);
    path_setdefault(path, 0);
    g_zov_no_unlock = path > 0 ? 1 : 0;
    fresh_recursion_list fresh;
    // Opening as text is allowed here, so a file that is no patcher can appear in the editor while
    // the return value is null.
    void *result = lowload_type(copy, path, type, argc, argv, 1);
    g_zov_no_unlock = 0;
    return result;
}

void *primload(const char *name, short path)
{
    uint32_t type = name ? type_of_file(name, path) : 0;
    if (!type)
        return nullptr;
    path_setdefault(path, 0);
    t_atom av[10];
    crosshatch(av);
    return lowload_type(name, path, type, 10, av, 0);
}

// Starts no recursion list of its own, so a load made while another patcher is being built is
// checked against the names already under way. It refuses to begin when memory is low.
void *intload(const char *name, short path, long, long argc, t_atom *argv, long openastext)
{
    if (g_zov_memislow || !name)
        return nullptr;
    uint32_t types[TYPELIST_MAXTYPES];
    short numtypes = 0;
    typelist_make(types, TYPELIST_ZOVFILES, &numtypes);
    t_fileinfo info = {};
    if (path_extendedfileinfo(name, path, &info, types, numtypes, 1) != 0)
        return nullptr;
    return load_argpad(name, path, info.type, argc, argv, openastext);
}

long startupfile(const char *name, short path, uint32_t type)
{
    if (!name)
        return 0;
    t_symbol *slashes = sym("//");
    void *previous = slashes->s_thing;
    // For the length of the load "//" stands for the same object as "zov". The earlier binding is
    // put back before the result is tested, so a failed load restores it too.
    slashes->s_thing = sym("zov")->s_thing;
    if (!type)
        type = type_of_file(name, path);
    path_setdefault(path, 0);
    t_atom av[10];
    crosshatch(av);
    void *result = type ? lowload_type(name, path, type, 10, av, 0) : nullptr;
    slashes->s_thing = static_cast<t_object *>(previous);
    if (!result)
        return 0;
    loader_send(result, "front");
    return 1;
}

void *nameload(const char *name, long argc, t_atom *argv, long visible)
{
    return nameload_unique(name, argc, argv, visible, 0);
}

void *nameload_unique(const char *name, long argc, t_atom *argv, long visible, long unique)
{
    if (!name)
        return nullptr;
    char found[kLongNameBytes];
    // The lookup works on a writable copy, and it is this copy, not the name passed in, that goes
    // on with the path and type found.
    std::snprintf(found, sizeof(found), "%s", name);
    uint32_t types[TYPELIST_MAXTYPES];
    short numtypes = 0;
    typelist_make(types, TYPELIST_ZOVFILES | TYPELIST_COLLECTIVES | TYPELIST_DEVICES | TYPELIST_SNIPPETS, &numtypes);
    short path = 0;
    uint32_t type = 0;
    if (locatefile_extended(found, &path, &type, types, numtypes) != 0)
        return nullptr;
    return nameload_unique_internal(found, path, type, argc, argv, visible, unique);
}

void *nameload_unique_internal(const char *name, short path, uint32_t type, long argc, t_atom *argv, long visible,
                               long unique)
{
    if (!name)
        return nullptr;
    // An open window wins over loading: the given arguments are then ignored, and the window comes
    // to the front only if visible is set.
    if (unique)
        if (t_object *open = loader_findtoplevelwindow(name, path)) {
            if (visible)
                loader_send(open, "front");
            return open;
        }
    if (type == kJSON || type == kTEXT || type == kzSnp || type == kzovb) {
        fresh_recursion_list fresh;
        if (g_zov_memislow)
            return nullptr;
        void *result = load_argpad(name, path, type, argc, argv, 0);
        if (visible && result) {
            const char *dot = std::strrchr(name, '.');
            // The attribute is set before "vis", so the window already knows it is a help file
            // when it is shown.
            if (dot && strcasecmp(dot, ".zovhelp") == 0)
                object_attr_setlong(result, sym("ishelpfile"), 1);
            loader_send(result, "vis");
        }
        return result;
    }
    if (type == kzvc || type == kzovc) {
        // A collective is opened by its own loader and no patcher comes back, so null here does
        // not mean that opening failed.
        xpcoll_open(name, path, type, 1, argc, argv);
        return nullptr;
    }
    return nullptr;
}

void *stringload(const char *name)
{
    return stringload_unique(name, 0);
}

void *stringload_unique(const char *name, long unique)
{
    if (!name)
        return nullptr;
    char found[kLongNameBytes];
    std::snprintf(found, sizeof(found), "%s", name);
    uint32_t types[TYPELIST_MAXTYPES];
    short numtypes = 0;
    typelist_make(types, TYPELIST_ZOVFILES, &numtypes);
    short path = 0;
    uint32_t type = 0;
    if (locatefile_extended(found, &path, &type, types, numtypes) != 0)
        return nullptr;
    if (unique)
        if (t_object *open = loader_findtoplevelwindow(found, path)) {
            loader_send(open, "vis");
            return open;
        }
    t_atom av[10];
    crosshatch(av);
    void *result = fileload_extended(found, path, type, 10, av, nullptr);
    if (result)
        loader_send(result, "vis");
    return result;
}

// Fills exactly ten atoms with the symbols "#0" to "#9", the loaders' arguments when the caller
// has none; at i = 3 the text is "#3". The array must have room for all ten.
void crosshatch(t_atom *av)
{
    if (!av)
        return;
    char text[3] = {'#', '0', 0};
    for (int i = 0; i < 10; ++i) {
        text[1] = static_cast<char>('0' + i);
        atom_setsym(av + i, sym(text));
    }
}

namespace {

struct window_search {
    t_symbol *wanted;
    t_symbol *attribute; // "filepath" or "title"
    t_object *patcher;
};

// A window search step: the owner's patcher when its window's attribute
// is the one wanted; non-zero stops the walk.
long find_window_cb(t_object *owner, void *arg, void *)
{
    auto *search = static_cast<window_search *>(arg);
    // Symbols are interned, so comparing pointers compares the texts.
    if (!owner || object_attr_getsym(owner, search->attribute) != search->wanted)
        return 0;
    search->patcher = object_attr_getobj(owner, gensym("patcher"));
    // A matching window without a patcher does not stop the walk, and a later one may still
    // answer.
    return search->patcher != nullptr;
}

// Front to back through the window class's "iterate"; nothing without windows.
t_object *find_window(t_symbol *attribute, t_symbol *wanted)
{
    window_search search{wanted, attribute, nullptr};
    // The window class is only looked up, not loaded, so a search before any window exists stays
    // cheap and finds nothing.
    if (t_class *jwind = class_getifloaded(_sym_nobox, gensym("jwind")))
        if (messlist *m = class_fastmess(jwind, gensym("iterate")); m && m->m_fun)
            fn_cast<void *(*)(method, void *)>(m->m_fun)(fn_cast<method>(find_window_cb), &search);
    return search.patcher;
}

}

t_object *loader_findtoplevelwindow(const char *name, short path)
{
    if (!name || !*name)
        return nullptr;
    char full[MAX_PATH_CHARS];
    // Only a negative path is turned into a full path name. Otherwise the name is compared as
    // given, and so must already be in the form of the window's "filepath".
    if (path < 0) {
        if (path_topathname(path, name, full) != 0)
            return nullptr;
    } else {
        std::snprintf(full, sizeof full, "%s", name);
    }
    return find_window(gensym("filepath"), gensym(full));
}

t_object *jpatcher_find_title(t_symbol *title)
{
    // An empty title is refused, or it would match the first window that has none.
    return title && *title->s_name ? find_window(gensym("title"), title) : nullptr;
}

void *jpatcher_load(const char *name, short path, long argc, t_atom *argv)
{
    return jpatcher_load_namespace(name, path, argc, argv, _sym_box);
}

void *jpatcher_load_namespace(const char *name, short path, long argc, t_atom *argv, t_symbol *name_space)
{
    if (!name || !sniff_patcher_key(name, path))
        return nullptr;
    ++g_jpatcher_loaddepth;
    t_symbol *key = cache_key(name, path);
    // A cached document is built into a new patcher without opening or parsing the file again. It
    // stays in the cache, so s_dispose_next is left unset and the document is kept whole.
    if (s_jsoncache) {
        void *cached = nullptr;
        if (hashtab_lookup(s_jsoncache, key, &cached) == ERR_NONE && cached) {
            void *result = jpatcher_load_fromdictionary_namespace(name, path, static_cast<t_object *>(cached), argc,
                                                                  argv, name_space);
            --g_jpatcher_loaddepth;
            return result;
        }
    }
    bool ownscache = false;
    long outerowner = s_cacheowner;
    // The first load to find no cache makes one and owns it. If it runs at depth 1, a patcher it
    // contains loads at depth 2, finds the cache, and leaves its document there for the next box
    // of the same name.
    if (!s_jsoncache) {
        s_jsoncache = hashtab_new(0);
        ownscache = s_jsoncache != nullptr;
        if (ownscache)
            s_cacheowner = g_jpatcher_loaddepth;
    }

    void *result = nullptr;
    t_filehandle f = nullptr;
    if (short err = path_opensysfile(name, path, &f, PATH_READ_PERM); err || !f) {
        error("can't load patcher: error %d opening %s", err, name);
    } else if (t_handle h = sysmem_newhandle(0)) {
        t_zov_err read = sysfile_readtextfile(f, h, 0, TEXT_LB_UNIX | TEXT_NULL_TERMINATE);
        sysfile_close(f);
        // Cleared so the close further down runs only when no handle could be had and the file is
        // still open.
        f = nullptr;
        auto size = static_cast<long>(sysmem_handlesize(h));
        if (read != ERR_NONE || size < 0) {
            error("jpatcher_load_namespace: patcher [%s] is too big!", name);
        } else {
            result = jpatcher_load_frombuffer_namespace(name, path, *h, size, argc, argv, name_space);
        }
        sysmem_freehandle(h);
    }
    if (f)
        sysfile_close(f);
    // Only the owner frees the cache, and only after its whole tree is built, since nested loads
    // take documents from it until then.
    if (ownscache) {
        free_cache();
        s_cacheowner = outerowner;
    }
    --g_jpatcher_loaddepth;
    return result;
}

void *jpatcher_load_frombuffer(const char *name, short path, const char *text, long length, long argc, t_atom *argv)
{
    if (text && length)
        return jpatcher_load_frombuffer_namespace(name, path, text, length, argc, argv, _sym_box);
    // An empty text gives a new, empty patcher rather than an error.
    return object_new_typed(_sym_nobox, sym("jpatcher"), 0, nullptr);
}

void *jpatcher_load_frombuffer_namespace(const char *name, short path, const char *text, long length, long argc,
                                         t_atom *argv, t_symbol *name_space)
{
    t_jsonreader *reader = jsonreader_new();
    if (!reader)
        return nullptr;
    t_atom parsed;
    atom_setobj(&parsed, nullptr);
    parsed.a_type = ATOM_NONE;
    void *result = nullptr;
    ++s_jsonparses;
    // A document cached for the other loads of an outer one stays whole;
    // one freed after (the cache is this load's own) need not, and its
    // boxes and cords are read one at a time as they are made.
    const bool disposable = !(name && s_jsoncache) || s_cacheowner == g_jpatcher_loaddepth;
    document_spans spans;
    const bool apart = disposable && text && length > 0 && read_apart(reader, text, length, &spans, &parsed);
    t_zov_err parsing = ERR_NONE;
    if (!apart) {
        // The document's blocks get runs of their own, which come free as
        // the parts made into boxes and cords are freed.
        sysmem_document_reading_scope reading;
        parsing = jsonreader_parse_len(reader, text, length, &parsed);
    }
    if (parsing != ERR_NONE || parsed.a_type != ATOM_OBJECT) {
        char why[1024] = {0};
        // The message is made from both the reader and the text, so neither may be freed before
        // this.
        jsonreader_errorstring(reader, text, why);
        error("error parsing patcher file %s", name ? name : "");
        error("%s", why);
        if (parsed.a_type == ATOM_OBJECT && parsed.a_w.w_obj)
            object_free(parsed.a_w.w_obj);
    } else {
        auto *document = static_cast<t_object *>(atom_getobj(&parsed));
        // Only borrows the text, the spans and the reader, which boxes and cords are still read
        // from during the build. All three must outlive the call below.
        const loader_deferred deferred{text, &spans, reader};
        s_dispose_next = disposable;
        s_deferred_next = apart ? &deferred : nullptr;
        result = jpatcher_load_fromdictionary_namespace(name, path, document, argc, argv, name_space);
        // The document is stored after the patcher is made, and from then on the cache owns it.
        // Without a name or a cache it is freed here instead.
        if (name && s_jsoncache) {
            hashtab_store(s_jsoncache, cache_key(name, path), document);
        } else {
            free_prefetch_scope cold;
            object_free(document);
        }
    }
    object_free(reader);
    return result;
}

void *jpatcher_load_fromdictionary(const char *name, short path, t_object *document, long argc, t_atom *argv)
{
    return jpatcher_load_fromdictionary_namespace(name, path, document, argc, argv, _sym_box);
}

void *jpatcher_load_fromdictionary_namespace(const char *name, short path, t_object *document, long argc,
                                             t_atom *argv, t_symbol *name_space)
{
    // Both marks are taken and cleared first, before any early return and before the build, which
    // may load other patchers that must not inherit them.
    const bool disposable = s_dispose_next;
    const loader_deferred *deferred = s_deferred_next;
    s_dispose_next = false;
    s_deferred_next = nullptr;
    t_object *sub = nullptr;
    auto *doc = reinterpret_cast<t_dictionary *>(document);
    if (!doc || object_classname(document) != sym("dictionary") ||
        dictionary_getdictionary(doc, sym("patcher"), &sub) != ERR_NONE || !sub) {
        error("patcher file %s missing patcher!", name ? name : "");
        return nullptr;
    }
    auto *settings = reinterpret_cast<t_dictionary *>(sub);
    // A cached document still carries the arguments of the load before it, so they are removed
    // even when this load has none.
    dictionary_deleteentry(settings, sym("arguments"));
    if (argc)
        set_dictionary_atoms(settings, "arguments", argc, argv);
    // A load from memory, or with path 0, keeps whatever file name and volume the document already
    // has.
    if (name && path) {
        set_dictionary_sym(settings, "filename", sym(name));
        dictionary_deleteentry(settings, sym("vol"));
        dictionary_appendlong(settings, sym("vol"), path);
    }
    set_dictionary_sym(settings, "classnamespace",
                       name_space && name_space != sym("") ? name_space : _sym_box);

    // While the patcher is built, this symbol gives access to the document's version record. A
    // nested load sets its own, so the earlier value is put back afterwards; a document without a
    // record leaves the outer one showing.
    t_symbol *appversion = sym("##loader_appversion##");
    void *previous = appversion->s_thing;
    t_object *version = nullptr;
    if (dictionary_getdictionary(settings, sym("appversion"), &version) == ERR_NONE && version)
        appversion->s_thing = version;
    t_atom a;
    atom_setobj(&a, settings);
    // Both scopes cover just the making of the patcher. Boxes and cords are read late only when
    // the document may be taken apart.
    loader_disposable_scope dispose(disposable ? settings : nullptr);
    loader_deferred_scope apart(settings, disposable ? deferred : nullptr);
    void *result = object_new_typed(_sym_nobox, sym("jpatcher"), 1, &a);
    appversion->s_thing = static_cast<t_object *>(previous);
    return result;
}

void *lowload_jpatcher_frombuffer(const char *text, long length)
{
    // The text has no name, so there is no recursion check and the document is freed rather than
    // cached. Load-bang is still sent if this is the outermost load.
    bool began = begin_outermost();
    g_zov_no_unlock = 1;
    void *result = text && length
                       ? jpatcher_load_frombuffer_namespace(nullptr, 0, text, length, 0, nullptr, _sym_box)
                       : object_new_typed(_sym_nobox, sym("jpatcher"), 0, nullptr);
    g_zov_no_unlock = 0;
    end_outermost(began, result);
    return result;
}

void *lowload_jpatcher_frombuffer_withobexprototype(const char *text, long length, t_hashtab *prototype)
{
    t_symbol *next = sym("##nextobexprototype##");
    void *previous = next->s_thing;
    // The prototype is handed over through the symbol's object pointer for this one load, and the
    // earlier value is restored so that nested uses do not disturb each other.
    next->s_thing = reinterpret_cast<t_object *>(prototype);
    void *result = lowload_jpatcher_frombuffer(text, length);
    next->s_thing = static_cast<t_object *>(previous);
    return result;
}

// Keeps parsed documents across separate loads: while this cache exists no load makes or owns one,
// so none frees it on return.
void jpatcher_bulk_load_begin(void)
{
    if (!s_jsoncache)
        s_jsoncache = hashtab_new(0);
    s_bulk_load_cache = 1;
}

void jpatcher_bulk_load_end(void)
{
    // Begins are not counted, so the first end frees the cache and further ones do nothing.
    if (s_bulk_load_cache != 1)
        return;
    free_cache();
    s_bulk_load_cache = 0;
}

long loadbang_suspend(void)
{
    // Only the first suspension clears the queue; nested ones leave what has been gathered so far.
    if (s_suspendcount++ == 0)
        loadbang_clearqueue();
    return s_suspendcount;
}

long loadbang_resume(void)
{
    // A resume without a matching suspend does nothing, so the count never goes below zero.
    if (s_suspendcount <= 0)
        return 0;
    // The queue is sent only when the last suspension ends outside a load. Within one, the tree is
    // not complete yet, and the outermost load sends load-bang at its end.
    if (--s_suspendcount == 0 && !g_loader_inlowload)
        loadbang_dequeue();
    return s_suspendcount;
}

// Returns the earlier setting so that a caller can put it back afterwards.
long loader_setdisablesetoldreadatom(long way)
{
    long previous = s_disablesetoldreadatom;
    s_disablesetoldreadatom = way;
    return previous;
}

}
