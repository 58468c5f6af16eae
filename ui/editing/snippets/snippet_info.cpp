// The information a snippet file carries about its boxes: the name, kind,
// classes used, tags, size and a picture.
#include "ui/editing/snippets/patcher_snippets.h"

#include "core/object/messages/dispatch.h"
#include "ui/editing/gui/snippet_picture.h"
#include "ui/editing/snippets/snippets.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// The picture is drawn by the view, which a kernel-only program lacks.
#pragma weak snippet_picture_base64

namespace {

// Fills a dictionary with what a snippet says about a set of boxes. jpatcher_getsnippetinfo
// settles which boxes count, then makes one pass over them that gathers class names and tag flags,
// and turns both into text afterwards. Name, tags and description are written only where the
// dictionary lacks them, so a caller's own values survive, while objects and image are written on
// every full run. The class name space is read before the tags because the last three tags depend
// on it.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// A 256 x 256 grey PNG, for snippets whose boxes cannot be drawn.
constexpr char k_placeholder[] =
    "iVBORw0KGgoAAAANSUhEUgAAAQAAAAEACAAAAAB5Gfe6AAABOElEQVR42u3QgQAAAAwEofcnO6yBrBBaz02AAAECBAgQIECAAAECBAgQIECA"
    "AAECBAgQIECAAAECBAgQIECAAAECBAgQIECAAAECBAgQIECAAAECBAgQIECAAAECBAgQIECAAAECBAgQIECAAAECBAgQIECAAAECBAgQIECA"
    "AAECBAgQIECAAAECBAgQIECAAAECBAgQIECAAAECBAgQIECAAAECBAgQIECAAAECBAgQIECAAAECBAgQIECAAAECBAgQIECAAAECBAgQIECA"
    "AAECBAgQIECAAAECBAgQIECAAAECBAgQIECAAAECBAgQIECAAAECBAgQIECAAAECBAgQIECAAAECBAgQIECAAAECBAgQIECAAAECBAgQIECA"
    "AAECBAgQIECAAAECBAgQIECAAAECBAioAzVNC7mBbeXUAAAAAElFTkSuQmCC";

// Cut to fit the buffer the text would have.
std::string cut(std::string s, size_t limit)
{
    snippet_cut(s, limit);
    return s;
}

bool has(t_dictionary *d, const char *key)
{
    return dictionary_hasentry(d, S(key)) != 0;
}

// The file name of the top patcher wins over its plain name, and "untitled patcher" remains when
// both are empty. The limit of 511 bytes leaves room for a terminator in a 512-byte buffer.
std::string default_name(t_object *patcher)
{
    t_object *top = jpatcher_get_toppatcher(patcher);
    if (!top)
        top = patcher;
    std::string from = "untitled patcher";
    t_symbol *file = jpatcher_get_filename(top);
    t_symbol *name = jpatcher_get_name(top);
    if (file && file->s_name[0])
        from = file->s_name;
    else if (name && name->s_name[0])
        from = name->s_name;
    return cut("Untitled Snippet (from " + from + ")", 511);
}

// The conditions of the derived tags, in their written order.
struct tag_flags {
    bool midi = false, javascript = false, java = false, audio = false, video = false, opengl = false, z4d = false,
         tarn = false;
};

bool starts(const std::string &s, const char *prefix)
{
    // rfind with position 0 can match only at the very start, so the rest of the string is not
    // searched.
    return s.rfind(prefix, 0) == 0;
}

// Flags are only ever switched on here, so one call per box adds up to the tags of the whole set.
// A class called "vdr.gl.x" sets opengl but not video, and one called "midi.x~" sets both midi and
// audio.
void note_tags(tag_flags &t, t_object *o, const std::string &cls)
{
    t.midi = t.midi || zgetfn(o, S("inportdeleted")) || zgetfn(o, S("outportdeleted")) ||
             cls.find("midi") != std::string::npos;
    t.javascript = t.javascript || starts(cls, "js");
    t.java = t.java || starts(cls, "zvj");
    t.audio = t.audio || cls.find('~') != std::string::npos;
    t.video = t.video || (starts(cls, "vdr.") && !starts(cls, "vdr.gl."));
    t.opengl = t.opengl || starts(cls, "vdr.gl.");
    t.z4d = t.z4d || starts(cls, "dova.");
    t.tarn = t.tarn || object_attr_get(o, S("tarn")) != nullptr;
}

std::string tags_text(const tag_flags &t, const std::string &space)
{
    std::vector<const char *> tags;
    // The order of this table is the order of the text, whatever order the boxes came in: audio
    // and midi together give "midi, audio".
    const std::pair<bool, const char *> order[] = {
        {t.midi, "midi"}, {t.javascript, "javascript"}, {t.java, "java"},   {t.audio, "audio"},
        {t.video, "video"}, {t.opengl, "opengl"},       {t.z4d, "z4d"},     {t.tarn, "tarn"},
        {space == "dsp.tarn", "tarnaudio"}, {space == "vdr.tarn", "tarnvidra"}, {space == "pexo", "pexo"}};
    std::string out;
    for (const auto &[on, tag] : order)
        if (on)
            out += (out.empty() ? "" : ", ") + std::string(tag);
    return cut(out, 2047);
}

// Hands the name space back through space, which tags_text needs later. Plain "box" patchers carry
// no type, so an entry left from before is removed. An unknown name space, including an empty one,
// is reported and leaves the type entry as it was.
void write_type(t_object *patcher, t_dictionary *info, std::string &space)
{
    t_symbol *ns = object_attr_getsym(patcher, S("classnamespace"));
    space = ns ? ns->s_name : "";
    if (space == "box") {
        dictionary_deleteentry(info, S("type"));
        return;
    }
    const std::pair<const char *, const char *> types[] = {
        {"dsp.tarn", "tarnaudio"}, {"vdr.tarn", "tarnvidra"}, {"pexo", "pexo"}};
    for (const auto &[name, type] : types)
        if (space == name) {
            dictionary_appendstring(info, S("type"), type);
            return;
        }
    object_error(patcher, "unknown class name space %s", space.c_str());
}

void write_picture(t_object *view, t_dictionary *info, long count, t_atom *boxes)
{
    // The function is a weak symbol, so its address is null in a program that lacks it and must be
    // tested before the call. A missing view or an empty result also ends in the placeholder, so
    // the image entry is written in each case.
    char *text = view && snippet_picture_base64 ? snippet_picture_base64(view, count, boxes) : nullptr;
    dictionary_appendstring(info, S("image"), text && text[0] ? text : k_placeholder);
    if (text)
        sysmem_freeptr(text);
}

long getsnippetinfo(t_object *patcher, t_object *view, t_dictionary *info, long count, t_atom *boxes)
{
    return jpatcher_getsnippetinfo(patcher, view, info, count, boxes);
}

} // namespace

extern "C" {

long jpatcher_getsnippetinfo(t_object *patcher, t_object *view, t_dictionary *info, long count, t_atom *boxes)
{
    if (!patcher || !info)
        return 0;
    if (!view)
        view = jpatcher_get_firstview(patcher);
    // Must live as long as the function, since boxes may point into it from here on.
    std::vector<t_atom> all;
    // No list from the caller means every box of the patcher. An empty patcher leaves count at 0,
    // which the later steps allow for.
    if (count <= 0 || !boxes) {
        for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b)) {
            t_atom a;
            atom_setobj(&a, b);
            all.push_back(a);
        }
        count = static_cast<long>(all.size());
        boxes = all.data();
    }
    if (!has(info, "name"))
        dictionary_appendstring(info, S("name"), default_name(patcher).c_str());
    std::string space;
    write_type(patcher, info, space);
    tag_flags tags;
    std::vector<std::string> classes;
    for (long i = 0; i < count; ++i) {
        auto *box = static_cast<t_object *>(atom_getobj(boxes + i));
        t_object *o = box ? jbox_get_object(box) : nullptr;
        t_symbol *cls = o ? object_classname(o) : nullptr;
        // Boxes without an object or a class name add no tag or class, but they still count in the
        // description.
        if (!cls || !cls->s_name[0])
            continue;
        note_tags(tags, o, cls->s_name);
        // Keeps the first appearance of a class and drops repeats, so the list follows box order:
        // boxes a, b, a give "a, b".
        if (std::find(classes.begin(), classes.end(), cls->s_name) == classes.end())
            classes.push_back(cls->s_name);
    }
    std::string objects;
    for (const std::string &c : classes)
        objects += (objects.empty() ? "" : ", ") + c;
    dictionary_appendstring(info, S("objects"), objects.c_str());
    if (!has(info, "tags"))
        dictionary_appendstring(info, S("tags"), tags_text(tags, space).c_str());
    if (!has(info, "description")) {
        // Stays all zero when there are no boxes, giving "0 x 0, containing 0 objects". Otherwise
        // sizes are rounded to the nearest whole number: 200.4 by 99.5 with one box reads "200 x
        // 100, containing 1 object".
        t_rect span{};
        if (count > 0)
            jpatcher_boxspan(patcher, view, count, boxes, &span);
        char text[256];
        std::snprintf(text, sizeof text, "%d x %d, containing %ld %s", static_cast<int>(std::lround(span.width)),
                      static_cast<int>(std::lround(span.height)), count, count == 1 ? "object" : "objects");
        dictionary_appendstring(info, S("description"), text);
    }
    // Passing no view for an empty set makes write_picture fall back to the placeholder.
    write_picture(count > 0 ? view : nullptr, info, count, boxes);
    return 0;
}

void jpatcher_register_snippet(t_class *c)
{
    class_addmethod(c, fn_cast<method>(getsnippetinfo), "getsnippetinfo", ATOM_PRIVATE, 0);
}

}
