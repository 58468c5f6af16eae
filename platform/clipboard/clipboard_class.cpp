#include "platform/clipboard/clipboard_class.h"

#include "core/object/messages/dispatch.h"
#include "ui/editing/editing_services.h"
#include "zov/atom.h"
#include "zov/binbuf.h"
#include "zov/class.h"
#include "zov/clipboard.h"
#include "zov/post.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/json.h"
#include "zov/tokenizer.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstring>
#include <string>
#include <string_view>

namespace {

struct t_clipboard {
    t_object ob;
    void *obex;
};

t_class *s_clipboard_class = nullptr;

// Objects are made for one question and freed, so the last answer is kept
// with the class, valid while both change numbers stay.
struct datatypes_cache {
    bool valid = false;
    long change = 0;
    long privatechange = 0;
    long types = 0;
};
datatypes_cache s_cache;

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

long clipboard_datatypes(t_clipboard *)
{
    const long change = systemclip_changenumber();
    const long privatechange = systemclip_privatechangenumber();
    if (s_cache.valid && s_cache.change == change && s_cache.privatechange == privatechange)
        return s_cache.types;
    long types = 0;
    long length = 0;
    t_handle h = sysmem_newhandle(0);
    if (h && systemclip_gettext(&length, h) == 0)
        types = datatypes_of(std::string_view(*h, static_cast<size_t>(length)));
    sysmem_freehandle(h);
    s_cache = {true, change, privatechange, types};
    return types;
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
    if (compression_istextcompressedjson(text.c_str(), static_cast<long>(text.size()))) {
        t_handle h = sysmem_newhandle(0);
        if (!h || compression_decompressjson(text.c_str(), static_cast<long>(text.size()), h) != ERR_NONE) {
            sysmem_freehandle(h);
            return -1;
        }
        text.assign(*h);
        sysmem_freehandle(h);
    }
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
    class_register(gensym("nobox"), c);
    s_clipboard_class = c;
    // The editor opens each patcher's private clipboard through this.
    static const zov_editing::editing_clipboard_context context{systemclip_beginpatchercontext,
                                                                 systemclip_endpatchercontext};
    zov_editing::editing_clipboard_context_set(&context);
}

}
