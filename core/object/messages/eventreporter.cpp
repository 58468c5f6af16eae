// The event reporter, a box that tells why the code it is called from runs,
// and the global event notifier through which key events are broadcast.
#include "core/object/messages/eventreporter.h"

#include "core/object/messages/dispatch.h"
#include "core/object/messages/eventcontext.h"
#include "core/object/classes/object_attr.h"
#include "core/object/interfaces/jpatcher_interface.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <iterator>

namespace {

// ob must stay the first member: the methods get a t_object pointer and cast it back to this
// struct to reach the outlet.
struct eventreporter {
    t_object ob;
    void *outlet;
};

struct global_eventnotifier {
    t_object ob;
};

// Main thread only: both classes are made during start-up.
t_class *s_eventreporter_class = nullptr;
t_class *s_eventnotifier_class = nullptr;
// Set once and never cleared. global_eventnotifier_init compares it with the symbol's s_thing to
// tell whether the binding still holds.
t_object *s_eventnotifier = nullptr;

// gensym gives one symbol per spelling, so names can be compared by pointer once they are held
// here.
struct reporter_symbols {
    t_symbol *event = gensym("event");
    t_symbol *none = gensym("<none>");
    t_symbol *patcher_untitled = gensym("patcher_untitled");
    t_symbol *project_untitled = gensym("project_untitled");
    t_symbol *jpatcher = gensym("jpatcher");
    t_symbol *project = gensym("project");
    t_symbol *filename = gensym("filename");
    t_symbol *name = gensym("name");
    t_symbol *pound_p = gensym("#P");
    t_symbol *empty = gensym("");
    t_symbol *notifier_binding = gensym("##eventnotifier##");
};

const reporter_symbols &syms()
{
    // Built on the first call, not when the program loads, so gensym runs only when some code
    // first needs a name.
    static const reporter_symbols s;
    return s;
}

const char *class_name(t_atom_long evclass)
{
    // The position in the table is the class number, so the order must not change. Class 1 gives
    // "class_startup"; with nine names, 8 is the last valid index, and -1 or 9 falls through to
    // "class_other".
    static const char *const names[] = {"class_unknown", "class_startup", "class_ui",
                                        "class_queue",   "class_scheduler", "class_sysqueue",
                                        "class_audio",   "class_midi",    "class_loading"};
    if (evclass >= 0 && evclass < static_cast<t_atom_long>(std::size(names)))
        return names[evclass];
    return "class_other";
}

const char *variant_name(t_atom_long variant)
{
    struct entry {
        t_atom_long variant;
        const char *name;
    };
    // Searched by value, so the variant constants need not be consecutive or start at zero. A
    // variant without a row reads as "variant_other".
    static const entry names[] = {
        {EVENTCONTEXT_VARIANT_NONE, "variant_none"},
        {EVENTCONTEXT_VARIANT_COMMAND, "variant_command"},
        {EVENTCONTEXT_VARIANT_MOUSE, "variant_mouse"},
        {EVENTCONTEXT_VARIANT_KEYBOARD, "variant_keyboard"},
        {EVENTCONTEXT_VARIANT_ENTERTEXT, "variant_entertext"},
        {EVENTCONTEXT_VARIANT_PAINT, "variant_paint"},
        {EVENTCONTEXT_VARIANT_WINDOW, "variant_window"},
        {EVENTCONTEXT_VARIANT_CONSTRUCTION, "variant_construction"},
        {EVENTCONTEXT_VARIANT_LOADBANG, "variant_loadbang"},
        {EVENTCONTEXT_VARIANT_ZOVTILDE, "variant_zovtilde"},
        {EVENTCONTEXT_VARIANT_ZDEV, "variant_zdev"},
    };
    for (const entry &e : names)
        if (e.variant == variant)
            return e.name;
    return "variant_other";
}

// A record's object only when it is still a whole object.
t_object *context_object(const t_eventcontext *ec)
{
    return ec && object_valid(ec->ec_object) ? ec->ec_object : nullptr;
}

// The first value of an attribute, or a cleared atom when it has none.
t_atom attr_first(t_object *x, t_symbol *attr)
{
    t_atom first{};
    long ac = 0;
    t_atom *av = nullptr;
    // The getter hands back an array that belongs to this function. The first atom is copied out
    // before the array is freed, so the result does not point into it.
    if (object_attr_getvalueof_imp(x, attr, &ac, &av, 0) == ERR_NONE && ac > 0 && av)
        first = av[0];
    // Tested apart from the result above, so an array that comes back with an error or a count of
    // zero is freed too.
    if (av)
        sysmem_freeptr(av);
    return first;
}

t_symbol *attr_sym(t_object *x, t_symbol *attr)
{
    t_atom a = attr_first(x, attr);
    // Null for a missing attribute or one of another type; titled() then turns that null into the
    // untitled name.
    return a.a_type == ATOM_SYMBOL ? a.a_w.w_sym : nullptr;
}

t_object *attr_obj(t_object *x, t_symbol *attr)
{
    t_atom a = attr_first(x, attr);
    return a.a_type == ATOM_OBJECT ? static_cast<t_object *>(a.a_w.w_obj) : nullptr;
}

// A name that is missing reads as the empty one: untitled.
t_symbol *titled(t_symbol *name, t_symbol *untitled)
{
    return !name || name == syms().empty ? untitled : name;
}

t_object *top_patcher_of(t_object *x)
{
    t_object *patcher = nullptr;
    // An object inside a patcher finds it under "#P". A patcher with no such entry stands for
    // itself, and anything else yields null.
    object_obex_lookup(x, syms().pound_p, &patcher);
    if (!patcher && object_classname(x) == syms().jpatcher)
        patcher = x;
    return patcher ? interface_jpatcher_get_toppatcher(patcher) : nullptr;
}

t_symbol *project_name(t_object *project)
{
    return object_valid(project) ? titled(attr_sym(project, syms().name), syms().project_untitled) : syms().none;
}

} // namespace

void *eventreporter_new(t_symbol *, long, t_atom *)
{
    auto *x = static_cast<eventreporter *>(object_alloc(s_eventreporter_class));
    if (x)
        x->outlet = outlet_new(x, nullptr);
    return x;
}

void eventreporter_anything(t_object *x, t_symbol *, long, t_atom *)
{
    const reporter_symbols &k = syms();
    t_eventcontext *ec = eventcontext_get();
    if (!ec)
        object_post(x, "no event context");

    t_symbol *classname = k.none;
    t_symbol *patchername = k.none;
    t_symbol *projectname = k.none;
    if (t_object *o = context_object(ec)) {
        classname = object_classname(o);
        if (t_object *top = top_patcher_of(o)) {
            patchername = titled(attr_sym(top, k.filename), k.patcher_untitled);
            if (t_object *project = attr_obj(top, k.project))
                projectname = project_name(project);
        } else if (classname == k.project) {
            projectname = project_name(o);
        }
    }

    t_atom av[6];
    atom_setsym(av + 0, ec ? gensym(class_name(ec->ec_class)) : k.none);
    atom_setsym(av + 1, ec ? gensym(variant_name(ec->ec_variant)) : k.none);
    atom_setlong(av + 2, ec ? ec->ec_flags : 0);
    atom_setsym(av + 3, classname);
    atom_setsym(av + 4, patchername);
    atom_setsym(av + 5, projectname);
    outlet_anything(reinterpret_cast<eventreporter *>(x)->outlet, k.event, 6, av);
}

void eventreporter_printeventstack(t_object *x)
{
    // Walks from the current record back through ec_previous, so position 1 is the innermost event
    // and the highest position the oldest. The walk covers the calling thread's records only and
    // ends none of them.
    long position = 1;
    for (t_eventcontext *ec = eventcontext_get(); ec; ec = ec->ec_previous, ++position) {
        object_post(x, "%ld: id: %ld class: %ld variant: %ld flags: %ld", position, static_cast<long>(ec->ec_id),
                    static_cast<long>(ec->ec_class), static_cast<long>(ec->ec_variant),
                    static_cast<long>(ec->ec_flags));
        // The second line appears only when the record still names a valid object; otherwise the
        // record has one line.
        if (t_object *o = context_object(ec))
            object_post(x, "object class: %s", object_classname(o)->s_name);
    }
}

void eventreporter_init()
{
    if (!s_eventreporter_class) {
        t_class *c = class_new("eventreporter", fn_cast<method>(eventreporter_new), nullptr, sizeof(eventreporter),
                               nullptr, ATOM_VARARGS, 0);
        if (c) {
            class_addmethod(c, fn_cast<method>(eventreporter_anything), "anything", ATOM_VARARGS, 0);
            class_addmethod(c, fn_cast<method>(eventreporter_printeventstack), "printeventstack", 0);
            class_register(gensym("box"), c);
            // Stored last, after the methods are added and the class is registered. If class_new
            // fails the pointer stays null, and a later call tries again.
            s_eventreporter_class = c;
        }
    }
    // Runs on every call, but acts only while the start-up record is the thread's current one.
    // Once that record has ended, the call does nothing.
    eventcontext_startup_end();
}

void *global_eventnotifier_new()
{
    // Needs s_eventnotifier_class, so the initializer must store the class before it calls this.
    return object_alloc(s_eventnotifier_class);
}

// The notifier lives as long as the process.
void global_eventnotifier_free(t_object *)
{
}

long global_eventnotifier_init()
{
    t_symbol *binding = syms().notifier_binding;
    // Ready means that the class, the object and the symbol's binding are all in place, so a
    // repeated call returns 1 and changes nothing.
    if (s_eventnotifier_class && s_eventnotifier && binding->s_thing == s_eventnotifier)
        return 1;
    if (!s_eventnotifier_class) {
        t_class *c = class_new("##global_eventnotifier##", fn_cast<method>(global_eventnotifier_new),
                               fn_cast<method>(global_eventnotifier_free), sizeof(global_eventnotifier), nullptr, 0);
        if (!c)
            return 0;
        class_register(gensym("nobox"), c);
        s_eventnotifier_class = c;
    }
    // Someone else took the binding: leave it to them.
    if (s_eventnotifier)
        return 0;
    // If this allocation fails the class is kept, and a later call skips straight to trying the
    // object again.
    s_eventnotifier = static_cast<t_object *>(global_eventnotifier_new());
    if (!s_eventnotifier)
        return 0;
    // Bound only once the object exists, so the symbol is never pointed at a failed allocation.
    binding->s_thing = s_eventnotifier;
    return 1;
}
