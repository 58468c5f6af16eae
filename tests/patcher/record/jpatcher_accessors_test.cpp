/*
 * Sets patcher properties through the C accessors and reads them back through the matching
 * getters, the attributes and, in places, the record's fields, which have to agree. Each test gets
 * a new patcher from the fixture, built after the kernel has started in editing mode. The later
 * tests cover what is not a plain value: null arguments, the box a patcher belongs to while it is
 * still being loaded, and answers that depend on the class name space.
 */
#include "zov/jpatcher_api.h"

#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using zov_test::patcher_fixture;

t_symbol *s(const char *text)
{
    return gensym(text);
}

// SetUpTestSuite runs before any fixture is constructed, so the kernel is up when the member p
// builds its patcher. SetUp runs after that, which is early enough because the box class is needed
// only when a test makes a box.
class jpatcher_accessors_test : public ::testing::Test {
protected:
    // The editing mode: runtime patchers stay locked.
    static void SetUpTestSuite() { zov_test::kernel_init_editor(); }
    void SetUp() override { zov_test::test_box_class("accesspatcherbox", 0); }

    t_object *patcher() const { return p.patcher(); }

    patcher_fixture p{1};
};

TEST_F(jpatcher_accessors_test, flag_pairs_round_trip_through_their_attributes)
{
    struct {
        const char *attr;
        t_zov_err (*set)(t_object *, char);
        char (*get)(t_object *);
    } cases[] = {
        {"locked", jpatcher_set_locked, jpatcher_get_locked},
        {"presentation", jpatcher_set_presentation, jpatcher_get_presentation},
        {"dirty", jpatcher_set_dirty, jpatcher_get_dirty},
    };
    for (const auto &c : cases)
        for (char v : {1, 0}) {
            EXPECT_EQ(c.set(patcher(), v), ERR_NONE) << c.attr;
            EXPECT_EQ(c.get(patcher()), v) << c.attr;
            EXPECT_EQ(object_attr_getlong(patcher(), s(c.attr)), v) << c.attr;
        }
    // Set through the attribute and read by the accessor. For noedit no value is fixed, only that
    // both ways of reading give the same.
    object_attr_setlong(patcher(), s("bglocked"), 1);
    EXPECT_EQ(jpatcher_get_bglocked(patcher()), 1);
    EXPECT_EQ(jpatcher_get_noedit(patcher()), object_attr_getchar(patcher(), s("noedit")));
}

TEST_F(jpatcher_accessors_test, records_round_trip_through_their_attributes)
{
    const t_rect r{30, 40, 500, 300};
    EXPECT_EQ(jpatcher_set_rect(patcher(), &r), ERR_NONE);
    t_rect out{};
    EXPECT_EQ(jpatcher_get_rect(patcher(), &out), ERR_NONE);
    EXPECT_EQ(out.width, 500);
    const t_rect d{1, 2, 640, 480};
    EXPECT_EQ(jpatcher_set_defrect(patcher(), &d), ERR_NONE);
    EXPECT_EQ(jpatcher_get_defrect(patcher(), &out), ERR_NONE);
    EXPECT_EQ(out.x, 1);
    EXPECT_EQ(out.height, 480);

    const t_jrgba bg{0.1, 0.2, 0.3, 1};
    EXPECT_EQ(jpatcher_set_bgcolor(patcher(), &bg), ERR_NONE);
    t_jrgba locked{}, plain{};
    EXPECT_EQ(jpatcher_get_locked_bgcolor(patcher(), &locked), ERR_NONE);
    EXPECT_EQ(jpatcher_get_bgcolor(patcher(), &plain), ERR_NONE);
    EXPECT_EQ(locked.green, 0.2);
    EXPECT_EQ(plain.blue, 0.3);
    // Nine lies outside the range of a colour channel, so an alpha of at most 1 shows that the
    // getter wrote its output, without fixing which editing colour it gives.
    t_jrgba editing{9, 9, 9, 9};
    EXPECT_EQ(jpatcher_get_editing_bgcolor(patcher(), &editing), ERR_NONE);
    EXPECT_LE(editing.alpha, 1);

    EXPECT_EQ(jpatcher_set_gridsize(patcher(), 8, 12), ERR_NONE);
    double gx = 0, gy = 0;
    EXPECT_EQ(jpatcher_get_gridsize(patcher(), &gx, &gy), ERR_NONE);
    EXPECT_EQ(gx, 8);
    EXPECT_EQ(gy, 12);
    // Cleared first, so that the 12 can only come from the call with a null x output.
    gy = 0;
    EXPECT_EQ(jpatcher_get_gridsize(patcher(), nullptr, &gy), ERR_NONE) << "either output may be missing";
    EXPECT_EQ(gy, 12);

    EXPECT_EQ(jpatcher_set_title(patcher(), s("Mixer")), ERR_NONE);
    EXPECT_EQ(jpatcher_get_title(patcher()), s("Mixer"));
}

TEST_F(jpatcher_accessors_test, contents_and_identity)
{
    t_object *back = &p.make("accesspatcherbox")->b_ob;
    t_object *front = &p.make("accesspatcherbox")->b_ob;
    (void)back;
    // Two boxes were made, one after the other. The list starts with the newer one, so front is
    // the first object and back the last.
    EXPECT_EQ(jpatcher_get_count(patcher()), 2);
    EXPECT_EQ(jpatcher_get_firstobject(patcher()), front) << "the newest box is at the back of the list";
    EXPECT_EQ(jpatcher_get_lastobject(patcher()), back);
    EXPECT_EQ(jpatcher_get_firstline(patcher()), nullptr);
    EXPECT_EQ(jpatcher_get_firstview(patcher()), nullptr);
    EXPECT_EQ(jpatcher_get_box(patcher()), nullptr);
    EXPECT_EQ(jpatcher_get_controller(patcher()), object_attr_getobj(patcher(), s("controller")));
    EXPECT_NE(jpatcher_get_controller(patcher()), nullptr);
    EXPECT_EQ(jpatcher_get_toppatcher(patcher()), patcher());
    EXPECT_EQ(jpatcher_get_zovclass(patcher()), s("jpatcher"));
    EXPECT_EQ(jpatcher_get_name(patcher()), object_attr_getsym(patcher(), s("name")));
    EXPECT_EQ(jpatcher_get_filename(patcher()), object_attr_getsym(patcher(), s("filename")));
    EXPECT_EQ(jpatcher_get_filepath(patcher()), object_attr_getsym(patcher(), s("filepath")));
    EXPECT_EQ(jpatcher_get_collective(patcher()), nullptr);
    EXPECT_EQ(jpatcher_get_parentpatcher(patcher()), nullptr);
    EXPECT_EQ(jpatcher_is_patcher(patcher()), 1);
    EXPECT_EQ(jpatcher_is_patcher(front), 0);
    EXPECT_EQ(jpatcher_is_patcher(nullptr), 0);
}

TEST_F(jpatcher_accessors_test, font_defaults_and_file_versions)
{
    // The size is kept as a float. 12.3f widened to double is about 12.3000002, which is not equal
    // to the double 12.3, so the getter must give the first and not the second.
    object_attr_setfloat(patcher(), s("fontsize"), 12.3);
    EXPECT_EQ(jpatcher_get_default_fontsize(patcher()), static_cast<double>(12.3f));
    EXPECT_NE(jpatcher_get_default_fontsize(patcher()), 12.3);
    object_attr_setsym(patcher(), s("fontname"), s("Lato"));
    EXPECT_EQ(jpatcher_get_default_fontname(patcher()), s("Lato"));
    object_attr_setlong(patcher(), s("fontface"), 2);
    EXPECT_EQ(jpatcher_get_default_fontface(patcher()), 2);

    EXPECT_EQ(jpatcher_get_fileversion(patcher()), 1);
    // 255 is 0xff, which as a signed byte is -1. The current file version takes no patcher and
    // stays 1.
    object_attr_setlong(patcher(), s("fileversion"), 255);
    EXPECT_EQ(jpatcher_get_fileversion(patcher()), -1) << "read as a signed byte";
    EXPECT_EQ(jpatcher_get_currentfileversion(), 1);
    EXPECT_EQ(jpatcher_get_imprint(patcher()), 0);
}

// Functions that return an error code give -1 for a null patcher, and get_defrect also for a null
// output; outputs are left alone, so r and gx keep their nines. Getters that return the value
// itself give 0 or null. None of these calls may print, so the capture has to be open before the
// first one.
TEST_F(jpatcher_accessors_test, a_missing_patcher_gives_zero_to_getters_and_minus_one_to_readers)
{
    zov_test::console_capture console;
    t_rect r{9, 9, 9, 9};
    double gx = 9;
    EXPECT_EQ(jpatcher_get_rect(nullptr, &r), -1);
    EXPECT_EQ(jpatcher_set_rect(nullptr, &r), -1);
    EXPECT_EQ(jpatcher_get_defrect(patcher(), nullptr), -1);
    EXPECT_EQ(jpatcher_get_gridsize(nullptr, &gx, &gx), -1);
    EXPECT_EQ(jpatcher_set_bgcolor(nullptr, nullptr), -1);
    EXPECT_EQ(r.x, 9);
    EXPECT_EQ(gx, 9);
    EXPECT_EQ(jpatcher_get_locked(nullptr), 0);
    EXPECT_EQ(jpatcher_get_count(nullptr), 0);
    EXPECT_EQ(jpatcher_get_title(nullptr), nullptr);
    EXPECT_EQ(jpatcher_get_default_fontname(nullptr), nullptr);
    EXPECT_EQ(jpatcher_get_default_fontsize(nullptr), 0);
    EXPECT_EQ(jpatcher_get_box_loadsafe(nullptr), nullptr);
    EXPECT_EQ(jpatcher_get_outletsdisabled(nullptr), 0);
    EXPECT_TRUE(console.texts().empty());
}

TEST_F(jpatcher_accessors_test, the_load_safe_box_falls_back_to_the_box_being_built)
{
    EXPECT_EQ(jpatcher_get_box_loadsafe(patcher()), nullptr);
    t_object *holder = &p.make("accesspatcherbox")->b_ob;
    // Stored as a reference, so the patcher does not own the box. Chucking the entry removes it
    // and leaves holder alive for the second half.
    object_obex_storeflags(patcher(), s("###box###"), holder, CONTAINER_FLAG_REF);
    EXPECT_EQ(jpatcher_get_box_loadsafe(patcher()), holder);
    object_obex_chuck(patcher(), s("###box###"));
    EXPECT_EQ(jpatcher_get_box_loadsafe(patcher()), nullptr);

    // While a legacy construction runs: the box it was made for.
    patcher_fixture parent;
    p.record()->p_loadbox = holder;
    EXPECT_EQ(jpatcher_get_box_loadsafe(patcher()), nullptr) << "no load parent";
    p.record()->p_loadparent = parent.patcher();
    EXPECT_EQ(jpatcher_get_box_loadsafe(patcher()), holder);
    // Cleared before parent goes out of scope at the end of the test, since the fixture's patcher
    // outlives it and would be left with a pointer to a freed one.
    p.record()->p_loadparent = nullptr;
    p.record()->p_loadbox = nullptr;
}

TEST_F(jpatcher_accessors_test, outlets_disabled_is_a_plain_byte)
{
    EXPECT_EQ(jpatcher_get_outletsdisabled(patcher()), 0);
    jpatcher_set_outletsdisabled(patcher(), 1);
    EXPECT_EQ(jpatcher_get_outletsdisabled(patcher()), 1);
    EXPECT_EQ(p.record()->p_outletsdisabled, 1);
    jpatcher_set_outletsdisabled(patcher(), 0);
    EXPECT_EQ(p.record()->p_outletsdisabled, 0);
}

// An empty or null name space counts as the box one. The quick reference follows the same answer
// when the patcher has none of its own, so dsp.gen gives 0 for both.
TEST_F(jpatcher_accessors_test, the_box_name_space_and_quick_reference)
{
    struct {
        const char *space;
        long box;
    } cases[] = {{"box", 1}, {"", 1}, {"dsp.gen", 0}};
    for (const auto &c : cases) {
        p.record()->p_classnamespace = s(c.space);
        EXPECT_EQ(jpatcher_is_box_namespace(patcher()), c.box) << c.space;
        EXPECT_EQ(jpatcher_wantsquickref(patcher()), c.box) << c.space << ": a patcher without its own answer";
    }
    p.record()->p_classnamespace = nullptr;
    EXPECT_EQ(jpatcher_is_box_namespace(patcher()), 1);
    p.record()->p_classnamespace = _sym_box;
}

}
