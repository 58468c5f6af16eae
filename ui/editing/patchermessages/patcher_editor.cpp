// The editor's messages and attributes of the patcher class, added when the
// class is registered: transforms, toolbar changes, the editor's view of the
// dirty state, progress, box selection, the old window message and queries.
#include "ui/editing/patchermessages/patcher_editor.h"
#include "core/object/messages/dispatch.h"

#include "patcher/documents/jpatcher_dictionary.h"
#include "patcher/record/jpatcher_internal.h"
#include "app/plugin/plugin_build.h"
#include "ui/editing/dependencies/dependency_cache.h"
#include "ui/editing/boxmessages/box_text.h"
#include "ui/editing/hittest.h"
#include "ui/editing/jboxview.h"
#include "ui/inspector/gui/resolveconflicts/resolveconflicts.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/jbox.h"
#include "zov/jboxgroup.h"
#include "zov/jpatcher_api.h"
#include "zov/fontinfo.h"
#include "zov/fontmap.h"
#include "zov/jpatchercontroller.h"
#include "zov/jwind.h"
#include "zov/outlet.h"
#include "objects/control/system/patcher_control.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstddef>
#include <string>

// The window layer's, in the toolkit's library: without it no window is
// ever front.
#pragma weak jwind_getactive
// The window is the toolkit's: kernel-only programs open nothing.
#pragma weak resolveconflicts_show
#pragma weak jwind_gettopwindow
#pragma weak jwind_getowner
// The application's switch: kernel-only programs are never the plug-in.
#pragma weak zov_plugin_build

namespace {

// Gives the patcher class its editor side: the functions here become messages through one
// registration call at the end and run when a patcher is sent them. Work that needs a window goes
// to the patcher's first view, or to its whole list of views for progress. When no view exists,
// "window" and "selectbox" can be queued on the patcher itself instead. The window layer and the
// plug-in switch are linked weakly, so their addresses are tested before a call and the same code
// runs in a kernel-only program. The toolbar id is an attribute whose setter may also hide the
// status bar.
t_symbol *S(const char *s)
{
    return gensym(s);
}

t_object *first_view(t_jpatcher *x)
{
    return jpatcher_getfirstview(&x->p_ob);
}

// Calls fn on the views in list order and returns only when the walk is over, so arg may point at
// the caller's stack. The count is read once before the loop, and a null entry is passed over.
void each_view(t_jpatcher *x, void (*fn)(t_object *view, void *arg), void *arg)
{
    if (!x->p_views)
        return;
    const long n = static_cast<long>(linklist_getsize(x->p_views));
    for (long i = 0; i < n; ++i)
        if (auto *v = static_cast<t_object *>(linklist_getindex(x->p_views, i)))
            fn(v, arg);
}

// The enclosing box's text; none outside a box.
std::string box_text(t_jpatcher *x)
{
    return zov_editing::box_text(x->p_box);
}

// Keeps a message for a patcher that has no view yet, in order of arrival. The list is made with
// the first message, so p_visactions can be null. When no invocation can be made the message is
// dropped and the list stays untouched.
void pend(t_jpatcher *x, t_symbol *msg, long ac, t_atom *av)
{
    t_invocation *i = invocation_new(&x->p_ob, msg, ac, av);
    if (!i)
        return;
    if (!x->p_visactions)
        x->p_visactions = linklist_new();
    linklist_append(x->p_visactions, i);
}

// ---- Transforms ----

long transform_tobpatcher(t_object *patcher, t_symbol *, t_dictionary **out)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !out)
        return -1;
    t_dictionary *d = nullptr;
    // A patcher with a path comes from a file, so the new box only names it. Without a path there
    // is nothing to load again, and the contents are written into the dictionary itself.
    if (x->p_path) {
        d = dictionary_sprintf("@zovclass bpatcher @name \"%s\"", x->p_name ? x->p_name->s_name : "");
    } else {
        d = dictionary_sprintf("@zovclass bpatcher @embed 1");
        if (d)
            jpatcher_appendtodictionary(patcher, d);
    }
    if (!d)
        return -1;
    long ac = 0;
    t_atom *av = nullptr;
    const std::string text = box_text(x);
    // The first atom is the object's name and is left out of the arguments. For the text "myabs 3
    // 4" ac is 3 and "args" gets 3 4; for "myabs" alone ac is 1 and no "args" key is written.
    if (!text.empty() && atom_setparse(&ac, &av, text.c_str()) == ERR_NONE && ac > 1)
        dictionary_appendatoms(d, S("args"), ac - 1, av + 1);
    // Freed whether or not arguments were written, since the parser allocates the atoms. *out is
    // set only after this point, so on a failed return the caller's pointer is as it was.
    if (av)
        sysmem_freeptr(av);
    *out = d;
    return 0;
}

long transform_tosubpatcher(t_object *patcher, t_symbol *, t_dictionary **out)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !out)
        return -1;
    // The whole box text follows the word, name included: "myabs 3 4" becomes "patcher myabs 3 4",
    // so the old name and arguments stay with the subpatcher.
    const std::string text = "patcher " + box_text(x);
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, S("zovclass"), S("newobj"));
    dictionary_appendstring(d, S("text"), text.c_str());
    // The attributes changed on the old box are carried over to the new one; a patcher outside a
    // box has none to give.
    if (x->p_box)
        object_method(x->p_box, S("appendchangedattrs"), d);
    jpatcher_appendtodictionary(patcher, d);
    *out = d;
    return 0;
}

// Offers the change to a subpatcher only for a patcher with a path, that is, one loaded from a
// file. A null cast result counts as not enabled.
void transform_subpatcher_enable(t_object *patcher, t_symbol *, char *enable)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (enable)
        *enable = x && x->p_path ? 1 : 0;
}

// ---- Toolbar id ----

long (*s_toolbarflags)(t_symbol *id) = nullptr;

// Setting the id it already has returns at once, with no notification and no change to the status
// bar. Symbols are unique, so comparing the pointers is enough.
t_zov_err toolbarid_set(t_jpatcher *x, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return -1;
    t_symbol *s = atom_getsym(av);
    if (s == x->p_toolbarid)
        return ERR_NONE;
    x->p_toolbarid = s;
    // An empty id shows no toolbar, and a definition may have no status bar.
    bool plain = s == _sym_nothing || !s->s_name[0];
    if (!plain && s_toolbarflags) {
        const long flags = s_toolbarflags(s);
        // Bit 0 of the flags tells whether the toolbar has a status bar. Flags of 2 make the id
        // plain, flags of 3 do not, and -1 for an unknown toolbar leaves the status bar alone.
        plain = flags >= 0 && !(flags & 1);
    }
    // Only the value 2 is turned off here; a status bar visibility of 0 or 1 is kept as it was
    // set.
    if (plain && x->p_statusbarvisible == 2)
        x->p_statusbarvisible = 0;
    jpatcher_patchernotify(&x->p_ob, S("toolbarid"));
    return ERR_NONE;
}

// ---- Small messages ----

// The application leaves the handle as it is; only a host builds devices.
long buildtohandle(t_object *patcher, t_handle *out, long flag, void *lowpriority)
{
    // The address has to be tested first: the weak symbol is null in a program that does not
    // define it, and calling it would crash.
    if (!zov_plugin_build || !zov_plugin_build())
        return 0;
    return jpatcher_buildtohandle(patcher, out, flag, lowpriority);
}

void resolve_conflicts(t_object *patcher)
{
    if (resolveconflicts_show)
        resolveconflicts_show(patcher);
}

// Carries two values through the single pointer that each_view passes on. It lives on the stack of
// startprogress, which is fine because the walk ends before that function returns.
struct progress_args {
    t_object *box;
    double *value;
};

void startprogress(t_object *patcher, t_object *box, double *value)
{
    if (t_jpatcher *x = jpatcher_cast(patcher)) {
        progress_args a{box, value};
        each_view(
            x, [](t_object *v, void *arg) {
                auto *p = static_cast<progress_args *>(arg);
                object_method(v, S("startprogress"), p->box, p->value);
            },
            &a);
    }
}

void stopprogress(t_object *patcher, t_object *box)
{
    if (t_jpatcher *x = jpatcher_cast(patcher))
        each_view(x, [](t_object *v, void *arg) { object_method(v, S("stopprogress"), arg); }, box);
}

void setundoredopos(t_object *, double) {}

void objectname(t_object *, t_symbol *, long ac, t_atom *av)
{
    // The patcher receiving the message plays no part: the name goes to the box last stored on
    // this global symbol. That box may have been freed since, hence the validity test before it is
    // used.
    auto *box = reinterpret_cast<t_object *>(_sym_g_zov_newest_box->s_thing);
    if (ac < 1 || !av || !box || !object_is_valid(box))
        return;
    jbox_set_varname(box, atom_getsym(av));
}

// Opens a box for text editing and sets the highlighted part of its text. The argument is first
// resolved to a box of this patcher, and one that matches no box is ignored.
void selectbox(t_object *patcher, t_symbol *, long ac, t_atom *av)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || ac < 1 || !av)
        return;
    t_object *box = jpatcher_boxfromatom(patcher, av);
    if (!box)
        return;
    t_object *view = first_view(x);
    if (!view) {
        t_atom a;
        // The queued message is used after this call ends, so it carries a moniker for the box and
        // not the bare pointer.
        atom_setobj(&a, jpatcher_monikerforobject(patcher, box));
        pend(x, S("selectbox"), 1, &a);
        return;
    }
    t_atom b;
    atom_setobj(&b, box);
    object_method_typed(view, S("begineditbox"), 1, &b, nullptr);
    t_atom region[2];
    // Both ends of the region are needed. With a box, 2 and 5 the region is 2 to 5; with a box and
    // only 2 it is 0 to -1, the same as with no numbers.
    if (ac < 3) {
        atom_setlong(region, 0);
        atom_setlong(region + 1, -1);
    } else {
        region[0] = av[1];
        region[1] = av[2];
    }
    object_method_typed(view, S("seteditboxhighlightedregion"), 2, region, nullptr);
}

// Expects at least two atoms with a symbol in the second, which window checks before calling.
// Without a p_windowfont record there is nothing to change.
void window_setfont(t_jpatcher *x, long ac, t_atom *av)
{
    if (!x->p_windowfont)
        return;
    t_symbol *name = atom_getsym(av + 1);
    t_symbol *font = nullptr;
    long number = -100;
    // This one name stands for the patcher's own font rather than for a font to look up.
    if (name == S("Sans Serif")) {
        font = x->p_fontname;
        const long n = font ? fontinfo_getnumber(font) : -1;
        number = n >= 0 ? n : -100;
    } else {
        long found = 0;
        font = fontmap_getmapping(name, &found);
        // A name without a mapping is used as given. A mapped number of -200 is kept as it is;
        // otherwise the number comes from the font, with -100 in place of a negative answer.
        if (!font)
            font = name;
        if (found == -200) {
            number = -200;
        } else {
            const long n = fontinfo_getnumber(font);
            number = n >= 0 ? n : -100;
        }
    }
    x->p_windowfont->name = font;
    x->p_windowfont->number = static_cast<short>(number);
    // The size changes only when a third atom is given and is a number, so "setfont Arial" keeps
    // the old size.
    if (ac > 2 && (atom_gettype(av + 2) == ATOM_LONG || atom_gettype(av + 2) == ATOM_FLOAT))
        x->p_windowfont->size = atom_getfloat(av + 2);
}

// Handles "linecount" and "setfont" on the patcher itself, with or without a view. Anything else
// goes to the first view if there is one. Without one, "getsize" is answered at once and the rest
// is queued. The order matters: a view, when present, has to answer "getsize" itself.
void window(t_object *patcher, t_symbol *, long ac, t_atom *av)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || ac < 1 || !av || atom_gettype(av) != ATOM_SYMBOL)
        return;
    t_symbol *cmd = atom_getsym(av);
    if (cmd == S("linecount") && ac > 1 && atom_gettype(av + 1) == ATOM_LONG) {
        x->p_linecount = atom_getlong(av + 1);
        return;
    }
    if (cmd == S("setfont") && ac > 1 && atom_gettype(av + 1) == ATOM_SYMBOL) {
        window_setfont(x, ac, av);
        return;
    }
    if (t_object *view = first_view(x)) {
        object_method_typed(view, S("window"), ac, av, nullptr);
        return;
    }
    if (cmd == S("getsize")) {
        // The answer leaves through thispatcher's outlet; when there is none, nobody can receive
        // it and the request ends here.
        void *out = thispatcher_getoutlet1();
        if (!out)
            return;
        const t_rect &r = x->p_defrect;
        t_atom a[5];
        atom_setsym(a, S("size"));
        // The rectangle is sent as left, top, right and bottom. A default rectangle at 100 50, 400
        // wide and 300 high, gives "window size 100 50 500 350".
        atom_setlong(a + 1, static_cast<t_atom_long>(r.x));
        atom_setlong(a + 2, static_cast<t_atom_long>(r.y));
        atom_setlong(a + 3, static_cast<t_atom_long>(r.x + r.width));
        atom_setlong(a + 4, static_cast<t_atom_long>(r.y + r.height));
        outlet_anything(out, S("window"), 5, a);
        return;
    }
    // While the patcher is being constructed, "nogrow" anywhere in the message also hides both
    // bars now. The message is still queued below, so the window hears of it too.
    if ((x->p_constructing & JPATCHER_CONSTRUCTING))
        for (long i = 0; i < ac; ++i)
            if (atom_gettype(av + i) == ATOM_SYMBOL && atom_getsym(av + i) == S("nogrow"))
                x->p_statusbarvisible = x->p_toolbarvisible = 0;
    pend(x, S("window"), ac, av);
}

long newboxgroup(t_object *patcher, t_symbol *, long ac, t_atom *av)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (t_object *view = x ? first_view(x) : nullptr)
        jboxgroup_newforpatcherview(view, patcher, ac, av);
    return 0;
}

// Selects the front window if it shows this patcher. The top window must also be the active one,
// and its owner's "patcher" attribute must match, so a patcher behind another window is not
// brought forward.
void doselect(t_object *patcher, t_symbol *, long, t_atom *)
{
    if (!&jwind_getactive || !&jwind_gettopwindow || !&jwind_getowner)
        return;
    _jwind *top = jwind_gettopwindow();
    if (!top || top != jwind_getactive())
        return;
    t_object *view = jwind_getowner(top);
    if (view && object_attr_getobj(view, S("patcher")) == patcher)
        object_method(view, S("select"));
}

// Put off to the back of the low-priority queue, so the front window is looked up when doselect
// runs and not when the message arrives.
void select_message(t_object *patcher)
{
    defer_low(patcher, fn_cast<method>(doselect), nullptr, 0, nullptr);
}

long hittest(t_object *patcher, t_object *view, _HitTestResult *code, t_object **box, long *index, double x, double y)
{
    return jpatcher_hittest(patcher, view, code, box, index, x, y);
}

// Works on the "dirty" attribute the class already has, so that has to be added before
// jpatcher_register_editor is called; otherwise nothing happens.
void dirty_editor_flags(t_class *c)
{
    t_object *attr = class_attr_get(c, S("dirty"));
    if (!attr)
        return;
    class_attr_addattr_parse(c, S("dirty"), "invisible", _sym_long, 0, "1");
    if (zov_target_flags_get() & ZOV_TARGET_RUNTIME) {
        // The present flags are read and the new one added, because setflags would replace the
        // others. Only the runtime target keeps users from setting "dirty".
        const auto flags = reinterpret_cast<t_ptr_int>(object_method(attr, S("getflags")));
        object_method(attr, S("setflags"), reinterpret_cast<void *>(flags | ATTR_FLAG_NO_USER_SET));
    }
}

}

extern "C" {

// The last function given is the one asked. With null, only an empty id counts as plain in
// toolbarid_set.
void jpatcher_toolbarflags_set(long (*flags)(t_symbol *id))
{
    s_toolbarflags = flags;
}

void jpatcher_register_editor(t_class *c)
{
    if (!c)
        return;
    class_addtransform(c, fn_cast<method>(transform_tobpatcher), "transform_tobpatcher", nullptr, "Patcher to Bpatcher",
                       nullptr);
    // The enabling method is given by name, and that string has to stay the same as the one
    // registered just below.
    class_addtransform(c, fn_cast<method>(transform_tosubpatcher), "transform_tosubpatcher",
                       "transfprm_subpatcher_enable", "Abstraction to Embedded Subpatcher", nullptr);
    class_addmethod(c, fn_cast<method>(transform_subpatcher_enable), "transfprm_subpatcher_enable", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpatcher_excludetoolbaritem), "excludetoolbaritem", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpatcher_includetoolbaritem), "includetoolbaritem", ATOM_PRIVATE, 0);
    dirty_editor_flags(c);
    // Reading takes the field at this offset directly, while setting goes through toolbarid_set,
    // which has to store the value itself.
    class_addattr(c, attr_offset_new("toolbarid", _sym_symbol, 0, nullptr, fn_cast<method>(toolbarid_set),
                                     offsetof(t_jpatcher, p_toolbarid)));
    class_attr_addattr_parse(c, S("toolbarid"), "label", _sym_symbol, 0, "\"Toolbar ID\"");
    class_attr_addattr_parse(c, S("toolbarid"), "category", _sym_symbol, 0, "View");
    class_attr_addattr_parse(c, S("toolbarid"), "invisible", _sym_long, 0, "1");
    class_addmethod(c, fn_cast<method>(buildtohandle), "buildtohandle", ATOM_PRIVATE, 0);
    // The window comes with the toolkit; kernel-only programs open nothing.
    class_addmethod(c, fn_cast<method>(resolve_conflicts), "resolveconflicts", 0);
    class_addmethod(c, fn_cast<method>(startprogress), "startprogress", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(stopprogress), "stopprogress", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(setundoredopos), "setundoredopos", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(jpatcher_contextmenu), "contextmenu", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(objectname), "objectname", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(selectbox), "selectbox", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(window), "window", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(newboxgroup), "newboxgroup", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(select_message), "select", 0);
    class_addmethod(c, fn_cast<method>(hittest), "hittest", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpatcher_boxspan), "boxspan", ATOM_PRIVATE, 0);
}

}
