// What a patcher tells the user interface about itself: the find bar's
// search, its one-line description, its names for menus and window titles,
// the shape of its inspector, the enable switch and the close checks.
#include "patcher/record/jpatcher_describe.h"

#include "patcher/record/jpatcher_internal.h"

#include "core/object/interfaces/zovcore_interface.h"
#include "core/path/files/fileformat.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jgraphics.h"
#include "zov/linklist.h"
#include "zov/msg_stack.h"
#include "zov/nametab.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Searches a patcher's boxes, builds its names and titles, fills in the settings of its inspector,
// and passes enable and close questions on to the objects in its boxes. Work on one patcher's own
// boxes is a walk of its box list; work on subpatchers goes through jpatcher_each_nested, with a
// callback that gets its state as a void pointer. Objects are asked whether they have an optional
// method before it is called. Names and titles are read from the patcher record on each call, so
// nothing is cached between calls.
constexpr size_t kSearchSize = 2048;
// Also the size jpatcher_namestring expects of its caller's buffer, so the two must change
// together.
constexpr size_t kTextSize = 512;

// The low bits choose what is compared, the high bits how: 0x20003 finds boxes whose class or text
// equals the whole search text. With none of the three low bits set, nothing matches.
constexpr long kFindClass = 0x1;
constexpr long kFindText = 0x2;
constexpr long kFindVarname = 0x4;
constexpr long kFindCaseSensitive = 0x10000;
constexpr long kFindWhole = 0x20000;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

bool has_text(const t_symbol *s)
{
    return s && s->s_name && *s->s_name;
}

// A box's text as its text field holds it; empty without one.
std::string box_text(t_object *box)
{
    t_object *field = jbox_get_textfield(box);
    char *text = nullptr;
    long size = 0;
    if (field && object_valid(field))
        object_method(field, sym("gettextptr"), &text, &size);
    // The length is bounded by the size the field reports, so the text need not be terminated. The
    // result is a copy and does not depend on the field afterwards.
    return text && size > 0 ? std::string(text, strnlen(text, static_cast<size_t>(size))) : std::string();
}

// Search text and candidates are cut to the same length and, unless the
// search is case-sensitive, lower-cased alike.
std::string search_form(const char *text, long flags)
{
    // At most 2047 bytes are kept.
    std::string s(text, strnlen(text, kSearchSize - 1));
    if (!(flags & kFindCaseSensitive))
        for (char &c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool matches(const std::string &candidate, const std::string &wanted, long flags)
{
    // Only the candidate is converted here; wanted must already have gone through search_form with
    // the same flags. Wanted "met" is found in "Metro", which becomes "metro", but not with
    // kFindWhole, nor in a case-sensitive search.
    std::string c = search_form(candidate.c_str(), flags);
    return (flags & kFindWhole) ? c == wanted : c.find(wanted) != std::string::npos;
}

bool box_matches(t_object *box, t_object *obj, const std::string &wanted, long flags)
{
    // One matching kind is enough, so a box counts once even if its class, text and name all
    // match. The class is that of the hosted object, the text and name those of the box.
    if ((flags & kFindClass) && matches(object_classname(obj)->s_name, wanted, flags))
        return true;
    if ((flags & kFindText) && jbox_get_textfield(box) &&
        matches(box_text(box), wanted, flags))
        return true;
    t_symbol *name = reinterpret_cast<t_jbox *>(box)->b_name;
    return (flags & kFindVarname) && has_text(name) && matches(name->s_name, wanted, flags);
}

struct find_state {
    std::string wanted;
    long flags;
    std::vector<t_symbol *> direct;
    std::vector<std::pair<t_jpatcher *, long>> nested; // in order of first hit
};

// Calls fn(box, object) for every box of the patcher that has an object.
template <typename F>
void each_box(t_jpatcher *x, F fn)
{
    // The next box is read after fn returns, so fn must not free the box it is given.
    for (t_object *b = jpatcher_get_firstobject(&x->p_ob); b; b = jbox_get_nextobject(b))
        if (t_object *o = jbox_getobject(b))
            fn(b, o);
}

// A hit counts for the subpatcher that holds the box, however deep.
void find_nested(t_jpatcher *p, void *arg)
{
    auto *st = static_cast<find_state *>(arg);
    each_box(p, [&](t_object *b, t_object *o) {
        if (!box_matches(b, o, st->wanted, st->flags))
            return;
        // Hits are added up per patcher: two in p and then one in q give p with 2 and q with 1. A
        // patcher without a hit gets no entry.
        auto it = std::find_if(st->nested.begin(), st->nested.end(), [p](const auto &e) { return e.first == p; });
        if (it != st->nested.end())
            ++it->second;
        else
            st->nested.emplace_back(p, 1);
    });
}

// An array for the caller to free; null for none.
t_atom *new_atoms(size_t count)
{
    return count ? static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(count * sizeof(t_atom)))) : nullptr;
}

// Hits in the patcher itself come back as box ids, hits further down as one count per subpatcher.
// Both arrays are the caller's to free.
long jpatcher_find(t_jpatcher *x, const char *text, long flags, long *count, t_atom **ids, long *subcount,
                   t_atom **subresults)
{
    if (!text || !count || !ids || !subcount || !subresults)
        return -1;
    *count = *subcount = 0;
    *ids = *subresults = nullptr;
    find_state st{search_form(text, flags), flags, {}, {}};
    // An empty text would be found inside every candidate, so it ends here with no results.
    if (st.wanted.empty())
        return 0;
    each_box(x, [&](t_object *b, t_object *o) {
        if (box_matches(b, o, st.wanted, flags))
            st.direct.push_back(reinterpret_cast<t_jbox *>(b)->b_id);
    });
    jpatcher_each_nested(x, find_nested, &st);

    // The count is set only once the array exists, so no hits or a failed allocation leave 0 and
    // null together.
    if ((*ids = new_atoms(st.direct.size()))) {
        for (size_t i = 0; i < st.direct.size(); ++i)
            atom_setsym(*ids + i, st.direct[i] ? st.direct[i] : sym(""));
        *count = static_cast<long>(st.direct.size());
    }
    // Two atoms for each subpatcher, its id and its number of hits. Three subpatchers take six
    // atoms, and the count returned is 3, not 6.
    if ((*subresults = new_atoms(st.nested.size() * 2))) {
        for (size_t i = 0; i < st.nested.size(); ++i) {
            t_symbol *id = st.nested[i].first->p_patcherid;
            atom_setsym(*subresults + 2 * i, id ? id : sym(""));
            atom_setlong(*subresults + 2 * i + 1, st.nested[i].second);
        }
        *subcount = static_cast<long>(st.nested.size());
    }
    return 0;
}

// The same symbol is given both ways, so a caller may pass null for out and use the return value.
t_symbol *jpatcher_getmenuclassname(t_jpatcher *x, t_symbol **out)
{
    char name[kTextSize];
    jpatcher_namestring(&x->p_ob, name);
    t_symbol *s = sym(name);
    if (out)
        *out = s;
    return s;
}

void jpatcher_inspector_rect(t_jpatcher *, double *left, double *top, double *width, double *height)
{
    if (left)
        *left = 100;
    if (top)
        *top = 100;
    if (width)
        *width = 560;
    if (height)
        *height = 500;
}

void jpatcher_inspector_color(t_jpatcher *, t_jrgba *color)
{
    // Components given on a scale of 0 to 255 are brought to the range 0 to 1; the colour is
    // opaque.
    if (color)
        *color = {243 / 255., 237 / 255., 235 / 255., 1.};
}

void jpatcher_inspector_title(t_jpatcher *x, t_symbol **title)
{
    if (!title)
        return;
    char text[kTextSize];
    std::string name = has_text(x->p_name) ? std::string(x->p_name->s_name).substr(0, kTextSize - 1) : "";
    // The translated text serves as the format, so a translation must keep its single %s. A long
    // name makes snprintf cut the end of the title, still terminated.
    std::snprintf(text, sizeof text, str_tr("%s inspector"), name.c_str());
    *title = sym(text);
}

void jpatcher_inspector_customize(t_jpatcher *, t_object *inspector)
{
    if (inspector)
        object_attr_setlong(inspector, sym("name_width"), 260);
}

// Gives the names of the attributes that hold the font settings, not their values.
void jpatcher_inspector_fontattr(t_jpatcher *, t_symbol **name, t_symbol **size, t_symbol **face)
{
    if (name)
        *name = sym("default_fontname");
    if (size)
        *size = sym("default_fontsize");
    if (face)
        *face = sym("default_fontface");
}

void jpatcher_inspector_toolbarid(t_jpatcher *, t_symbol **id)
{
    if (id)
        *id = sym("patcherinspector");
}

void enable_boxes(t_jpatcher *p, void *arg)
{
    const t_atom_long value = *static_cast<const t_atom_long *>(arg);
    each_box(p, [&](t_object *, t_object *o) {
        // An object without an "enable" method is left alone.
        if (zgetfn(o, sym("enable")))
            object_method_long(o, sym("enable"), value, nullptr);
    });
}

void jpatcher_setrock(t_jpatcher *x, t_symbol *, long argc, t_atom *argv)
{
    // Without arguments the value is 0. A second argument that is not zero carries it into the
    // subpatchers: 0 1 reaches them, while 0 alone stays with this patcher's boxes.
    t_atom_long value = argc > 0 && argv ? atom_getlong(argv) : 0;
    const bool recurse = argc > 1 && argv && atom_getlong(argv + 1) != 0;
    enable_boxes(x, &value);
    if (recurse)
        jpatcher_each_nested(x, enable_boxes, &value);
}

void update_view_titles(t_jpatcher *p, void *)
{
    if (!p->p_views)
        return;
    // The number of views is read once, so handling "updatetitle" must not add or remove views.
    for (t_atom_long i = 0, n = linklist_getsize(p->p_views); i < n; ++i)
        if (auto *view = static_cast<t_object *>(linklist_getindex(p->p_views, i)))
            object_method(view, sym("updatetitle"));
}

} // namespace

extern "C" {

void jpatcher_getdescription(t_object *patcher, char *out, long size)
{
    if (!out || size <= 0)
        return;
    t_jpatcher *x = jpatcher_cast(patcher);
    std::string text;
    // A patcher without a valid box around it gets an empty description; out is still terminated.
    t_object *box = x ? x->p_box : nullptr;
    if (box && object_valid(box)) {
        t_symbol *file = x->p_filename;
        // The class of the box decides. Other than "newobj", the class name comes before the file
        // name; a "newobj" with a file is an abstraction; one without is described by its text
        // after the first space, so "patcher drums 2" gives "subpatcher drums 2" and a lone
        // "patcher" gives nothing.
        if (object_classname(box) != sym("newobj")) {
            text = std::string(object_classname(box)->s_name) + " " + (has_text(file) ? file->s_name : "");
        } else if (has_text(file)) {
            text = std::string("abstraction ") + file->s_name;
        } else {
            std::string boxtext = box_text(box);
            size_t space = boxtext.find(' ');
            if (space != std::string::npos && space + 1 < boxtext.size())
                text = "subpatcher " + boxtext.substr(space + 1);
        }
    }
    text = text.substr(0, kTextSize - 1);
    // Cut a second time to the caller's size, which may be smaller than kTextSize.
    std::snprintf(out, static_cast<size_t>(size), "%s", text.c_str());
}

// No size is passed, so out must have room for kTextSize bytes. The file name goes first, its
// suffix stripped in place, then the title, then the word "patcher".
void jpatcher_namestring(t_object *patcher, char *out)
{
    if (!out)
        return;
    t_jpatcher *x = jpatcher_cast(patcher);
    static const uint32_t patcher_types[] = {0x4a534f4e /* JSON */, 0x7a6f7662 /* zovb */, 0x54455854 /* TEXT */};
    if (x && has_text(x->p_filename)) {
        std::snprintf(out, kTextSize, "%s", x->p_filename->s_name);
        fileformat_stripsuffixnosub(out, patcher_types, 3, 0);
    } else if (x && has_text(x->p_title)) {
        std::snprintf(out, kTextSize, "%s", x->p_title->s_name);
    } else {
        std::snprintf(out, kTextSize, "patcher");
    }
}

t_symbol *jpatcher_get_windowtitle(t_object *patcher, long *istitle)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    // Here the title wins, unlike in jpatcher_namestring. Through istitle the caller learns
    // whether it got a title or the name standing in for one.
    const bool title = x && has_text(x->p_title);
    if (istitle)
        *istitle = title ? 1 : 0;
    if (title)
        return x->p_title;
    return x && x->p_name ? x->p_name : sym("");
}

void jpatcher_updatealltitles(t_object *patcher)
{
    if (t_jpatcher *x = jpatcher_cast(patcher)) {
        // The patcher's own views are done by this direct call, those of its subpatchers by the
        // next.
        update_view_titles(x, nullptr);
        jpatcher_each_nested(x, update_view_titles, nullptr);
    }
}

// Stops at the first object that stands in the way, so the user is told of one reason, not all.
// Returns 1 to forbid closing, and 0 also for something that is not a patcher.
long jpatcher_forbidclose(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x)
        return 0;
    for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b)) {
        t_object *o = jbox_getobject(b);
        if (!o)
            continue;
        // Asked before the object's own "forbidclose", so an object on the message stack blocks
        // closing whatever it would answer.
        if (msg_stack_contains_object(o)) {
            zovcore_object_error_obtrusive(
                o, "%s", str_tr("patcher cannot be closed because objects are in use by debugger"));
            return 1;
        }
        if (zgetfn(o, sym("forbidclose")) && object_method(o, sym("forbidclose"))) {
            object_warn(o, "%s", str_tr("patcher cannot be closed at this time"));
            return 1;
        }
    }
    return 0;
}

// Goes through all the boxes, while jpatcher_forbidclose stops at the first refusal; an object can
// therefore be told of a cancelled close without having been asked.
void jpatcher_close_canceled(t_object *patcher)
{
    if (!jpatcher_cast(patcher))
        return;
    for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b))
        if (t_object *o = jbox_getobject(b); o && zgetfn(o, sym("close_canceled")))
            object_method(o, sym("close_canceled"));
}

void jpatcher_describemethods_init(t_class *c)
{
    // The function type is erased for registration, so the compiler cannot check calls to these
    // messages; callers must pass exactly the C arguments of the function.
    auto direct = [c](auto fn, const char *name) {
        class_addmethod(c, reinterpret_cast<method>(reinterpret_cast<void (*)()>(fn)), name, ATOM_PRIVATE, 0);
    };
    direct(jpatcher_find, "find");
    direct(jpatcher_getmenuclassname, "getmenuclassname");
    direct(jpatcher_inspector_rect, "inspector_rect");
    direct(jpatcher_inspector_color, "inspector_color");
    direct(jpatcher_inspector_title, "inspector_title");
    direct(jpatcher_inspector_customize, "inspector_customize");
    direct(jpatcher_inspector_fontattr, "inspector_fontattr");
    direct(jpatcher_inspector_toolbarid, "inspector_toolbarid");
    // Registered apart from the others because it takes a symbol, a count and atoms.
    class_addmethod(c, reinterpret_cast<method>(reinterpret_cast<void (*)()>(jpatcher_setrock)), "setrock",
                    ATOM_VARARGS, 0);
}

}
