/*
 * Runs a search page inside a small patcher and keeps one script server for the whole process.
 * Creating a side bar builds the patcher, the web box and its request handler, then a view, and
 * attaches to the shared server, whose port goes to the page when it has loaded and again whenever
 * it changes. s_instance is that server, and s_current_path the database file it was last told
 * about; a database change leads to server_swap after a start and to server_start before one. A
 * side bar object lives as long as its patcher, whose free message frees it too.
 */
#include "ui/sidebars/gui/sidebarsearch.h"
#include "ui/patcherview/patcherview.h"
#include "ui/sidebars/gui/searchhandler.h"

#include "core/object/messages/dispatch.h"
#include "database/docs/docs_least.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/class_commands.h"
#include "zov/common_symbols.h"
#include "zov/db.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/quittask.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

struct t_sidebarsearch {
    t_object ob;
    t_object *patcher; // owned
    t_object *view;    // attached
    // A box inside the patcher and not attached, so no message of its own clears it; it is set to
    // null when the patcher goes.
    t_object *webbox;  // the web-view box, null when it could not be made
    t_object *handler; // attached
    t_object *server;  // attached
};

struct t_sidebarsearchserver {
    t_object ob;
    t_object *patcher; // owned
    t_object *scriptbox;
    t_atom_long port;
    t_atom_long status;
};

t_class *s_search = nullptr;
t_class *s_server = nullptr;
t_sidebarsearchserver *s_instance = nullptr;
// The database file the server was started on; null before a start.
t_symbol *s_current_path = nullptr;

// The first value of the port attribute, and so the port sent with the start command unless the
// attribute was changed before.
constexpr long k_port = 8088;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// A box made of the named class: a placeholder for a missing class is none.
t_object *object_of(t_object *box, const char *classname)
{
    t_object *o = box ? jbox_get_object(box) : nullptr;
    // A symbol exists once per string, so comparing the pointers compares the class names.
    return o && object_classname(o) == S(classname) ? o : nullptr;
}


// Makes a patcher from attribute text. The extra text is appended as it stands and must therefore
// begin with a space. The dictionary serves only this call and is freed here, while the patcher
// belongs to the caller.
t_object *hidden_patcher(const char *extra)
{
    t_dictionary *d = dictionary_sprintf("@noedit 1 @presentation 0 @toolbarid \"\"%s", extra);
    t_atom a;
    atom_setobj(&a, d);
    auto *p = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 1, &a));
    object_free(d);
    return p;
}

void connect(t_object *patcher, t_object *from, long outlet, t_object *to, long inlet)
{
    t_atom av[4];
    atom_setobj(av, from);
    atom_setlong(av + 1, outlet);
    atom_setobj(av + 2, to);
    atom_setlong(av + 3, inlet);
    t_atom rv;
    object_method_typed(patcher, S("connect"), 4, av, &rv);
}

t_object *script_of(t_sidebarsearchserver *x)
{
    return object_of(x->scriptbox, "nodejs.script");
}

// The path is interned as a symbol, so it outlives the local buffer, and server_swap can tell an
// unchanged path by comparing pointers.
t_symbol *native_database_path()
{
    t_symbol *path = zovdb_getpath();
    char native[MAX_PATH_CHARS] = "";
    if (path && *path->s_name)
        path_nameconform(path->s_name, native, 1, 3);
    return gensym(native);
}

// The field is cleared before the patcher is freed, so code that runs during that free finds no
// patcher. The script box and the handler box go with the patcher; s_instance is cleared so that
// server_make would build a new server.
void server_free(t_sidebarsearchserver *x)
{
    if (t_object *p = x->patcher) {
        x->patcher = nullptr;
        object_free(p);
    }
    if (s_instance == x)
        s_instance = nullptr;
}

void server_quit(t_sidebarsearchserver *x)
{
    object_free(x);
}

// Returns the existing server or makes it. The patcher and its boxes may fail without failing the
// server: the object then exists with no script, and server_start does nothing.
t_sidebarsearchserver *server_make()
{
    if (s_instance)
        return s_instance;
    auto *x = static_cast<t_sidebarsearchserver *>(object_alloc(s_server));
    if (!x)
        return nullptr;
    x->port = k_port;
    x->status = 0;
    x->patcher = hidden_patcher("");
    x->scriptbox = nullptr;
    if (x->patcher) {
        x->scriptbox = newobject_sprintf(
            x->patcher, "@zovclass newobj @text \"nodejs.script ORV:/docs/unibrowser/search/orvsearch.server.js\"");
        t_object *handler = newobject_sprintf(x->patcher, "@zovclass newobj @text searchserverhandler");
        // The handler learns its server before the cords are made, so no script output can reach
        // it without one.
        if (t_object *h = object_of(handler, "searchserverhandler"))
            searchserverhandler_setserver(h, &x->ob);
        if (x->scriptbox && handler) {
            connect(x->patcher, x->scriptbox, 0, handler, 0);
            connect(x->patcher, x->scriptbox, 1, handler, 1);
        }
    }
    quittask_install(fn_cast<method>(server_quit), x);
    s_instance = x;
    return x;
}

// Sends the start command at most once per process, since a recorded path ends the function at its
// first test. A script that is already running is left as it is, and its path is not recorded.
void server_start()
{
    if (s_current_path)
        return;
    t_sidebarsearchserver *x = server_make();
    t_object *script = x ? script_of(x) : nullptr;
    if (script && object_attr_getlong(script, S("running")))
        return;
    // Without a script object nothing starts: the path is recorded only
    // once a start was sent, so that a later swap can still start it.
    if (!script)
        return;
    t_symbol *path = native_database_path();
    t_atom args[5];
    atom_setsym(args, S("start"));
    atom_setsym(args + 1, path);
    atom_setlong(args + 2, x->port);
    atom_setsym(args + 3, S("--from-zov"));
    atom_setsym(args + 4, S(""));
    object_attr_setlong(script, S("autostart"), 1);
    // Skips the word "start": the args attribute keeps the four atoms after it, path first, while
    // the script message below sends all five.
    object_attr_setvalueof(script, S("args"), 4, args + 1);
    object_method_typed(script, S("script"), 5, args, nullptr);
    s_current_path = path;
}

// Switches a running script to another database without restarting it. If the script is not
// running, s_current_path keeps its old value, so a later notice still sees a difference and can
// do the switch.
void server_swap()
{
    t_sidebarsearchserver *x = server_make();
    t_object *script = x ? script_of(x) : nullptr;
    if (!script || !object_attr_getlong(script, S("running")))
        return;
    t_symbol *path = native_database_path();
    if (path == s_current_path)
        return;
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(script, S("args"), &ac, &av);
    // The path is the first atom, as server_start stored it, so replacing that one leaves the port
    // and the other arguments alone. The getter allocated the array, hence the free below.
    if (ac > 0) {
        atom_setsym(av, path);
        object_attr_setvalueof(script, S("args"), ac, av);
    }
    sysmem_freeptr(av);
    t_atom a;
    atom_setsym(&a, path);
    object_method_typed(script, S("change_zovdb_path"), 1, &a, nullptr);
    s_current_path = path;
}

// Sends the server's present port to the page. It is called both when the page has loaded and when
// the port changes, so the order of those two events does not matter.
void tell_port(t_sidebarsearch *x)
{
    t_object *web = object_of(x->webbox, "veza");
    if (!web || !x->server)
        return;
    t_atom a;
    atom_setlong(&a, object_attr_getlong(x->server, S("port")));
    object_method_typed(web, S("port"), 1, &a, nullptr);
}

void page_loaded(t_sidebarsearch *x, t_symbol *, short, t_atom *)
{
    // The port goes first, so the page knows where to send its requests by the time it becomes
    // visible. The box is shown even if there was no server to ask.
    tell_port(x);
    if (x->webbox)
        object_attr_setlong(x->webbox, S("hidden"), 0);
}

void search_free(t_sidebarsearch *x)
{
    // All attachments go before the patcher is freed. Otherwise its free message would reach
    // search_notify, which would free this object a second time.
    for (t_object *o : {x->server, x->handler, x->view})
        if (o)
            object_detach_byptr(x, o);
    x->server = x->handler = x->view = nullptr;
    if (t_object *p = x->patcher) {
        x->patcher = nullptr;
        object_detach_byptr(x, p);
        object_free(p);
    }
}

t_symbol *attr_name(void *data)
{
    return data ? static_cast<t_symbol *>(object_method(data, _sym_getname)) : nullptr;
}

void search_notify(t_sidebarsearch *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    if (!sender)
        return;
    if (msg == _sym_free) {
        // The patcher is being freed by someone else, and the side bar follows it. The pointers
        // are cleared first, so search_free has only the server left to detach and does not free
        // the patcher again. After object_free x is gone, so the return must follow at once.
        if (sender == x->patcher) {
            object_detach_byptr(x, x->patcher);
            if (x->view)
                object_detach_byptr(x, x->view);
            x->patcher = x->view = x->webbox = x->handler = nullptr;
            object_free(x);
            return;
        }
        if (sender == x->view)
            x->view = nullptr;
        if (sender == x->handler)
            x->handler = nullptr;
        if (sender == x->server)
            x->server = nullptr;
        return;
    }
    if (msg == _sym_attr_modified) {
        t_symbol *name = attr_name(data);
        // The web box is made to fill the view. Only the size is taken, because the box is placed
        // from the view's own corner: a view of 300 by 500 gives 0, 0, 300, 500 wherever it lies.
        if (sender == x->view && name == _sym_rect) {
            t_rect r{0, 0, 0, 0};
            object_attr_get_rect(x->view, _sym_rect, &r);
            const t_rect want{0, 0, r.width, r.height};
            if (x->webbox)
                jbox_set_rect_for_view(x->webbox, x->view, &want);
        } else if (sender != x->view && name == S("port")) {
            // The sender is not checked further, which does no harm: tell_port reads the value
            // from the server and not from the message.
            tell_port(x);
        }
        return;
    }
    // The notification may come from another thread, and defer has page_loaded run on the main
    // one, where it changes a box.
    if (msg == S("onloadend") && sender == x->handler)
        defer(x, fn_cast<method>(page_loaded), nullptr, 0, nullptr);
}

// Sets the flag to 1 for a command outside the seven editing ones and leaves it untouched for
// those, so "paste" keeps the caller's value. The return value comes from object_commandenabled in
// both cases.
long search_updatecommand(t_sidebarsearch *x, t_symbol *command, long *flag)
{
    static const char *const untouched[] = {"selectall", "cut", "copy", "paste", "clr", "undo", "redo"};
    bool leave = false;
    for (const char *u : untouched)
        leave = leave || command == S(u);
    if (flag && !leave)
        *flag = 1;
    return object_commandenabled(x, command);
}

// Both public functions that create objects call this first, since object_alloc needs the classes.
// s_search is the guard and is set last, so once it is set s_server is set as well.
void initclasses()
{
    if (s_search)
        return;
    searchhandler_initclass();
    searchserverhandler_initclass();
    t_class *c = class_new("sidebarsearchserver", nullptr, fn_cast<method>(server_free), sizeof(t_sidebarsearchserver),
                           nullptr, 0);
    class_addattr(c, attr_offset_new("port", _sym_long, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_sidebarsearchserver, port))));
    class_addattr(c, attr_offset_new("status", _sym_long, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_sidebarsearchserver, status))));
    class_register(_sym_nobox, c);
    s_server = c;
    c = class_new("sidebarsearch", nullptr, fn_cast<method>(search_free), sizeof(t_sidebarsearch), nullptr, 0);
    class_addmethod(c, fn_cast<method>(search_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(search_updatecommand), "updatecommand", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_search = c;
}

// Fills the patcher. Without a web object the side bar stays empty and webbox is null. The box
// starts hidden and is shown by page_loaded, which depends on the handler's "onloadend". The
// varname lets sidebarsearch_focussearchbox find the box from the view alone.
void make_page(t_sidebarsearch *x)
{
    x->webbox = newobject_sprintf(x->patcher,
                                  "@zovclass veza @scrollbars 0 @rendermode 1 @hidden 1 @varname veza_search_client");
    t_object *web = object_of(x->webbox, "veza");
    if (!web) {
        x->webbox = nullptr;
        return;
    }
    t_atom a;
    atom_setsym(&a, S("ORV:/docs/unibrowser/search/orvsearch.client.html"));
    object_method_typed(web, S("readfile"), 1, &a, nullptr);
    t_object *handlerbox =
        newobject_sprintf(x->patcher, "@zovclass newobj @text searchhandler @hidden 1 @patching_position 100 100");
    x->handler = object_of(handlerbox, "searchhandler");
    if (!x->handler)
        return;
    object_attach_byptr_register(x, x->handler, _sym_box);
    // Cords join boxes, so handlerbox is passed here, while the attachment above is to the object
    // inside it.
    connect(x->patcher, x->webbox, 0, handlerbox, 0);
}

}

t_object *sidebarsearchserver_get()
{
    return s_instance ? &s_instance->ob : nullptr;
}

extern "C" {

t_object *sidebarsearch_create_and_make_view(void)
{
    initclasses();
    auto *x = static_cast<t_sidebarsearch *>(object_alloc(s_search));
    if (!x)
        return nullptr;
    // Cleared before anything can fail, because the object_free below runs search_free, which
    // tests these pointers.
    x->patcher = x->view = x->webbox = x->handler = x->server = nullptr;
    t_jrgba bg{0, 0, 0, 0}, off{0, 0, 0, 0};
    jcolor_getcolor(S("toolbar_background_active"), &bg, &off);
    char extra[160];
    // The leading space separates this from the text it is appended to. Parts between 0 and 1
    // print as 8 characters, such as 0.250000, which makes 17 + 4 * 8 + 3 = 52 characters, well
    // within the buffer.
    std::snprintf(extra, sizeof extra, " @locked_bgcolor %f %f %f %f", bg.red, bg.green, bg.blue, bg.alpha);
    x->patcher = hidden_patcher(extra);
    if (!x->patcher) {
        object_free(x);
        return nullptr;
    }
    jpatcher_set_locked(x->patcher, 1);
    object_attr_setlong(x->patcher, S("enablehscroll"), 0);
    object_attr_setlong(x->patcher, S("enablevscroll"), 0);
    object_attach_byptr_register(x, x->patcher, _sym_nobox);
    make_page(x);
    x->view = patcherview_new_of(x->patcher, true);
    if (x->view) {
        object_attach_byptr_register(x, x->view, _sym_nobox);
        object_attr_setobj(x->view, S("owner"), &x->ob);
    }
    if (t_sidebarsearchserver *server = server_make()) {
        x->server = &server->ob;
        // Attached before the server is started, so that a port change following the start is not
        // missed.
        object_attach_byptr_register(x, x->server, _sym_nobox);
    }
    server_start();
    return x->view;
}

void sidebarsearch_focussearchbox(t_object *view)
{
    t_object *patcher = view ? object_attr_getobj(view, S("patcher")) : nullptr;
    t_object *box = patcher ? jpatcher_getnamedbox(patcher, S("veza_search_client")) : nullptr;
    if (t_object *web = object_of(box, "veza"))
        object_method(web, S("grabfocus"));
}

void sidebarsearchserver_notifyswapdb(void)
{
    // A database change can come before any side bar was opened, when the server class does not
    // exist yet.
    initclasses();
    if (s_current_path)
        server_swap();
    else
        server_start();
}

}
