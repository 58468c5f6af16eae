#include "ui/dragdrop/jdrag.h"

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/symbol.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct t_jdrag {
    t_object ob;
    std::vector<zov_dragdrop::drag_item> *items;
};

t_class *s_class = nullptr;
t_jdrag *s_shared = nullptr;
// Colour drags by their 8-bit components; kept for the process.
std::map<std::string, t_jdrag *> *s_colours = nullptr;

void *jdrag_alloc()
{
    auto *x = static_cast<t_jdrag *>(object_alloc(s_class));
    if (x)
        x->items = new std::vector<zov_dragdrop::drag_item>;
    return x;
}

void jdrag_free(t_jdrag *x)
{
    delete x->items;
}

void initclass()
{
    if (s_class)
        return;
    s_class = class_new("jdrag", nullptr, fn_cast<method>(jdrag_free), sizeof(t_jdrag), nullptr, 0, 0);
    class_register(gensym("nobox"), s_class);
    s_colours = new std::map<std::string, t_jdrag *>;
}

// Only drags this module made are trusted from a text.
t_jdrag *known(const void *p)
{
    if (!p || !s_class)
        return nullptr;
    if (p == s_shared)
        return s_shared;
    for (const auto &[key, drag] : *s_colours)
        if (drag == p)
            return drag;
    return nullptr;
}

int byte_of(double v)
{
    return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

}

extern "C" {

t_object *jdrag_new(void)
{
    initclass();
    if (!s_shared)
        s_shared = static_cast<t_jdrag *>(jdrag_alloc());
    if (s_shared)
        s_shared->items->clear();
    return &s_shared->ob;
}

void jdrag_addsource(t_object *drag, t_object *object, long value)
{
    if (t_jdrag *x = known(drag)) {
        zov_dragdrop::drag_item item;
        item.source = object;
        item.value = value;
        x->items->push_back(item);
    }
}

t_symbol *jdrag_tostring(t_object *drag)
{
    char text[64];
    std::snprintf(text, sizeof text, "%p", static_cast<void *>(drag));
    return gensym(text);
}

t_object *jdrag_fromstring(const char *text)
{
    void *p = nullptr;
    if (!text || std::sscanf(text, "%p", &p) != 1)
        return nullptr;
    // The pointer is only compared, never followed, until it is known.
    t_jdrag *x = known(p);
    return x ? &x->ob : nullptr;
}

t_symbol *jdrag_color_tostring(t_symbol *, long, const char *, long, double red, double green, double blue,
                               double alpha)
{
    initclass();
    char key[32];
    std::snprintf(key, sizeof key, "%d %d %d %d", byte_of(red), byte_of(green), byte_of(blue), byte_of(alpha));
    t_jdrag *&drag = (*s_colours)[key];
    if (!drag) {
        drag = static_cast<t_jdrag *>(jdrag_alloc());
        if (!drag) {
            s_colours->erase(key);
            return gensym("");
        }
        zov_dragdrop::drag_item item;
        item.is_colour = true;
        item.colour = {std::clamp(red, 0.0, 1.0), std::clamp(green, 0.0, 1.0), std::clamp(blue, 0.0, 1.0),
                       std::clamp(alpha, 0.0, 1.0)};
        drag->items->push_back(item);
    }
    return jdrag_tostring(&drag->ob);
}

}

namespace zov_dragdrop {

long drag_itemcount(t_object *drag)
{
    t_jdrag *x = known(drag);
    return x ? static_cast<long>(x->items->size()) : 0;
}

drag_item drag_getitem(t_object *drag, long index)
{
    t_jdrag *x = known(drag);
    if (!x || index < 0 || index >= static_cast<long>(x->items->size()))
        return {};
    return (*x->items)[static_cast<size_t>(index)];
}

}
