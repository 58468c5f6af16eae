// What the inspector answers for its cells and how its edits change the
// inspected objects.
#include "tests/ui/inspector/gui/inspector_fixture.h"
#include "core/object/messages/dispatch.h"
#include "zov/attr_args.h"
#include "zov/hashtab.h"
#include "zov/jcolor.h"
#include "zov/jdataview.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

class inspector_cells_test : public inspector_fixture {
protected:
    // Gives null when the inspector has no row under that name, which the rename and delete tests
    // use to check that a row is gone.
    t_attreditor *row(t_jinspector *x, const char *name)
    {
        void *found = nullptr;
        hashtab_lookup(x->rows, sym(name), &found);
        return static_cast<t_attreditor *>(found);
    }
    // The buffer is filled with 'x' so that the text and its terminator must both come from the
    // inspector. The limit passed on counts the terminator, and the buffer has one byte more than
    // that.
    std::string text(t_jinspector *x, const char *col, const char *name, long maxlen = 256)
    {
        std::vector<char> buffer(static_cast<size_t>(maxlen) + 1, 'x');
        object_method(x, sym("getcelltext"), sym(col), row(x, name), buffer.data(), reinterpret_cast<void *>(maxlen));
        return buffer.data();
    }
    // Hangs a "style" attribute on the attribute itself, not on the object. The tests do this
    // before the row is created, either by inspect or by an attr_added message.
    void style(t_object *o, const char *attr, const char *value)
    {
        t_atom a;
        atom_setsym(&a, sym(value));
        object_attr_addattr_atoms(o, sym(attr), "style", sym("symbol"), 0, 1, &a);
    }
};

// Style decides before type: "onoff" on a long gives kind 1, while a long without a style gives
// kind 2 with options 512. The name can matter too, since "fontsize" with an "enum" style gets
// kind 2 where other "enum" attributes get 5. Disabling an attribute keeps its kind and adds 4096
// to the options, so "offchoice" has 8 + 4096 where "choice" has 8.
TEST_F(inspector_cells_test, the_value_editor_follows_the_style_then_the_type)
{
    t_object *o = new_inspected("cellone");
    made.push_back(o);
    const struct {
        const char *name, *type, *style;
        long flags;
        bool disabled;
        long kind, options;
    } cases[] = {
        {"colour", "float64", "rgba", 0, false, 4, 0},
        {"toggle", "long", "onoff", 0, false, 1, 0},
        {"choice", "symbol", "enum", 0, false, 5, 8},
        {"offchoice", "symbol", "enum", 0, true, 5, 8 + 4096},
        {"pick", "long", "enumindex", 0, false, 5, 9},
        {"fontsize", "float64", "enum", 0, false, 2, 2048},
        {"sample", "symbol", "fileclear", 0, false, 2, 65545},
        {"folder", "symbol", "filefolder", 0, false, 2, 25},
        {"notes", "symbol", "text_large", 0, false, 2, 72},
        {"when", "symbol", "time", 0, false, 2, 128},
        {"look", "symbol", "style", 0, false, 5, 72},
        {"link", "symbol", "paramconnect", 0, false, 5, 776},
        {"count", "long", nullptr, 0, false, 2, 512},
        {"amount", "float64", nullptr, 0, false, 2, 256},
        {"words", "symbol", nullptr, 0, false, 2, 0},
        {"fixedtoggle", "long", "onoff", ATTR_FLAG_NO_USER_SET, false, 1, 4096},
        {"fixedcount", "long", nullptr, ATTR_FLAG_NO_USER_SET, false, 2, 4096},
        {"fixedplain", "long", nullptr, ATTR_FLAG_NO_USER_SET, false, 0, 4096},
    };
    // One object carries all the cases, so their names have to differ. Everything is set up before
    // inspect, so the rows are made from finished attributes.
    for (const auto &c : cases) {
        object_addattr_parse(o, c.name, sym(c.type), c.flags, "0");
        if (c.style)
            style(o, c.name, c.style);
        if (c.disabled)
            object_attr_setdisabled(o, sym(c.name), 1);
    }
    // Sets "fixedcount" apart from "fixedplain": both are long attributes the user may not set,
    // but the one marked "instanceattr" keeps editor kind 2, while the other falls to kind 0.
    t_atom one;
    atom_setlong(&one, 1);
    object_attr_addattr_atoms(o, sym("fixedcount"), "instanceattr", sym("long"), 0, 1, &one);
    t_jinspector *x = inspect({o});
    ASSERT_NE(x, nullptr);
    for (const auto &c : cases) {
        t_attreditor *r = row(x, c.name);
        ASSERT_NE(r, nullptr) << c.name;
        long options = 0;
        EXPECT_EQ(jinspector_editorchoice(r, &options), c.kind) << c.name;
        EXPECT_EQ(options, c.options) << c.name;
    }
    // For file styles the row also holds the style's own symbol, so "fileclear" and "filefolder"
    // can be told apart beyond their shared editor kind 2.
    EXPECT_EQ(row(x, "sample")->fileeditortype, sym("fileclear"));
    EXPECT_EQ(row(x, "folder")->fileeditortype, sym("filefolder"));
}

// The "attrname" column shows the attribute's real name and the "name" column its label, so "size"
// reads "Box Size" in the second. A name that starts with an underscore is shown as "(hidden)".
TEST_F(inspector_cells_test, cell_texts_show_names_labels_frozen_values_and_fit_the_buffer)
{
    t_object *o = object("celltwo", {{"_secret", nullptr, 0, nullptr, 1}, {"size", nullptr, 0, "Box Size", 1}});
    object_attr_setparse(o, sym("size"), "1234567");
    t_jinspector *x = inspect({o});
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(text(x, "attrname", "_secret"), "(hidden)");
    EXPECT_EQ(text(x, "attrname", "size"), "size");
    EXPECT_EQ(text(x, "name", "size"), "Box Size");
    EXPECT_EQ(text(x, "value", "size"), "1234567");
    // A limit of 4 leaves room for three characters and the terminator, so "1234567" is cut to
    // "123".
    EXPECT_EQ(text(x, "value", "size", 4), "123");

    // The order matters: the freeze captures 1234567, and the later change to 9 touches only the
    // live value. The label then shows the captured value in braces, not the 9.
    object_attr_freeze(o, sym("size"), 1);
    object_attr_setparse(o, sym("size"), "9");
    EXPECT_EQ(text(x, "name", "size"), "Box Size {1234567}");
    // The name cell of a frozen attribute takes its colour from the named colour "iceice". The
    // expected channels are looked up rather than written out, so the check follows a change to
    // that colour.
    t_jrgba frozen{}, ice{};
    object_method(x, sym("name_textcolor"), sym("name"), row(x, "size"), &frozen);
    jcolor_getcolor(sym("iceice"), &ice, nullptr);
    EXPECT_EQ(std::vector<double>({frozen.red, frozen.green, frozen.blue, frozen.alpha}),
              std::vector<double>({ice.red, ice.green, ice.blue, ice.alpha}));
}

TEST_F(inspector_cells_test, a_rename_keeps_value_and_row_and_refuses_a_name_in_use)
{
    t_object *o = object("cellthree", {{"alpha", nullptr, 0, nullptr, 1}, {"beta", nullptr, 0, nullptr, 1}});
    object_attr_setlong(o, sym("alpha"), 7);
    object_attr_setlong(o, sym("beta"), 3);
    t_jinspector *x = inspect({o});
    ASSERT_NE(x, nullptr);
    // Held across both renames, because the test is about this very row: a refused rename must
    // leave it under its old key, and an accepted one must move the same row to the new key rather
    // than make another.
    t_attreditor *alpha = row(x, "alpha");
    t_atom a;
    atom_setsym(&a, sym("beta"));
    // "beta" already exists on the object, so nothing may change: both attributes keep their
    // values, 7 and 3. The 1 is the number of atoms, cast to pointer width for object_method.
    object_method(x, sym("name_setvalue"), sym("name"), alpha, reinterpret_cast<void *>(1L), &a);
    EXPECT_EQ(row(x, "alpha"), alpha) << "refused: the row stays";
    EXPECT_NE(row(x, "beta"), alpha);
    EXPECT_EQ(object_attr_getlong(o, sym("alpha")), 7);
    EXPECT_EQ(object_attr_getlong(o, sym("beta")), 3);

    // "gamma" is free, so the rename goes through. The row is found under the new key with its
    // name updated, the value 7 moves along, and "alpha" is gone from both the rows and the
    // object.
    atom_setsym(&a, sym("gamma"));
    object_method(x, sym("name_setvalue"), sym("name"), alpha, reinterpret_cast<void *>(1L), &a);
    EXPECT_EQ(row(x, "gamma"), alpha);
    EXPECT_EQ(row(x, "alpha"), nullptr);
    EXPECT_EQ(alpha->name, sym("gamma"));
    EXPECT_EQ(object_attr_getlong(o, sym("gamma")), 7);
    EXPECT_EQ(object_attr_get(o, sym("alpha")), nullptr);
}

TEST_F(inspector_cells_test, a_value_change_sets_every_object_and_keeps_the_first_value_once)
{
    const std::vector<attr_spec> specs = {{"level", nullptr, 0, nullptr, 1}};
    t_object *a = object("cellfour", specs);
    object_attr_setlong(a, sym("level"), 2);
    t_jinspector *one = inspect({a});
    ASSERT_NE(one, nullptr);
    t_attreditor *r = row(one, "level");
    t_atom v;
    // Two complete edits, each between a begin and an end message, with the changing flag up only
    // in between. The value goes 2, 5, 6, but the revert value is stored at the first edit only,
    // so it stays 2 and is not overwritten with 5.
    for (long value : {5L, 6L}) {
        object_method(one, sym("value_beginchange"), sym("value"), r);
        EXPECT_EQ(one->changing, 1);
        atom_setlong(&v, value);
        object_method(one, sym("value_setvalue"), sym("value"), r, reinterpret_cast<void *>(1L), &v);
        object_method(one, sym("value_endchange"), sym("value"), r);
        EXPECT_EQ(one->changing, 0);
    }
    EXPECT_EQ(object_attr_getlong(a, sym("level")), 6);
    ASSERT_EQ(r->revertcount, 1);
    EXPECT_EQ(atom_getlong(r->revert), 2) << "the value before the first change";

    // With two objects behind one inspector, they share a single row, so one message sets both to
    // 9. It is sent without the begin and end messages, which shows that the value is applied
    // without them.
    t_object *b = object("cellfour", specs);
    t_object *c = object("cellfour", specs);
    t_jinspector *two = inspect({b, c});
    ASSERT_NE(two, nullptr);
    atom_setlong(&v, 9);
    object_method(two, sym("value_setvalue"), sym("value"), row(two, "level"), reinterpret_cast<void *>(1L), &v);
    EXPECT_EQ(object_attr_getlong(b, sym("level")), 9);
    EXPECT_EQ(object_attr_getlong(c, sym("level")), 9);
}

TEST_F(inspector_cells_test, added_and_deleted_attributes_come_and_go_as_rows)
{
    t_object *o = object("cellfive", {{"size", nullptr, 0, nullptr, 1}});
    t_jinspector *x = inspect({o});
    ASSERT_NE(x, nullptr);
    // The attribute has to be on the object before the message is sent, because the message
    // carries only its name.
    object_addattr_parse(o, "extra", sym("long"), 0, "0");
    object_method(x, sym("attr_added"), sym("extra"));
    ASSERT_NE(row(x, "extra"), nullptr);
    EXPECT_EQ(row(x, "extra")->shown, 1);
    // The attribute itself is still on the object at this point; the message alone takes the row
    // away.
    object_method(x, sym("attr_deleted"), sym("extra"));
    EXPECT_EQ(row(x, "extra"), nullptr);

    // No selection is answered with -1 in the pointer, not with null, so a caller that tests only
    // for null would go on to use an invalid address.
    t_attreditor *selected = nullptr;
    object_method(x, sym("getselected"), &selected);
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(selected), -1) << "nothing selected";
}

// The current item is a position counted from 0. "round" is second in "square round flat" and
// gives 1; with "enumindex" the value 2 already is the position; "missing" is not in the list and
// gives -1. "fontsize" is matched by number, so "12." finds the 12 in "10 12 14" at position 1.
TEST_F(inspector_cells_test, menus_list_the_enumerated_values_with_the_current_item)
{
    t_object *o = new_inspected("cellsix");
    made.push_back(o);
    const struct {
        const char *name, *type, *style, *value;
        long current;
    } cases[] = {
        {"shape", "symbol", "enum", "round", 1},
        {"pick", "long", "enumindex", "2", 2},
        {"other", "symbol", "enum", "missing", -1},
        {"fontsize", "float64", "enum", "12.", 1},
    };
    for (const auto &c : cases) {
        object_addattr_parse(o, c.name, sym(c.type), 0, c.value);
        style(o, c.name, c.style);
        object_attr_addattr_parse(o, sym(c.name), "enumvals", sym("atom"), 0,
                                  !std::strcmp(c.name, "fontsize") ? "10 12 14" : "square round flat");
    }
    t_jinspector *x = inspect({o});
    ASSERT_NE(x, nullptr);
    for (const auto &c : cases) {
        t_atom items[8];
        // The count works both ways: it goes in as the room in items, 8, and comes back as the
        // number filled, 3. The current item starts at -2, so the -1 expected for "missing" cannot
        // be a leftover.
        long count = 8, current = -2;
        char *enabled = nullptr;
        object_method(x, sym("getcellmenu"), sym("value"), row(x, c.name), &count, items, &enabled, &current);
        EXPECT_EQ(count, 3) << c.name;
        EXPECT_EQ(current, c.current) << c.name;
        EXPECT_EQ(enabled, nullptr) << c.name;
    }
    long count = 0;
    unsigned int *types = nullptr;
    char alloc = 0;
    // This attribute joins after the inspector was opened, so its row exists only once attr_added
    // is sent. The style is set before that message.
    object_addattr_parse(o, "folder", sym("symbol"), 0, "none");
    style(o, "folder", "filefolder");
    object_method(x, sym("attr_added"), sym("folder"));
    long options = 0;
    jinspector_editorchoice(row(x, "folder"), &options);
    object_method(x, sym("getcellfiletypes"), sym("value"), row(x, "folder"), &count, &types, &alloc);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(types[0], 0x666f6c64u);
    // A set flag means the type list was allocated for the caller, who then has to free it, as the
    // next step does.
    EXPECT_EQ(alloc, 1);
    sysmem_freeptr(types);
}

// Freezing stores 5 and the object then moves on to 9. The default tool is tried first, while 9 is
// still there to show that it did nothing; the frozen tool then brings 5 back. The changing flag
// must be down again afterwards, so the tool leaves no edit open.
TEST_F(inspector_cells_test, the_frozen_tool_puts_the_frozen_value_back_and_the_default_tool_needs_a_default)
{
    t_object *o = object("cellseven", {{"level", nullptr, 0, nullptr, 1}});
    object_attr_setlong(o, sym("level"), 5);
    object_attr_freeze(o, sym("level"), 1);
    object_attr_setlong(o, sym("level"), 9);
    t_jinspector *x = inspect({o});
    ASSERT_NE(x, nullptr);
    jinspector_tool_default(x, row(x, "level"));
    EXPECT_EQ(object_attr_getlong(o, sym("level")), 9) << "no class default, no style: nothing";
    jinspector_tool_settofrozenvalue(x, row(x, "level"));
    EXPECT_EQ(object_attr_getlong(o, sym("level")), 5);
    EXPECT_EQ(x->changing, 0);
}

TEST_F(inspector_cells_test, a_copied_value_pastes_onto_the_same_attribute_of_other_objects)
{
    const std::vector<attr_spec> specs = {{"level", nullptr, 0, nullptr, 1}};
    t_object *source = object("celleight", specs);
    object_attr_setlong(source, sym("level"), 7);
    t_jinspector *x = inspect({source});
    ASSERT_NE(x, nullptr);
    // The copy is a dictionary with a nested "attributes" dictionary, in which the value stands
    // under the attribute's name. Here that is "level" with the single atom 7.
    t_dictionary *copied = jinspector_copydictionary(row(x, "level"));
    ASSERT_NE(copied, nullptr);
    t_dictionary *attributes = nullptr;
    ASSERT_EQ(dictionary_getdictionary(copied, sym("attributes"), reinterpret_cast<t_object **>(&attributes)),
              ERR_NONE);
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(attributes, sym("level"), &ac, &av), ERR_NONE);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(atom_getlong(av), 7);

    t_object *a = object("celleight", specs);
    t_object *b = object("celleight", specs);
    t_object *both[] = {a, b};
    t_objectlist *targets = objectlist_new(2, both);
    // Takes the nested dictionary, not the whole copy, and sets the value on both listed objects,
    // which had no part in the copying.
    objectlist_apply(targets, sym("level"), attributes);
    EXPECT_EQ(object_attr_getlong(a, sym("level")), 7);
    EXPECT_EQ(object_attr_getlong(b, sym("level")), 7);
    objectlist_free(targets);
    // Freed last, because attributes belongs to this dictionary and is still read by
    // objectlist_apply. For the same reason it is not freed on its own.
    object_free(copied);
}

}
