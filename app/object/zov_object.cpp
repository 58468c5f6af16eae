/*
 * Defines the application class "zov", creates its shared object and puts a placeholder where the
 * matrix engine will be. m_obj_init drives it: zov_initclass builds the class (messages,
 * attributes, registration hooks, then class_register), then the object is allocated and bound to
 * the symbol "zov". The class and instance pointers are kept at file level and handed out by
 * zov_class and zov_instance, which return null until they are set. The symbols "vidra" and "vdr"
 * are bound last, normally to the placeholder, which loads the engine on demand and passes
 * messages on.
 */
#include "app/object/zov_object.h"
#include "app/plugin/plugin_build.h"

#include "app/object/zov_hooks.h"
#include "app/startup/class_hooks.h"
#include "app/object/zov_messages.h"
#include "core/object/messages/dispatch.h"
#include "core/path/files/locatefile.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jcolor.h"
#include "zov/jgraphics_atoms.h"
#include "zov/legacy.h"
#include "zov/path.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <cstddef>

namespace {

// State of the application object. Attributes reach the fields by byte offset, so a field may
// move, but its type must keep matching the type symbol in its zov_addattributes row. ob stays
// first, as pointers are cast between this struct and t_object.
struct zov_app {
    t_object ob;
    t_object *activewindow;
    t_object *activenonfloatingwindow;
    t_symbol *fontpanelfontname;
    double fontpanelfontsize;
    char fontpanelfontface;
    t_jrgba fontpanelfontcolor;
    char quitting;
    t_atom_long eventinterval;
    double mixerlatency;
    double mixerramptime;
    char mixerparallel;
    char mixerasyncmode;
    char mixergbitmode;
    char openzovzip;
    char scrollbarmode;
    char arrowkeysscrollpatcher;
    char nativefontpanel;
    t_symbol *zovurlproxy;
    char isruntime;
    char islib;
    char quickrecord_state;
    t_atom_long locked;
    char disablevirtualmidisources;
    char disablevirtualmididestinations;
};

struct vidradummy {
    t_object ob;
    char passed; // a message has reached the engine
};

t_class *s_zov_class = nullptr;
t_class *s_vidradummy_class = nullptr;
t_object *s_zov = nullptr;

// Fields not set here keep what object_alloc left in them. The font name, size and colour repeat
// the "default" strings given in zov_addattributes, so a change belongs in both places. Returns
// null when allocation fails.
void *zov_new()
{
    auto *x = static_cast<zov_app *>(object_alloc(s_zov_class));
    if (!x)
        return nullptr;
    x->fontpanelfontname = gensym("Arial");
    x->fontpanelfontsize = 12;
    jrgba_set(&x->fontpanelfontcolor, 0, 0, 0, 1);
    x->eventinterval = 2;
    x->mixerlatency = 30.0;
    x->mixerramptime = 10.0;
    x->openzovzip = 1;
    x->scrollbarmode = 2;
    x->zovurlproxy = gensym("");
    x->isruntime = 1;
    x->islib = zov_plugin_build() ? 1 : 0;
    x->locked = 1;
    return x;
}

// With no arguments, or a null list, the window is cleared rather than left as it was.
t_zov_err zov_attr_setactivewindow(zov_app *x, void *, long argc, t_atom *argv)
{
    x->activewindow = argc > 0 && argv ? static_cast<t_object *>(atom_getobj(argv)) : nullptr;
    return ERR_NONE;
}

t_zov_err zov_attr_setfontpanelfontcolor(zov_app *x, void *, long argc, t_atom *argv)
{
    return jrgba_attr_set(&x->fontpanelfontcolor, argc, argv);
}

void zov_addattributes(t_class *c)
{
    struct row {
        const char *name;
        t_symbol *type;
        long offset;
        bool user; // settable by the user
        const char *deflt;
    };
    const row rows[] = {
        {"activewindow", _sym_object, offsetof(zov_app, activewindow), false, nullptr},
        {"activenonfloatingwindow", _sym_object, offsetof(zov_app, activenonfloatingwindow), false, nullptr},
        {"fontpanelfontname", _sym_symbol, offsetof(zov_app, fontpanelfontname), false, "Arial"},
        {"fontpanelfontsize", _sym_float64, offsetof(zov_app, fontpanelfontsize), false, "12"},
        {"fontpanelfontface", _sym_char, offsetof(zov_app, fontpanelfontface), false, "0"},
        {"quitting", _sym_char, offsetof(zov_app, quitting), false, nullptr},
        {"eventinterval", _sym_long, offsetof(zov_app, eventinterval), true, nullptr},
        {"mixerlatency", _sym_float64, offsetof(zov_app, mixerlatency), true, nullptr},
        {"mixerramptime", _sym_float64, offsetof(zov_app, mixerramptime), true, nullptr},
        {"mixerparallel", _sym_char, offsetof(zov_app, mixerparallel), true, nullptr},
        {"mixerasyncmode", _sym_char, offsetof(zov_app, mixerasyncmode), true, nullptr},
        {"mixergbitmode", _sym_char, offsetof(zov_app, mixergbitmode), true, nullptr},
        {"openzovzip", _sym_char, offsetof(zov_app, openzovzip), true, nullptr},
        {"scrollbarmode", _sym_char, offsetof(zov_app, scrollbarmode), true, nullptr},
        {"arrowkeysscrollpatcher", _sym_char, offsetof(zov_app, arrowkeysscrollpatcher), true, nullptr},
        {"nativefontpanel", _sym_char, offsetof(zov_app, nativefontpanel), true, nullptr},
        {"zovurlproxy", _sym_symbol, offsetof(zov_app, zovurlproxy), true, nullptr},
        {"isruntime", _sym_char, offsetof(zov_app, isruntime), true, nullptr},
        {"islib", _sym_char, offsetof(zov_app, islib), true, nullptr},
        {"quickrecord_state", _sym_char, offsetof(zov_app, quickrecord_state), true, nullptr},
        {"locked", _sym_long, offsetof(zov_app, locked), true, nullptr},
        {"disablevirtualmidisources", _sym_char, offsetof(zov_app, disablevirtualmidisources), true, nullptr},
        {"disablevirtualmididestinations", _sym_char, offsetof(zov_app, disablevirtualmididestinations), true,
         nullptr},
    };
    for (const row &r : rows) {
        // Only activewindow has a setter of its own in this table; it is picked out by its offset,
        // which no other row shares.
        method set = r.offset == static_cast<long>(offsetof(zov_app, activewindow))
                         ? fn_cast<method>(zov_attr_setactivewindow)
                         : nullptr;
        class_addattr(c, attr_offset_new(r.name, r.type, r.user ? 0 : ATTR_FLAG_NO_USER_SET, nullptr, set, r.offset));
        if (r.deflt)
            class_attr_addattr_parse(c, gensym(r.name), "default", r.type, 0, r.deflt);
    }
    class_addattr(c, attr_offset_array_new("fontpanelfontcolor", _sym_float64, 4, ATTR_FLAG_NO_USER_SET, nullptr,
                                           fn_cast<method>(zov_attr_setfontpanelfontcolor), 0,
                                           offsetof(zov_app, fontpanelfontcolor)));
    class_attr_addattr_parse(c, gensym("fontpanelfontcolor"), "paint", _sym_long, 0, "1");
    class_attr_addattr_parse(c, gensym("fontpanelfontcolor"), "default", _sym_float64, 0, "0. 0. 0. 1.");
    // Runs after the loop that adds the attributes, as these calls find an attribute by its name
    // on the class.
    for (const row &r : rows)
        class_attr_addattr_parse(c, gensym(r.name), "invisible", _sym_long, 0, "1");
    class_attr_addattr_parse(c, gensym("fontpanelfontcolor"), "invisible", _sym_long, 0, "1");
    for (const char *name : {"disablevirtualmidisources", "disablevirtualmididestinations"})
        class_attr_addattr_parse(c, gensym(name), "documented", _sym_long, 0, "1");
}

// The matrix engine's placeholder: the first message loads the engine, which
// binds its own object to "vidra"; later ones are forwarded to that.
void *vidradummy_new()
{
    // If something is already bound to "vidra", that object is returned and no second placeholder
    // is made.
    auto *bound = static_cast<t_object *>(gensym("vidra")->s_thing);
    if (bound)
        return bound;
    auto *x = static_cast<vidradummy *>(object_alloc(s_vidradummy_class));
    if (x)
        x->passed = 0;
    return x;
}

// Until passed is set, each message tries again to bring up the engine. When vdr.matrix cannot be
// found the attempt ends silently; a failed start posts an error; both leave passed at 0. The
// message that succeeds is itself forwarded, so it is not lost.
void vidradummy_anything(vidradummy *x, t_symbol *s, long argc, t_atom *argv)
{
    auto *engine = static_cast<t_object *>(gensym("vidra")->s_thing);
    if (x->passed) {
        // The binding is read afresh for each message. The test against this object keeps a
        // message from being sent back here, which would recurse without end.
        if (engine && engine != &x->ob)
            object_method_typed(engine, s, argc, argv, nullptr);
        return;
    }
    t_symbol *matrix = gensym("vdr.matrix");
    if (!class_findbyname(_sym_box, matrix) && !class_findbyname(_sym_nobox, matrix)) {
        char name[MAX_PATH_CHARS] = "vdr.matrix";
        short path = 0;
        uint32_t type = 0;
        const uint32_t types[] = {0x694c6158}; // 'iLaX'
        if (locatefile_extended(name, &path, &type, types, 1))
            return;
    }
    // The matrix is made only for its side effect of loading the engine, so the binding has to be
    // read again afterwards, and the matrix is freed at the end.
    auto *made = static_cast<t_object *>(newinstance(matrix, 0, nullptr));
    engine = static_cast<t_object *>(gensym("vidra")->s_thing);
    if (!made || !engine || engine == &x->ob) {
        post("vidradummy: could not initialize Vidra");
    } else {
        object_method_typed(engine, s, argc, argv, nullptr);
        x->passed = 1;
    }
    if (made)
        freeobject(made);
}

void vidradummy_initclass()
{
    t_class *c = class_new("vidradummy", fn_cast<method>(vidradummy_new), nullptr, sizeof(vidradummy), nullptr, 0);
    class_addmethod(c, fn_cast<method>(vidradummy_anything), "anything", ATOM_VARARGS, 0);
    class_register(_sym_nobox, c);
    s_vidradummy_class = c;
}

// Stored in s_thing as a bare function pointer, so whoever fetches it must cast it back and call
// it; it is no object to send messages to.
void *ask_name_password(const char *, char *, char *)
{
    return nullptr;
}

}

extern "C" {

t_class *zov_class(void)
{
    return s_zov_class;
}

t_object *zov_instance(void)
{
    return s_zov;
}

void zov_initclass(void)
{
    if (s_zov_class)
        return;
    t_class *c = class_new("zov", fn_cast<method>(zov_new), nullptr, sizeof(zov_app), nullptr, ATOM_PRIVATE, 0);
    // Set before the hooks run, so zov_class() already answers for them.
    s_zov_class = c;
    zov_addmessages(c);
    // Without a window system both ask nobody, as a cancel would.
    gensym("name+password")->s_thing = reinterpret_cast<t_object *>(fn_cast<method>(ask_name_password));
    gensym("name+password+remember")->s_thing = reinterpret_cast<t_object *>(fn_cast<method>(ask_name_password));
    zov_addattributes(c);
    class_hooks_link();
    run_class_registration(c);
    class_register(_sym_nobox, c);
    vidradummy_initclass();
}

// If zov_new fails, "zov" stays unbound, so a later call can try again; the class is not built
// twice.
void m_obj_init(void)
{
    t_symbol *name = gensym("zov");
    if (name->s_thing)
        return;
    zov_initclass();
    auto *x = static_cast<t_object *>(zov_new());
    if (!x)
        return;
    s_zov = x;
    name->s_thing = x;
    // Registered, so that patchers and other clients can attach to it.
    object_register(_sym_nobox, symbol_unique(), x);
    // This is the address of the variable, not its value: a reader has to dereference it to get
    // the current one.
    gensym("g_zov_newest")->s_thing = static_cast<t_object *>(static_cast<void *>(&g_zov_newest));
    auto *placeholder = static_cast<t_object *>(gensym("vidra")->s_thing);
    if (!placeholder)
        placeholder = static_cast<t_object *>(vidradummy_new());
    // Both names lead to one object, be it the placeholder or an engine bound earlier.
    gensym("vidra")->s_thing = placeholder;
    gensym("vdr")->s_thing = placeholder;
}

}
