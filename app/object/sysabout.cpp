// The about window. One about object lives from the first "about" command
// on; its patcher is built again whenever it was closed.
#include "app/object/sysabout.h"

#include "app/interface/app_commands.h"
#include "app/platform/workspace.h"
#include "app/prefs/simple_prefs.h"
#include "core/object/messages/dispatch.h"
#include "core/object/interfaces/zov_core_init.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/class_commands.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/jbox.h"
#include "zov/jgraphics.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <cstdio>
#include <cstring>

#ifndef ZOV_REVISION
// Used when the build defines no revision; it appears in parentheses in the version label.
#define ZOV_REVISION "unknown"
#endif
#ifndef ZOV_ABOUT_CREDITS
#define ZOV_ABOUT_CREDITS ""
#endif

// The displays are the drawing layer's: absent in headless programs.
#pragma weak jmonitor_getdisplayrect

namespace {

// The size of the window in patcher units. The background box at the end of sysabout_makepatcher
// repeats 492 and 444 as text, so a new size has to be set in both places.
constexpr double kWidth = 492;
constexpr double kHeight = 444;

// The header must stay the first member, because the functions below cast freely between t_object
// and t_sysabout. The object owns its patcher, while "copied" is a box inside that patcher and is
// never freed on its own.
struct t_sysabout {
    t_object ob;
    t_object *patcher;
    t_object *copied; // the hidden "Support information copied!" comment
};

t_class *s_sysabout_class = nullptr;
// The one about object: set by sysabout_show, cleared by sysabout_free, so that a later showing
// can make another.
t_sysabout *s_sysabout = nullptr;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

const char *system_font()
{
    return preferences_getsystemfontname()->s_name;
}

// Window words reach the patcher's window; a patcher without one (no
// window layer) is left alone.
void send_window(t_object *patcher, const char *word, const char *value)
{
    if (!zgetfn(patcher, sym("window")))
        return;
    // The word alone makes one atom ("exec"); with a value there are two ("flags nozoom").
    t_atom a[2];
    atom_setsym(a, sym(word));
    long n = 1;
    if (value)
        atom_setsym(a + n++, sym(value));
    object_method_typed(patcher, sym("window"), n, a, nullptr);
}

void *sysabout_new()
{
    auto *x = static_cast<t_sysabout *>(object_alloc(s_sysabout_class));
    if (!x)
        return nullptr;
    // Both fields are cleared first because sysabout_makepatcher can return early. The object then
    // lives on without a patcher, and sysabout_show tries again.
    x->patcher = nullptr;
    x->copied = nullptr;
    sysabout_makepatcher(&x->ob);
    return x;
}

void sysabout_free(t_sysabout *x)
{
    // The patcher is detached and the field cleared before the free, so that the patcher's own
    // "free" notice cannot reach an object that is being taken down.
    if (x->patcher) {
        object_detach_byptr(x, x->patcher);
        t_object *p = x->patcher;
        x->patcher = nullptr;
        object_free(p);
    }
    if (s_sysabout == x)
        s_sysabout = nullptr;
}

// A closed window frees its patcher: the next showing builds a new one.
void *sysabout_notify(t_sysabout *x, t_symbol *, t_symbol *msg, void *sender, void *)
{
    // The sender is compared because only the end of the patcher itself matters here. The "copied"
    // box goes with its patcher, so both pointers are dropped together.
    if (msg == _sym_free && sender == x->patcher) {
        x->patcher = nullptr;
        x->copied = nullptr;
    }
    return nullptr;
}

// Answered here for its view, as an object of no commands: the about
// patcher is no document to edit, present or save.
void *sysabout_updatecommand(t_sysabout *x, t_symbol *command, long *handled)
{
    if (handled)
        *handled = 1;
    return reinterpret_cast<void *>(object_commandenabled(x, command));
}

void sysabout_linkaction(t_sysabout *x, long argc, t_atom *argv)
{
    // A missing or non-symbol argument becomes null and matches neither link. Symbols are unique,
    // so comparing pointers is enough.
    t_symbol *link = argc > 0 && argv && atom_gettype(argv) == ATOM_SYMBOL ? atom_getsym(argv) : nullptr;
    if (link == sym("legal")) {
        // Both lookups return zero on success: first the "interfaces" folder, then "legalinfo"
        // inside it. If either is not found, the click does nothing.
        short interfaces = 0, legal = 0;
        if (!path_sysnameinpath("interfaces", &interfaces) && interfaces &&
            !path_getpath(interfaces, "legalinfo", &legal) && legal)
            workspace_reveal(legal, "library-licenses.md");
    } else if (link == sym("support")) {
        // The comment stays visible until the window is closed; the next patcher starts with a
        // hidden one again.
        if (x->copied)
            object_attr_setlong(x->copied, sym("hidden"), 0);
        if (auto *app = static_cast<t_object *>(sym("zov")->s_thing))
            object_method(app, sym("copysupportinfotoclipboard"));
    }
}

void sysabout_initclass()
{
    // Called on every showing, so a second call must not register the class again.
    if (s_sysabout_class)
        return;
    t_class *c = class_new("sysabout", fn_cast<method>(sysabout_new), fn_cast<method>(sysabout_free),
                           sizeof(t_sysabout), nullptr, 0, 0);
    class_addmethod(c, fn_cast<method>(sysabout_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(sysabout_updatecommand), "updatecommand", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(sysabout_linkaction), "linkaction", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_sysabout_class = c;
}

} // namespace

extern "C" {

// Needs the patcher already stored in the about object and returns null without one. The link word
// becomes the href and is what sysabout_linkaction later compares, so a new link needs a branch
// there too.
t_object *sysabout_addmarkup(t_object *about, const t_rect *rect, const char *link, const char *label)
{
    auto *x = reinterpret_cast<t_sysabout *>(about);
    if (!x || !x->patcher || !rect)
        return nullptr;
    // The font name is quoted: the system font's name holds a blank.
    t_object *box = newobject_sprintf(x->patcher,
                                      "@zovclass markup @patching_rect %.2f %.2f %.2f %.2f @fontname \"%s\" "
                                      "@fontsize 11 @textcolor .8 .8 .8 1. @linkcolor .8 .8 .8 1. @bgcolor 0 0 0 0",
                                      rect->x, rect->y, rect->width, rect->height, system_font());
    if (!box)
        return nullptr;
    // The attributes below belong to the markup object inside the box, not to the box. A box
    // without one is returned as it is, with no listener.
    t_object *markup = jbox_get_object(box);
    if (!markup)
        return box;
    object_attr_setobj(markup, sym("listener"), about);
    object_attr_setsym(markup, sym("listenermessage"), sym("linkaction"));
    object_attr_setsym(markup, sym("text"), sym(""));
    char html[512];
    std::snprintf(html, sizeof html, "<a href=\"%s\">%s</a>", link, label);
    object_method(markup, sym("prepend2"), html);
    return box;
}

// Builds the patcher from a settings dictionary, attaches to it, then fills it with boxes. A
// failure before the patcher exists leaves the about object's fields untouched. An existing
// patcher is not checked for, so callers make sure there is none.
void sysabout_makepatcher(t_object *about)
{
    auto *x = reinterpret_cast<t_sysabout *>(about);
    if (!x)
        return;
    // Without the drawing layer the rectangle keeps the window's own size, which puts the window
    // at 0, 0. On a display of 1920 by 1080 at 0, 0 the corner is 960 - 246 = 714 and 540 - 222 =
    // 318.
    t_rect display = {0, 0, kWidth, kHeight};
    if (jmonitor_getdisplayrect)
        jmonitor_getdisplayrect(0, 0, &display);
    char text[512];
    std::snprintf(text, sizeof text, "@defrect %.6f %.6f %.6f %.6f @presentation 0 @noedit 1 @toolbarid \"\"",
                  display.x + display.width / 2 - kWidth / 2, display.y + display.height / 2 - kHeight / 2, kWidth,
                  kHeight);
    t_dictionary *settings = dictionary_fromtext(text);
    if (!settings)
        return;
    t_atom a;
    atom_setobj(&a, settings);
    auto *patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, _sym_jpatcher, 1, &a));
    // The settings are freed here whether or not the patcher could be made.
    object_free(settings);
    if (!patcher)
        return;
    object_attr_setchar(patcher, sym("locked"), 1);
    object_attr_setsym(patcher, sym("title"), sym(""));
    object_attr_setchar(patcher, sym("noedit"), 1);
    for (const char *flag : {"nozoom", "nominimize", "nogrow"})
        send_window(patcher, "flags", flag);
    send_window(patcher, "exec", nullptr);
    // The attachment is what brings the "free" notice to sysabout_notify; without it the stored
    // pointer would outlive a closed window. If attaching fails, the patcher is registered under a
    // unique name and attached again.
    if (object_attach_byptr(about, patcher) != ERR_NONE) {
        object_register(_sym_nobox, symbol_unique(), patcher);
        object_attach_byptr(about, patcher);
    }
    // Stored before the links are added, since sysabout_addmarkup refuses an about object without
    // a patcher.
    x->patcher = patcher;

    char label[256];
    std::snprintf(label, sizeof label, "Version %s (%s) (x64 linux)", zov_core_version_text(), ZOV_REVISION);
    newobject_sprintf(patcher,
                      "@zovclass comment @patching_rect 8 0 220 12 @fixwidth 1 @text \"%s\" @textcolor .8 .8 .8 1. "
                      "@fontsize 11 @bgcolor 1. 1. 1. 0. @fontname \"%s\"",
                      label, system_font());
    newobject_sprintf(patcher,
                      "@zovclass comment @patching_rect 24 344 464 60 @text \"%s\" @fontname \"%s\" @fontsize 11 "
                      "@textcolor .8 .8 .8 1.",
                      ZOV_ABOUT_CREDITS, system_font());
    const t_rect legal = {28, 419, 464, 20};
    const t_rect support = {277, 3, 227, 20};
    sysabout_addmarkup(about, &legal, "legal", "Legal Information");
    sysabout_addmarkup(about, &support, "support", "Copy Support Information to Clipboard");
    // Made hidden; sysabout_linkaction shows it once the support link is clicked.
    t_object *copied = newobject_sprintf(patcher,
                                         "@zovclass comment @patching_rect 272 24 227 20 @text \"%s\" @fontname \"%s\" "
                                         "@hidden 1 @fontsize 12 @textcolor .7 .7 .7 1.",
                                         str_tr("Support information copied!"), system_font());
    x->copied = copied;
    newobject_sprintf(patcher, "@zovclass svgcolor @patching_rect 0. 0. 492. 444. @filename aboutbox.svg "
                               "@draggable 0 @freesize 1");
}

t_object *sysabout_getpatcher(t_object *about)
{
    return about ? reinterpret_cast<t_sysabout *>(about)->patcher : nullptr;
}

t_object *sysabout_show(void *)
{
    // The class has to be registered before object_new can find it by name.
    sysabout_initclass();
    if (!s_sysabout)
        s_sysabout = static_cast<t_sysabout *>(object_new(_sym_nobox, sym("sysabout")));
    if (!s_sysabout)
        return nullptr;
    // On the first showing the constructor has already built the patcher, so this acts only after
    // the window was closed or an earlier build failed.
    if (!s_sysabout->patcher)
        sysabout_makepatcher(&s_sysabout->ob);
    if (t_object *patcher = s_sysabout->patcher) {
        object_method(patcher, sym("vis"));
        // The view is asked for after "vis" and given its owner on each showing, because a rebuilt
        // patcher comes with a new view.
        if (t_object *view = jpatcher_get_firstview(patcher))
            object_attr_setobj(view, sym("owner"), &s_sysabout->ob);
    }
    return &s_sysabout->ob;
}

}
