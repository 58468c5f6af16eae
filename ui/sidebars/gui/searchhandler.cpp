/*
 * Defines two box classes that carry out requests arriving as messages. A searchhandler takes
 * lists whose first symbol names a command, and opens the matching help, reference page, file or
 * address; it can also close the side bar and pass on the end of a page load as a notification. A
 * searchserverhandler forwards a port number to a server object, which
 * searchserverhandler_setserver must have attached first. Each class has to be registered by its
 * init function before an object of it can be made.
 */
#include "ui/sidebars/gui/searchhandler.h"

#include "app/interface/doc_commands.h"
#include "app/services/recent_items.h"
#include "core/object/messages/dispatch.h"
#include "core/path/files/locatefile.h"
#include "objects/control/system/patcher_control.h"
#include "ui/editing/boxmessages/box_editor.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/external.h"
#include "zov/inlet.h"
#include "zov/jpatcher_api.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/zstring.h"

namespace {

struct t_searchhandler {
    // The object header comes first so that a pointer to the struct can also be used as a t_object
    // pointer.
    t_object ob;
    void *obex;
    t_object *patcher; // the one being built when it was made
};

struct t_searchserverhandler {
    t_object ob;
    // Not owned: it is set from outside, may be null, and is left alone when the handler is freed.
    t_object *server;
    void *proxy;
    t_atom_long inlet; // the proxy's: which inlet a message came in
};

// Set once the class is registered; it serves both as the guard against registering twice and as
// the class that handler_new allocates from.
t_class *s_handler = nullptr;
t_class *s_serverhandler = nullptr;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// A missing argument or one that is not a symbol gives the empty symbol rather than null, so
// callers can read s_name without a test.
t_symbol *arg(long ac, t_atom *av, long i)
{
    return i < ac && atom_gettype(av + i) == ATOM_SYMBOL ? atom_getsym(av + i) : S("");
}

void tell_application(const char *message, t_symbol *argument)
{
    auto *app = static_cast<t_object *>(S("zov")->s_thing);
    if (!app)
        return;
    t_atom a;
    atom_setsym(&a, argument);
    object_method_typed(app, S(message), 1, &a, nullptr);
}

void open_file(t_symbol *name)
{
    cpost("searchhandler_openfile: [%s]\n", name->s_name);
    char file[512];
    // The search gets a writable copy of the name, cut to 511 bytes, instead of the symbol's own
    // shared text.
    strncpy_zero(file, name->s_name, sizeof file);
    uint32_t types[TYPELIST_MAXTYPES];
    short count = 0;
    typelist_make(types, 77, &count);
    short path = 0;
    uint32_t type = 0;
    // Zero means found; only then are path and type filled in for opening, and a file that is not
    // found is passed over silently.
    if (locatefile_extended(file, &path, &type, types, count) == 0)
        recent_openfile(file, path, type);
}

// Maps the two tarnobject names to reference name spaces and returns any other symbol unchanged,
// so a name space already in its final form works too.
t_symbol *tarn_namespace(t_symbol *s)
{
    if (s == S("tarnobject_dsp"))
        return S("dsp.tarn");
    if (s == S("tarnobject_vdr"))
        return S("vdr.tarn");
    return s;
}

void *handler_new()
{
    auto *x = static_cast<t_searchhandler *>(object_alloc(s_handler));
    if (x)
        x->patcher = static_cast<t_object *>(S("#P")->s_thing);
    return x;
}

void handler_closesidebar(t_searchhandler *x)
{
    t_object *patcher = nullptr;
    // The patcher found through the object itself is preferred; the one remembered at creation is
    // only the fallback.
    if (object_obex_lookup(x, S("#P"), &patcher) != ERR_NONE || !patcher)
        patcher = x->patcher;
    // Without a patcher, or with one that has no view, there is nothing to close.
    if (t_object *view = patcher ? jpatcher_get_firstview(patcher) : nullptr)
        object_method(view, S("closesidebar"));
}

void handler_list(t_searchhandler *, t_symbol *, long ac, t_atom *av)
{
    // All three are read up front, whatever the command needs. For example "opentarnref
    // tarnobject_dsp foo" opens the page foo in dsp.tarn, and an unknown command falls through
    // without effect.
    t_symbol *command = arg(ac, av, 0), *first = arg(ac, av, 1), *second = arg(ac, av, 2);
    if (command == S("opendoc") || command == S("openuserguide"))
        tell_application("showdoc", first);
    else if (command == S("openref"))
        classname_openrefpage_ex(_sym_box, first->s_name);
    else if (command == S("openhelp"))
        classname_openhelp(first->s_name);
    else if (command == S("opentarnref"))
        classname_openrefpage_ex(tarn_namespace(first), second->s_name);
    else if (command == S("openfile"))
        open_file(first);
    else if (command == S("openurl"))
        tell_application("launchbrowser", first);
    else if (command == S("showpackage"))
        zov_showpackagebrowser(first);
}

void handler_anything(t_searchhandler *x, t_symbol *s, long, t_atom *)
{
    // Other messages are ignored; this one reaches whoever is attached to the object as a
    // notification.
    if (s == S("onloadend"))
        object_notify(x, S("onloadend"), nullptr);
}

void *serverhandler_new()
{
    auto *x = static_cast<t_searchserverhandler *>(object_alloc(s_serverhandler));
    if (!x)
        return nullptr;
    x->server = nullptr;
    x->inlet = 0;
    // The proxy gets the address of x->inlet and records there which inlet a message came in, so
    // the field must live as long as the proxy.
    x->proxy = proxy_new(x, 1, &x->inlet);
    return x;
}

void serverhandler_free(t_searchserverhandler *x)
{
    // The test covers an object whose proxy was never made.
    if (x->proxy)
        proxy_delete(x->proxy);
}

void serverhandler_anything(t_searchserverhandler *x, t_symbol *s, long ac, t_atom *av)
{
    // Inlet 1 carries the script's dump: nothing here reads it.
    if (x->inlet == 1)
        return;
    // A port that arrives before a server is attached is dropped, not kept for later.
    if (s == S("port") && ac > 0 && x->server)
        object_attr_setlong(x->server, S("port"), atom_getlong(av));
}

}

void searchhandler_initclass()
{
    if (s_handler)
        return;
    t_class *c = class_new("searchhandler", fn_cast<method>(handler_new), nullptr, sizeof(t_searchhandler), nullptr, 0);
    // Tells the class where the obex field lies; handler_closesidebar depends on it for its
    // lookup.
    class_obexoffset_set(c, offsetof(t_searchhandler, obex));
    class_addmethod(c, fn_cast<method>(handler_closesidebar), "closesidebar", 0);
    class_addmethod(c, fn_cast<method>(handler_list), "list", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(handler_anything), "anything", ATOM_VARARGS, 0);
    class_register(_sym_box, c);
    s_handler = c;
}

void searchserverhandler_initclass()
{
    if (s_serverhandler)
        return;
    t_class *c = class_new("searchserverhandler", fn_cast<method>(serverhandler_new),
                           fn_cast<method>(serverhandler_free), sizeof(t_searchserverhandler), nullptr, 0);
    class_addmethod(c, fn_cast<method>(serverhandler_anything), "anything", ATOM_VARARGS, 0);
    class_register(_sym_box, c);
    s_serverhandler = c;
}

void searchserverhandler_setserver(t_object *handler, t_object *server)
{
    // The class name is checked before the cast, so a null or foreign object is ignored. A null
    // server detaches the current one, after which port messages have no effect.
    if (handler && object_classname(handler) == S("searchserverhandler"))
        reinterpret_cast<t_searchserverhandler *>(handler)->server = server;
}
