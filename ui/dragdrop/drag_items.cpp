// The items of drags that have no object of their own: a colour, a URL or
// object name dropped as text, and a file from the desktop.
#include "ui/dragdrop/jdrag.h"
#include "ui/dragdrop/jdrag_record.h"

#include "core/object/messages/dispatch.h"
#include "graphics/draw/jgraphics_juce.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/symbol.h"
#include "zov/zstring.h"

#include <cstddef>
#include <cstring>
#include <string>

namespace {

// Wraps a dragged colour, URL or file in a small object, so that code handling a drag can ask it
// for its role, name or label like any other object. The two tostring functions register their
// class, find a drag to reuse or make a new one with an item in it, and return the drag's text
// form. Colours are found again through a key built from their value, URLs by comparing text with
// the existing drag. filedrag_new only makes the item and leaves the drag to its caller.
struct t_colordrag {
    t_object ob;
    t_symbol *dragrole;
    double color[4];
    char dynamicMode;
    t_symbol *dynamicName;
    char dynamicOn;
    t_symbol *contentKey;
    t_symbol *label;
};

struct t_urldrag {
    t_object ob;
    t_symbol *dragrole;
    t_string *url; // owned
    // The text after "object:", or the empty symbol for an ordinary URL.
    t_symbol *name;
};

struct t_filedrag {
    t_object ob;
    t_symbol *dragrole;
    t_symbol *name;
    // The key passed to filedrag_new. It is stored but not offered as an attribute.
    t_symbol *contentKey;
};

t_class *s_colour_class = nullptr;
t_class *s_url_class = nullptr;
t_class *s_file_class = nullptr;

// Keys stay below this many bytes as pieces are added, so 127 is the most that append_piece can
// reach.
constexpr size_t k_colour_key_limit = 128;

// The colour and file items hold only symbols and plain numbers, and symbols are never freed by
// those who use them.
void nothing_to_free(t_object *) {}

void add_symbol_attr(t_class *c, const char *name, size_t offset)
{
    // With no getter or setter given, the attribute reads and writes the field at this offset
    // directly, so the field must really be a symbol pointer.
    class_addattr(c, attr_offset_new(name, _sym_symbol, 0, nullptr, nullptr, static_cast<long>(offset)));
}

void add_char_attr(t_class *c, const char *name, size_t offset)
{
    class_addattr(c, attr_offset_new(name, _sym_char, 0, nullptr, nullptr, static_cast<long>(offset)));
}

void urldrag_free(t_urldrag *x)
{
    object_free(x->url);
}

void urldrag_getobjectname(t_urldrag *x, t_symbol **name)
{
    // Only items dropped as "object:" text report a name; a URL gives the empty symbol.
    if (name)
        *name = x->dragrole == _sym_object ? x->name : _sym_nothing;
}

void filedrag_getname(t_filedrag *x, t_symbol **name)
{
    if (name)
        *name = x->name;
}

void filedrag_setname(t_filedrag *x, t_symbol *name)
{
    x->name = name;
}

// The class must be registered before this runs, which jdrag_color_tostring sees to. Missing names
// are stored as the empty symbol, so readers of the attributes don't meet a null.
t_object *colordrag_new(t_symbol *key, t_symbol *label, double red, double green, double blue, double alpha,
                        char dynamicMode, t_symbol *dynamicName, char dynamicOn)
{
    auto *x = static_cast<t_colordrag *>(object_alloc(s_colour_class));
    if (!x)
        return nullptr;
    x->dragrole = _sym_color;
    x->color[0] = red;
    x->color[1] = green;
    x->color[2] = blue;
    x->color[3] = alpha;
    x->dynamicMode = dynamicMode;
    x->dynamicName = dynamicName ? dynamicName : _sym_nothing;
    x->dynamicOn = dynamicOn;
    x->contentKey = key;
    x->label = label ? label : _sym_nothing;
    return &x->ob;
}

t_object *urldrag_new(const char *text)
{
    auto *x = static_cast<t_urldrag *>(object_alloc(s_url_class));
    if (!x)
        return nullptr;
    static const char prefix[] = "object:";
    // Compares 7 characters, as sizeof also counts the terminator. "object:foo" gets the object
    // role and the name foo, while the url field keeps the whole text in both cases.
    const bool named = std::strncmp(text, prefix, sizeof prefix - 1) == 0;
    x->dragrole = named ? _sym_object : _sym_url;
    x->url = string_new(text);
    x->name = named ? gensym(text + sizeof prefix - 1) : _sym_nothing;
    return &x->ob;
}

void append_piece(std::string &key, const char *piece)
{
    // A piece goes in whole or not at all, so a long name is never cut in the middle.
    if (key.size() + std::strlen(piece) < k_colour_key_limit)
        key += piece;
}

}

extern "C" {

void colordrag_initclass(void)
{
    if (s_colour_class)
        return;
    t_class *c = class_new("colordrag", nullptr, fn_cast<method>(nothing_to_free), sizeof(t_colordrag), nullptr, 0,
                           0);
    add_symbol_attr(c, "dragrole", offsetof(t_colordrag, dragrole));
    // The four doubles are one attribute, set through the shared colour setter, so their order in
    // the struct must stay red, green, blue, alpha.
    class_addattr(c, attr_offset_array_new("color", _sym_float64, 4, 0, nullptr,
                                           fn_cast<method>(jgraphics_attr_setrgba), 0,
                                           static_cast<long>(offsetof(t_colordrag, color))));
    class_attr_addattr_parse(c, _sym_color, "paint", gensym("long"), 0, "1");
    add_char_attr(c, "dynamic_mode", offsetof(t_colordrag, dynamicMode));
    add_symbol_attr(c, "dynamic_name", offsetof(t_colordrag, dynamicName));
    add_char_attr(c, "dynamic_on", offsetof(t_colordrag, dynamicOn));
    add_symbol_attr(c, "label", offsetof(t_colordrag, label));
    class_register(_sym_nobox, c);
    s_colour_class = c;
}

void urldrag_initclass(void)
{
    if (s_url_class)
        return;
    // No constructor is given, because urldrag_new allocates the object directly and fills it in
    // itself.
    t_class *c = class_new("urldrag", nullptr, fn_cast<method>(urldrag_free), sizeof(t_urldrag), nullptr, 0, 0);
    add_symbol_attr(c, "dragrole", offsetof(t_urldrag, dragrole));
    class_addattr(c, attr_offset_new("url", _sym_object, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_urldrag, url))));
    class_addmethod(c, fn_cast<method>(urldrag_getobjectname), "getname", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_url_class = c;
}

void filedrag_initclass(void)
{
    if (s_file_class)
        return;
    t_class *c = class_new("filedrag", nullptr, fn_cast<method>(nothing_to_free), sizeof(t_filedrag), nullptr, 0, 0);
    add_symbol_attr(c, "dragrole", offsetof(t_filedrag, dragrole));
    class_addmethod(c, fn_cast<method>(filedrag_getname), "getname", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(filedrag_setname), "setname", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_file_class = c;
}

t_object *filedrag_new(t_symbol *key, t_symbol *name, t_symbol *role)
{
    // Registers the class on first use, so callers needn't do it beforehand.
    filedrag_initclass();
    auto *x = static_cast<t_filedrag *>(object_alloc(s_file_class));
    if (!x)
        return nullptr;
    x->contentKey = key;
    x->name = name ? name : _sym_nothing;
    x->dragrole = role ? role : _sym_nothing;
    return &x->ob;
}

// Returns the text for dragging a colour. The same colour and dynamic name lead to the same key
// and so to the same drag, which gets its colour item only the first time.
const char *jdrag_color_tostring(t_symbol *label, int dynamicmode, t_symbol *dynamicname, int dynamicon,
                                 double red, double green, double blue, double alpha)
{
    colordrag_initclass();
    const t_jrgba colour{red, green, blue, alpha};
    // The key starts with the colour as hexadecimal ARGB, ffff0000 for opaque red. In dynamic mode
    // with the name accent it becomes "ffff0000|accent|1", which keeps it apart from the fixed
    // colour.
    std::string key = juce_color_from_jrgba(&colour).toString().toStdString();
    if (dynamicmode) {
        append_piece(key, "|");
        append_piece(key, dynamicname ? dynamicname->s_name : "");
        append_piece(key, "|1");
    }
    char isnew = 0;
    t_symbol *keysym = gensym(key.c_str());
    t_object *drag = jdrag_newhash(keysym, &isnew);
    if (isnew) {
        t_object *item = colordrag_new(keysym, label, red, green, blue, alpha, static_cast<char>(dynamicmode),
                                       dynamicname, static_cast<char>(dynamicon));
        if (item)
            zov_dragdrop::drag_append_item(zov_dragdrop::drag_cast(drag), item, nullptr, 0);
    } else if (t_object *item = jdrag_getobject(drag, 0)) {
        // The label is not part of the key, so a drag found again may carry an earlier one and is
        // given the current label.
        object_attr_setsym(item, _sym_label, label ? label : _sym_nothing);
    }
    return jdrag_tostring(drag);
}

const char *jdrag_url_tostring(const char *text)
{
    urldrag_initclass();
    if (!text)
        text = "";
    // If the existing drag already starts with this very text, it is used again and no second item
    // is made. The class name is checked before the cast, since the first item could be of another
    // kind.
    if (t_jdrag *x = zov_dragdrop::drag_existing()) {
        t_object *first = jdrag_getobject(&x->ob, 0);
        if (first && object_classname(first) == gensym("urldrag")) {
            auto *url = reinterpret_cast<t_urldrag *>(first);
            // Compares the full text, prefix included, and only with the drag's first item.
            if (url->url && std::strcmp(string_getptr(url->url), text) == 0)
                return jdrag_tostring(&x->ob);
        }
    }
    t_object *item = urldrag_new(text);
    t_object *drag = jdrag_new();
    if (item)
        zov_dragdrop::drag_append_item(zov_dragdrop::drag_cast(drag), item, nullptr, 0);
    return jdrag_tostring(drag);
}

}
