// The help overlay: made by name with the owner view, the class name space,
// the operator box, the operator's name and its description (passed
// directly). The operator's help patcher "NAMESPACE-NAME.zovhelp" opens when
// one is on the search path; otherwise a balloon under the box (a small
// patcher of a "helpoverui" background, a "markup" text and an "svgcolor"
// button) shows the name as a link, the plain description and a
// documentation button.
#include "database/docs/helpover.h"
#include "database/docs/gui/helpoverui.h"
#include "database/docs/tabmenu.h"

#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/jpatcher_api.h"
#include "zov/linklist.h"
#include "zov/loader.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systemfont.h"
#include "zov/utils.h"
#include "zov/xmltree.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// The balloon is drawn by the toolkit, which some programs leave out: they
// open help patchers and show no balloon.
#pragma weak helpoverui_initclass
#pragma weak helpoverui_measure

namespace {

// One balloon and what it holds on to. The patcher is freed with the overlay; text, button and
// view are cleared when the patcher goes, so a null field means there is nothing to detach or
// address.
struct t_helpover {
    t_object ob;
    t_object *patcher; // owned
    t_object *view;    // made when shown
    t_object *box;     // watched
    t_object *ownerview;
    t_symbol *name;
    t_symbol *classnamespace;
    const char *description; // the caller's; read only while the overlay is made
    t_object *text;
    t_object *button; // watched
};

t_class *s_class = nullptr;

constexpr double k_width = 200;
constexpr double k_arrow = 16;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

void *help_patcher(t_symbol *classnamespace, t_symbol *name)
{
    char file[MAX_PATH_CHARS];
    std::snprintf(file, sizeof file, "%s-%s.zovhelp", classnamespace ? classnamespace->s_name : "",
                  map_objectname_to_filename(name)->s_name);
    short folder = 0;
    uint32_t type = 0;
    if (locatefile_extended(file, &folder, &type, nullptr, 0) != 0)
        return nullptr;
    // The nine arguments are the placeholders themselves, "#1" to "#9", so replacing an argument
    // in the patcher puts the same text back.
    t_atom args[9];
    for (int i = 0; i < 9; ++i) {
        char arg[4];
        std::snprintf(arg, sizeof arg, "#%d", i + 1);
        atom_setsym(args + i, sym(arg));
    }
    return nameload(file, 9, args, 1);
}

// A text without anything to convert comes back as none: it stays as it is.
std::string with_entities(const char *text)
{
    // length goes in as the size of the text and comes back as the size of the converted text,
    // which is why the result is copied by length.
    long length = text ? static_cast<long>(std::strlen(text)) : 0;
    char *converted = xmltree_convert_entities(text, &length);
    if (!converted)
        return text ? text : "";
    std::string out(converted, static_cast<size_t>(length));
    sysmem_freeptr(converted);
    return out;
}

void bring_to_front(t_object *patcher, t_object *box)
{
    t_atom a;
    atom_setobj(&a, box);
    object_method_typed(patcher, _sym_bringtofront, 1, &a, nullptr);
}

double balloon_height(const char *description)
{
    long lines = 0;
    double line = 0;
    helpoverui_measure(description, &lines, &line);
    // At least two lines are counted, so a short description still gets some height. One line of
    // height 14.4 gives (2 + 1) * 14.4 = 43.2, rounded to 43, plus 36: 79.
    if (lines < 2)
        lines = 2;
    return std::floor((static_cast<double>(lines) + 1) * line + 0.5) + 36;
}

// Fills the area below the arrow. x->text has to be set before helpover_setmarkuptext, which
// writes to it, and x->description must still be there, so this belongs to the making of the
// overlay. If the box cannot be made, the overlay goes on without text.
void make_text(t_helpover *x, double H)
{
    x->text = newobject_sprintf(x->patcher,
                                "@zovclass markup @patching_rect %.2f %.2f %.2f %.2f @border 8 @fontname %s "
                                "@fontsize %d",
                                0.0, k_arrow, k_width, H - k_arrow, systemfontname(), 12);
    t_object *t = x->text;
    if (!t)
        return;
    bring_to_front(x->patcher, t);
    helpover_setmarkuptext(&x->ob);
    // A click on the link comes back to this overlay as "linkaction", the same method the button's
    // mouseup reaches through helpover_notify.
    object_attr_setobj(t, sym("listener"), &x->ob);
    object_attr_setsym(t, sym("listenermessage"), sym("linkaction"));
    const struct {
        const char *attr, *value;
    } attrs[] = {{"textcolor", "1. 1. 1. 1."}, {"linkcolor", ".43 .82 1. 1."}, {"linkunderline", "0"},
                 {"linkbold", "1"}};
    for (const auto &a : attrs) {
        long ac = 0;
        t_atom *av = nullptr;
        atom_setparse(&ac, &av, a.value);
        object_attr_setvalueof(t, sym(a.attr), ac, av);
        sysmem_freeptr(av);
    }
}

void make_button(t_helpover *x)
{
    x->button = newobject_sprintf(x->patcher,
                                  "@zovclass svgcolor @patching_rect %.2f %.2f %.2f %.2f @filename reference.svg "
                                  "@draggable 0 @hint \"%s\"",
                                  k_width - 25, k_arrow + 6, 16.0, 16.0, str_tr("Open Tarn Documentation"));
    t_object *b = x->button;
    if (!b)
        return;
    bring_to_front(x->patcher, b);
    object_attach_byptr_register(x, b, _sym_nobox);
    object_method_typed(b, sym("clear"), 0, nullptr, nullptr);
    t_jrgba off{0, 0, 0, 1}, unused{};
    jcolor_getcolor(sym("toolbar_enabled_off"), &off, &unused);
    t_atom colours[8];
    // Two colours of four numbers each: opaque black, then the toolbar colour, which was preset to
    // opaque black so that it is defined before the lookup.
    const double values[8] = {0, 0, 0, 1, off.red, off.green, off.blue, off.alpha};
    for (int i = 0; i < 8; ++i)
        atom_setfloat(colours + i, values[i]);
    object_method_typed(b, sym("remap_off"), 8, colours, nullptr);
}

// Builds the balloon without showing it; helpover_vis makes the view. The height comes first
// because the patcher, the background and the text are sized from it. The background is made
// before the text and the button, which are then brought to the front, so the bubble does not
// cover them. If the patcher cannot be made, x->patcher stays null and "vis" does nothing.
void make_patcher(t_helpover *x)
{
    t_dictionary *d = dictionary_sprintf("@defrect 0 0 1000 1000 @bgcolor 1. 1. 1. 0. @presentation 0 "
                                         "@boxfadetime 0 @noedit 1 @toolbarid \"\"");
    t_atom a;
    atom_setobj(&a, d);
    x->patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, sym("jpatcher"), 1, &a));
    object_free(d);
    if (!x->patcher)
        return;
    object_attr_setlong(x->patcher, sym("enablehscroll"), 0);
    object_attr_setlong(x->patcher, sym("enablevscroll"), 0);
    const double H = balloon_height(x->description);
    const t_rect r{0, 0, k_width, H};
    jpatcher_set_rect(x->patcher, &r);
    newobject_sprintf(x->patcher, "@zovclass helpoverui @patching_rect %.2f %.2f %.2f %.2f", 0.0, 0.0, k_width, H);
    make_text(x, H);
    make_button(x);
    object_attach_byptr_register(x, x->patcher, _sym_nobox);
}

// Returns one of two kinds of object: the loaded help patcher or a t_helpover. The help file is
// tried first, so it opens even where the balloon code is left out or no box was given. Null means
// no name, or that neither could be made.
void *helpover_new(t_object *ownerview, t_symbol *classnamespace, t_object *box, t_symbol *name,
                   const char *description)
{
    if (!name)
        return nullptr;
    if (void *help = help_patcher(classnamespace, name))
        return help;
    if (!helpoverui_measure || !box)
        return nullptr;
    auto *x = static_cast<t_helpover *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    // Cleared before anything is attached or built, because the methods take null to mean absent.
    x->patcher = x->view = x->text = x->button = nullptr;
    x->box = box;
    x->ownerview = ownerview;
    x->name = name;
    x->classnamespace = classnamespace;
    x->description = description;
    object_attach_byptr_register(x, box, _sym_nobox);
    make_patcher(x);
    // The text belongs to the caller and may be gone after this call; a later
    // helpover_setmarkuptext sees null and uses an empty description.
    x->description = nullptr;
    return x;
}

// Detaches from the patcher before freeing it. Were it still attached, its free notice would reach
// helpover_notify, which would free the overlay a second time.
void helpover_free(t_helpover *x)
{
    for (t_object *o : {x->box, x->button})
        if (o)
            object_detach_byptr(x, o);
    x->box = x->button = nullptr;
    if (t_object *p = x->patcher) {
        x->patcher = x->view = x->text = nullptr;
        object_detach_byptr(x, p);
        object_free(p);
    }
}

void free_now(t_helpover *x, t_symbol *, long, t_atom *)
{
    object_free(x);
}

// Queues the free, so that the view, whose message may have led here, is not destroyed while its
// own code is still running.
void free_later(t_helpover *x)
{
    defer_low(x, fn_cast<method>(free_now), nullptr, 0, nullptr);
}

void open_documentation(t_helpover *x, t_symbol *, long, t_atom *)
{
    free_later(x);
    if (auto *app = static_cast<t_object *>(sym("zov")->s_thing)) {
        t_atom a;
        atom_setsym(&a, sym("/userguide/tarn/_tarn_overview"));
        object_method_typed(app, sym("showdoc"), 1, &a, nullptr);
    }
}

void helpover_vis(t_helpover *x)
{
    if (!x->patcher || !x->box)
        return;
    if (x->view) {
        patcherview_set_visible(x->view, 1);
        return;
    }
    t_dictionary *d = dictionary_fromtext("@autodismiss 1 @followownerview 1 @borderthickness 0. "
                                          "@bordercornersize 2. @candragbackground 0");
    if (!d)
        return;
    // Only named here: the dictionary must not free it.
    dictionary_appendobject_flags(d, sym("ownerview"), x->ownerview, CONTAINER_FLAG_REF);
    t_rect b{0, 0, 0, 0};
    jbox_get_patching_rect(x->box, &b);
    long sx = 0, sy = 0;
    // The anchor is the middle of the box's lower edge, 3 below it. A box at 100, 40 sized 60 by
    // 22 gives canvas point 130, 65; if the screen point is the same, the 200 wide balloon starts
    // at 130 - 100 = 30, and its arrow, at half width, meets the anchor.
    if (x->ownerview)
        patcherview_canvas_to_screen(x->ownerview, b.x + b.width * 0.5, b.y + b.height + 3, &sx, &sy);
    t_rect r{0, 0, 0, 0};
    jpatcher_get_rect(x->patcher, &r);
    r.x = static_cast<double>(sx) - r.width / 2;
    r.y = static_cast<double>(sy);
    jpatcher_set_rect(x->patcher, &r);
    t_atom av[3];
    atom_setobj(av, x->patcher);
    atom_setsym(av + 1, sym("jpopupholder"));
    atom_setobj(av + 2, d);
    x->view = static_cast<t_object *>(object_new_typed(_sym_nobox, sym("patcherview"), 3, av));
    object_free(d);
    if (!x->view)
        return;
    object_attr_setobj(x->view, sym("owner"), &x->ob);
    patcherview_set_visible(x->view, 1);
}

void helpover_patcherview_invis(t_helpover *x)
{
    free_later(x);
}

long helpover_isvisible(t_helpover *x)
{
    return x->view && object_attr_getchar(x->view, _sym_visible);
}

// Deferred because the click comes from the text or the button, and opening the page leads to both
// being freed with the patcher.
void helpover_linkaction(t_helpover *x)
{
    defer_low(x, fn_cast<method>(open_documentation), nullptr, 0, nullptr);
}

void helpover_notify(t_helpover *x, t_symbol *, t_symbol *msg, void *sender, void *)
{
    // A null sender would equal a field that has been cleared, so it is turned away first.
    if (!sender)
        return;
    // The box or the patcher going away ends the overlay. Both branches detach and clear their
    // fields before object_free, so helpover_free does not detach from them again or free the
    // patcher twice. When the box goes, the patcher is still set and helpover_free frees it.
    if (msg == _sym_free && sender == x->box) {
        object_detach_byptr(x, x->box);
        x->box = nullptr;
        object_free(x);
    } else if (msg == _sym_free && sender == x->patcher) {
        object_detach_byptr(x, x->patcher);
        if (x->button)
            object_detach_byptr(x, x->button);
        x->patcher = x->button = x->view = x->text = nullptr;
        object_free(x);
    } else if (msg == sym("mouseup") && sender == x->button) {
        helpover_linkaction(x);
    }
}

// Pieces joined by one blank; runs of blanks, tabs and line ends become
// one blank; double quotes become single ones.
void gather(const char *text, std::string &out)
{
    if (!text)
        return;
    // A blank separates pieces even where the source had none, and a piece that starts with blanks
    // adds no second one: "Adds" followed by "  two" becomes "Adds two". Leading blanks are
    // dropped while out is empty; a trailing one can remain for the caller to trim.
    if (!out.empty() && out.back() != ' ')
        out += ' ';
    for (const char *c = text; *c; ++c) {
        if (std::isspace(static_cast<unsigned char>(*c))) {
            if (!out.empty() && out.back() != ' ')
                out += ' ';
        } else {
            out += *c == '"' ? '\'' : *c;
        }
    }
}

} // namespace

extern "C" {

void helpover_initclass(void)
{
    if (s_class)
        return;
    // Null where the toolkit is left out; the class is still registered, so help patchers open by
    // the same name.
    if (helpoverui_initclass)
        helpoverui_initclass();
    t_class *c = class_new("helpover", fn_cast<method>(helpover_new), fn_cast<method>(helpover_free),
                           sizeof(t_helpover), nullptr, ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(helpover_vis), "vis", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(helpover_patcherview_invis), "patcherview_invis", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(helpover_isvisible), "isvisible", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(helpover_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(helpover_linkaction), "linkaction", ATOM_PRIVATE, 0);
    class_register(sym("nobox"), c);
    s_class = c;
}

// overlay must be a helpover: the cast is unchecked, and the class's constructor may have returned
// a help patcher instead.
void helpover_setmarkuptext(t_object *overlay)
{
    auto *x = reinterpret_cast<t_helpover *>(overlay);
    if (!x || !x->text)
        return;
    const char *description = x->description ? x->description : "";
    std::vector<char> plain(std::strlen(description) + 1);
    const std::string shown = with_entities(helpover_strip_tags(description, plain.data()) == 0 ? plain.data()
                                                                                                : description);
    char text[4096];
    std::snprintf(text, sizeof text, "<a href=\"doc\" title=\"%s\">%s</a><br /><br />%s<br />",
                  str_tr("Open Operator Documentation"), with_entities(x->name ? x->name->s_name : "").c_str(),
                  shown.c_str());
    object_method(x->text, sym("prepend2"), text);
}

long helpover_strip_tags(const char *description, char *output)
{
    if (!description || !output)
        return -1;
    const size_t length = std::strlen(description);
    // The two tags take 6 + 7 = 13 characters, so 15 and the terminator leave room. The wrapper
    // gives a fragment such as "<b>Adds</b> two" the single root element that XML asks for.
    std::vector<char> wrapped(length + 15 + 1);
    std::snprintf(wrapped.data(), wrapped.size(), "<desc>%s</desc>", description);
    auto *doc = static_cast<t_object *>(object_new(sym("nobox"), sym("xmltree_document")));
    if (!doc)
        return -1;
    long r = -1;
    const long parsed = static_cast<long>(reinterpret_cast<t_ptr_int>(
        object_method(doc, sym("readbuffer"), wrapped.data(), static_cast<long>(std::strlen(wrapped.data())))));
    // Markup that does not parse is not reduced.
    auto *texts = parsed == 0
                      ? static_cast<t_linklist *>(object_method(doc, sym("getelementsbytagname"), sym("text")))
                      : nullptr;
    if (texts) {
        std::string plain;
        for (long i = 0, n = linklist_getsize(texts); i < n; ++i)
            gather(static_cast<t_xmltree_charnode *>(linklist_getindex(texts, i))->data, plain);
        while (!plain.empty() && plain.back() == ' ')
            plain.pop_back();
        std::snprintf(output, length + 1, "%s", plain.c_str());
        // Releases the list but not its nodes, which belong to doc and go with it below; their
        // text has been copied by now.
        linklist_chuck(texts);
        r = 0;
    }
    object_free(doc);
    return r;
}

}
