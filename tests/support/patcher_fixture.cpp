/*
 * Gives tests a patcher of their own, with boxes and views that log what they are sent. Box
 * classes made by test_box_class() share one constructor, which finds a class's flags and ports in
 * a table keyed by the class. The fixture creates boxes, cords and views through the kernel's
 * normal object calls, and its destructor tears them down and lets queued work run.
 * box_dictionary() builds the settings a box is made from, and make() uses them up.
 */
#include "support/patcher_fixture.h"

#include "core/object/messages/dispatch.h"
#include "core/sched/timing/sched_poll.h"
#include "zov/sched.h"
#include "support/kernel_fixture.h"
#include "support/message_receiver.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/inlet.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/scheduler.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <atomic>
#include <map>
#include <string>

namespace zov_test {

namespace {

struct box_spec {
    long flags;
    long inlets;
    long outlets;
    t_symbol *outlettype;
};

// Built on first use, so it is ready however early a class is defined.
std::map<t_class *, box_spec> &specs()
{
    static std::map<t_class *, box_spec> m;
    return m;
}

// The number 5 arriving as an int is logged as "int 5"; a message without arguments is logged as
// its name alone, with no trailing space.
void record(test_box *x, t_symbol *s, long argc, t_atom *argv)
{
    x->received->push_back(std::string(s->s_name) + (argc ? " " + atoms_text_of(argc, argv) : ""));
}

void test_box_int(test_box *x, t_atom_long n)
{
    t_atom a;
    atom_setlong(&a, n);
    record(x, _sym_int, 1, &a);
}

void test_box_float(test_box *x, double f)
{
    t_atom a;
    atom_setfloat(&a, f);
    record(x, _sym_float, 1, &a);
}

// Serves both "list" and "set"; the selector s tells them apart in the log.
void test_box_anything(test_box *x, t_symbol *s, long argc, t_atom *argv)
{
    record(x, s, argc, argv);
}

void *test_box_new(t_symbol *s, long argc, t_atom *argv)
{
    // The symbol is the name the box was created under, which leads back to the class and so to
    // its entry in specs().
    t_class *c = class_findbyname(_sym_box, s);
    if (!c)
        return nullptr;
    const box_spec &spec = specs()[c];
    auto *x = static_cast<test_box *>(object_alloc(c));
    if (!x)
        return nullptr;
    // The vectors exist before jbox_new can fail, since object_free then runs test_box_free, which
    // deletes them.
    x->received = new std::vector<std::string>;
    x->updates = new std::vector<std::string>;
    x->refuse = 0;
    if (jbox_new(&x->box, spec.flags, argc, argv) != ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->box.b_firstin = &x->box.b_ob;
    // Counts from 0, so the spec's inlets are appended in addition to b_firstin: a spec of 2 makes
    // two inlet_append calls.
    for (long i = 0; i < spec.inlets; ++i)
        inlet_append(x, x, nullptr, nullptr);
    for (long i = 0; i < spec.outlets; ++i)
        outlet_append(x, nullptr, spec.outlettype);
    jbox_ready(&x->box);
    return x;
}

void test_box_free(test_box *x)
{
    jbox_free(&x->box);
    delete x->received;
    delete x->updates;
}

void test_box_patchlineupdate(test_box *x, t_object *, long type, t_object *, long outletnum, t_object *,
                              long inletnum)
{
    x->updates->push_back(std::to_string(type) + " " + std::to_string(outletnum) + " " + std::to_string(inletnum));
}

// Answers with whatever refuse holds, which is 0 from construction until it is changed.
long test_box_checkin(test_box *x, void *, t_symbol *)
{
    return x->refuse;
}

// Expects a word and then a box. Shorter messages are dropped whole, so words and boxes stay the
// same length and index i in both means the same notice. Nothing here keeps a noted box alive.
void view_boxnotify(recording_view *v, t_symbol *, long argc, t_atom *argv)
{
    if (argc < 2)
        return;
    v->words->push_back(atom_getsym(argv)->s_name);
    v->boxes->push_back(static_cast<t_object *>(atom_getobj(argv + 1)));
}

// The constructor returns null, so instances have to come from object_alloc, as in add_view().
// There is no free method either; the vectors are deleted by the fixture.
t_class *view_class()
{
    static t_class *c = [] {
        t_class *k = class_new("recordingview", fn_cast<method>(+[]() -> void * { return nullptr; }), nullptr,
                               sizeof(recording_view), nullptr, 0);
        class_addmethod(k, fn_cast<method>(view_boxnotify), "boxnotify", ATOM_VARARGS, 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    return c;
}

}

t_class *test_box_class(const char *name, long flags, long inlets, long outlets, const char *outlettype)
{
    kernel_init();
    // The first definition of a name holds: a later call with other flags or port counts gets the
    // existing class unchanged.
    if (t_class *c = class_findbyname(_sym_box, gensym(name)))
        return c;
    t_class *c = class_new(name, fn_cast<method>(test_box_new), fn_cast<method>(test_box_free), sizeof(test_box),
                           nullptr, ATOM_VARARGS, 0);
    jbox_initclass(c, flags);
    class_addmethod(c, fn_cast<method>(test_box_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(test_box_float), "float", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(test_box_anything), "list", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(test_box_anything), "set", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(test_box_patchlineupdate), "patchlineupdate", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(test_box_checkin), "checkin", ATOM_PRIVATE, 0);
    // Stored before the class is registered, so the constructor finds its entry from the first box
    // on.
    specs()[c] = {flags, inlets, outlets, outlettype ? gensym(outlettype) : nullptr};
    class_register(_sym_box, c);
    return c;
}

patcher_fixture::patcher_fixture(int visibleviews)
{
    kernel_init();
    zov_patcher_init();
    p_ = static_cast<t_jpatcher *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    set_visible_views(visibleviews);
}

patcher_fixture::~patcher_fixture()
{
    // The patcher goes first, while its views and their vectors still exist to take any notice
    // sent during teardown. The final pump runs work that freeing left in the queues.
    object_free(p_);
    for (recording_view *v : views_) {
        delete v->words;
        delete v->boxes;
        object_free(v);
    }
    pump_low_priority_queue();
}

void patcher_fixture::set_visible_views(int n) const
{
    // The field is a plain integer, so atomic_ref makes the store atomic. Release order makes
    // earlier writes visible to a thread that reads the count with acquire.
    std::atomic_ref<int32_t>(p_->p_visviews).store(n, std::memory_order_release);
}

void patcher_fixture::set_loadbang_serial(t_atom_long serial) const
{
    p_->p_loadbangserial = serial;
}

// Takes over d and frees it whether or not the box could be made, so the caller must not use it
// afterwards. Without d only the patcher is passed.
t_jbox *patcher_fixture::make(const char *classname, t_dictionary *d) const
{
    t_atom av[2];
    atom_setobj(av, p_);
    atom_setobj(av + 1, d);
    auto *b = static_cast<t_jbox *>(object_new_typed(_sym_box, gensym(classname), d ? 2 : 1, av));
    if (d)
        object_free(d);
    return b;
}

t_jbox *patcher_fixture::make_at(const char *classname, double x, double y) const
{
    // For x 10 and y 20 this gives "10.000000 20.000000 50 20", which box_dictionary() parses into
    // four atoms.
    std::string rect = std::to_string(x) + " " + std::to_string(y) + " 50 20";
    return make(classname, box_dictionary({{"patching_rect", rect}}));
}

t_object *patcher_fixture::cord(t_jbox *src, t_jbox *dst, long outlet, long inlet) const
{
    t_atom av[5];
    atom_setobj(av, p_);
    atom_setobj(av + 1, src);
    atom_setlong(av + 2, outlet);
    atom_setobj(av + 3, dst);
    atom_setlong(av + 4, inlet);
    // With no destination only the patcher, source and outlet are passed; the last two atoms are
    // filled but not counted.
    return static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatchline"), dst ? 5 : 3, av));
}

recording_view *patcher_fixture::add_view()
{
    auto *v = static_cast<recording_view *>(object_alloc(view_class()));
    // The vectors are in place before the view joins p_views, since a notice may reach it from
    // then on.
    v->words = new std::vector<std::string>;
    v->boxes = new std::vector<t_object *>;
    linklist_append(p_->p_views, v);
    views_.push_back(v);
    return v;
}

std::vector<t_jbox *> patcher_fixture::boxes() const
{
    std::vector<t_jbox *> out;
    for (t_object *b = jpatcher_get_firstobject(patcher()); b; b = jbox_get_nextobject(b))
        out.push_back(reinterpret_cast<t_jbox *>(b));
    return out;
}

t_dictionary *box_dictionary(const std::vector<std::pair<std::string, std::string>> &entries)
{
    kernel_init();
    t_dictionary *d = dictionary_new();
    for (const auto &[key, value] : entries) {
        // Kept as one string, because parsing would split "a 1" into two atoms.
        if (key == "text") {
            dictionary_appendstring(d, gensym("text"), value.c_str());
            continue;
        }
        // Starting from a zero count and a null pointer makes atom_setparse allocate the atoms,
        // which are freed once the dictionary has its copy.
        long ac = 0;
        t_atom *av = nullptr;
        atom_setparse(&ac, &av, value.c_str());
        // One value is stored as an atom, as the JSON reader stores it.
        if (ac == 1)
            dictionary_appendatom(d, gensym(key.c_str()), av);
        else
            dictionary_appendatoms(d, gensym(key.c_str()), ac, av);
        sysmem_freeptr(av);
    }
    return d;
}

void pump_low_priority_queue()
{
    // Within a round, a queue element set by a scheduler event still runs, but an event scheduled
    // by a queue element waits for the next round. Repeating lets such chains finish, up to four
    // rounds deep.
    for (int i = 0; i < 4; ++i) {
        sched_dequeue();
        sysqelem_dequeue();
    }
}

}
