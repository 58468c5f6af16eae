// The inspector's further cell answers: reference clues of cells and column
// headers, units, file kinds a file cell accepts, and the rows' box question.
#include "tests/ui/inspector/gui/inspector_fixture.h"

#include "core/object/messages/dispatch.h"
#include "core/path/files/fileformat.h"
#include "database/help_open.h"
#include "database/refpage.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/hashtab.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zov_test;

class inspector_clues_test : public inspector_fixture {
protected:
    // Rows are keyed by the attribute's symbol; a name without a row gives null.
    t_attreditor *row(t_jinspector *x, const char *name)
    {
        void *found = nullptr;
        hashtab_lookup(x->rows, sym(name), &found);
        return static_cast<t_attreditor *>(found);
    }
    void style(t_object *o, const char *attr, const char *value)
    {
        t_atom a;
        atom_setsym(&a, sym(value));
        object_attr_addattr_atoms(o, sym(attr), "style", sym("symbol"), 0, 1, &a);
    }
};

// Holds copies of the texts, so a clue can be compared after the inspector has moved on to another
// one.
struct clue {
    std::string headline, text;
    char ismessage;
};

clue cell_clue(t_jinspector *x, const char *col, t_attreditor *r)
{
    // The flag starts at -1, which neither expected answer uses, so a cell that does not reply
    // cannot pass for one that says 0. Texts left null become empty strings.
    char *headline = nullptr, *text = nullptr, ismessage = -1, textflag = 0;
    object_method(x, sym("cell_clue"), sym(col), r, &headline, &text, &ismessage, &textflag);
    // The texts stay the inspector's: the grid frees nothing it is shown.
    return clue{headline ? headline : "", text ? text : "", ismessage};
}

TEST_F(inspector_clues_test, a_cell_clue_is_the_reference_description_or_a_lookup)
{
    t_object *o = object("clueone", {{"alpha", nullptr, 0, "Alpha", 1}, {"beta", nullptr, 0, nullptr, 1}});
    // Builds the nesting the clue is looked up in: the class info holds "attributes", that holds
    // "alpha", and that holds the "description". Appending hands each inner dictionary to its
    // parent, so they are not freed here. "beta" is left out on purpose, to reach the case without
    // a description.
    t_dictionary *info = dictionary_new(), *attrs = dictionary_new(), *alpha = dictionary_new();
    dictionary_appendsym(alpha, sym("description"), sym("How much alpha"));
    dictionary_appenddictionary(attrs, sym("alpha"), reinterpret_cast<t_object *>(alpha));
    dictionary_appenddictionary(info, sym("attributes"), reinterpret_cast<t_object *>(attrs));
    object_refpage_register_class_info(nullptr, sym("clueone"), info);
    t_jinspector *x = inspect({o});
    ASSERT_NE(x, nullptr);
    // Passed through str_tr as well, so the comparison holds in whatever language the texts are
    // shown.
    const std::string fallback = str_tr("No reference description available");
    const struct {
        const char *attr;
        char lookup;
        // A description wins whatever the lookup setting is, and the headline is then the label
        // "Alpha". Without one, the setting decides: at 0 the clue is the attribute's name with
        // the fallback text, and at 1 it is the pair "inspector" and "beta" with the message flag
        // set, a key to look up rather than text to show.
        clue want;
    } cases[] = {
        {"alpha", 0, {"Alpha", "How much alpha", 0}},
        {"alpha", 1, {"Alpha", "How much alpha", 0}},
        {"beta", 0, {"beta", fallback, 0}},
        {"beta", 1, {"inspector", "beta", 1}},
    };
    for (const auto &c : cases) {
        // Set on the open inspector between questions, so the setting takes effect on the next
        // clue without inspecting again.
        x->cluelookupattr = c.lookup;
        const clue got = cell_clue(x, "name", row(x, c.attr));
        EXPECT_EQ(got.headline, c.want.headline) << c.attr << " " << int(c.lookup);
        EXPECT_EQ(got.text, c.want.text) << c.attr << " " << int(c.lookup);
        EXPECT_EQ(got.ismessage, c.want.ismessage) << c.attr << " " << int(c.lookup);
    }
    // Replaces the registered info with null, so the description does not stay behind for the
    // class name after this test.
    object_refpage_register_class_info(nullptr, sym("clueone"), nullptr);
}

// Headers answer with the same kind of lookup pair as "beta" above: the headline "inspector" and a
// key made of the column's name plus "header", so "value" gives "valueheader". The flag starts at
// 0, so the 1 has to come from the inspector.
TEST_F(inspector_clues_test, column_headers_name_their_clue_keys)
{
    t_jinspector *x = inspect({object("cluetwo", {{"alpha", nullptr, 0, nullptr, 1}})});
    ASSERT_NE(x, nullptr);
    for (const auto &[col, key] : std::vector<std::pair<const char *, const char *>>{
             {"attrname", "attrnameheader"}, {"name", "nameheader"}, {"value", "valueheader"}}) {
        char *headline = nullptr, *text = nullptr, ismessage = 0;
        object_method(x, sym("columnheaderclue"), jdataview_getnamedcolumn(x->dv, sym(col)), nullptr, &headline,
                      &text, &ismessage);
        EXPECT_STREQ(headline, "inspector") << col;
        EXPECT_STREQ(text, key) << col;
        EXPECT_EQ(ismessage, 1) << col;
    }
}

TEST_F(inspector_clues_test, file_cells_take_the_types_of_their_file_kind)
{
    // Two additions under the same kind add up, so "sound" is offered two types. "nokindfile" is
    // never added, which makes "other" the case with nothing to offer.
    filekind_add(sym("cluesoundfile"), sym(".wav"), sym("WAVE"));
    filekind_add(sym("cluesoundfile"), sym(".aif"), sym("AIFF"));
    t_object *o = object("cluethree", {{"sound", nullptr, 0, nullptr, 1}, {"other", nullptr, 0, nullptr, 1}});
    style(o, "sound", "cluesoundfile");
    style(o, "other", "nokindfile");
    t_jinspector *x = inspect({o});
    ASSERT_NE(x, nullptr);
    const struct {
        const char *attr;
        long count;
    } cases[] = {{"sound", 2}, {"other", 0}};
    for (const auto &c : cases) {
        t_attreditor *r = row(x, c.attr);
        long options = 0;
        jinspector_editorchoice(r, &options);
        // Both rows get the same options, so a file style is treated as one even when no types are
        // known for it.
        EXPECT_EQ(options, 25) << c.attr;
        // Starts at -1 so that the 0 expected for "other" must be written by the inspector.
        long count = -1;
        unsigned int *types = nullptr;
        char alloc = 0;
        object_method(x, sym("getcellfiletypes"), sym("value"), r, &count, &types, &alloc);
        EXPECT_EQ(count, c.count) << c.attr;
        // The flag goes with the list: with no types nothing is allocated, and the caller frees
        // only when it is set.
        EXPECT_EQ(alloc != 0, c.count != 0) << c.attr;
        if (alloc)
            sysmem_freeptr(types);
    }
}

TEST_F(inspector_clues_test, units_come_from_the_attribute_and_rows_of_plain_objects_set_no_box_attribute)
{
    t_object *o = object("cluefour", {{"delay", nullptr, 0, nullptr, 1}});
    // Two units rather than one, so that the check on the second atom shows the whole list comes
    // back in its order.
    t_atom units[2];
    atom_setsym(units, sym("ms"));
    atom_setsym(units + 1, sym("ticks"));
    object_attr_addattr_atoms(o, sym("delay"), "units", sym("symbol"), 0, 2, units);
    t_jinspector *x = inspect({o});
    ASSERT_NE(x, nullptr);
    long ac = 0;
    t_atom *av = nullptr;
    object_method(x, sym("getcellunitsyms"), sym("value"), row(x, "delay"), &ac, &av);
    ASSERT_EQ(ac, 2);
    EXPECT_EQ(atom_getsym(av + 1), sym("ticks"));
    // The atoms were handed to the caller, so they are freed before av is used again. The next
    // question goes to the "name" column, which answers with a count of 0, and av is not read
    // after it.
    sysmem_freeptr(av);
    object_method(x, sym("getcellunitsyms"), sym("name"), row(x, "delay"), &ac, &av);
    EXPECT_EQ(ac, 0) << "only the value column";
    long flag = -1;
    // Sent to the row itself, not to the inspector. The flag starts at -1, so the 0 for an object
    // that is not a box is a real answer.
    object_method(row(x, "delay"), sym("sendboxattr"), &flag);
    EXPECT_EQ(flag, 0);
}

TEST_F(inspector_clues_test, a_plain_colour_cell_holds_the_colour)
{
    t_object *o = object("cluefive", {});
    object_addattr_parse(o, "tint", sym("float64"), 0, "0.25 0.5 0.75 1.");
    style(o, "tint", "rgba");
    t_jinspector *x = inspect({o});
    ASSERT_NE(x, nullptr);
    t_atom values[8];
    // Goes in as the room in values, 8, and comes back as the number of channels, 4. The third
    // one, at index 2, is the 0.75 from the text given above.
    long ac = 8;
    object_method(x, sym("getcellvalue"), sym("value"), row(x, "tint"), &ac, values);
    ASSERT_EQ(ac, 4);
    EXPECT_DOUBLE_EQ(atom_getfloat(values + 2), 0.75);
}

}
