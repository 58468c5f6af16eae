/*
 * Checks a slot bank by having small fake objects store messages into it and then comparing the
 * text of what they get back. On a store, an object's "preset" method appends records to the
 * binbuf bound to the symbol "_preset", and the bank keeps them as slot entries. Recall,
 * interpolation and weighted recall send messages back, which the fakes write down as strings. A
 * second fake class has methods for mixing its own entries and is handed dictionaries instead. The
 * kernel must be initialised before a symbol or class is made, which the fixture does once for the
 * suite.
 */
#include "parameters/preset/preset_slots.h"
#include "parameters/preset/preset_entry_dict.h"

#include "core/object/messages/dispatch.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/binbuf.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A test object: its state is a message it stores and what it receives.
struct dial {
    // Must stay the first member: the dial is allocated and freed as an object, so a pointer to
    // the dial has to be a pointer to this header as well.
    t_object ob;
    // A pointer, like received, because object_alloc hands out raw memory and runs no C++
    // constructor. The fixture creates both vectors in make and deletes them in TearDown.
    std::vector<t_atom> *state;         // the arguments it stores
    t_symbol *selector;                 // the selector it stores
    long messages;                      // 2: stores two messages
    std::vector<std::string> *received; // "selector atoms"
};

t_class *s_dial = nullptr;

// Turns a message into one comparable string. Floats get an "f" prefix so that they differ from
// longs, and are cut, not rounded, to four characters: 2.0 prints as "2.000000" and becomes
// "f2.00".
std::string text_of(t_symbol *s, long ac, t_atom *av)
{
    std::string out = s->s_name;
    for (long i = 0; i < ac; ++i) {
        out += " ";
        if (av[i].a_type == ATOM_LONG)
            out += std::to_string(atom_getlong(av + i));
        else if (av[i].a_type == ATOM_FLOAT)
            out += "f" + std::to_string(atom_getfloat(av + i)).substr(0, 4);
        else
            out += atom_getsym(av + i)->s_name;
    }
    return out;
}

// Writes one record per message: the object, its class name, the selector, then the arguments.
// With the state {3, "s"} a record has five atoms.
void dial_preset(dial *x)
{
    for (long m = 0; m < x->messages; ++m) {
        std::vector<t_atom> rec(3);
        atom_setobj(&rec[0], x);
        atom_setsym(&rec[1], object_classname(&x->ob));
        // The first message uses the dial's own selector and a further one uses "second", so a
        // test can tell from the text which of them arrived.
        atom_setsym(&rec[2], m ? gensym("second") : x->selector);
        rec.insert(rec.end(), x->state->begin(), x->state->end());
        preset_store("");
        auto *buf = static_cast<t_binbuf *>(gensym("_preset")->s_thing);
        binbuf_insert(buf, nullptr, static_cast<short>(rec.size()), rec.data());
    }
}

// Catches messages that have no method of their own, whatever the selector, so recalled messages
// such as "int 7" or "foo 20 f3.00" all end up in received.
void dial_anything(dial *x, t_symbol *s, long ac, t_atom *av)
{
    x->received->push_back(text_of(s, ac, av));
}

t_class *dial_class()
{
    if (s_dial)
        return s_dial;
    // No constructor is given, since make allocates instances directly with object_alloc and fills
    // in the fields itself.
    t_class *c = class_new("dial", nullptr, nullptr, sizeof(dial), nullptr, 0);
    class_addmethod(c, fn_cast<method>(dial_preset), "preset", 0);
    class_addmethod(c, fn_cast<method>(dial_anything), "anything", ATOM_VARARGS, 0);
    class_register(_sym_nobox, c);
    s_dial = c;
    return c;
}

// What an entry dictionary holds, read while the call lasts: whether
// "object" names the object registered in "box" and "pointer" is it, then
// "id", "classname" and the message or the list's elements.
std::string describe(t_dictionary *d, t_object *self)
{
    // An empty slot reaches a mixing object as a null dictionary, so null has its own text instead
    // of being an error.
    if (!d)
        return "null";
    t_symbol *name = nullptr, *id = nullptr, *classname = nullptr, *message = nullptr;
    t_object *pointer = nullptr;
    dictionary_getsym(d, gensym("object"), &name);
    dictionary_getobject(d, gensym("pointer"), &pointer);
    dictionary_getsym(d, gensym("id"), &id);
    dictionary_getsym(d, gensym("classname"), &classname);
    std::string out = "{";
    // The name is looked up in the "box" namespace during the call, so this shows that the object
    // is registered while its method runs.
    out += name && object_findregistered(_sym_box, name) == self ? "named" : "unnamed";
    out += pointer == self ? " self" : " other";
    out += std::string(" id='") + (id ? id->s_name : "?") + "' " + (classname ? classname->s_name : "?");
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getsym(d, gensym("message"), &message) == ERR_NONE) {
        // A message entry is expected to carry "arguments" too. Its absence is written into the
        // text, which makes the comparison fail visibly.
        if (dictionary_getatoms(d, gensym("arguments"), &ac, &av) != ERR_NONE)
            return out + " no arguments}";
        out += " " + text_of(message, ac, av);
    }
    if (dictionary_getatoms(d, gensym("list"), &ac, &av) == ERR_NONE) {
        out += " [";
        // Elements of a list are entry dictionaries themselves, so describe calls itself. Two
        // stored messages give "[{...} {...}]" inside the outer braces.
        for (long i = 0; i < ac; ++i)
            out += (i ? " " : "") +
                   (av[i].a_type == ATOM_OBJECT ? describe(static_cast<t_dictionary *>(atom_getobj(av + i)), self)
                                                : std::string("not a dictionary"));
        out += "]";
    }
    return out + "}";
}

// A dial that mixes its own entries. It watches the dictionaries it is
// handed, to see them freed after the call.
void watch(dial *x, t_dictionary *d)
{
    // Attaching makes the dial a client of the dictionary, so mixer_notify hears when it is freed.
    // Nested element dictionaries are not watched, so one entry adds one "freed" however many
    // messages it holds.
    if (d)
        object_attach_byptr_register(x, d, _sym_nobox);
}

void mixer_notify(dial *x, t_symbol *, t_symbol *msg, void *, void *)
{
    if (msg == gensym("willfree"))
        x->received->push_back("freed");
}

// The dictionaries are described before the method returns because they do not outlive the call.
// The "freed" lines therefore follow this line in received.
void mixer_interp(dial *x, t_dictionary *a, t_dictionary *b, double f)
{
    watch(x, a);
    watch(x, b);
    x->received->push_back("presetinterp " + describe(a, &x->ob) + " " + describe(b, &x->ob) + " " +
                           std::to_string(f).substr(0, 4));
}

// Gets count dictionaries and count atoms, matched by index, plus the scale k. A dictionary may be
// null, which both describe and watch accept.
void mixer_interp_multi(dial *x, t_dictionary **entries, long count, const t_atom *av, double k)
{
    std::string out = "presetinterpmulti";
    for (long j = 0; j < count; ++j) {
        out += " " + describe(entries[j], &x->ob);
        watch(x, entries[j]);
    }
    // The const_cast is needed because text_of takes a mutable pointer, though it merely reads the
    // atoms.
    out += " " + text_of(gensym("atoms"), count, const_cast<t_atom *>(av)) + " " + std::to_string(k).substr(0, 4);
    x->received->push_back(out);
}

// Shares the dial struct, so make and the storing method work for it unchanged. What sets it apart
// are the two mixing methods, whose presence makes the bank hand over entries instead of mixed
// messages.
t_class *mixer_class()
{
    static t_class *c = [] {
        t_class *m = class_new("mixer", nullptr, nullptr, sizeof(dial), nullptr, 0);
        class_addmethod(m, fn_cast<method>(dial_preset), "preset", 0);
        class_addmethod(m, fn_cast<method>(dial_anything), "anything", ATOM_VARARGS, 0);
        class_addmethod(m, fn_cast<method>(mixer_interp), "presetinterp", ATOM_PRIVATE, 0);
        class_addmethod(m, fn_cast<method>(mixer_interp_multi), "presetinterpmulti", ATOM_PRIVATE, 0);
        class_addmethod(m, fn_cast<method>(mixer_notify), "notify", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, m);
        return m;
    }();
    return c;
}

class preset_slots_test : public ::testing::Test {
protected:
    // Runs once, before the first test. The default arguments of make call gensym and dial_class,
    // but they are evaluated at each call and so after this point.
    static void SetUpTestSuite() { zov_test::kernel_init(); }

    // The vectors go first because their pointers live inside the dial. object_free runs no
    // destructor for them.
    void TearDown() override
    {
        for (dial *d : dials) {
            delete d->state;
            delete d->received;
            object_free(d);
        }
    }

    // Allocates a dial, gives it empty vectors and hands it to the fixture, which frees it at the
    // end of the test.
    dial *make(t_symbol *selector = gensym("int"), long messages = 1, t_class *c = dial_class())
    {
        auto *d = static_cast<dial *>(object_alloc(c));
        d->state = new std::vector<t_atom>;
        d->received = new std::vector<std::string>;
        d->selector = selector;
        d->messages = messages;
        dials.push_back(d);
        return d;
    }

    // Changes what the next store will write. Slots stored earlier keep their old arguments.
    static void set(dial *d, std::vector<t_atom> v) { *d->state = std::move(v); }

    static t_atom n(t_atom_long v)
    {
        t_atom a;
        atom_setlong(&a, v);
        return a;
    }

    static t_atom f(double v)
    {
        t_atom a;
        atom_setfloat(&a, v);
        return a;
    }

    static t_atom w(const char *text)
    {
        t_atom a;
        atom_setsym(&a, gensym(text));
        return a;
    }

    // Covers the dials made so far, in the order of making, so a dial made after a store is not
    // part of that slot.
    std::vector<t_object *> objects() const
    {
        std::vector<t_object *> out;
        for (dial *d : dials)
            out.push_back(&d->ob);
        return out;
    }

    std::vector<dial *> dials;
    zov_preset::bank bank;
};

TEST_F(preset_slots_test, store_takes_slot_0_as_current_and_refuses_what_is_out_of_range)
{
    dial *d = make();
    set(d, {n(7)});
    EXPECT_TRUE(bank.store(0, objects()));
    // In a fresh bank current is 0, so storing to slot 0 lands in slot 1 and makes that slot
    // current.
    EXPECT_EQ(bank.current, 1);
    ASSERT_NE(bank.at(1), nullptr);
    EXPECT_TRUE(bank.at(1)->stored);
    // These lie just outside the accepted numbers, while 2048 below is the highest slot that can
    // be stored.
    for (long bad : {-1L, 2049L})
        EXPECT_FALSE(bank.store(bad, objects())) << bad;
    EXPECT_TRUE(bank.store(2048, objects()));
    // A busy bank refuses a store even when the slot number is valid.
    bank.busy = true;
    EXPECT_FALSE(bank.store(3, objects()));
    bank.busy = false;

    set(d, {n(1)});
    // The dial's state is 1 by now, so "int 7" can come from nowhere but the slot.
    EXPECT_TRUE(bank.recall(1));
    EXPECT_EQ(*d->received, (std::vector<std::string>{"int 7"}));
    EXPECT_FALSE(bank.recall(5)) << "an empty slot";
    bank.clear(1);
    EXPECT_FALSE(bank.recall(1));
}

TEST_F(preset_slots_test, interpolation_mixes_numbers_and_keeps_symbols)
{
    // Longs are rounded with halves going away from zero: 0 and 5 at 0.5 give 2.5 and so 3, and
    // -2.5 gives -3. Symbols come from slot a. An argument that slot b alone has is passed on as
    // it is, hence "2 9".
    struct row {
        std::vector<t_atom> a, b;
        double factor;
        std::string sent;
    } rows[] = {
        {{n(0)}, {n(100)}, 0.25, "int 25"},
        {{n(0)}, {n(5)}, 0.5, "int 3"},
        {{n(0)}, {n(-5)}, 0.5, "int -3"},
        {{f(1.0)}, {f(3.0)}, 0.5, "int f2.00"},
        {{w("x"), n(0)}, {w("y"), n(10)}, 0.5, "int x 5"},
        {{n(1)}, {n(3), n(9)}, 0.5, "int 2 9"},
    };
    for (const row &r : rows) {
        dial *d = make();
        // A new bank for each row keeps current at 0 and leaves no entries of earlier dials
        // behind.
        zov_preset::bank b;
        set(d, r.a);
        b.store(2, {&d->ob});
        set(d, r.b);
        b.store(3, {&d->ob});
        b.interpolate(2, 3, r.factor);
        EXPECT_EQ(*d->received, (std::vector<std::string>{r.sent}));
        EXPECT_EQ(b.current, 0) << "the current slot does not change";
        EXPECT_DOUBLE_EQ(b.at(3)->weight, r.factor);
    }

    // Slot b empty: slot a is recalled. An object missing from slot b gets
    // its slot-a message unchanged.
    dial *lone = make();
    set(lone, {n(4)});
    bank.store(1, {&lone->ob});
    bank.interpolate(1, 2, 0.5);
    EXPECT_EQ(*lone->received, (std::vector<std::string>{"int 4"}));
    // This dial is stored in slot b alone. The mix goes by the entries of slot a, so it receives
    // nothing.
    dial *other = make();
    set(other, {n(8)});
    bank.store(2, {&other->ob});
    lone->received->clear();
    bank.interpolate(1, 2, 0.5);
    EXPECT_EQ(*lone->received, (std::vector<std::string>{"int 4"}));
    EXPECT_TRUE(other->received->empty());
}

TEST_F(preset_slots_test, weighted_recall_scales_by_the_sum_of_every_weight)
{
    dial *d = make(gensym("foo"));
    set(d, {n(10), f(2.0)});
    bank.store(1, objects());
    set(d, {n(30), f(4.0)});
    bank.store(2, objects());
    // An atom's whole part names the slot and its fraction is the weight. For 1.5 and 2.5 the sum
    // is 1, so 10 and 30 give 20. For 1.5 and 9.5 the empty slot 9 still counts in the sum, so 10
    // * 0.5 / 1 gives 5. A sum of 0 sends zeros, and empty slots alone send nothing.
    struct row {
        std::vector<double> atoms;
        std::string sent;
    } rows[] = {
        {{1.5, 2.5}, "foo 20 f3.00"},
        {{1.5, 9.5}, "foo 5 f1.00"},
        {{1.0}, "foo 0 f0.00"},
        {{9.5}, ""},
    };
    for (const row &r : rows) {
        d->received->clear();
        std::vector<t_atom> av;
        for (double v : r.atoms)
            av.push_back(f(v));
        bank.recall_multi(static_cast<long>(av.size()), av.data());
        EXPECT_EQ(*d->received, r.sent.empty() ? std::vector<std::string>{} : std::vector<std::string>{r.sent})
            << r.atoms.front();
    }
    // Quarters are exact in binary, so the fractions can be compared as doubles without a
    // tolerance for the subtraction.
    std::vector<t_atom> av = {f(1.25), f(2.75)};
    bank.recall_multi(2, av.data());
    EXPECT_EQ(bank.weights_shown, 2);
    EXPECT_DOUBLE_EQ(bank.at(1)->weight, 0.25);
    EXPECT_DOUBLE_EQ(bank.at(2)->weight, 0.75);

    // Several messages of one object, without "presetinterpmulti": each
    // weighted like a single message.
    dial *two = make(gensym("first"), 2);
    zov_preset::bank b;
    set(two, {n(0)});
    b.store(1, {&two->ob});
    set(two, {n(10)});
    b.store(2, {&two->ob});
    av = {f(1.5), f(2.5)};
    b.recall_multi(2, av.data());
    EXPECT_EQ(*two->received, (std::vector<std::string>{"first 5", "second 5"}));
}

TEST_F(preset_slots_test, saved_records_load_back_and_bind_by_id)
{
    dial *d = make(gensym("int"), 2);
    set(d, {n(3), w("s")});
    bank.store(4, objects());
    // Box ids come from boxes; give the entries one to save them.
    for (zov_preset::entry &e : bank.at(4)->content)
        e.id = gensym("obj-1");
    std::vector<t_atom> rec = bank.records(4);
    // Two records of six atoms: the length, the id, the class name, the selector and two
    // arguments. The length counts itself, so the second record starts at index 6 and its selector
    // is at index 9.
    ASSERT_EQ(rec.size(), 12u);
    EXPECT_EQ(atom_getlong(&rec[0]), 6);
    EXPECT_EQ(atom_getsym(&rec[1]), gensym("obj-1"));
    EXPECT_EQ(atom_getsym(&rec[2]), gensym("dial"));
    EXPECT_EQ(atom_getsym(&rec[3]), gensym("int"));
    EXPECT_EQ(atom_getsym(&rec[9]), gensym("second"));

    zov_preset::bank loaded;
    ASSERT_TRUE(loaded.load(4, static_cast<long>(rec.size()), rec.data(), gensym("four")));
    EXPECT_EQ(loaded.at(4)->name, gensym("four"));
    EXPECT_TRUE(loaded.records(4).empty()) << "unbound entries are not saved";
    // Loaded entries know an id but no object. This callback maps the id to the dial, and from
    // then on the slot can be saved and recalled.
    loaded.resolve([&](t_symbol *id, t_symbol *) { return id == gensym("obj-1") ? &d->ob : nullptr; });
    EXPECT_EQ(loaded.records(4).size(), rec.size());
    EXPECT_TRUE(loaded.recall(4));
    EXPECT_EQ(*d->received, (std::vector<std::string>{"int 3 s", "second 3 s"}));

    // Slot numbers outside 1 .. 2048 and records that run past the data.
    for (long bad : {0L, -3L, 2049L, 1L << 40})
        EXPECT_FALSE(loaded.load(bad, static_cast<long>(rec.size()), rec.data(), nullptr)) << bad;
    // Slot 4 is the sole filled slot, so count reports the highest slot in use and not how many
    // are filled. The refused loads leave it unchanged.
    EXPECT_EQ(loaded.count(), 4);
    // Nine atoms hold the first record and three atoms of the second, whose length of 6 runs past
    // the end.
    std::vector<t_atom> cut(rec.begin(), rec.begin() + 9);
    ASSERT_TRUE(loaded.load(1, static_cast<long>(cut.size()), cut.data(), nullptr));
    loaded.resolve([&](t_symbol *, t_symbol *) { return &d->ob; });
    EXPECT_EQ(loaded.records(1).size(), 6u) << "the cut record ends the slot";
}

TEST_F(preset_slots_test, objects_mixing_their_own_entries_are_handed_entry_dictionaries)
{
    // Two messages each: "list" entries. A plain dial beside it is still
    // mixed by the box.
    dial *m = make(gensym("first"), 2, mixer_class());
    dial *plain = make();
    set(m, {n(1), w("a")});
    set(plain, {n(0)});
    bank.store(1, objects());
    // Box ids come from boxes; give slot 1's entries one.
    for (zov_preset::entry &e : bank.at(1)->content) {
        // The list entry and its elements are described separately, so both need the id. Slot 2
        // keeps its ids unset, which tells the two slots apart in the text.
        e.id = gensym("obj-7");
        for (zov_preset::entry &element : e.list)
            element.id = e.id;
    }
    set(m, {n(3), w("b")});
    set(plain, {n(10)});
    bank.store(2, objects());

    bank.interpolate(1, 2, 0.25);
    const std::string a =
        "{named self id='obj-7' mixer [{named self id='obj-7' mixer first 1 a} {named self id='obj-7' mixer second 1 a}]}";
    const std::string b =
        "{named self id='' mixer [{named self id='' mixer first 3 b} {named self id='' mixer second 3 b}]}";
    // The mixer gets both entries unmixed together with the factor. The plain dial gets 0 + 0.25 *
    // 10 = 2.5, rounded to 3.
    EXPECT_EQ(*m->received, (std::vector<std::string>{"presetinterp " + a + " " + b + " 0.25", "freed", "freed"}));
    EXPECT_EQ(*plain->received, (std::vector<std::string>{"int 3"}));

    // One dictionary per atom, null where the slot is empty; the scale
    // counts the empty slot's weight too.
    m->received->clear();
    // The weights add up to 1.5, so the scale is 1 / 1.5 = 0.666..., cut to "0.66". Two "freed"
    // lines follow because the null entry is not watched.
    std::vector<t_atom> av = {f(1.5), f(9.5), f(2.5)};
    bank.recall_multi(3, av.data());
    EXPECT_EQ(*m->received,
              (std::vector<std::string>{"presetinterpmulti " + a + " null " + b + " atoms f1.50 f9.50 f2.50 0.66", "freed",
                                        "freed"}));

    // Nothing for this object in any weighted slot: not called.
    m->received->clear();
    av = {f(9.5)};
    bank.recall_multi(1, av.data());
    EXPECT_TRUE(m->received->empty());
}

TEST_F(preset_slots_test, an_entry_dictionary_is_sent_to_its_object)
{
    dial *d = make();
    auto message = [](const char *selector, std::vector<t_atom> args, bool with_arguments = true) {
        t_dictionary *e = dictionary_new();
        dictionary_appendsym(e, gensym("message"), gensym(selector));
        // Leaving the key out altogether differs from an empty argument list. The "bang" row
        // covers an entry without it.
        if (with_arguments)
            dictionary_appendatoms(e, gensym("arguments"), static_cast<long>(args.size()), args.data());
        return e;
    };
    auto list = [](std::vector<t_dictionary *> elements) {
        t_dictionary *e = dictionary_new();
        std::vector<t_atom> items(elements.size());
        for (size_t i = 0; i < items.size(); ++i)
            atom_setobj(&items[i], elements[i]);
        dictionary_appendatoms(e, gensym("list"), static_cast<long>(items.size()), items.data());
        return e;
    };
    // Nested lists are sent depth first and in order, so "outer 1" comes before "inner 2". A
    // dictionary with neither a message nor a list sends nothing.
    const struct {
        t_dictionary *entry;
        std::vector<std::string> received;
    } rows[] = {
        {message("set", {n(5)}), {"set 5"}},
        {message("pos", {n(1), w("a"), f(2.5)}), {"pos 1 a f2.50"}},
        {message("bang", {}, false), {"bang"}},
        {list({message("first", {n(1)}), message("second", {w("b")})}), {"first 1", "second b"}},
        {list({message("outer", {n(1)}), list({message("inner", {n(2)})})}), {"outer 1", "inner 2"}},
        {dictionary_new(), {}},
    };
    for (const auto &r : rows) {
        d->received->clear();
        preset_executedictionary(&d->ob, r.entry);
        EXPECT_EQ(*d->received, r.received);
        // The call does not take over the dictionary, so the test still owns and frees it.
        object_free(r.entry);
    }
    // Nothing is compared here: the calls pass if they return with a null entry or a null object.
    preset_executedictionary(&d->ob, nullptr);
    preset_executedictionary(nullptr, nullptr);
}

}
