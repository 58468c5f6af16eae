// A box's description and help name, and its help and reference messages.
#include "ui/editing/boxmessages/box_editor.h"
#include "ui/editing/boxmessages/box_text.h"

#include "patcher/boxes/jbox_internal.h"
#include "patcher/record/jpatcher_internal.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/refpage.h"
#include "zov/nametab.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using zov_editing::box_text;

// Works out what a box is called and uses that name to open its help and to find what to say about
// it. jbox_getdescription tries the box, then its object, then the typed text, with the class name
// as the starting value. jbox_get_helpname_for_namespace builds on it for the box and pexo
// namespaces and looks at the text or class name for others; jbox_help feeds its result to the
// help opener. Names are interned through gensym, so symbols are compared by pointer.
constexpr size_t kNameSize = 512;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// A null object counts as not answering, so callers can pass the result of jbox_get_object
// unchecked.
bool answers(t_object *o, const char *msg)
{
    return o && zgetfn(o, S(msg));
}

// Only spaces separate words: "  foo 1 2" gives "foo", and text that is empty or all spaces gives
// "".
std::string first_word(const std::string &text)
{
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos)
        return "";
    const size_t end = text.find(' ', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The buffer starts empty, so an object that writes nothing yields "", which jbox_getdescription
// takes as having no help name.
std::string helpname_of(t_object *o)
{
    char name[kNameSize] = "";
    object_method(o, S("helpname"), name);
    name[kNameSize - 1] = 0;
    return name;
}

// A missing patcher and an unset or empty namespace both fall back to _sym_box.
t_symbol *classnamespace_of(t_object *box)
{
    t_object *patcher = jbox_get_patcher(box);
    t_symbol *ns = patcher ? object_attr_getsym(patcher, S("classnamespace")) : nullptr;
    return ns && ns->s_name[0] ? ns : _sym_box;
}

}

extern "C" {

t_symbol *jbox_getdescription(t_object *box)
{
    if (!box)
        return _sym_nothing;
    t_symbol *classname = jbox_getclassname(box);
    std::string name = classname ? classname->s_name : "";
    t_object *o = jbox_get_object(box);
    // The branches exclude one another. If the box answers firstname but returns null, neither
    // helpname nor the text is tried and the class name stays.
    if (nametab_objectcount(name.c_str()) < 2 && answers(box, "firstname")) {
        if (auto *s = reinterpret_cast<t_symbol *>(object_method(box, S("firstname"))))
            name = s->s_name;
    } else if (answers(o, "helpname")) {
        if (std::string h = helpname_of(o); !h.empty())
            name = h;
    } else if (std::string w = first_word(box_text(box)); !w.empty()) {
        name = w;
    }
    // A patcher is described by kind and file: with p_filename "a.zov" the result is "patcher -
    // a.zov", or "bpatcher - a.zov" in a bpatcher box. An empty file name gives way to p_name.
    if (name == "jpatcher") {
        name = classname == S("bpatcher") ? "bpatcher" : "patcher";
        name += " - ";
        if (t_jpatcher *p = jpatcher_cast(o)) {
            t_symbol *file = p->p_filename && p->p_filename->s_name[0] ? p->p_filename : p->p_name;
            if (file)
                name += file->s_name;
        }
    } else if (name == "jbogus" && answers(o, "helpname")) {
        if (std::string h = helpname_of(o); !h.empty())
            name = h;
    }
    return S(name.c_str());
}

t_zov_err jbox_attrgetdescription(t_object *box, t_object *, long *ac, t_atom **av)
{
    return jbox_answer_sym(ac, av, jbox_getdescription(box));
}

void jbox_get_helpname_for_namespace(t_object *box, t_symbol *classnamespace, char *name, char *display, long length)
{
    // With no room even for a terminator nothing is written. Otherwise both buffers are emptied
    // before any other exit, so a caller finds an empty string when no name turns up.
    if (length <= 0)
        return;
    if (name)
        *name = 0;
    if (display)
        *display = 0;
    if (!box || !name)
        return;
    const auto size = static_cast<size_t>(length);
    t_object *o = jbox_get_object(box);
    if (classnamespace == _sym_box || classnamespace == S("pexo")) {
        if (!o)
            return;
        // The box may name this instance of its object. A box that is its own object skips the
        // question, and an answer left empty falls through to helpname or the description.
        if (o != box && answers(box, "instancehelpname"))
            object_method(box, S("instancehelpname"), o, ".zovhelp", name);
        if (!*name) {
            if (answers(o, "helpname")) {
                std::snprintf(name, size, "%s", helpname_of(o).c_str());
            } else {
                std::snprintf(name, size, "%s", jbox_getdescription(box)->s_name);
            }
        }
        if (display && answers(o, "helpdisplayname"))
            object_method(o, S("helpdisplayname"), display);
        return;
    }
    // In other namespaces the first typed word is the name, even if it is empty; the class name
    // serves boxes without a text field.
    if (jbox_get_textfield(box))
        std::snprintf(name, size, "%s", first_word(box_text(box)).c_str());
    else if (o)
        std::snprintf(name, size, "%s", object_classname(o)->s_name);
}

void jbox_help(t_object *box)
{
    if (!box)
        return;
    char name[kNameSize];
    char display[kNameSize];
    jbox_get_helpname_for_namespace(box, classnamespace_of(box), name, display, sizeof name);
    t_object *o = jbox_get_object(box);
    // An empty name is passed on as null, and a box without a separate object is used as the
    // object itself.
    object_openhelp(o ? o : box, name[0] ? name : nullptr);
}

void jbox_reference(t_object *box)
{
    if (!box)
        return;
    t_object *o = jbox_get_object(box);
    char file[kNameSize] = "";
    object_getrefpagefilename(o ? o : box, file, sizeof file);
    t_symbol *classname = object_classname(o ? o : box);
    // Without a page name of its own, the object's page is its class's.
    if (!file[0] && classname)
        std::snprintf(file, sizeof file, "%s", classname->s_name);
    // An object of class jbogus, or one without a class name, gets an error posted on the box
    // instead of a page.
    if (classname && classname->s_name[0] && classname != S("jbogus"))
        classname_openrefpage_ex(_sym_box, classname->s_name);
    else
        object_error(box, "no reference for %s", file);
}

void jbox_openquery(t_object *) {}

}
