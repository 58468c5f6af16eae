// New From Clipboard: patcher data on the clipboard opens a new untitled,
// unlocked, dirty patcher whose boxes hear loadbang; other text opens a
// text window that pastes it.
#include "platform/clipboard/clipboard_class.h"

#include "core/object/messages/dispatch.h"
#include "patcher/documents/loadbang_queue.h"
#include "patcher/record/jpatcher.h"
#include "support/host_box.h"
#include "support/kernel_fixture.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/clipboard.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jpatcher_api.h"
#include "zov/nametab.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// A text window that records its title when it is asked to paste.
struct text_window {
    // The object header has to come first: the kernel treats the allocated block as a t_object,
    // and object_free(&x->ob) below relies on both having the same address.
    t_object ob;
    t_symbol *title;
};

// Titles are copied out as strings because the window frees itself while pasting, so nothing could
// be read from it afterwards. SetUp empties the list.
std::vector<std::string> s_pasted_titles;

void *text_window_new(t_object *)
{
    static t_class *c = class_findbyname(_sym_nobox, gensym("jed"));
    return object_alloc(c);
}

// Records the title, then frees the window, so newfrom() leaves no window for a test to clean up.
// A pointer to the window is dead once this message returns.
void text_window_paste(text_window *x)
{
    s_pasted_titles.push_back(x->title ? x->title->s_name : "");
    object_free(&x->ob);
}

// SetUp calls this before every test, but class registration lasts for the whole process, so later
// calls return at the lookup.
void register_text_window()
{
    if (class_findbyname(_sym_nobox, gensym("jed")))
        return;
    t_class *c = class_new("jed", fn_cast<method>(text_window_new), nullptr, sizeof(text_window), nullptr,
                           ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(text_window_paste), "paste", 0);
    // The attribute writes straight into the struct field, so a title set on the new window is
    // there for text_window_paste to read.
    class_addattr(c, attr_offset_new("title", _sym_symbol, 0, nullptr, nullptr, offsetof(text_window, title)));
    class_register(_sym_nobox, c);
}

std::set<t_object *> top_patchers()
{
    std::set<t_object *> out;
    // A lambda without captures can pass as a plain function pointer, so the set travels through
    // the untyped argument instead.
    patcher_eachdo(
        [](t_object *p, void *arg) -> long {
            static_cast<std::set<t_object *> *>(arg)->insert(p);
            return 0;
        },
        &out);
    return out;
}

class clipboard_newfrom_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        zov_test::kernel_init(0x20);
        zov_patcher_init();
        clipboard_initclass();
        zov_test::host_box_init();
        zov_test::pass_classes_init();
        register_text_window();
        zov_test::pass_log().clear();
        s_pasted_titles.clear();
    }

    // The patchers New From Clipboard opened for the clipboard text.
    static std::vector<t_object *> newfrom(const std::string &text)
    {
        systemclip_puttext(text.data(), static_cast<t_ptr_size>(text.size()));
        // New patchers are found by difference, so this snapshot has to precede the newfrom
        // message. A patcher that was open already, such as one a test made itself, is not
        // reported.
        const std::set<t_object *> before = top_patchers();
        auto *clip = static_cast<t_object *>(object_new(_sym_nobox, _sym_clipboard));
        EXPECT_NE(clip, nullptr);
        if (!clip)
            return {};
        object_method(clip, gensym("newfrom"));
        object_free(clip);
        std::vector<t_object *> made;
        // The set is ordered by address, so several new patchers would come back in no meaningful
        // order. They outlive the clipboard object freed above, and the calling test has to free
        // them.
        for (t_object *p : top_patchers())
            if (!before.count(p))
                made.push_back(p);
        return made;
    }
};

TEST_F(clipboard_newfrom_test, patcher_json_opens_an_untitled_dirty_patcher_whose_boxes_hear_loadbang)
{
    // Loadbang on paste is off here: the new patcher's boxes hear it anyway.
    const std::vector<t_object *> made = newfrom(
        "{ \"boxes\" : [ { \"box\" : { \"zovclass\" : \"testhostbox\", \"text\" : \"passobj A\", "
        "\"patching_rect\" : [ 10, 10, 60, 20 ] } } ] }");
    // This must stop the test on failure, since front() on an empty vector is undefined.
    ASSERT_EQ(made.size(), 1u);
    t_object *p = made.front();
    // rfind with start 0 can match at the beginning alone, so this is a prefix test: "Untitled 2"
    // gives 0 and passes, "My Untitled" gives npos and fails.
    EXPECT_EQ(std::string(object_attr_getsym(p, _sym_name)->s_name).rfind("Untitled", 0), 0u);
    EXPECT_EQ(object_attr_getlong(p, gensym("locked")), 0);
    EXPECT_EQ(object_attr_getlong(p, gensym("dirty")), 1);
    ASSERT_NE(jpatcher_get_firstobject(p), nullptr);
    EXPECT_EQ(jbox_get_nextobject(jpatcher_get_firstobject(p)), nullptr);
    const std::vector<std::string> &log = zov_test::pass_log();
    EXPECT_NE(std::find(log.begin(), log.end(), "A:loadbang"), log.end());
    EXPECT_TRUE(s_pasted_titles.empty());
    object_free(p);
}

TEST_F(clipboard_newfrom_test, patchers_waiting_elsewhere_hear_no_loadbang_from_the_paste)
{
    auto *waiting = static_cast<t_object *>(object_new_typed(_sym_nobox, _sym_jpatcher, 0, nullptr));
    ASSERT_NE(waiting, nullptr);
    // The box gives the waiting patcher something that would log "W:loadbang". Without it, the
    // absence of that entry below would prove nothing.
    ASSERT_NE(zov_test::host_box(waiting, "passobj W"), nullptr);
    loadbang_queueobject(waiting);
    ASSERT_EQ(loadbang_isqueued(waiting), 1);
    const std::vector<t_object *> made = newfrom(
        "{ \"boxes\" : [ { \"box\" : { \"zovclass\" : \"testhostbox\", \"text\" : \"passobj N\" } } ] }");
    // The paste takes the waiting patcher off the queue without sending to it: it is no longer
    // queued, yet W logs nothing. N's entry shows that loadbang did run in the same pass.
    EXPECT_EQ(loadbang_isqueued(waiting), 0);
    const std::vector<std::string> &log = zov_test::pass_log();
    EXPECT_EQ(std::find(log.begin(), log.end(), "W:loadbang"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "N:loadbang"), log.end());
    for (t_object *p : made)
        object_free(p);
    object_free(waiting);
}

TEST_F(clipboard_newfrom_test, other_text_opens_an_untitled_text_window_that_pastes_it)
{
    // The second text has the braces of a dictionary but no "boxes", so it counts as ordinary
    // text.
    for (const char *text : {"just some words", "{ \"attributes\" : { } }"}) {
        SCOPED_TRACE(text);
        // SetUp runs once per test, not per text, so the first title would otherwise still be
        // counted in the second round.
        s_pasted_titles.clear();
        EXPECT_TRUE(newfrom(text).empty());
        ASSERT_EQ(s_pasted_titles.size(), 1u);
        EXPECT_EQ(s_pasted_titles.front().rfind("Untitled", 0), 0u);
    }
    // An empty clipboard opens nothing.
    s_pasted_titles.clear();
    EXPECT_TRUE(newfrom("").empty());
    EXPECT_TRUE(s_pasted_titles.empty());
}

}
