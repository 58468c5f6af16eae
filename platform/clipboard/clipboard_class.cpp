#include "platform/clipboard/clipboard_class.h"

#include "core/object/interfaces/zovpatcher_interface.h"
#include "core/object/messages/dispatch.h"
#include "patcher/documents/loadbang_queue.h"
#include "ui/editing/editing_services.h"
#include "zov/atom.h"
#include "zov/binbuf.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/clipboard.h"
#include "zov/post.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/json.h"
#include "zov/tokenizer.h"
#include "zov/dispatch.h"
#include "zov/jgraphics.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/jwind.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

// Images are measured and encoded by the drawing library, which programs
// without a display leave out: there the clipboard holds no image either.
#pragma weak jgraphics_write_image_surface_to_filedata
#pragma weak jgraphics_surface_destroy

namespace {

struct t_clipboard {
    t_object ob;
    void *obex;
};

t_class *s_clipboard_class = nullptr;

// Objects are made for one question and freed, so the last answer is kept
// with the class, valid while both change numbers stay.
struct answer_cache {
    bool valid = false;
    long change = 0;
    long privatechange = 0;
    long answer = 0;
};
answer_cache s_types;
answer_cache s_count;

// The cached answer, or compute() kept with the current change numbers.
template <typename F>
long cached(answer_cache &cache, F compute)
{
    const long change = systemclip_changenumber();
    const long privatechange = systemclip_privatechangenumber();
    if (cache.valid && cache.change == change && cache.privatechange == privatechange)
        return cache.answer;
    const long answer = compute();
    cache = {true, change, privatechange, answer};
    return answer;
}

bool is_ascii_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

long datatypes_of(std::string_view text)
{
    if (text.empty())
        return 0;
    // A first character outside ASCII ends the skipping and starts no marker.
    std::string_view start = text;
    while (!start.empty() && is_ascii_space(start.front()))
        start.remove_prefix(1);
    if (start.starts_with("zov v2;") || start.starts_with("#P") || start.starts_with("#N"))
        return CLIPBOARD_TEXT | CLIPBOARD_PATCHER_TEXT;
    const bool object = start.starts_with('{');
    const bool boxes = text.find("\"boxes\"") != std::string_view::npos;
    if ((object && boxes) || compression_istextcompressedjson(text.data(), static_cast<long>(text.size())))
        return CLIPBOARD_TEXT | CLIPBOARD_PATCHER_JSON;
    if (object && text.find("\"attributes\"") != std::string_view::npos)
        return CLIPBOARD_TEXT | CLIPBOARD_ATTRIBUTE_JSON;
    return CLIPBOARD_TEXT;
}

// The clipboard text, or the read error.
long read_text(std::string &out)
{
    long length = 0;
    t_handle h = sysmem_newhandle(0);
    if (!h)
        return -1;
    const long err = systemclip_gettext(&length, h);
    if (err == 0)
        out.assign(*h, static_cast<size_t>(length));
    sysmem_freehandle(h);
    return err;
}

long clipboard_datatypes(t_clipboard *)
{
    return cached(s_types, [] {
        std::string text;
        long types = read_text(text) == 0 ? datatypes_of(text) : 0;
        if (systemclip_getimage(nullptr) == 0)
            types |= CLIPBOARD_IMAGE;
        return types;
    });
}

// Compressed JSON text replaced by its plain form; other text is kept.
// False when it cannot be decompressed.
bool decompressed(std::string &text)
{
    if (!compression_istextcompressedjson(text.c_str(), static_cast<long>(text.size())))
        return true;
    t_handle h = sysmem_newhandle(0);
    const bool ok = h && compression_decompressjson(text.c_str(), static_cast<long>(text.size()), h) == ERR_NONE;
    if (ok)
        text.assign(*h);
    sysmem_freehandle(h);
    return ok;
}

long clipboard_hasdatatype(t_clipboard *x, long types)
{
    return (clipboard_datatypes(x) & types) ? 1 : 0;
}

// Old patcher text into the buffer; a text without the header is wrapped
// as a patcher when the caller asks.
long clipboard_tobinbuf(t_clipboard *, t_binbuf *b, long *header)
{
    std::string text;
    if (const long err = read_text(text); err != 0)
        return err;
    const bool has = text.find("zov v2;") != std::string::npos;
    if (header && *header && !has)
        text = "zov v2;\r#N vpatcher 100 100 700 500;\r" + text + "#P pop;\r";
    if (header)
        *header = has ? 1 : 0;
    t_handle h = sysmem_newhandle(static_cast<t_ptr_size>(text.size()));
    if (!h)
        return -1;
    if (!text.empty())
        std::memcpy(*h, text.data(), text.size());
    const long previous = cmdlex_setoldreadatom(1);
    binbuf_text(b, h, static_cast<long>(text.size()));
    cmdlex_setoldreadatom(previous);
    sysmem_freehandle(h);
    return 0;
}

long clipboard_todictionary(t_clipboard *, t_dictionary **out)
{
    if (!out)
        return -1;
    *out = nullptr;
    std::string text;
    if (const long err = read_text(text); err != 0)
        return err;
    if (!decompressed(text))
        return -1;
    t_jsonreader *reader = jsonreader_new();
    if (!reader)
        return -1;
    t_atom result;
    atom_setsym(&result, gensym(""));
    const t_zov_err err = jsonreader_parse(reader, text.c_str(), &result);
    if (err != ERR_NONE) {
        char why[256] = "";
        jsonreader_errorstring(reader, text.c_str(), why);
        error("clipboard JSON conversion");
        error("%s", why);
        object_free(reader);
        return err;
    }
    object_free(reader);
    t_object *made = atom_gettype(&result) == ATOM_OBJECT ? static_cast<t_object *>(atom_getobj(&result)) : nullptr;
    if (!made || object_classname(made) != gensym("dictionary")) {
        if (made)
            object_free(made);
        return -1;
    }
    *out = reinterpret_cast<t_dictionary *>(made);
    return 0;
}

long clipboard_fromdictionary_compress(t_clipboard *, t_dictionary *d, long compress)
{
    if (!d)
        return -1;
    t_jsonwriter *writer = jsonwriter_new();
    if (!writer)
        return -1;
    jsonwriter_writedictionary(writer, d);
    t_handle json = nullptr;
    jsonwriter_getoutput(writer, &json);
    std::string text = json && *json ? *json : "";
    object_free(writer);
    if (compress) {
        t_handle h = sysmem_newhandle(0);
        if (!h || compression_compressjson(text.c_str(), static_cast<long>(text.size()), h) != ERR_NONE) {
            sysmem_freehandle(h);
            return -1;
        }
        text.assign(*h);
        sysmem_freehandle(h);
    }
    return systemclip_puttext(text.c_str(), static_cast<t_ptr_size>(text.size()));
}

long clipboard_fromdictionary(t_clipboard *x, t_dictionary *d)
{
    return clipboard_fromdictionary_compress(x, d, 0);
}

constexpr std::string_view kCopyCount = "window clipboard copycount";
constexpr std::string_view kCopyText = "window clipboard copytext";

long boxes_in_json(const std::string &text)
{
    constexpr std::string_view box = "\"box\" :";
    const size_t first = text.find(box);
    if (first == std::string::npos)
        return 0;
    const size_t open = text.find('{', first);
    const char *end = open == std::string::npos ? nullptr : json_skipobject(text.c_str() + open);
    if (!end)
        return 1;
    return text.find(box, static_cast<size_t>(end - text.c_str())) != std::string::npos ? 2 : 1;
}

long boxes_in_old_text(const std::string &text)
{
    if (const size_t at = text.find(kCopyCount); at != std::string::npos) {
        // Outside input: any number, negative ones too.
        const long n = std::strtol(text.c_str() + at + kCopyCount.size(), nullptr, 10);
        return std::clamp(n, 0L, 2L);
    }
    static constexpr std::string_view kNotBoxes[] = {" window setfont", " connect", " pop", " fasten", " objectname",
                                                     " window linecount"};
    long count = 0;
    for (size_t at = text.find("#P"); at != std::string::npos && count < 2; at = text.find("#P", at + 2)) {
        const std::string_view rest = std::string_view(text).substr(at + 2);
        // A record cut short by the end of the text still names its kind.
        const bool other = std::any_of(std::begin(kNotBoxes), std::end(kNotBoxes), [rest](std::string_view kind) {
            const size_t n = std::min(kind.size(), rest.size());
            return rest.substr(0, n) == kind.substr(0, n);
        });
        if (!other)
            ++count;
    }
    return count;
}

long clipboard_objectcount(t_clipboard *x)
{
    return cached(s_count, [x] {
        const long types = clipboard_datatypes(x);
        std::string text;
        if (read_text(text) != 0)
            return 0L;
        if (types & CLIPBOARD_PATCHER_JSON)
            return decompressed(text) ? boxes_in_json(text) : 0L;
        if (types & CLIPBOARD_PATCHER_TEXT)
            return boxes_in_old_text(text);
        return 0L;
    });
}

// The handle resized to the bytes with a zero after them.
long put_in_handle(t_handle h, std::string_view bytes)
{
    if (!h || sysmem_resizehandle(h, static_cast<t_ptr_size>(bytes.size() + 1)) != 0)
        return -1;
    if (!bytes.empty())
        std::memcpy(*h, bytes.data(), bytes.size());
    (*h)[bytes.size()] = 0;
    return 0;
}

// The plain text an old-format copy carries after its marker, up to the
// line before the next "#E".
void clipboard_getcopytext(t_clipboard *x, t_handle h)
{
    const long types = clipboard_datatypes(x);
    if ((types & (CLIPBOARD_PATCHER_JSON | CLIPBOARD_ATTRIBUTE_JSON)) || !(types & CLIPBOARD_PATCHER_TEXT))
        return;
    std::string text;
    if (!h || read_text(text) != 0)
        return;
    const size_t marker = text.find(kCopyText);
    if (marker == std::string::npos)
        return;
    size_t start = marker + kCopyText.size() + 1;
    if (start < text.size() && text[start] == '"')
        ++start;
    const size_t next = text.find("#E", marker + kCopyText.size());
    // "#E" straight after the marker leaves nothing between the two ends.
    if (next == std::string::npos || next < start + 1)
        return;
    std::string_view copy = std::string_view(text).substr(start, next - 1 - start);
    if (!copy.empty() && copy.back() == '"')
        copy.remove_suffix(1);
    put_in_handle(h, copy);
}

long clipboard_clear(t_clipboard *)
{
    systemclip_clear();
    return 0;
}

// The clipboard image as PNG bytes, or -1.
long image_bytes(std::string &out)
{
    if (!jgraphics_write_image_surface_to_filedata || !jgraphics_surface_destroy)
        return -1;
    void *surface = nullptr;
    if (systemclip_getimage(&surface) != 0 || !surface)
        return -1;
    void *data = nullptr;
    long size = 0;
    jgraphics_write_image_surface_to_filedata(static_cast<t_jsurface *>(surface), 0, &data, &size);
    jgraphics_surface_destroy(static_cast<t_jsurface *>(surface));
    if (!data)
        return -1;
    out.assign(static_cast<const char *>(data), static_cast<size_t>(size));
    sysmem_freeptr(data);
    return 0;
}

long clipboard_getdatasize(t_clipboard *, long type)
{
    std::string bytes;
    const long err = type == CLIPBOARD_IMAGE ? image_bytes(bytes) : read_text(bytes);
    return err == 0 ? static_cast<long>(bytes.size()) : 0;
}

long clipboard_getdata(t_clipboard *, t_handle h, long type)
{
    if (!h)
        return -1;
    std::string bytes;
    if (const long err = type == CLIPBOARD_IMAGE ? image_bytes(bytes) : read_text(bytes); err != 0)
        return err;
    return put_in_handle(h, bytes);
}

// Images are only read.
long clipboard_setdata(t_clipboard *, long size, long type, const char *data)
{
    if (type == CLIPBOARD_IMAGE)
        return -1;
    return systemclip_puttext(data, static_cast<t_ptr_size>(std::max(size, 0L)));
}

long clipboard_getimage(t_clipboard *, void **surface)
{
    return systemclip_getimage(surface);
}

void clipboard_frombinbuf(t_clipboard *, t_binbuf *b)
{
    t_handle h = b ? sysmem_newhandle(0) : nullptr;
    long size = 0;
    if (h && binbuf_totext(b, h, &size) == 0)
        systemclip_puttext(*h, static_cast<t_ptr_size>(size));
    sysmem_freehandle(h);
}

// The editor's services with "loadbangonpaste" answered on.
zov_editing::editing_services s_outer_services;

long loadbang_forced(const char *name)
{
    return std::strcmp(name, "loadbangonpaste") == 0 ? 1 : s_outer_services.preference(name);
}

void paste_into_new_patcher(t_object *patcher)
{
    if (!jpatcher_get_firstview(patcher))
        object_method(patcher, gensym("makeview"), nullptr);
    t_object *controller = jpatcher_get_controller(patcher);
    if (!controller)
        return;
    jpatchercontroller_begintransaction(controller, "New From Clipboard");
    s_outer_services = zov_editing::editing_services_get();
    zov_editing::editing_services forced = s_outer_services;
    forced.preference = loadbang_forced;
    zov_editing::editing_services_set(&forced);
    jpatchercontroller_paste(controller);
    zov_editing::editing_services_set(&s_outer_services);
    jpatchercontroller_endtransaction(controller);
}

// New From Clipboard: patcher data opens a new patcher, other text a new
// text window.
void clipboard_newfrom(t_clipboard *x)
{
    loadbang_clearqueue();
    const long types = clipboard_datatypes(x);
    if (types & (CLIPBOARD_PATCHER_TEXT | CLIPBOARD_PATCHER_JSON)) {
        t_object *patcher = zovpatcher_get_interface()->templates_loaddefault(_sym_box);
        if (!patcher)
            patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, _sym_jpatcher, 0, nullptr));
        if (!patcher)
            return;
        paste_into_new_patcher(patcher);
        if (object_classname(patcher) != _sym_jpatcher)
            return;
        object_attr_setsym(patcher, _sym_name, jwind_nextuntitled());
        object_attr_setlong(patcher, gensym("locked"), 0);
        object_method(patcher, _sym_vis);
        object_attr_setlong(patcher, gensym("dirty"), 1);
    } else if (types & CLIPBOARD_TEXT) {
        auto *editor = class_findbyname(_sym_nobox, gensym("jed"))
                           ? static_cast<t_object *>(object_new(_sym_nobox, gensym("jed"), nullptr))
                           : nullptr;
        if (!editor)
            return;
        object_attr_setsym(editor, _sym_title, jwind_nextuntitled());
        object_method(editor, gensym("paste"));
    }
}

void *clipboard_new()
{
    return object_alloc(s_clipboard_class);
}

void clipboard_free(t_clipboard *) {}

}

extern "C" {

void clipboard_initclass(void)
{
    if (s_clipboard_class)
        return;
    t_class *c = class_new("clipboard", fn_cast<method>(clipboard_new), fn_cast<method>(clipboard_free),
                           sizeof(t_clipboard), nullptr, 0);
    class_obexoffset_set(c, offsetof(t_clipboard, obex));
    class_addmethod(c, fn_cast<method>(clipboard_tobinbuf), "tobinbuf", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(clipboard_todictionary), "todictionary", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(clipboard_fromdictionary), "fromdictionary", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(clipboard_fromdictionary_compress), "fromdictionary_compress", ATOM_PRIVATE,
                    0);
    class_addmethod(c, fn_cast<method>(clipboard_hasdatatype), "hasdatatype", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(clipboard_datatypes), "datatypes", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(clipboard_newfrom), "newfrom", 0);
    class_addmethod(c, fn_cast<method>(clipboard_frombinbuf), "frombinbuf", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(clipboard_getcopytext), "getcopytext", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(clipboard_objectcount), "objectcount", 0);
    class_addmethod(c, fn_cast<method>(clipboard_clear), "clear", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(clipboard_getdatasize), "getdatasize", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(clipboard_getdata), "getdata", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(clipboard_setdata), "setdata", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(clipboard_getimage), "getimage", ATOM_PRIVATE, 0);
    class_register(gensym("nobox"), c);
    s_clipboard_class = c;
    // The editor opens each patcher's private clipboard through this.
    static const zov_editing::editing_clipboard_context context{systemclip_beginpatchercontext,
                                                                 systemclip_endpatchercontext};
    zov_editing::editing_clipboard_context_set(&context);
}

}
