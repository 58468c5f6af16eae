// The assistance text of a box's inlets and outlets: the object's own,
// prefixed with the box's description and scripting name, or made from the
// class's messages and the ports' types.
#include "ui/editing/boxmessages/box_editor.h"
#include "core/object/messages/dispatch.h"

#include "core/object/messages/inlet.h"
#include "core/object/messages/outlet.h"
#include "patcher/record/jpatcher_internal.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <cctype>
#include <cstring>
#include <string>
#include <unordered_set>

namespace {

// The caller's buffer; the text keeps one byte for its end.
constexpr size_t kAssistSize = 500;
// What an object's own assist method may write.
constexpr size_t kObjectAssistSize = 512;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Cut to at most max bytes, never inside a UTF-8 character.
void cut_utf8(std::string &s, size_t max)
{
    if (s.size() <= max)
        return;
    size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    s.resize(n);
}

// The messages every box class gets from the box layer: a class lists only
// its own. Collected once from a box class made for the purpose.
const std::unordered_set<t_symbol *> &box_layer_messages()
{
    static const std::unordered_set<t_symbol *> names = [] {
        std::unordered_set<t_symbol *> out;
        t_class *c = class_new("jbox_assist_reference", nullptr, nullptr, sizeof(t_jbox), nullptr, 0);
        if (!c)
            return out;
        jbox_initclass(c, 0);
        for (t_ptr_int i = 1; c->c_messlist && i < c->c_messcount; ++i)
            if (c->c_messlist[i].m_sym)
                out.insert(c->c_messlist[i].m_sym);
        class_free(c);
        return out;
    }();
    return names;
}

bool skipped_message(const messlist &m)
{
    if (box_layer_messages().count(m.m_sym))
        return true;
    const char *name = m.m_sym->s_name;
    if (m.m_type[0] == ATOM_PRIVATE || std::strcmp(name, "preset") == 0)
        return true;
    return (std::strncmp(name, "ft", 2) == 0 || std::strncmp(name, "in", 2) == 0) &&
           std::isdigit(static_cast<unsigned char>(name[2]));
}

// Up to four message names in table order, "..." once the fourth is in.
std::string message_list(t_class *c)
{
    std::string out;
    int count = 0;
    for (t_ptr_int i = 1; c && c->c_messlist && i < c->c_messcount && count < 4; ++i) {
        const messlist &m = c->c_messlist[i];
        if (!m.m_sym || skipped_message(m))
            continue;
        if (count++)
            out += ",";
        out += m.m_sym->s_name;
    }
    if (count == 4)
        out += "...";
    return out;
}

std::string type_part(t_symbol *type)
{
    return type && type->s_name[0] ? "(" + std::string(type->s_name) + ")" : "";
}

t_symbol *inlet_type(t_object *box, long index)
{
    void *in = jbox_getinlet(reinterpret_cast<t_jbox *>(box), index);
    return in && inlet_isinlet(in) ? static_cast<t_inlet *>(in)->i_sym : nullptr;
}

t_symbol *outlet_type(t_object *box, long index)
{
    void *out = jbox_getoutlet(reinterpret_cast<t_jbox *>(box), index);
    return out ? static_cast<_outlet *>(out)->o_type : nullptr;
}

std::string generated(t_object *box, t_object *o, long kind, long index, const std::string &d,
                      const std::string &v)
{
    const std::string name = v.empty() ? "" : "(" + v + ") ";
    if (kind == 1 && index == 0) {
        if (jpatcher_cast(o) || jbox_getclassname(box) == S("patcher"))
            return d + " " + name + "inlet 1";
        const std::string list = message_list(object_class(o));
        return d + " " + name + "inlet 1" + (list.empty() ? "" : " (" + list + ")");
    }
    if (kind == 1)
        return d + " " + name + "inlet " + std::to_string(index + 1) + " " + type_part(inlet_type(box, index));
    if (kind == 2 && !d.empty())
        return d + " " + name + "outlet " + std::to_string(index + 1) + " " + type_part(outlet_type(box, index));
    return "";
}

void nothing(t_object *) {}

}

extern "C" {

void assist_getstring(t_object *box, long kind, long index, char *text, long *cold)
{
    if (!text)
        return;
    *text = 0;
    t_object *o = box ? jbox_get_object(box) : nullptr;
    if (!o)
        return;
    const std::string d = jbox_getdescription(box)->s_name;
    t_symbol *vs = jbox_get_varname(box);
    const std::string v = vs ? vs->s_name : "";
    std::string out;
    if (zgetfn(o, S("assist"))) {
        char own[kObjectAssistSize] = "";
        object_method(o, S("assist"), box, reinterpret_cast<void *>(kind), reinterpret_cast<void *>(index), own);
        own[kObjectAssistSize - 1] = 0;
        out = own;
        t_jpatcher *p = jpatcher_cast(o);
        const bool bare = p && !p->p_assistshowspatchername && !out.empty();
        if (!bare && !d.empty())
            out = (v.empty() ? d + ": " : d + " (" + v + "): ") + out;
        if (kind == 1 && cold) {
            *cold = 0;
            if (zgetfn(o, S("inletinfo"))) {
                char flag = 0;
                object_method(o, S("inletinfo"), box, reinterpret_cast<void *>(index), &flag);
                *cold = flag;
            }
        }
    } else {
        out = generated(box, o, kind, index, d, v);
        if (cold)
            *cold = 0;
    }
    cut_utf8(out, kAssistSize - 1);
    std::memcpy(text, out.c_str(), out.size() + 1);
}

void jpatcher_register_assist(t_class *c)
{
    if (!c)
        return;
    // A patcher speaks for its inlets through its inlet objects: nothing here.
    class_addmethod(c, fn_cast<method>(nothing), "assist", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(nothing), "inletinfo", ATOM_PRIVATE, 0);
}

}
