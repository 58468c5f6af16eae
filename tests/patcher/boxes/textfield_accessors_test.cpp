/*
 * Checks the typed accessors of a text field: flags, owner, placeholder text, colours and margins,
 * including what they return for null arguments. The fixture makes one box in a patcher with an
 * open view and takes the field from it, and the tests then call the accessors on that field.
 * Where it matters, a value is also read by attribute name or looked for in a view's record, which
 * shows that the accessors go through the attribute system.
 */
#include "zov/jtextfield_api.h"

#include "support/patcher_fixture.h"
#include "zov/attr.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using zov_test::box_dictionary;
using zov_test::patcher_fixture;

class textfield_accessors_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        zov_test::test_box_class("textfieldaccess", JBOX_TEXTFIELD | JBOX_FONTATTR);
        box = p.make("textfieldaccess", box_dictionary({{"text", "abc"}, {"patching_rect", "0 0 200 20"}}));
        ASSERT_NE(box, nullptr);
        // Read straight from the box instead of being asked for. That works because the open view
        // makes the box create its field at once.
        field = box->b_textfield;
        ASSERT_NE(field, nullptr);
    }

    patcher_fixture p{1};
    t_jbox *box = nullptr;
    t_object *field = nullptr;
};

// The accessors in the table share these two signatures, so one loop can run them all. name must
// be the exact attribute name, since the loop also reads the value through it.
struct flag_row {
    const char *name;
    char (*get)(t_object *);
    t_zov_err (*set)(t_object *, char);
    char initial;
};

const flag_row kFlags[] = {
    {"editonclick", textfield_get_editonclick, textfield_set_editonclick, 1},
    {"selectallonedit", textfield_get_selectallonedit, textfield_set_selectallonedit, 1},
    {"noactivate", textfield_get_noactivate, textfield_set_noactivate, 0},
    {"readonly", textfield_get_readonly, textfield_set_readonly, 0},
    {"wordwrap", textfield_get_wordwrap, textfield_set_wordwrap, 1},
    {"useellipsis", textfield_get_useellipsis, textfield_set_useellipsis, 0},
    {"autoscroll", textfield_get_autoscroll, textfield_set_autoscroll, 0},
    {"wantsreturn", textfield_get_wantsreturn, textfield_set_wantsreturn, 1},
    {"wantstab", textfield_get_wantstab, textfield_set_wantstab, 0},
    {"underline", textfield_get_underline, textfield_set_underline, 0},
    {"justification", textfield_get_justification, textfield_set_justification, 1},
    {"autofixwidth", textfield_get_autofixwidth, textfield_set_autofixwidth, 0},
};

TEST_F(textfield_accessors_test, each_flag_starts_at_its_default_and_is_written_through_its_attribute)
{
    for (const flag_row &row : kFlags) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.get(field), row.initial);
        // Picks the opposite of the default, 1 to 0 or 0 to 1, so the write has to change
        // something in every row. For justification it clears the default of 1.
        const char flipped = row.initial ? 0 : 1;
        EXPECT_EQ(row.set(field, flipped), ERR_NONE);
        EXPECT_EQ(row.get(field), flipped);
        // Reading by name shows that the accessor and the attribute share one value, not two
        // copies that could drift apart.
        EXPECT_EQ(object_attr_getchar(field, gensym(row.name)), flipped);
        // A getter has no way to report an error, so a null field reads the same as a flag that is
        // off. The setter does report it.
        EXPECT_EQ(row.get(nullptr), 0);
        EXPECT_EQ(row.set(nullptr, 1), ERR_FAILED);
    }
}

TEST_F(textfield_accessors_test, the_owner_and_the_placeholder_text)
{
    EXPECT_EQ(textfield_get_owner(field), &box->b_ob);
    EXPECT_EQ(textfield_get_owner(nullptr), nullptr);
    EXPECT_EQ(textfield_get_emptytext(field), gensym(""));
    EXPECT_EQ(textfield_set_emptytext(field, gensym("type here")), ERR_NONE);
    // gensym gives the same symbol for the same text, so comparing pointers is enough to compare
    // the words.
    EXPECT_EQ(textfield_get_emptytext(field), gensym("type here"));
    EXPECT_EQ(textfield_get_emptytext(nullptr), nullptr);
    EXPECT_EQ(textfield_set_emptytext(nullptr, gensym("x")), ERR_FAILED);
}

TEST_F(textfield_accessors_test, the_text_colour_reads_four_values_and_bgcolor_is_no_attribute)
{
    // The 9s differ from the expected 0, 0 and 1, so the checks below prove that the read filled
    // the record.
    t_jrgba c{9, 9, 9, 9};
    ASSERT_EQ(textfield_get_textcolor(field, &c), ERR_NONE);
    EXPECT_EQ(c.red, 0);
    EXPECT_EQ(c.blue, 0);
    EXPECT_EQ(c.alpha, 1);
    const t_jrgba red{1, 0, 0, 0.5};
    EXPECT_EQ(textfield_set_textcolor(field, &red), ERR_NONE);
    ASSERT_EQ(textfield_get_textcolor(field, &c), ERR_NONE);
    EXPECT_EQ(c.red, 1);
    EXPECT_EQ(c.alpha, 0.5);

    // A null output or a null field gives -1 for the colours, whereas the flag and margin
    // accessors answer a null field with ERR_FAILED. Callers cannot test for one shared code.
    EXPECT_EQ(textfield_get_textcolor(field, nullptr), -1);
    EXPECT_EQ(textfield_set_textcolor(nullptr, &red), -1);

    // The field has no background colour: the attribute error, output kept.
    t_jrgba kept{0.25, 0.25, 0.25, 0.25};
    EXPECT_EQ(textfield_get_bgcolor(field, &kept), ERR_FAILED);
    EXPECT_EQ(kept.red, 0.25);
    EXPECT_EQ(textfield_set_bgcolor(field, &red), ERR_FAILED);
    // A null field gives the same -1 as in textfield_set_textcolor, even for an attribute the
    // field lacks.
    EXPECT_EQ(textfield_set_bgcolor(nullptr, &red), -1);
}

TEST_F(textfield_accessors_test, margins_fill_only_the_outputs_given)
{
    double left = 0, top = 0, right = 0, bottom = 0;
    ASSERT_EQ(textfield_get_textmargins(field, &left, &top, &right, &bottom), ERR_NONE);
    EXPECT_EQ(left, 4);
    EXPECT_EQ(top, 3);
    EXPECT_EQ(right, 4);
    EXPECT_EQ(bottom, 3);

    // Four different values, so a mix-up of sides would show: the third, 5, must come back as the
    // right margin while the null outputs are skipped.
    EXPECT_EQ(textfield_set_textmargins(field, 1, 2, 5, 6), ERR_NONE);
    double only_right = -1;
    EXPECT_EQ(textfield_get_textmargins(field, nullptr, nullptr, &only_right, nullptr), ERR_NONE);
    EXPECT_EQ(only_right, 5);

    // With a null field the output keeps its -1, so a caller that ignores the error goes on with
    // its own starting value.
    double kept = -1;
    EXPECT_EQ(textfield_get_textmargins(nullptr, &kept, nullptr, nullptr, nullptr), ERR_FAILED);
    EXPECT_EQ(kept, -1);
    EXPECT_EQ(textfield_set_textmargins(nullptr, 1, 2, 3, 4), ERR_FAILED);
}

TEST_F(textfield_accessors_test, a_setter_runs_the_fields_own_notification)
{
    // The view has to be added before the setters run, because it can only record words that are
    // sent while it is there.
    zov_test::recording_view *v = p.add_view();
    const t_jrgba blue{0, 0, 1, 1};
    ASSERT_EQ(textfield_set_textcolor(field, &blue), ERR_NONE);
    ASSERT_EQ(textfield_set_readonly(field, 1), ERR_NONE);
    // The words are searched for instead of being compared as a list, so other notifications may
    // come between them.
    EXPECT_NE(std::find(v->words->begin(), v->words->end(), "textcolor"), v->words->end());
    EXPECT_NE(std::find(v->words->begin(), v->words->end(), "readonly"), v->words->end());
}

}
