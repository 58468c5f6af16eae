// The shapes bench/count-instructions runs under callgrind. Each run does
// the same set-up whatever its count, then the counted work, so the
// difference between two runs is the cost of the work alone:
//
//   instruction_shapes hop KIND LENGTH ITERATIONS
//       a driver sends ITERATIONS messages of KIND into a chain of LENGTH
//       relays (0 to 10), each passing what it gets on to the next;
//       KIND is int, float, bang (typed outlets), int-untyped,
//       float-untyped, bang-untyped, list or anything
//   instruction_shapes clock EVENTS
//       one clock that sets itself again with a delay of 0, fired EVENTS
//       times by polls of 1,000 events each, from the same thread
//   instruction_shapes read BOXES TIMES / write BOXES TIMES
//       patcher text of BOXES boxes and a cord from each box to the next,
//       parsed and freed (read) or written (write) TIMES times
//   instruction_shapes dict KEYS TIMES
//       TIMES dictionaries made, given KEYS keys (existing symbols) and freed
//   instruction_shapes table TIMES
//       a hash table of the default size made, given three keys, read,
//       sized and freed, TIMES times
//   instruction_shapes object TIMES
//       a plain object (no ports, no extension, a destructor) made with
//       object_alloc and freed with object_free, TIMES times
//   instruction_shapes block TIMES
//       a 48-byte memory block allocated and freed TIMES times
//   instruction_shapes ports PORTS BOXES TIMES
//       the patcher dictionary of one "p" holding PORTS inlet and PORTS
//       outlet boxes among BOXES [t b] boxes, read into a patcher and freed
//       TIMES times
//   instruction_shapes param VALUES
//       VALUES float messages to a parameter box (Float 0..127, exponent 2,
//       loaded and gathered), each back out of the box's outlet
#include "bench/bench_params.h"
#include "bench/port_patcher.h"
#include "core/object/messages/dispatch.h"
#include "objects/control/common/internals.h"
#include "patcher/record/jpatcher.h"
#include "core/sched/timing/systimer.h"
#include "tests/support/atom_builders.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/class.h"
#include "zov/clock.h"
#include "zov/dictionary.h"
#include "zov/hashtab.h"
#include "patcher/record/jpatcher.h"
#include "zov/json.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/scheduler.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using zov_test::F;
using zov_test::L;
using zov_test::S;

constexpr long kMaxChain = 10;

enum class kind { int_, float_, bang, list, anything };

struct relay {
    t_object ob;
    void *out;
    t_atom_long total;
};

kind s_kind = kind::int_;
t_symbol *s_next = nullptr;

void relay_int(relay *x, t_atom_long v)
{
    x->total += v;
    outlet_int(x->out, v);
}

void relay_float(relay *x, double f)
{
    x->total += 1;
    outlet_float(x->out, f);
}

void relay_bang(relay *x)
{
    x->total += 1;
    outlet_bang(x->out);
}

void relay_list(relay *x, t_symbol *s, long ac, t_atom *av)
{
    x->total += ac;
    outlet_list(x->out, s, static_cast<short>(ac), av);
}

void relay_anything(relay *x, t_symbol *s, long ac, t_atom *av)
{
    x->total += ac;
    outlet_anything(x->out, s, static_cast<short>(ac), av);
}

template <typename F>
method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

t_class *relay_class()
{
    t_class *c = class_new("shape_relay", nullptr, nullptr, sizeof(relay), nullptr, 0);
    class_addmethod(c, as_method(relay_int), "int", ATOM_LONG, 0);
    class_addmethod(c, as_method(relay_float), "float", ATOM_FLOAT, 0);
    class_addmethod(c, as_method(relay_bang), "bang", 0);
    class_addmethod(c, as_method(relay_list), "list", ATOM_VARARGS, 0);
    class_addmethod(c, as_method(relay_anything), "next", ATOM_VARARGS, 0);
    class_register(gensym("nobox"), c);
    return c;
}

int hop(const char *name, long length, long iterations)
{
    const char *type = nullptr;
    if (!std::strcmp(name, "int")) {
        type = "int";
    } else if (!std::strcmp(name, "float")) {
        s_kind = kind::float_;
        type = "float";
    } else if (!std::strcmp(name, "bang")) {
        s_kind = kind::bang;
        type = "bang";
    } else if (!std::strcmp(name, "int-untyped")) {
    } else if (!std::strcmp(name, "float-untyped")) {
        s_kind = kind::float_;
    } else if (!std::strcmp(name, "bang-untyped")) {
        s_kind = kind::bang;
    } else if (!std::strcmp(name, "list")) {
        s_kind = kind::list;
    } else if (!std::strcmp(name, "anything")) {
        s_kind = kind::anything;
    } else {
        std::fprintf(stderr, "unknown kind %s\n", name);
        return 2;
    }
    if (length < 0 || length > kMaxChain) {
        std::fprintf(stderr, "a chain is 0 to %ld long\n", kMaxChain);
        return 2;
    }
    t_class *c = relay_class();
    s_next = gensym("next");
    // Every run makes the same objects; only the connections differ.
    relay *driver = static_cast<relay *>(object_alloc(c));
    driver->out = outlet_new(driver, type);
    relay *chain[kMaxChain];
    for (relay *&x : chain) {
        x = static_cast<relay *>(object_alloc(c));
        x->out = outlet_new(x, type);
    }
    for (long i = 0; i < length; ++i)
        outlet_add(i ? chain[i - 1]->out : driver->out, chain[i]);

    t_atom list[3];
    atom_setlong(list, 1);
    atom_setlong(list + 1, 2);
    atom_setlong(list + 2, 3);
    for (long i = 0; i < iterations; ++i) {
        switch (s_kind) {
        case kind::int_: outlet_int(driver->out, i); break;
        case kind::float_: outlet_float(driver->out, 0.5); break;
        case kind::bang: outlet_bang(driver->out); break;
        case kind::list: outlet_list(driver->out, nullptr, 3, list); break;
        case kind::anything: outlet_anything(driver->out, s_next, 1, list); break;
        }
    }
    for (relay *x : chain)
        object_free(x);
    object_free(driver);
    return 0;
}

t_clock *s_clock = nullptr;
long s_fired = 0;

void rearm(void *)
{
    ++s_fired;
    clock_fdelay(s_clock, 0);
}

int clock(long events)
{
    constexpr long kPerPoll = 1000;
    long old = 0;
    sched_setpollthrottle(kPerPoll, &old);
    // Each event changes the head of the list, which wakes the timer thread
    // once per wait. Live, a wait lasts a millisecond, thousands of events;
    // under callgrind, which runs a hundred times slower and switches
    // threads when it likes, it can be a few events, and the count drifts by
    // hundreds of instructions from run to run. The shape polls from its own
    // thread and needs no timer thread.
    systimer_stop();
    s_clock = clock_new(nullptr, as_method(rearm));
    clock_fdelay(s_clock, 0);
    for (long i = 0; i < events / kPerPoll; ++i)
        sched_poll(0);
    clock_unset(s_clock);
    object_free(s_clock);
    if (s_fired != events / kPerPoll * kPerPoll) {
        std::fprintf(stderr, "fired %ld of %ld events\n", s_fired, events);
        return 1;
    }
    return 0;
}

t_atomarray *array_of(std::initializer_list<t_atom> atoms)
{
    return atomarray_new(static_cast<long>(atoms.size()), const_cast<t_atom *>(atoms.begin()));
}

void append_array(t_dictionary *d, const char *key, t_atomarray *aa)
{
    dictionary_appendatomarray(d, gensym(key), reinterpret_cast<t_object *>(aa));
}

// A patcher as the writer saves one: boxes with their class, ports,
// rectangle and text, and a cord from each box to the next.
t_dictionary *make_patcher(long boxes)
{
    t_dictionary *patcher = dictionary_new();
    dictionary_appendlong(patcher, gensym("fileversion"), 1);
    append_array(patcher, "rect", array_of({F(34), F(87), F(1200), F(800)}));
    t_atomarray *list = atomarray_newflags(0, nullptr, ATOMARRAY_FLAG_OWNED);
    t_atomarray *lines = atomarray_newflags(0, nullptr, ATOMARRAY_FLAG_OWNED);
    for (long i = 0; i < boxes; ++i) {
        std::string id = "obj-" + std::to_string(i + 1);
        t_dictionary *box = dictionary_new();
        dictionary_appendstring(box, gensym("id"), id.c_str());
        dictionary_appendstring(box, gensym("zovclass"), "newobj");
        dictionary_appendlong(box, gensym("numinlets"), 2);
        dictionary_appendlong(box, gensym("numoutlets"), 1);
        append_array(box, "outlettype", array_of({S("int")}));
        append_array(box, "patching_rect", array_of({F(100.0 + static_cast<double>(i % 40) * 50),
                                                     F(120.0 + static_cast<double>(i / 40) * 30),
                                                     F(29.5), F(22.0)}));
        dictionary_appendstring(box, gensym("text"), "+ 0");
        t_dictionary *wrapper = dictionary_new();
        dictionary_appenddictionary(wrapper, gensym("box"), reinterpret_cast<t_object *>(box));
        t_atom a;
        atom_setobj(&a, wrapper);
        atomarray_appendatom(list, &a);
        if (i + 1 < boxes) {
            std::string to = "obj-" + std::to_string(i + 2);
            t_dictionary *line = dictionary_new();
            append_array(line, "destination", array_of({S(to.c_str()), L(0)}));
            append_array(line, "source", array_of({S(id.c_str()), L(0)}));
            t_dictionary *cord = dictionary_new();
            dictionary_appenddictionary(cord, gensym("patchline"), reinterpret_cast<t_object *>(line));
            atom_setobj(&a, cord);
            atomarray_appendatom(lines, &a);
        }
    }
    append_array(patcher, "boxes", list);
    append_array(patcher, "lines", lines);
    t_dictionary *doc = dictionary_new();
    dictionary_appenddictionary(doc, gensym("patcher"), reinterpret_cast<t_object *>(patcher));
    return doc;
}

std::string text_of(t_dictionary *d)
{
    t_jsonwriter *w = jsonwriter_new();
    jsonwriter_writedictionary(w, d);
    t_handle h = nullptr;
    jsonwriter_getoutput(w, &h);
    std::string text = *h;
    object_free(w);
    return text;
}

int patcher_text(bool read, long boxes, long times)
{
    t_dictionary *doc = make_patcher(boxes);
    std::string text = text_of(doc);
    t_jsonreader *r = jsonreader_new();
    for (long i = 0; i < times; ++i) {
        if (read) {
            t_atom a;
            if (jsonreader_parse_len(r, text.data(), static_cast<long>(text.size()), &a) != 0 ||
                a.a_type != ATOM_OBJECT) {
                std::fprintf(stderr, "the patcher text did not parse\n");
                return 1;
            }
            object_free(a.a_w.w_obj);
        } else {
            t_jsonwriter *w = jsonwriter_new();
            jsonwriter_writedictionary(w, doc);
            object_free(w);
        }
    }
    object_free(r);
    object_free(doc);
    std::fprintf(stderr, "%.0f bytes a box\n", static_cast<double>(text.size()) / static_cast<double>(boxes));
    return 0;
}

// Dictionaries of KEYS keys, each made, filled with keys that are existing
// symbols and freed.
int dictionaries(long keys, long times)
{
    std::vector<t_symbol *> names;
    for (long i = 0; i < keys; ++i)
        names.push_back(gensym(("key" + std::to_string(i)).c_str()));
    for (long i = 0; i < times; ++i) {
        t_dictionary *d = dictionary_new();
        for (long k = 0; k < keys; ++k)
            dictionary_appendlong(d, names[static_cast<size_t>(k)], k);
        object_free(d);
    }
    return 0;
}

// Hash tables of the default size, as an object's extension or attribute
// table is used: made, three keys stored, each read back, sized and freed.
int tables(long times)
{
    t_symbol *names[] = {gensym("table_a"), gensym("table_b"), gensym("table_c")};
    long sizes = 0;
    for (long i = 0; i < times; ++i) {
        hashtab *t = hashtab_new(0);
        for (t_symbol *s : names)
            hashtab_storelong(t, s, i);
        for (t_symbol *s : names) {
            t_atom_long v = 0;
            hashtab_lookuplong(t, s, &v);
            sizes += v;
        }
        sizes += hashtab_getsize(t);
        object_free(t);
    }
    return sizes < 0;
}

struct plain {
    t_object ob;
    t_atom_long value;
};

void plain_free(plain *x)
{
    x->value = 0;
}

int plain_objects(long times)
{
    t_class *c = class_new("instruction_shapes_plain", nullptr, fn_cast<method>(&plain_free),
                           sizeof(plain), nullptr, 0);
    for (long i = 0; i < times; ++i) {
        auto *x = static_cast<plain *>(object_alloc(c));
        x->value = i;
        object_free(x);
    }
    return 0;
}

int blocks(long times)
{
    for (long i = 0; i < times; ++i) {
        auto *p = static_cast<volatile char *>(sysmem_newptr(48));
        *p = 1;
        sysmem_freeptr(const_cast<char *>(p));
    }
    return 0;
}

int port_patchers(long ports, long boxes, long times)
{
    zov_patcher_init();
    zov_patcher_internals_init();
    zov_internals_init();
    t_dictionary *d = zov_bench::port_patcher(ports, boxes);
    for (long i = 0; i < times; ++i)
        object_free(zov_bench::port_patcher_read(d));
    object_free(d);
    return 0;
}

long number(const char *text)
{
    char *end = nullptr;
    long n = std::strtol(text, &end, 10);
    if (!*text || *end || n < 0) {
        std::fprintf(stderr, "not a count: %s\n", text);
        std::exit(2);
    }
    return n;
}

} // namespace

int parameter_values(long values)
{
    zov_patcher_early_init();
    zov_patcher_init();
    auto *patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    zov_bench::param_box *box = zov_bench::param_box_new(patcher);
    object_attr_setfloat(object_parameter_lookup(&box->ob, 0), gensym("parameter_exponent"), 2);
    object_method(object_parameter_get_hub(&box->ob), gensym("gatherandswap"));
    t_symbol *s_float = gensym("float");
    t_atom a;
    for (long i = 0; i < values; ++i) {
        atom_setfloat(&a, static_cast<double>(i % 127) + 0.5);
        typedmess(box, s_float, 1, &a);
    }
    object_free(box);
    object_free(patcher);
    return 0;
}

int main(int argc, char **argv)
{
    zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
    const char *shape = argc > 1 ? argv[1] : "";
    if (!std::strcmp(shape, "hop") && argc == 5)
        return hop(argv[2], number(argv[3]), number(argv[4]));
    if (!std::strcmp(shape, "clock") && argc == 3)
        return clock(number(argv[2]));
    if (!std::strcmp(shape, "dict") && argc == 4)
        return dictionaries(number(argv[2]), number(argv[3]));
    if (!std::strcmp(shape, "table") && argc == 3)
        return tables(number(argv[2]));
    if (!std::strcmp(shape, "object") && argc == 3)
        return plain_objects(number(argv[2]));
    if (!std::strcmp(shape, "block") && argc == 3)
        return blocks(number(argv[2]));
    if (!std::strcmp(shape, "ports") && argc == 5)
        return port_patchers(number(argv[2]), number(argv[3]), number(argv[4]));
    if (!std::strcmp(shape, "param") && argc == 3)
        return parameter_values(number(argv[2]));
    if ((!std::strcmp(shape, "read") || !std::strcmp(shape, "write")) && argc == 4)
        return patcher_text(shape[0] == 'r', number(argv[2]), number(argv[3]));
    std::fprintf(stderr,
                 "usage: %s hop KIND LENGTH ITERATIONS | clock EVENTS | read BOXES TIMES | write BOXES TIMES | "
                 "dict KEYS TIMES | table TIMES | object TIMES | block TIMES | ports PORTS BOXES TIMES | "
                 "param VALUES\n",
                 argv[0]);
    return 2;
}
