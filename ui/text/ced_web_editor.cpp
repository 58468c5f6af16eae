/*
 * Runs a code editor inside a web page that sits in a private, locked patcher. The text lives in a
 * registered dictionary; the page is given that dictionary's name and is told when to read it
 * again, so the text itself is never sent as a message. Reports from the page travel through a
 * patch cord to a hidden relay object, which turns them into messages and attribute changes on the
 * editor. The dictionaries must exist before the patcher is built, and they outlive it, because
 * the final text is handed to the client after the patcher has gone.
 */
#include "ui/text/ced_web_editor.h"
#include "ui/patcherview/patcherview.h"

#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dataobj.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstddef>
#include <cstring>
#include <string>

namespace {

// The owner supplies title, rectangle and syntax and is told to close; the client receives the
// text at the end and may take over saving. Pointers into the patcher are cleared by ced_notify
// when it is freed from outside.
struct t_ced_web_editor {
    // Has to stay first, since a pointer to the record is also used as a pointer to the object.
    t_object ob;
    t_object *owner;
    t_object *client;
    // Comes from the view's getwind and stays null without a view; the methods that forward to it
    // then do nothing.
    t_object *wind;
    t_object *patcher; // owned
    // Attached, so that a free notice from the view clears this pointer.
    t_object *patcherView;
    t_object *webView; // the web view box; null when it could not be made
    t_dictionary *editorDictionary;
    // The name under which the text dictionary is registered, and the only thing the page is given
    // to find the text.
    t_symbol *editordictname;
    t_object *proxy;
    // Linked to the jed_background colour only to learn of changes: its setter stores nothing here
    // and schedules full_theme instead.
    t_jrgba dummycolor;
    t_dictionary *themeDictionary;
    t_symbol *themeDictionaryName;
    char scratch;
    char visible;
    char dirty;
};

// Sits in a hidden box behind the web view and passes the page's reports on.
struct t_cedproxy {
    t_object ob;
    // Null until make_patcher sets it; reports that arrive earlier are dropped.
    t_object *owner;
    char modelChanged; // since the page last finished loading
};

t_class *s_class = nullptr;
t_class *s_proxy = nullptr;

constexpr long k_hidden_attr = 514;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// The web view object of the box, when the box is of that class.
t_object *web(t_ced_web_editor *x)
{
    // Checking the class keeps the page's messages away from whatever else the box might hold. A
    // null result makes to_web drop its message.
    t_object *o = x->webView ? jbox_get_object(x->webView) : nullptr;
    return o && object_classname(o) == S("veza") ? o : nullptr;
}

// Can be called at any time, with or without a web view. A null argument sends the message with no
// atoms, so the null symbol put in the atom is not passed on.
void to_web(t_ced_web_editor *x, const char *message, t_symbol *argument = nullptr)
{
    t_object *w = web(x);
    if (!w)
        return;
    t_atom a;
    atom_setsym(&a, argument);
    object_method_typed(w, S(message), argument ? 1 : 0, &a, nullptr);
}

// Returns a copy, so the result stays valid when set_text replaces the dictionary's string, as
// ced_inserttext relies on. A missing dictionary or key gives the empty string.
std::string current_text(t_ced_web_editor *x)
{
    const char *text = nullptr;
    if (x->editorDictionary && dictionary_getstring(x->editorDictionary, S("text"), &text) == ERR_NONE && text)
        return text;
    return {};
}

void set_text(t_ced_web_editor *x, const std::string &text)
{
    // The dictionary is written before the page is told; the other way round the page could read
    // the old text.
    dictionary_appendstring(x->editorDictionary, S("text"), text.c_str());
    to_web(x, "forceupdatetext");
}

void store_colour(t_dictionary *d, const char *key, const char *theme)
{
    // Both colours start at zero so that a lookup that fills in nothing stores defined values. The
    // second one is required by the call and then ignored.
    t_jrgba c{0, 0, 0, 0}, off{0, 0, 0, 0};
    jcolor_getcolor(S(theme), &c, &off);
    t_atom av[4];
    atom_setfloat(av, c.red);
    atom_setfloat(av + 1, c.green);
    atom_setfloat(av + 2, c.blue);
    atom_setfloat(av + 3, c.alpha);
    dictionary_appendatoms(d, S(key), 4, av);
}

// Only the size of the view counts, because the box is placed in the view's own coordinates: a
// view of 640 by 480 at 100, 50 gives the box 0, 0, 640, 480.
void fit_web_view(t_ced_web_editor *x)
{
    if (!x->webView || !x->patcherView)
        return;
    t_rect r{0, 0, 0, 0};
    object_attr_get_rect(x->patcherView, _sym_rect, &r);
    const t_rect want{0, 0, r.width, r.height};
    jbox_set_rect_for_view(x->webView, x->patcherView, &want);
}

// Refreshes the background alone and leaves the other keys as full_theme last stored them, then
// has the page read the dictionary again.
void ced_updatetheme(t_ced_web_editor *x)
{
    if (x->themeDictionary)
        store_colour(x->themeDictionary, "bg", "jed_background");
    to_web(x, "theme", x->themeDictionaryName);
}

// The parameter list is the one defer_low calls with; all but the record are unused.
void full_theme(t_ced_web_editor *x, t_symbol *, short, t_atom *)
{
    const char *pairs[][2] = {{"bg", "jed_background"},        {"fg", "jed_defaulttext"},
                              {"delimiter", "jed_js_bracket"}, {"comment", "jed_js_comment"},
                              {"identifier", "jed_js_identifier"}, {"highlight", "jed_hilite"},
                              {"keyword", "jed_js_keyword"},   {"number", "jed_js_float"},
                              {"punctuation", "jed_js_punctuation"}, {"operator", "jed_js_operator"}};
    if (!x->themeDictionary)
        return;
    for (const auto &p : pairs)
        store_colour(x->themeDictionary, p[0], p[1]);
    if (web(x))
        to_web(x, "theme", x->themeDictionaryName);
}

// Ignores the colour it is given, as full_theme looks up every colour anew. The work is deferred
// because ced_alloc links the colour before the web view exists, and a setter call at that point
// would have no page to reach.
t_zov_err dummycolor_set(t_ced_web_editor *x, t_object *, long, t_atom *)
{
    defer_low(x, fn_cast<method>(full_theme), nullptr, 0, nullptr);
    return ERR_NONE;
}

// The one place where a change of the flag spreads to client, owner and window; code that writes
// the field directly skips them.
t_zov_err dirty_set(t_ced_web_editor *x, t_object *, long ac, t_atom *av)
{
    if (!ac || !av)
        return ERR_FAILED;
    x->dirty = static_cast<char>(atom_getlong(av));
    for (t_object *o : {x->client, x->owner, x->wind})
        if (o)
            object_attr_setchar(o, S("dirty"), x->dirty);
    return ERR_NONE;
}

// Showing is sent on every non-zero value, even when already visible, while hiding is sent only on
// the change from visible to hidden.
t_zov_err visible_set(t_ced_web_editor *x, t_object *, long ac, t_atom *av)
{
    if (!ac || !av)
        return ERR_FAILED;
    if (atom_getlong(av)) {
        x->visible = 1;
        if (x->patcher)
            object_method(x->patcher, S("vis"));
    } else if (x->visible) {
        x->visible = 0;
        if (x->patcher)
            object_method(x->patcher, S("invis"));
    }
    return ERR_NONE;
}

void make_patcher(t_ced_web_editor *x)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, S("noedit"), 1);
    dictionary_appendlong(d, S("presentation"), 0);
    dictionary_appendsym(d, S("toolbarid"), S(""));
    t_atom a;
    atom_setobj(&a, d);
    x->patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 1, &a));
    // The dictionary only carries the creation attributes, so it is freed here whether or not a
    // patcher was made.
    object_free(d);
    if (!x->patcher)
        return;
    if (t_symbol *title = x->owner ? object_attr_getsym(x->owner, S("title")) : nullptr)
        object_attr_setsym(x->patcher, S("title"), title);
    t_jrgba bg{0, 0, 0, 0}, off{0, 0, 0, 0};
    jcolor_getcolor(S("jed_background"), &bg, &off);
    object_attr_setcolor(x->patcher, S("locked_bgcolor"), &bg);
    t_rect rect{0, 0, 640, 480};
    t_rect owned{0, 0, 0, 0};
    // The owner's rectangle wins if either side is non-zero; an owner that has no size yet leaves
    // the 640 by 480 default.
    if (x->owner && object_attr_get_rect(x->owner, _sym_rect, &owned) == ERR_NONE && (owned.width || owned.height))
        rect = owned;
    object_attr_set_rect(x->patcher, S("defrect"), &rect);
    jpatcher_set_locked(x->patcher, 1);
    object_attr_setlong(x->patcher, S("enablehscroll"), 0);
    object_attr_setlong(x->patcher, S("enablevscroll"), 0);
    // Created with noedit on and switched back only now, after the patcher has been locked.
    object_attr_setlong(x->patcher, S("noedit"), 0);
    // Brings the patcher's free notice to ced_notify, which would otherwise leave pointers to
    // freed objects behind.
    object_attach_byptr_register(x, x->patcher, _sym_nobox);
    x->webView = newobject_sprintf(
        x->patcher, "@zovclass veza @scrollbars 0 @mirroractive 1 @orvinternalcontext 1 @rendermode 1 @hidden 0");
    // If the box does not hold the web view class, the patcher is kept without an editor: webView
    // goes null, no relay is made, and later messages to the page are dropped.
    if (!web(x)) {
        x->webView = nullptr;
        return;
    }
    // Can be made from box text because cedproxy_initclass registers the class among the boxes.
    t_object *relay = newobject_sprintf(x->patcher, "@zovclass newobj @text cedproxy @hidden 1 @patching_position 100 300");
    t_object *proxy = relay ? jbox_get_object(relay) : nullptr;
    if (proxy && object_classname(proxy) == S("cedproxy")) {
        x->proxy = proxy;
        // Set before the cord is connected, since the relay discards reports while it has no
        // owner.
        object_attr_setobj(proxy, S("owner"), &x->ob);
        // Source box and outlet, then destination box and inlet: the web view's outlet 0 goes to
        // the relay's inlet 0.
        t_atom av[4];
        atom_setobj(av, x->webView);
        atom_setlong(av + 1, 0);
        atom_setobj(av + 2, relay);
        atom_setlong(av + 3, 0);
        t_atom rv;
        object_method_typed(x->patcher, S("connect"), 4, av, &rv);
    }
    to_web(x, "seteditordictname", x->editordictname);
}

void *ced_alloc(t_object *owner, t_object *client)
{
    auto *x = static_cast<t_ced_web_editor *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->owner = owner;
    x->client = client;
    // Cleared before anything else runs, because the calls below can lead back into methods that
    // test these pointers.
    x->wind = x->patcher = x->patcherView = x->webView = x->proxy = nullptr;
    x->scratch = x->visible = x->dirty = 0;
    x->editordictname = x->themeDictionaryName = nullptr;
    // Must come before make_patcher, which sends editordictname to the page as its last step.
    x->editorDictionary = dictobj_register(dictionary_new(), &x->editordictname);
    x->themeDictionary = dictobj_register(dictionary_new(), &x->themeDictionaryName);
    jcolor_linkcolor(&x->ob, S("jed_background"), S("dummycolor"));
    make_patcher(x);
    if (x->patcher) {
        x->patcherView = patcherview_new_of(x->patcher, false);
        if (x->patcherView) {
            object_attach_byptr_register(x, x->patcherView, _sym_nobox);
            object_attr_setobj(x->patcherView, S("owner"), owner);
            // getwind answers through the pointer, so w starts null in case nothing is written.
            t_object *w = nullptr;
            object_method(x->patcherView, S("getwind"), &w);
            x->wind = w;
            fit_web_view(x);
        }
        object_method(x->patcher, S("vis"));
    }
    // What is sent around the load may come too early for the page; its onloadend report makes the
    // relay ask for text, syntax and theme again.
    to_web(x, "readfile", S("ceditor.html"));
    ced_updatetheme(x);
    // The editor is returned even when no patcher could be made, so the methods check their
    // pointers.
    return x;
}

void ced_free(t_ced_web_editor *x)
{
    if (t_object *p = x->patcher) {
        // Cleared and detached before the free, so that ced_notify does not take this for a
        // patcher closed from outside and send the owner "close".
        x->patcher = nullptr;
        object_detach_byptr(x, p);
        object_free(p);
    }
    // The view is still attached while the patcher is freed. If it goes too, its notice has
    // already cleared the pointer and this step is skipped.
    if (x->patcherView)
        object_detach_byptr(x, x->patcherView);
    x->patcherView = nullptr;
    if (x->client) {
        const std::string text = current_text(x);
        // Holds exactly the text's bytes with no closing zero; the length travels as its own
        // argument to edclose.
        t_handle h = sysmem_newhandle(static_cast<t_ptr_size>(text.size()));
        if (!h) {
            error("ced_free: error allocating memory");
        } else {
            if (!text.empty())
                std::memcpy(*h, text.data(), text.size());
            object_method(x->client, S("edclose"), h, static_cast<t_atom_long>(text.size()), x);
            // The handle lives only for the duration of edclose, so a client that wants the text
            // later has to copy it.
            sysmem_freehandle(h);
        }
    }
    if (x->editorDictionary)
        dictobj_release(x->editorDictionary);
    if (x->themeDictionary)
        dictobj_release(x->themeDictionary);
}

t_symbol *attr_name(void *data)
{
    return data ? static_cast<t_symbol *>(object_method(data, _sym_getname)) : nullptr;
}

// Handles two events: an attached object being freed, and the view changing its rectangle.
void ced_notify(t_ced_web_editor *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    if (!sender)
        return;
    if (msg == _sym_free) {
        object_detach_byptr(x, sender);
        if (sender == x->patcher) {
            // The web view and the relay are boxes of the patcher, so their pointers end with it.
            x->patcher = x->webView = x->proxy = nullptr;
            if (x->owner)
                object_method(x->owner, S("close"));
        } else if (sender == x->patcherView) {
            x->patcherView = nullptr;
        }
        return;
    }
    // Comparing the sender first means attr_name is asked only about the view's attributes.
    if (msg == _sym_attr_modified && sender == x->patcherView && attr_name(data) == _sym_rect)
        fit_web_view(x);
}

void ced_getrect(t_ced_web_editor *x, t_rect *r)
{
    if (x->wind)
        object_method(x->wind, S("getrect"), r);
}

void ced_setrect(t_ced_web_editor *x, t_rect *r)
{
    if (x->wind)
        object_method(x->wind, S("setrect"), r);
}

void ced_vis(t_ced_web_editor *x)
{
    if (x->patcher)
        object_method(x->patcher, S("vis"));
}

void ced_invis(t_ced_web_editor *x)
{
    if (x->patcher)
        object_method(x->patcher, S("invis"));
}

void ced_settext(t_ced_web_editor *x, const char *text, t_symbol *)
{
    set_text(x, text ? text : "");
}

// A copy the caller frees: one zero byte when there is no text. The text
// editor window asks as it asks its code editor, with an out pointer; the
// copy is also the answer, for callers that take that instead.
char *ced_gettext(t_ced_web_editor *x, char **out)
{
    const std::string text = current_text(x);
    // The extra byte, cleared on allocation, ends the string: "abc" takes four bytes.
    auto *copy = static_cast<char *>(sysmem_newptrclear(static_cast<t_ptr_size>(text.size() + 1)));
    if (copy && !text.empty())
        std::memcpy(copy, text.data(), text.size());
    // Receives null if the allocation failed, the same as the return value.
    if (out)
        *out = copy;
    return copy;
}

// Adds at the end of the text whatever the cursor position, then has the page reload the whole
// text.
void ced_inserttext(t_ced_web_editor *x, const char *text)
{
    set_text(x, current_text(x) + (text ? text : ""));
}

void ced_wclose(t_ced_web_editor *x)
{
    if (x->patcherView)
        object_method(x->patcherView, S("wclose"));
}

// Writes the field directly, so dirty_set does not run and client, owner and window are not told
// from here.
void ced_setsavepoint(t_ced_web_editor *x)
{
    to_web(x, "eddidsave");
    x->dirty = 0;
}

// Sends the dictionary's name again rather than the text, which leads the page back to the current
// contents.
void ced_requesttextupdate(t_ced_web_editor *x)
{
    to_web(x, "seteditordictname", x->editordictname);
}

void ced_requestsyntaxupdate(t_ced_web_editor *x)
{
    t_symbol *syntax = x->owner ? object_attr_getsym(x->owner, S("syntax")) : nullptr;
    // Without an owner, or with a null or empty syntax symbol, the page gets "plaintext".
    to_web(x, "updatesyntaxpreset", syntax && *syntax->s_name ? syntax : S("plaintext"));
}

void ced_windsave(t_ced_web_editor *x)
{
    // A client that has a windsave method is asked first, and an answer of zero means it has dealt
    // with the save. Any other answer, or no such method, passes the save on to the window.
    if (x->client && zgetfn(x->client, S("windsave")) && !object_method(x->client, S("windsave"), x->wind))
        return;
    if (x->wind)
        object_method(x->wind, S("save"));
}

void ced_windsaveas(t_ced_web_editor *x)
{
    if (x->wind)
        object_method(x->wind, S("saveas"));
}

void ced_updatetitle(t_ced_web_editor *x)
{
    if (x->patcherView)
        object_method(x->patcherView, S("updatetitle"));
}

// Answers 0 to every enabler registered with it, which keeps those menu commands off.
long ced_disabled(t_ced_web_editor *, t_symbol *)
{
    return 0;
}

void ced_nothing(t_ced_web_editor *) {}

// The relay: the page's reports to the editor.
void *cedproxy_new()
{
    auto *x = static_cast<t_cedproxy *>(object_alloc(s_proxy));
    if (x) {
        x->owner = nullptr;
        x->modelChanged = 0;
    }
    return x;
}

// Takes every message the page sends, and ignores names it does not know.
void cedproxy_anything(t_cedproxy *x, t_symbol *s, long, t_atom *)
{
    if (!x->owner)
        return;
    if (s == S("onloadend")) {
        object_method(x->owner, S("requesttextupdate"));
        object_method(x->owner, S("requestsyntaxupdate"));
        object_method(x->owner, S("updatetheme"));
        // Re-arms the branch below for the new page: the next model change sets a save point, and
        // further ones do nothing until another load ends.
        x->modelChanged = 0;
    } else if (s == S("editormodeldidchange")) {
        // The first change after a load is the page filling in the text.
        if (!x->modelChanged) {
            x->modelChanged = 1;
            object_method(x->owner, S("setsavepoint"));
        }
    } else if (s == S("editormodeldirty")) {
        // Goes through the attribute, not the field, so that dirty_set passes the state on to
        // client, owner and window.
        object_attr_setlong(x->owner, S("dirty"), 1);
    } else if (s == S("editormodelclean")) {
        object_attr_setlong(x->owner, S("dirty"), 0);
    } else if (s == S("requesttheme")) {
        object_method(x->owner, S("updatetheme"));
    }
}

}

extern "C" {

void ced_web_editor_initclass(void)
{
    if (s_class)
        return;
    // The relay class has to be registered before the first editor is built, because make_patcher
    // creates a cedproxy box by name.
    cedproxy_initclass();
    t_class *c = class_new("ced_web_editor", fn_cast<method>(ced_alloc), fn_cast<method>(ced_free),
                           sizeof(t_ced_web_editor), nullptr, ATOM_PRIVATE, 0);
    // Names and functions are paired here so that one loop can register them all with the same
    // untyped signature.
    struct {
        const char *name;
        method fn;
    } methods[] = {
        {"notify", fn_cast<method>(ced_notify)},
        {"getrect", fn_cast<method>(ced_getrect)},
        {"setrect", fn_cast<method>(ced_setrect)},
        {"vis", fn_cast<method>(ced_vis)},
        {"invis", fn_cast<method>(ced_invis)},
        {"settext", fn_cast<method>(ced_settext)},
        {"gettext", fn_cast<method>(ced_gettext)},
        {"inserttext", fn_cast<method>(ced_inserttext)},
        {"wclose", fn_cast<method>(ced_wclose)},
        {"setsavepoint", fn_cast<method>(ced_setsavepoint)},
        {"requesttextupdate", fn_cast<method>(ced_requesttextupdate)},
        {"requestsyntaxupdate", fn_cast<method>(ced_requestsyntaxupdate)},
        {"windsave", fn_cast<method>(ced_windsave)},
        {"windsaveas", fn_cast<method>(ced_windsaveas)},
        {"updatetitle", fn_cast<method>(ced_updatetitle)},
        {"updatetheme", fn_cast<method>(ced_updatetheme)},
    };
    for (const auto &m : methods)
        class_addmethod(c, m.fn, m.name, ATOM_PRIVATE, 0);
    for (const char *name : {"undo_enable", "redo_enable", "copy_enable", "paste_enable", "selectall_enable"})
        class_addmethod(c, fn_cast<method>(ced_disabled), name, ATOM_PRIVATE, 0);
    // The page does these itself.
    for (const char *name : {"normalize", "setnewlinechars", "clearerrors", "addannotation", "reconstructeditor",
                             "updatecolors", "errorstatuschanged", "selectline", "setfont", "scroll", "find",
                             "findnext", "findprev", "finddone", "cut", "copy", "paste", "clear", "selectall", "undo",
                             "redo"})
        class_addmethod(c, fn_cast<method>(ced_nothing), name, ATOM_PRIVATE, 0);
    class_addattr(c, attr_offset_new("wind", _sym_object, k_hidden_attr, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_ced_web_editor, wind))));
    class_addattr(c, attr_offset_new("editordictname", _sym_symbol, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_ced_web_editor, editordictname))));
    // Declared as four doubles over the colour struct; the custom setter is what turns a colour
    // change into a theme update.
    class_addattr(c, attr_offset_array_new("dummycolor", _sym_float64, 4, 0, nullptr, fn_cast<method>(dummycolor_set),
                                           0, static_cast<long>(offsetof(t_ced_web_editor, dummycolor))));
    class_addattr(c, attr_offset_new("scratch", _sym_char, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_ced_web_editor, scratch))));
    class_addattr(c, attr_offset_new("visible", _sym_char, 0, nullptr, fn_cast<method>(visible_set),
                                     static_cast<long>(offsetof(t_ced_web_editor, visible))));
    class_addattr(c, attr_offset_new("dirty", _sym_char, 0, nullptr, fn_cast<method>(dirty_set),
                                     static_cast<long>(offsetof(t_ced_web_editor, dirty))));
    class_register(_sym_nobox, c);
    // Set last, so the guard at the top skips later calls only once registration is complete.
    // ced_alloc needs it too.
    s_class = c;
}

// Can be called more than once; after the first time it returns at once.
void cedproxy_initclass(void)
{
    if (s_proxy)
        return;
    t_class *c = class_new("cedproxy", fn_cast<method>(cedproxy_new), nullptr, sizeof(t_cedproxy), nullptr, 0);
    // The catch-all method lets a single function receive every report under its own name.
    class_addmethod(c, fn_cast<method>(cedproxy_anything), "anything", ATOM_VARARGS, 0);
    class_addattr(c, attr_offset_new("owner", _sym_object, k_hidden_attr, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_cedproxy, owner))));
    // Registered among the boxes, unlike the editor class, so that it can be created in a patcher
    // and take a cord.
    class_register(_sym_box, c);
    s_proxy = c;
}

// Registers the classes on first use, so callers need no setup call. Owner and client reach
// ced_alloc in this order.
t_object *ced_web_editor_new(t_object *owner, t_object *client)
{
    ced_web_editor_initclass();
    return static_cast<t_object *>(object_new(_sym_nobox, S("ced_web_editor"), owner, client));
}

}
