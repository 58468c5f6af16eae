// The small patcher messages: brgb, brgba, background, noclick, origin,
// setbglock, setclassnamespace, releaseresources, vdr_geometry.
#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "support/patcher_fixture.h"
#include "support/recording_view.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/filewatcher.h"
#include "zov/jcolor.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using zov_test::patcher_fixture;

// Sends small messages to a patcher that the fixture makes afresh for every test, and reads the
// effect back from attributes, box records or the log of a linked view. Messages with atom
// arguments go through send, which asks for no result. The colour messages are observed through
// locked_bgcolor.
t_symbol *s(const char *text)
{
    return gensym(text);
}

std::vector<double> colour(t_object *p)
{
    // No expected colour contains -1, so a getter that reports success without writing would still
    // fail the comparison.
    t_jrgba c{-1, -1, -1, -1};
    EXPECT_EQ(object_attr_getcolor(p, s("locked_bgcolor"), &c), ERR_NONE);
    return {c.red, c.green, c.blue, c.alpha};
}

std::vector<t_atom> numbers(const std::vector<double> &v, bool whole)
{
    std::vector<t_atom> out(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        // Whole numbers are sent as long atoms for brgb, and fractions as float atoms for brgba.
        if (whole)
            atom_setlong(&out[i], static_cast<t_atom_long>(v[i]));
        else
            atom_setfloat(&out[i], v[i]);
    }
    return out;
}

class jpatcher_messages_test : public ::testing::Test {
protected:
    void SetUp() override { zov_test::test_box_class("messagesplain", 0); }

    t_zov_err send(const char *selector, std::vector<t_atom> a = {})
    {
        return object_method_typed(p.patcher(), s(selector), static_cast<long>(a.size()), a.data(), nullptr);
    }

    patcher_fixture p{1};
};

TEST_F(jpatcher_messages_test, brgb_divides_whole_components_by_255)
{
    struct row {
        std::vector<double> in, expected;
    };
    const row rows[] = {
        {{255, 128}, {1, 128 / 255.0, 0, 1}},
        {{51, 102, 204}, {0.2, 0.4, 0.8, 1}},
        {{}, {0, 0, 0, 1}},
    };
    for (const row &r : rows) {
        EXPECT_EQ(send("brgb", numbers(r.in, true)), ERR_NONE);
        EXPECT_EQ(colour(p.patcher()), r.expected) << r.in.size();
    }
}

TEST_F(jpatcher_messages_test, brgba_takes_three_or_four_numbers_and_ignores_fewer)
{
    EXPECT_EQ(send("brgba", numbers({0.1, 0.2, 0.3, 0.4}, false)), ERR_NONE);
    EXPECT_EQ(colour(p.patcher()), (std::vector<double>{0.1, 0.2, 0.3, 0.4}));
    EXPECT_EQ(send("brgba", numbers({0.5, 0.6, 0.7}, false)), ERR_NONE);
    EXPECT_EQ(colour(p.patcher()), (std::vector<double>{0.5, 0.6, 0.7, 1}));
    // Two numbers are ignored without an error, so the colour from the step before is still there.
    // The check relies on that order.
    EXPECT_EQ(send("brgba", numbers({0.9, 0.9}, false)), ERR_NONE);
    EXPECT_EQ(colour(p.patcher()), (std::vector<double>{0.5, 0.6, 0.7, 1}));
}

TEST_F(jpatcher_messages_test, background_marks_the_newest_box_and_noclick_the_last_made)
{
    // Nothing to mark in an empty patcher.
    EXPECT_EQ(send("background"), ERR_NONE);
    EXPECT_EQ(send("noclick"), ERR_NONE);
    t_jbox *a = p.make("messagesplain");
    t_jbox *b = p.make("messagesplain");
    EXPECT_EQ(send("background"), ERR_NONE);
    EXPECT_EQ(b->b_background, 1);
    EXPECT_EQ(a->b_background, 0);

    // The last box is the one the patcher itself made last.
    t_dictionary *d = zov_test::box_dictionary({{"zovclass", "messagesplain"}});
    t_atom request, made;
    atom_setobj(&request, d);
    // Starts as a null object, so a call that returned nothing is caught by the ASSERT below.
    atom_setobj(&made, nullptr);
    ASSERT_EQ(object_method_typed(p.patcher(), s("newobject"), 1, &request, &made), ERR_NONE);
    object_free(d);
    auto *last = static_cast<t_jbox *>(atom_getobj(&made));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(send("noclick"), ERR_NONE);
    EXPECT_EQ(last->b_ignoreclick, 1);
    EXPECT_EQ(a->b_ignoreclick, 0);
    // Once it is gone there is no last box.
    object_free(last);
    EXPECT_EQ(send("noclick"), ERR_NONE);
    // After the last made box is freed, noclick does not fall back to another one: b, still in the
    // patcher, stays unmarked.
    EXPECT_EQ(b->b_ignoreclick, 0);
}

TEST_F(jpatcher_messages_test, setbglock_stores_the_flag_and_tells_the_views)
{
    // The view has to be linked before the message is sent, or there would be no notification to
    // find in its log.
    zov_test::recording_patcherview *v = zov_test::link_view(p.patcher());
    t_atom one;
    atom_setlong(&one, 1);
    EXPECT_EQ(send("setbglock", {one}), ERR_NONE);
    EXPECT_EQ(object_attr_getlong(p.patcher(), _sym_bglocked), 1);
    EXPECT_EQ(zov_test::log_with(v, "patchernotify bglocked").size(), 1u);
    // Without an argument the value reads as 0, so the bare message switches the lock off.
    EXPECT_EQ(send("setbglock"), ERR_NONE);
    EXPECT_EQ(object_attr_getlong(p.patcher(), _sym_bglocked), 0);
    zov_test::free_view(v);
}

TEST_F(jpatcher_messages_test, setclassnamespace_origin_and_the_code_only_ones)
{
    t_atom ns;
    atom_setsym(&ns, s("dsp"));
    EXPECT_EQ(send("setclassnamespace", {ns}), ERR_NONE);
    EXPECT_EQ(p.record()->p_classnamespace, s("dsp"));

    t_atom xy[2];
    atom_setlong(xy, 4);
    atom_setlong(xy + 1, 5);
    EXPECT_EQ(send("origin", {xy[0], xy[1]}), ERR_NONE);

    object_method(p.patcher(), s("vdr_geometry"));
    // With no file watcher in place, releaseresources has nothing to release and must leave the
    // field null.
    object_method(p.patcher(), s("releaseresources"));
    EXPECT_EQ(p.record()->p_filewatcher, nullptr);
    zov_test::temp_folder tmp;
    // The watcher is put straight into the record, so the second call has something to release.
    // The field must be null afterwards, not left pointing at the old client.
    p.record()->p_filewatcher = filewatcherclient_new(p.patcher(), zov_test::folder_id(tmp.path()), "w.json");
    ASSERT_NE(p.record()->p_filewatcher, nullptr);
    object_method(p.patcher(), s("releaseresources"));
    EXPECT_EQ(p.record()->p_filewatcher, nullptr);
}

}
