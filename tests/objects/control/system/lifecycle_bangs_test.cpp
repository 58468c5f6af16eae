// closebang, freebang and savebang in loaded patchers: which of them bang,
// in what order, when a patcher is freed or saved and when its windows are
// hidden, shown and closed.
#include "objects/control/common/internals.h"

#include "patcher/record/jpatcher.h"
#include "patcher/documents/patcher_passes.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/recording_view.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/loader.h"
#include "zov/nametab.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The text is placed between JSON quotes as it stands, so it must hold no quote or backslash of
// its own.
struct box_text {
    std::string text;
    std::string inner; // the "patcher" value of a subpatcher box, else empty
};
struct cord {
    int from, outlet, to, inlet; // box numbers from 1
};

// Patcher JSON of object boxes, each cord from an outlet to an inlet.
std::string patcher_json(const std::vector<box_text> &boxes, const std::vector<cord> &cords)
{
    std::string s = "{ \"fileversion\" : 1, \"rect\" : [ 0, 0, 400, 300 ], \"boxes\" : [ ";
    for (size_t i = 0; i < boxes.size(); ++i) {
        // Ids count from 1, so box i becomes "obj-" and i + 1, which is the number a cord uses to
        // name it. Boxes are stacked 30 units apart.
        s += std::string(i ? ", " : "") + "{ \"box\" : { \"id\" : \"obj-" + std::to_string(i + 1) +
             "\", \"zovclass\" : \"newobj\", \"text\" : \"" + boxes[i].text +
             "\", \"patching_rect\" : [ 10, " + std::to_string(30 * i) + ", 80, 22 ]";
        // The inner value is already complete patcher JSON and goes in without quotes, which lets
        // patchers nest.
        if (!boxes[i].inner.empty())
            s += ", \"patcher\" : " + boxes[i].inner;
        s += " } }";
    }
    s += " ], \"lines\" : [ ";
    for (size_t i = 0; i < cords.size(); ++i)
        s += std::string(i ? ", " : "") + "{ \"patchline\" : { \"source\" : [ \"obj-" +
             std::to_string(cords[i].from) + "\", " + std::to_string(cords[i].outlet) +
             " ], \"destination\" : [ \"obj-" + std::to_string(cords[i].to) + "\", " +
             std::to_string(cords[i].inlet) + " ] } }";
    return s + " ] }";
}

// Wraps the JSON under a "patcher" key, the form in which the loader is given a whole document.
// The tests free the returned patcher with object_free.
t_object *load(const std::string &patcher)
{
    std::string text = "{ \"patcher\" : " + patcher + " }";
    return static_cast<t_object *>(lowload_jpatcher_frombuffer(text.c_str(), static_cast<long>(text.size())));
}

// [closebang] -> [print NAME close], [freebang] -> [print NAME free],
// [savebang] -> [print NAME save]; then the extra boxes.
std::string banging(const std::string &name, std::vector<box_text> extra = {})
{
    // The six fixed boxes come first, so the cord numbers 1 to 6 hold whatever extra boxes follow.
    // For the name "top" the print objects are called topclose, topfree and topsave, and those
    // names are what the tests compare.
    std::vector<box_text> boxes = {{"closebang", ""},          {"print " + name + "close", ""},
                                   {"freebang", ""},           {"print " + name + "free", ""},
                                   {"savebang", ""},           {"print " + name + "save", ""}};
    boxes.insert(boxes.end(), extra.begin(), extra.end());
    return patcher_json(boxes, {{1, 0, 2, 0}, {3, 0, 4, 0}, {5, 0, 6, 0}});
}

// The subpatcher of a patcher made by banging.
t_object *subpatcher(t_object *top)
{
    // Looks at the direct boxes only and returns the first whose object is a patcher, or null when
    // there is none.
    for (t_object *b = jpatcher_get_firstobject(top); b; b = jbox_get_nextobject(b))
        if (t_object *o = jbox_getobject(b); o && ispatcher(o))
            return o;
    return nullptr;
}

// The capture is a member, so it is already listening when a test loads its patcher. Tests
// therefore clear it after loading and before the step they examine, leaving only the rows of that
// step.
class LifecycleBangs : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        zov_patcher_init();
        zov_patcher_internals_init();
        zov_internals_init();
    }

    // The print rows' names ("print: bang" rows are named by the print object).
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const zov_test::console_row &row : console.rows())
            out.push_back(row.name);
        return out;
    }

    zov_test::console_capture console;
};

using names_t = std::vector<std::string>;

TEST_F(LifecycleBangs, freeing_bangs_freebang_everywhere_first_then_the_top_closebang_once)
{
    t_object *top = load(banging("top", {{"p inner", banging("inner")}}));
    ASSERT_NE(top, nullptr);
    ASSERT_NE(subpatcher(top), nullptr);
    console.clear();
    object_free(top);
    // The inner patcher's closebang stays silent: freeing the top bangs freebang in the child,
    // then in the top, and only then the top's own closebang.
    EXPECT_EQ(names(), (names_t{"innerfree", "topfree", "topclose"}));
}

TEST_F(LifecycleBangs, saving_bangs_savebang_in_every_patcher_children_first)
{
    t_object *top = load(banging("top", {{"p inner", banging("inner")}}));
    ASSERT_NE(top, nullptr);
    console.clear();
    // Only the savebang objects answer this pass, the child's before the parent's. It uses nothing
    // up: freeing the patcher afterwards still gives its full set of bangs.
    jpatcher_savebang(top);
    EXPECT_EQ(names(), (names_t{"innersave", "topsave"}));
    console.clear();
    object_free(top);
    EXPECT_EQ(names(), (names_t{"innerfree", "topfree", "topclose"}));
}

TEST_F(LifecycleBangs, bang_and_dblclick_retrigger_and_the_pass_messages_reach_their_own_class)
{
    struct row {
        const char *message;
        names_t expected;
    };
    // The bang and dblclick messages make all three objects bang, while freebang and savebang
    // reach only the class of that name. Sending closebang makes none of them bang, so its
    // expected list is empty.
    const row rows[] = {
        {"bang", {"topclose", "topfree", "topsave"}}, // sorted: the box order is not the point
        {"dblclick", {"topclose", "topfree", "topsave"}},
        {"freebang", {"topfree"}},
        {"savebang", {"topsave"}},
        {"closebang", {}},
    };
    t_object *top = load(banging("top"));
    ASSERT_NE(top, nullptr);
    for (const row &r : rows) {
        SCOPED_TRACE(r.message);
        console.clear();
        // Only objects that have a method for the message get it. The print objects are left out
        // because a bang sent to them directly would post rows of its own and blur which object
        // had banged.
        for (t_object *b = jpatcher_get_firstobject(top); b; b = jbox_get_nextobject(b))
            if (t_object *o = jbox_getobject(b); o && zgetfn(o, gensym(r.message)) &&
                                                object_classname(o) != gensym("print"))
                object_method(o, gensym(r.message));
        names_t got = names();
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, r.expected);
    }
    object_free(top);
}

TEST_F(LifecycleBangs, assist_names_the_moment_each_class_bangs_at)
{
    struct row {
        const char *classname;
        const char *text;
    };
    const row rows[] = {
        {"closebang", " Sends bang When Patcher Window Is Closed"},
        {"freebang", " Sends bang When Patcher Is Freed"},
        {"savebang", " Sends bang When Patcher Is Saved"},
    };
    t_object *top = load(banging("top"));
    ASSERT_NE(top, nullptr);
    for (const row &r : rows) {
        SCOPED_TRACE(r.classname);
        t_object *found = nullptr;
        for (t_object *b = jpatcher_get_firstobject(top); b; b = jbox_get_nextobject(b))
            if (t_object *o = jbox_getobject(b); o && object_classname(o) == gensym(r.classname))
                found = o;
        ASSERT_NE(found, nullptr);
        // Inlet (1) and outlet (2) give the same sentence; the null argument after the side is
        // index 0.
        for (long side : {1L, 2L}) {
            char text[512] = "";
            object_method(found, gensym("assist"), nullptr, reinterpret_cast<void *>(side), nullptr, text);
            EXPECT_STREQ(text, r.text);
        }
    }
    object_free(top);
}

// Stands in for a window being shown or hidden; what counts in the tests below is the change from
// 1 to 0.
void set_visible(zov_test::recording_patcherview *v, long on)
{
    object_attr_setlong(v, gensym("visible"), on);
}

TEST_F(LifecycleBangs, hiding_a_subpatcher_window_bangs_each_time_it_closes)
{
    t_object *top = load(banging("top", {{"p inner", banging("inner")}}));
    ASSERT_NE(top, nullptr);
    t_object *inner = subpatcher(top);
    ASSERT_NE(inner, nullptr);
    // A newly linked view counts as visible, so the first change to 0 already closes it and bangs.
    zov_test::recording_patcherview *v = zov_test::link_view(inner);
    console.clear();
    set_visible(v, 0);
    EXPECT_EQ(names(), (names_t{"innerclose"}));
    // Neither hiding a hidden window nor showing it adds a row. The next bang needs the window to
    // be shown first and then hidden again.
    set_visible(v, 0); // already hidden
    set_visible(v, 1);
    EXPECT_EQ(names(), (names_t{"innerclose"}));
    set_visible(v, 0);
    EXPECT_EQ(names(), (names_t{"innerclose", "innerclose"}));
    // A hidden window unlinked does not close again; a visible one does.
    zov_test::unlink_view(v);
    EXPECT_EQ(names(), (names_t{"innerclose", "innerclose"}));
    // A second view on the same patcher, left visible, so that unlinking it is itself the closing
    // and bangs once.
    zov_test::recording_patcherview *w = zov_test::link_view(inner);
    console.clear();
    zov_test::unlink_view(w);
    EXPECT_EQ(names(), (names_t{"innerclose"}));
    // Both views are unlinked by now and are freed ahead of the patcher they showed.
    zov_test::free_view(v);
    zov_test::free_view(w);
    object_free(top);
}

TEST_F(LifecycleBangs, a_top_patcher_closing_its_first_window_bangs_only_when_freed)
{
    t_object *top = load(banging("top"));
    ASSERT_NE(top, nullptr);
    zov_test::recording_patcherview *first = zov_test::link_view(top);
    zov_test::recording_patcherview *second = zov_test::link_view(top);
    console.clear();
    // Unlike in a subpatcher, hiding the first linked window gives no row here; hiding the second
    // one bangs closebang at once.
    set_visible(first, 0);
    EXPECT_EQ(names(), names_t{});
    set_visible(second, 0);
    EXPECT_EQ(names(), (names_t{"topclose"}));
    zov_test::free_view(second);
    zov_test::free_view(first);
    // Clears the topclose from hiding the second window, so the rows below come from freeing
    // alone. Closebang bangs again there, after freebang, although it had already banged for the
    // window.
    console.clear();
    object_free(top);
    EXPECT_EQ(names(), (names_t{"topfree", "topclose"}));
}

} // namespace
