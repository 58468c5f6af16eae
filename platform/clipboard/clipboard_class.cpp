#include "platform/clipboard/clipboard_class.h"

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/clipboard.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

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
    class_addmethod(c, fn_cast<method>(clipboard_datatypes), "datatypes", ATOM_PRIVATE, 0);
    class_register(gensym("nobox"), c);
    s_clipboard_class = c;
}

}
