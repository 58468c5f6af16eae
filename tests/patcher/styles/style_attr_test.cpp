/*
 * Tests how an object's style attributes find their value when the object has none of its own.
 * Reads go along a chain: the box itself, its named style, that style's parents, the patcher, then
 * the global style. Writes mark a value as local, and choosing an existing style clears those
 * marks again. The fixture builds a patcher and a box linked to it, and the tests add styles to
 * the patcher as they need them. Colours, gradient fills, aliases and writes from other threads
 * each have their own rules on top of this.
 */
#include "patcher/styles/style_attr.h"

#include "core/object/messages/dispatch.h"
#include "patcher/styles/fill.h"
#include "patcher/styles/style.h"
#include "patcher/styles/style_inheritab.h"
#include "support/atom_builders.h"
#include "support/kernel_fixture.h"
#include "support/patcher_fixture.h"
#include "support/style_boxes.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using zov_test::F;
using zov_test::S;

// One layout serves both the box and the patcher class. The heard pointer is set only by a test
// that wants to collect change announcements.
struct styled {
    t_object ob;
    void *obex;
    double fontsize;
    double bgcolor[4];
    double mycolor[4];
    t_dictionary *bgfillcolor; // unused storage: fills live in the inheritance table
    std::vector<std::string> *heard;
};

// The data of an attribute change is the attribute object, so its name is asked for rather than
// read from the arguments. Without a heard vector the message is ignored.
void *styled_notify(styled *x, t_symbol *, t_symbol *msg, void *, void *data)
{
    if (msg == _sym_attr_modified && x->heard)
        x->heard->push_back(static_cast<t_symbol *>(object_method(data, _sym_getname))->s_name);
    return nullptr;
}

// The attributes must exist before the loop turns them into style attributes. The four cover
// different cases: a plain number, a colour under its own name, a colour whose style name differs,
// and a fill kept as a dictionary. Mapping mycolor to elementcolor means that styles are asked for
// elementcolor when mycolor is inherited.
t_class *styled_class(const char *name)
{
    t_class *k = class_new(name, fn_cast<method>(+[]() -> void * { return nullptr; }), nullptr, sizeof(styled),
                           nullptr, 0, 0);
    class_obexoffset_set(k, offsetof(styled, obex));
    class_addattr(k, attr_offset_new("fontsize", _sym_float64, 0, nullptr, nullptr, offsetof(styled, fontsize)));
    class_addattr(k, attr_offset_array_new("bgcolor", _sym_float64, 4, 0, nullptr, nullptr, 0,
                                           offsetof(styled, bgcolor)));
    class_attr_addattr_parse(k, gensym("bgcolor"), "style", _sym_symbol, 0, "rgba");
    class_addattr(k, attr_offset_array_new("mycolor", _sym_float64, 4, 0, nullptr, nullptr, 0,
                                           offsetof(styled, mycolor)));
    class_addattr(k, attr_offset_new("bgfillcolor", _sym_object, 0, nullptr, nullptr,
                                     offsetof(styled, bgfillcolor)));
    class_attr_addattr_parse(k, gensym("bgfillcolor"), "fill", _sym_long, 0, "1");
    for (const char *a : {"fontsize", "bgcolor", "mycolor", "bgfillcolor"})
        class_attr_setstyle(k, gensym(a));
    class_attr_stylemap(k, gensym("mycolor"), gensym("elementcolor"));
    class_addmethod(k, fn_cast<method>(styled_notify), "notify", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, k);
    return k;
}

t_class *box_class()
{
    static t_class *c = styled_class("styleattrtestbox");
    return c;
}

t_class *patcher_class()
{
    // The chain recognises patchers by their class name.
    static t_class *c = styled_class("jpatcher");
    return c;
}

// The obex is put in place before the style state is initialised. Values set on the struct
// directly would bypass the inheritance marks, so the tests go through the attribute calls.
styled *make(t_class *c)
{
    auto *x = static_cast<styled *>(object_alloc(c));
    object_obex_enforce(x);
    object_style_init(&x->ob);
    return x;
}

std::vector<double> get(void *x, const char *attr)
{
    return zov_test::attr_floats(x, attr);
}

void set(void *x, const char *attr, std::vector<t_atom> v)
{
    object_attr_setvalueof(x, gensym(attr), static_cast<long>(v.size()), v.data());
}

// Files the value under the class key "default", which a style that is not multi-class uses for
// any class, then marks the attribute as local to the style so that the chain takes it as defined
// there.
void define(t_object *style, const char *attr, std::vector<t_atom> v)
{
    style_setvalueof(style, gensym(attr), gensym("default"), static_cast<long>(v.size()), v.data());
    inheritab_setflag(style, gensym(attr), k_inheritab_local, 1, 0);
}

class style_attr : public ::testing::Test {
protected:
    void SetUp() override
    {
        zov_test::kernel_init();
        style_initclass();
        patcher = make(patcher_class());
        box = make(box_class());
        // This obex entry is how the box finds its patcher; without it the chain would have no
        // patcher values or patcher styles to consult.
        object_obex_store(box, gensym("#P"), &patcher->ob);
    }
    void TearDown() override
    {
        // Drops the link before anything is freed, because the fixture frees the patcher itself
        // afterwards.
        object_obex_chuck(box, gensym("#P"));
        object_free(box);
        object_free(patcher);
        for (t_object *s : styles)
            object_free(s);
    }
    // The context says which patcher the style belongs to and the store makes it findable by name
    // there. The fixture keeps the pointer and frees the style in TearDown, even if a test has
    // removed it from the patcher.
    t_object *add_style(const char *name)
    {
        t_object *s = style_new(gensym(name));
        style_setcontext(s, &patcher->ob);
        style_store(&patcher->ob, gensym(name), s);
        styles.push_back(s);
        return s;
    }
    styled *patcher = nullptr;
    styled *box = nullptr;
    std::vector<t_object *> styles;
};

TEST_F(style_attr, the_value_comes_from_the_first_node_of_the_chain_that_holds_it)
{
    EXPECT_EQ(get(box, "fontsize"), (std::vector<double>{12})); // the global style
    set(patcher, "fontsize", {F(14)});
    EXPECT_EQ(get(box, "fontsize"), (std::vector<double>{14})); // the patcher's local value
    t_object *named = add_style("big");
    define(named, "fontsize", {F(20)});
    set(box, "style", {S("big")});
    EXPECT_EQ(get(box, "fontsize"), (std::vector<double>{20})); // the box's named style
    t_object *parent = add_style("bigparent");
    style_setparentname(named, gensym("bigparent"));
    define(parent, "bgcolor", {F(0.1), F(0.2), F(0.3), F(1)});
    // The named style defines only fontsize, so the colour has to come from its parent.
    EXPECT_DOUBLE_EQ(get(box, "bgcolor")[2], 0.3); // the named style's parent
    set(box, "fontsize", {F(9)});
    EXPECT_EQ(get(box, "fontsize"), (std::vector<double>{9})); // the box's own value
    // With the named style gone and the box's own 9 marked as inherited again, the next holder in
    // the chain is the patcher with 14.
    style_remove(&patcher->ob, gensym("big"), 0);
    object_attr_setinherited(&box->ob, gensym("fontsize"), 1, 0);
    EXPECT_EQ(get(box, "fontsize"), (std::vector<double>{14}));
}

TEST_F(style_attr, a_multi_class_style_answers_only_its_classes)
{
    t_object *multi = add_style("multi");
    style_setmulti(multi, 1);
    // The only value is for another class, so this box passes the style by and reads 12 from the
    // global style. Once 31 is stored under its own class name, it is used.
    style_setvalueof(multi, gensym("fontsize"), gensym("othercls"), 1, std::vector<t_atom>{F(30)}.data());
    inheritab_setflag(multi, gensym("fontsize"), k_inheritab_local, 1, 0);
    set(box, "style", {S("multi")});
    EXPECT_EQ(get(box, "fontsize"), (std::vector<double>{12}));
    style_setvalueof(multi, gensym("fontsize"), gensym("styleattrtestbox"), 1, std::vector<t_atom>{F(31)}.data());
    EXPECT_EQ(get(box, "fontsize"), (std::vector<double>{31}));
}

TEST_F(style_attr, writing_the_inherited_value_keeps_it_inherited)
{
    set(box, "fontsize", {F(12)});
    EXPECT_EQ(object_attr_getinherited(&box->ob, gensym("fontsize")), 1);
    set(patcher, "fontsize", {F(16)});
    EXPECT_EQ(get(box, "fontsize"), (std::vector<double>{16}));
    set(box, "fontsize", {F(10)});
    EXPECT_EQ(object_attr_getinherited(&box->ob, gensym("fontsize")), 0);
    EXPECT_EQ(object_attr_style_isdefault(&box->ob, gensym("fontsize")), 0);
    set(box, "fontsize", {F(16)});
    EXPECT_EQ(object_attr_style_isdefault(&box->ob, gensym("fontsize")), 1);
    EXPECT_EQ(object_attr_getinherited(&box->ob, gensym("fontsize")), 0);
}

TEST_F(style_attr, choosing_a_style_that_exists_clears_every_local_flag_once)
{
    std::vector<std::string> heard;
    box->heard = &heard;
    // The box is attached to itself so that its own notify method receives its attribute changes.
    object_attach_byptr_register(box, box, _sym_nobox);
    set(box, "fontsize", {F(10)});
    set(box, "bgcolor", {F(1), F(0), F(0), F(1)});
    heard.clear();
    set(box, "style", {S("missing")});
    EXPECT_EQ(object_attr_getinherited(&box->ob, gensym("fontsize")), 0);
    add_style("there");
    heard.clear();
    set(box, "style", {S("there")});
    EXPECT_EQ(object_attr_getinherited(&box->ob, gensym("fontsize")), 1);
    EXPECT_EQ(object_attr_getinherited(&box->ob, gensym("bgcolor")), 1);
    std::erase(heard, "style"); // the style attribute's own change is announced too
    // All four style attributes are announced once each, including mycolor and bgfillcolor, which
    // were never set locally.
    EXPECT_EQ(heard, (std::vector<std::string>{"bgcolor", "bgfillcolor", "fontsize", "mycolor"}));
    heard.clear();
    t_object *plain = &make(box_class())->ob;
    set(plain, "style", {S("")});
    // The vector belongs to the fixture's box, so this checks that giving another box an empty
    // style name tells this one nothing.
    EXPECT_TRUE(heard.empty());
    object_free(plain);
    // The vector ends with this test while the box lives until TearDown, so the box must stop
    // listening to itself first.
    object_detach_byptr(box, box);
}

TEST_F(style_attr, a_mapped_attribute_reads_the_style_attribute_until_set_locally)
{
    std::vector<double> element = get(box, "mycolor");
    ASSERT_EQ(element.size(), 4u);
    // This is the red of elementcolor in the global style, reached through the map because mycolor
    // itself is set nowhere.
    EXPECT_DOUBLE_EQ(element[0], 96 / 255.0);
    set(box, "mycolor", {F(0), F(1), F(0), F(1)});
    EXPECT_EQ(get(box, "mycolor"), (std::vector<double>{0, 1, 0, 1}));
}

TEST_F(style_attr, a_plain_colour_on_an_object_without_a_fill_makes_the_default_gradient)
{
    set(box, "bgfillcolor", {F(2), F(0.5)});
    t_dictionary *fill = inheritab_getfill(&box->ob, gensym("bgfillcolor"));
    ASSERT_TRUE(fill);
    t_symbol *type = nullptr;
    dictionary_getsym(fill, gensym("type"), &type);
    EXPECT_EQ(type, gensym("color"));
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(fill, gensym("color"), &ac, &av), 0);
    ASSERT_EQ(ac, 4);
    EXPECT_DOUBLE_EQ(atom_getfloat(av), 1);
    EXPECT_DOUBLE_EQ(atom_getfloat(av + 1), 0.5);
    EXPECT_DOUBLE_EQ(atom_getfloat(av + 2), 0);
    EXPECT_DOUBLE_EQ(atom_getfloat(av + 3), 1);
    EXPECT_TRUE(dictionary_hasentry(fill, gensym("color1")));
    EXPECT_EQ(object_attr_getinherited(&box->ob, gensym("bgfillcolor")), 0);
    // The box's fill reads as one dictionary; a four-atom room gets the colour.
    t_atom room[4];
    t_atom *p = room;
    // Passing a buffer and its size asks for the atoms to be written there. With room for four,
    // the fill answers with its plain colour instead of the dictionary.
    long n = 4;
    ASSERT_EQ(object_attr_getvalueof(box, gensym("bgfillcolor"), &n, &p), 0);
    EXPECT_EQ(n, 4);
    EXPECT_DOUBLE_EQ(atom_getfloat(room + 1), 0.5);
}

// A painting thread holds the box's attribute lock while it reads the fill:
// an entry written meanwhile waits, so the reader never sees it change.
TEST_F(style_attr, a_fill_entry_waits_for_a_reader_holding_the_lock)
{
    set(box, "bgfillcolor", {F(1), F(0), F(0)});
    // Used on both threads. The reader calls it with the attribute lock already held, so the lock
    // must allow its owner to take it again if the call locks too.
    auto angle_now = [this] {
        t_fillspec spec{};
        object_attr_getfillspec(&box->ob, gensym("bgfillcolor"), &spec);
        return spec.angle;
    };
    // This mutex guards only the held flag; the lock under test is the box's attribute lock.
    std::mutex m;
    std::condition_variable cv;
    bool held = false;
    bool changed_while_held = false;
    std::thread reader([&] {
        object_attr_lock(box);
        const double first = angle_now();
        {
            std::lock_guard<std::mutex> l(m);
            held = true;
        }
        cv.notify_all();
        // Reads as a long paint would, while the writer starts.
        for (int i = 0; i < 20000 && !changed_while_held; ++i)
            changed_while_held = angle_now() != first;
        object_attr_unlock(box);
    });
    {
        std::unique_lock<std::mutex> l(m);
        // The predicate covers a reader that signalled before this wait began as well as spurious
        // wake-ups. Past this point the reader is known to own the attribute lock.
        cv.wait(l, [&] { return held; });
    }
    t_atom angle = F(45);
    // Runs while the reader may still be looping, and has to block until the lock is released. If
    // it went through early, the reader would see the angle move away from its first value.
    object_style_setfillattribute(&box->ob, gensym("bgfillcolor"), gensym("angle"), 1, &angle);
    // The join must come before changed_while_held is read: the flag is a plain bool written by
    // the reader, and the join is what orders the two accesses.
    reader.join();
    EXPECT_FALSE(changed_while_held);
    EXPECT_DOUBLE_EQ(angle_now(), 45);
}

TEST_F(style_attr, a_write_from_another_thread_lands_when_the_main_queue_runs)
{
    std::thread writer([this] { set(box, "fontsize", {F(33)}); });
    writer.join();
    // A write made off the main thread is queued, so the box shows 33 only after the queue has
    // run. Joining the writer first makes sure the write is already in the queue.
    zov_test::pump_low_priority_queue();
    EXPECT_EQ(get(box, "fontsize"), (std::vector<double>{33}));
    EXPECT_EQ(object_attr_getinherited(&box->ob, gensym("fontsize")), 0);
}

TEST_F(style_attr, style_attributes_are_recognised)
{
    EXPECT_EQ(object_attr_isstyleattr(&box->ob, gensym("fontsize")), 1);
    EXPECT_EQ(object_attr_isstyleattr(&box->ob, gensym("style")), 0);
    EXPECT_EQ(object_attr_isstyleattr(&box->ob, gensym("nosuch")), 0);
    // A null attribute is an accepted argument and simply is not a style attribute.
    EXPECT_EQ(attribute_isstyleattr(nullptr), 0);
}

}

namespace {

TEST_F(style_attr, an_alias_reads_and_writes_its_attribute_and_a_legacy_only_one_waits_for_an_older_patcher)
{
    // A separate class is used because the aliases are added to the class itself and would
    // otherwise show up in the other tests' boxes.
    static t_class *c = [] {
        t_class *k = styled_class("styleattraliasbox");
        class_attr_style_alias(k, "size", "fontsize", 0);
        // The final argument separates the two aliases: size, with 0, can be written at any time,
        // while oldsize, with 1 and setlegacyonly, ignores writes unless an older patcher is
        // loading. Writing 30 through it therefore leaves fontsize at 20.
        class_attr_style_alias(k, "oldsize", "fontsize", 1);
        class_attr_addattr_parse(k, gensym("oldsize"), "setlegacyonly", _sym_long, 0, "1");
        return k;
    }();
    styled *x = make(c);
    set(x, "size", {F(20)});
    EXPECT_EQ(get(x, "fontsize"), (std::vector<double>{20}));
    EXPECT_EQ(get(x, "size"), (std::vector<double>{20}));
    set(x, "oldsize", {F(30)});
    EXPECT_EQ(get(x, "fontsize"), (std::vector<double>{20})) << "no older patcher is being loaded";
    object_free(x);
}

}
