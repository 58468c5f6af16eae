// The preset box's attributes: set by message, saved with the box and read
// back when it is made again; the obsolete ones accepted and ignored.
#include "tests/parameters/preset/preset_fixture.h"

#include "patcher/boxes/jbox_save.h"
#include "support/json_describe.h"
#include "zov/jpatcher_api.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zov_test;

// The caller owns the returned dictionary and has to free it.
t_dictionary *saved(t_jbox *b)
{
    t_dictionary *d = dictionary_new();
    jbox_appendtodictionary(b, d);
    return d;
}

std::string value_of(t_dictionary *d, const char *key)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, gensym(key), &ac, &av) != ERR_NONE)
        return "<none>";
    std::string out;
    for (long i = 0; i < ac; ++i)
        out += (i ? " " : "") + describe(av[i]);
    return out;
}

// These names match the attributes set in the test below; a new saved attribute needs an entry
// here and a row there.
const char *const k_kept[] = {"embed", "paramonly", "dirty", "bubblesize", "bgcolor", "textcolor",
                               "stored1", "active1", "emptycolor"};

TEST_F(jpreset_test, settings_set_by_message_survive_a_save_and_a_reload)
{
    t_jbox *preset = make_preset(dictionary_new());
    ASSERT_NE(preset, nullptr);
    struct row {
        const char *attr;
        std::vector<t_atom> value;
    };
    const row rows[] = {
        {"embed", {n(0)}},
        {"paramonly", {n(1)}},
        {"dirty", {n(1)}},
        {"bubblesize", {n(12)}},
        {"bgcolor", {f(0.1), f(0.2), f(0.3), f(1)}},
        {"textcolor", {f(0.9), f(0.8), f(0.7), f(1)}},
        {"stored1", {f(1), f(0), f(0), f(1)}},
        {"active1", {f(0), f(1), f(0), f(1)}},
        {"emptycolor", {f(0), f(0), f(1), f(0.5)}},
    };
    for (const row &r : rows) {
        // The rows are const while the setter takes a mutable atom pointer, so it works on a copy.
        std::vector<t_atom> v = r.value;
        EXPECT_EQ(object_attr_setvalueof(&preset->b_ob, gensym(r.attr), static_cast<long>(v.size()), v.data()),
                  ERR_NONE)
            << r.attr;
    }
    t_dictionary *first = saved(preset);
    for (const char *key : k_kept)
        EXPECT_NE(value_of(first, key), "<none>") << key << " is saved";
    EXPECT_EQ(value_of(first, "bubblesize"), "12");
    EXPECT_EQ(value_of(first, "embed"), "0");

    // A box made from that dictionary saves the same values again.
    t_dictionary *copy = dictionary_new();
    // The second box gets a dictionary of its own, which leaves the first one intact for the
    // comparison afterwards.
    dictionary_copyunique(copy, first);
    t_jbox *again = make_preset(copy);
    ASSERT_NE(again, nullptr);
    t_dictionary *second = saved(again);
    for (const char *key : k_kept)
        EXPECT_EQ(value_of(second, key), value_of(first, key)) << key;
    object_free(first);
    object_free(second);
}

TEST_F(jpreset_test, slot_size_is_at_least_two_and_old_attributes_are_ignored)
{
    t_jbox *preset = make_preset(dictionary_new());
    t_atom one = n(1);
    // A size of 1 is accepted but raised to the minimum, so 2 is read back.
    object_attr_setvalueof(&preset->b_ob, gensym("bubblesize"), 1, &one);
    EXPECT_EQ(object_attr_getlong(&preset->b_ob, gensym("bubblesize")), 2);
    for (const char *old : {"active2", "bordercolor", "circlecolor", "clicked1", "clicked2", "margin", "showtrack",
                            "spacing", "stored2"}) {
        // Setting an old name has to succeed, so that patchers which still carry it load without
        // an error, while the save that follows must not contain it.
        t_atom v = n(9);
        EXPECT_EQ(object_attr_setvalueof(&preset->b_ob, gensym(old), 1, &v), ERR_NONE) << old;
        t_dictionary *d = saved(preset);
        EXPECT_EQ(value_of(d, old), "<none>") << old << " is not saved";
        object_free(d);
    }
}

TEST_F(jpreset_test, old_text_gives_the_rectangle_and_the_old_sizes)
{
    t_dictionary *d = dictionary_new();
    t_atom args[4] = {n(10), n(20), n(60), n(30)};
    // The method is fetched from the class and called directly, since it works on a dictionary
    // before any box exists.
    method m = class_method(class_findbyname(_sym_box, gensym("preset")), gensym("stdargs"));
    ASSERT_NE(m, nullptr);
    fn_cast<long (*)(t_dictionary *, t_symbol *, long, t_atom *)>(m)(d, gensym("preset"), 4, args);
    // The four integers become the rectangle in the order given, as floats. The sizes 8, 4 and 2
    // are not among the arguments; the method adds them itself.
    EXPECT_EQ(value_of(d, "patching_rect"), "f:10 f:20 f:60 f:30");
    EXPECT_EQ(value_of(d, "bubblesize"), "8");
    EXPECT_EQ(value_of(d, "margin"), "4");
    EXPECT_EQ(value_of(d, "spacing"), "2");
    object_free(d);
}

TEST_F(jpreset_test, assistance_names_the_inlet_and_each_outlet)
{
    t_jbox *preset = make_preset(dictionary_new());
    struct row {
        // Side 1 stands for inlets and side 2 for outlets, both counted from 0.
        long side, index;
        const char *text;
    } rows[] = {
        {1, 0, "Store or Recall Presets"},
        {2, 0, "Connect to Objects to Include in a Preset"},
        {2, 1, "Preset Number When Recalled"},
        {2, 2, "Connect to Objects to Exclude From a Preset"},
        {2, 3, "Preset Number When Stored"},
        {2, 4, "Connect to Object to Capture Attributes"},
    };
    for (const row &r : rows) {
        // Starts empty, so a call that writes nothing fails the comparison instead of passing on
        // leftover text.
        char text[512] = "";
        object_method(&preset->b_ob, gensym("assist"), nullptr, reinterpret_cast<void *>(r.side),
                      reinterpret_cast<void *>(r.index), text);
        EXPECT_STREQ(text, r.text);
    }
}

TEST_F(jpreset_test, a_change_marks_the_patcher_only_with_embed_and_dirty_on)
{
    // The mark needs both settings at 1; with either one at 0, neither "store" nor "clear" may set
    // it.
    struct row {
        long embed, dirty;
        const char *selector;
        bool marked;
    } rows[] = {
        {1, 1, "store", true}, {1, 1, "clear", true}, {1, 0, "store", false},
        {1, 0, "clear", false}, {0, 1, "store", false}, {0, 1, "clear", false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.selector) + " embed " + std::to_string(r.embed) + " dirty " +
                     std::to_string(r.dirty));
        t_jbox *preset = make_preset(box_dictionary({{"embed", std::to_string(r.embed)},
                                                     {"dirty", std::to_string(r.dirty)}}));
        send(preset, "store", {n(1)});
        // The first store gives "clear" a filled slot to work on, but with both settings on it
        // marks the patcher itself. Resetting the mark here ties the result to the row's own
        // message.
        jpatcher_set_dirty(p.patcher(), 0);
        send(preset, r.selector, {n(1)});
        EXPECT_EQ(jpatcher_get_dirty(p.patcher()) != 0, r.marked);
        // Each row makes a fresh box with its own settings, so the old one is removed before the
        // next.
        object_free(preset);
    }
}

}
