// The web-view box of the build without a browser engine: a "veza" box from
// a saved patcher keeps its place and size, says once that it cannot run,
// ignores what it is sent and draws a grey panel with a centred notice; the
// engine's quit and settings calls answer as if no browser ran.
#include "ui/webview/none/cweb.h"

#include "tests/graphics/draw/draw_fixture.h"
#include "tests/graphics/draw/golden_compare.h"
#include "support/canvas_view.h"
#include "support/console_capture.h"
#include "support/patcher_fixture.h"
#include "support/port_recorder.h"
#include "web/zov_cef_startup.h"
#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jgraphics.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/attr.h"
#include "zov/class.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using zov_test::box_dictionary;

// Compared with the console text in full, so any change of wording in the box has to be made here
// too.
const char *const k_error = "This version of Zov does not support veza";

// Gives the tests a patcher to put boxes in and a way to make them. The caller owns each box and
// frees it.
class cweb_test : public zov_test::draw_test {
protected:
    void SetUp() override { cweb_initclass(); }
    zov_test::patcher_fixture p{1};

    // A box as a patcher file makes it: its dictionary names the patcher.
    t_jbox *veza(const char *rect)
    {
        // A null rectangle leaves the key out of the dictionary altogether.
        t_dictionary *d = rect ? box_dictionary({{"patching_rect", rect}}) : box_dictionary({});
        // The patcher goes in as a reference, so freeing the dictionary below does not free it; a
        // test that makes two boxes uses the same patcher again for the second.
        dictionary_appendobject_flags(d, gensym("#P"), p.patcher(), CONTAINER_FLAG_REF);
        t_atom a;
        atom_setobj(&a, d);
        auto *b = static_cast<t_jbox *>(object_new_typed(_sym_box, gensym("veza"), 1, &a));
        // The dictionary is needed only while the box is being made.
        object_free(d);
        return b;
    }
};

// The two rectangles come from different places: the saved one is read from the finished box, the
// default one from the class's attribute, without making a box.
TEST_F(cweb_test, a_saved_box_keeps_its_rectangle_and_a_new_one_is_320_by_240)
{
    t_jbox *b = veza("15 25 200 90");
    ASSERT_NE(b, nullptr);
    // Starts zeroed, so the values checked below can come only from the call.
    t_rect rect{};
    ASSERT_EQ(jbox_get_patching_rect(&b->b_ob, &rect), ERR_NONE);
    EXPECT_EQ(rect.x, 15);
    EXPECT_EQ(rect.y, 25);
    EXPECT_EQ(rect.width, 200);
    EXPECT_EQ(rect.height, 90);
    EXPECT_EQ(outlet_count(b), 1);
    // A box placed new takes the class's default rectangle.
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(class_attr_attr_getvalueof(object_class(b), _sym_patching_rect, gensym("default"), &ac, &av), 0);
    ASSERT_EQ(ac, 4);
    const double expected[] = {0, 0, 320, 240};
    for (long i = 0; i < ac; ++i)
        EXPECT_EQ(atom_getfloat(av + i), expected[i]) << i;
    // The getter allocated the atoms, so they are freed here.
    sysmem_freeptr(av);
    object_free(b);
}

TEST_F(cweb_test, each_box_reports_once_and_ignores_every_message)
{
    // Capturing starts before the boxes are made, because the notice is posted while a box is
    // being created.
    zov_test::console_capture console;
    t_jbox *first = veza("0 0 100 50");
    t_jbox *second = veza("0 60 100 50");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const std::vector<zov_test::console_row> rows = console.rows();
    ASSERT_EQ(rows.size(), 2u) << ::testing::PrintToString(rows);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].kind, 1);
        EXPECT_EQ(rows[i].text, k_error);
        // Each row has to name its own box, in the order the boxes were made, so a notice posted
        // once for the whole class would fail here.
        EXPECT_EQ(rows[i].object, i == 0 ? static_cast<void *>(first) : static_cast<void *>(second));
    }
    // Drops the two notices, so that the check after the loop sees only what the messages cause.
    console.clear();
    t_atom a;
    atom_setsym(&a, gensym("https://example.invalid/"));
    // The names are a mixture, and all are sent with the same single symbol as argument; a box
    // that did not accept one of them would show up as console text.
    for (const char *message : {"url", "reload", "anything", "readfile"})
        object_method_typed(&first->b_ob, gensym(message), 1, &a, nullptr);
    EXPECT_TRUE(console.texts().empty()) << "messages pass without an error";
    object_free(first);
    object_free(second);
}

// What a patch cord brings: each kind of outlet, typed or not, and what it
// sends; none of it reaches the console.
TEST_F(cweb_test, values_through_a_patch_cord_pass_without_an_error)
{
    // The box is made before capturing starts, so its own notice is not mistaken for an error
    // caused by a cord.
    t_jbox *b = veza("0 0 100 50");
    ASSERT_NE(b, nullptr);
    zov_test::port_ob *sender = zov_test::port_new("sender", 0);
    zov_test::console_capture console;
    t_atom two[2];
    atom_setlong(two, 1);
    atom_setfloat(two + 1, 2.5);
    t_atom word;
    atom_setsym(&word, gensym("word"));
    // The first four rows send through an outlet its own type; the other six send every kind of
    // message through an untyped outlet.
    const struct {
        const char *outlet; // its type; null for an untyped outlet
        const char *sent;
    } rows[] = {
        {"bang", "bang"}, {"int", "int"},  {"float", "float"}, {"list", "list"},   {nullptr, "bang"},
        {nullptr, "int"}, {nullptr, "float"}, {nullptr, "list"}, {nullptr, "symbol"}, {nullptr, "anything"},
    };
    for (const auto &row : rows) {
        // Every row gets a new outlet, joined to the box just for its one message.
        void *out = outlet_new(sender, row.outlet);
        ASSERT_EQ(outlet_add(out, b), 0) << (row.outlet ? row.outlet : "untyped");
        const std::string sent = row.sent;
        if (sent == "bang")
            outlet_bang(out);
        else if (sent == "int")
            outlet_int(out, 3);
        else if (sent == "float")
            outlet_float(out, 0.5);
        else if (sent == "list")
            outlet_list(out, nullptr, 2, two);
        else if (sent == "symbol")
            outlet_anything(out, gensym("symbol"), 1, &word);
        else
            outlet_anything(out, gensym("url"), 2, two);
        EXPECT_TRUE(console.texts().empty()) << (row.outlet ? row.outlet : "untyped") << " outlet, " << sent << ": "
                                             << ::testing::PrintToString(console.texts());
        // Keeps a failing row from failing the rows after it as well.
        console.clear();
        // Unhooks the box from this outlet before the next row connects its own.
        outlet_rm(out, b);
    }
    object_free(sender);
    object_free(b);
}

TEST_F(cweb_test, a_box_without_its_dictionary_is_not_made)
{
    zov_test::console_capture console;
    // Calls the constructor directly with no arguments, so there is no dictionary to read. It has
    // to return null without posting the notice.
    EXPECT_EQ(cweb_new(gensym("veza"), 0, nullptr), nullptr);
    EXPECT_TRUE(console.texts().empty());
}

// The box paints onto a white canvas of its own size, so whatever it leaves untouched can be read
// as white.
TEST_F(cweb_test, the_box_draws_a_grey_panel_inset_by_a_pixel_with_the_notice_centred)
{
    const int w = 200, h = 80;
    t_jbox *b = veza("0 0 200 80");
    ASSERT_NE(b, nullptr);
    zov_test::canvas c(w, h);
    const t_jrgba white{1, 1, 1, 1};
    // Fills the whole canvas first; the rim checks below depend on this known background.
    jgraphics_set_source_jrgba(c.g, &white);
    jgraphics_rectangle(c.g, 0, 0, w, h);
    jgraphics_fill(c.g);
    zov_test::canvas_view *v = zov_test::canvas_view_new(c.g);
    object_method(&b->b_ob, gensym("paint"), v);
    // The one-pixel rim stays the background; inside, the grey (221).
    EXPECT_EQ(c.at(0, 0).getRed(), 255);
    // On a canvas of 200 by 80 the last pixel, at 199, 79, is rim, while 198, 78 is already panel.
    EXPECT_EQ(c.at(w - 1, h - 1).getRed(), 255);
    EXPECT_EQ(c.at(2, 2).getRed(), 221);
    EXPECT_EQ(c.at(w - 2, h - 2).getRed(), 221);
    // Dark text in the middle rows, none near the top and bottom.
    auto dark_in_rows = [&](int from, int to) {
        int n = 0;
        for (int y = from; y < to; ++y)
            for (int x = 0; x < w; ++x)
                n += c.at(x, y).getRed() < 100;
        // Neither the white of the rim (255) nor the grey of the panel (221) is below 100, so only
        // pixels of the text are counted.
        return n;
    };
    // With a height of 80 this looks at rows 32 to 47 for text; the two checks after it want none
    // in rows 0 to 23 and 56 to 79.
    EXPECT_GT(dark_in_rows(h / 2 - 8, h / 2 + 8), 0);
    EXPECT_EQ(dark_in_rows(0, h / 2 - 16), 0);
    EXPECT_EQ(dark_in_rows(h / 2 + 16, h), 0);
    zov_test::expect_matches_golden(c.surface->image, zov_test::source_folder("tests/ui/webview/none/golden"),
                                    "veza_200x80");
    object_free(v);
    object_free(b);
}

// Starts at -1, so the 0 checked later must have been passed to the callback.
long s_quit_code = -1;
int s_quit_calls = 0;

// The quit call takes a plain function with no user data, so the result goes into file-level
// variables.
void record_quit(long code)
{
    s_quit_code = code;
    ++s_quit_calls;
}

TEST_F(cweb_test, quitting_goes_on_at_once_and_settings_read_as_none)
{
    // The count is checked straight after the call with no message loop run in between, so a
    // callback that came later would fail.
    zov_cef_preparetoquit(record_quit);
    EXPECT_EQ(s_quit_calls, 1) << "the callback runs before the call returns";
    EXPECT_EQ(s_quit_code, 0);
    EXPECT_EQ(zov_cef_shutdown(), 0);
    // A usual port, zero and a negative number all read back as 0: the setter stores nothing.
    for (long port : {9222L, 0L, -1L}) {
        cweb_setremotedebuggingport(port);
        EXPECT_EQ(cweb_getremotedebuggingport(), 0) << port;
    }
    char proxy[32];
    // The buffer gets known text first, so that finding it again shows the call left it alone.
    std::strcpy(proxy, "as passed");
    cweb_getproxyurlfromfile(proxy, sizeof proxy);
    EXPECT_STREQ(proxy, "as passed");
}

}
