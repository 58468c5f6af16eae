/*
 * Checks how a patcher describes itself and how it passes messages down to the objects in its
 * boxes. The fixture nests three patchers, with `a` boxed in `top` and `b` boxed in `a`, and puts
 * a `host` object in each enclosing box that answers "subpatcher" with the patcher inside. Hosts
 * and views append what they receive to one shared `log`, so a test can compare the order of calls
 * and also see which objects were left out. The tests for descriptions and names build their own
 * short-lived patchers and write the record fields directly.
 */
#include "patcher/record/jpatcher_describe.h"

#include "core/object/messages/message_debug.h"
#include "support/console_capture.h"
#include "support/message_receiver.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jgraphics.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using zov_test::as_method;
using zov_test::box_dictionary;
using zov_test::patcher_fixture;
using strings = std::vector<std::string>;

// The object a box hosts: a subpatcher (or none) and a log of the patcher
// messages it answers.
struct host {
    // Has to stay first: the block from `object_alloc` is used as a `host`, while `&h->ob` is
    // handed on as the object, so both must be the same address.
    t_object ob;
    t_object *inner;
    const char *name;
    // Borrowed from the fixture, which frees the hosts in `TearDown` while the log still exists.
    strings *log;
    long forbid;
};

// Index 0 gives the inner patcher and other indexes give null, so a caller counting up from 0
// meets one subpatcher and then the end.
void *host_subpatcher(host *x, long index, void *)
{
    return index == 0 ? x->inner : nullptr;
}

void host_enable(host *x, long on)
{
    x->log->push_back(std::string(x->name) + " enable " + std::to_string(on));
}

// Logs the question before answering it, so a test can tell a host that answered 0 from one that
// was not asked. A nonzero `forbid` is the refusal.
long host_forbidclose(host *x)
{
    x->log->push_back(std::string(x->name) + " forbidclose");
    return x->forbid;
}

void host_close_canceled(host *x)
{
    x->log->push_back(std::string(x->name) + " close_canceled");
}

t_class *host_class()
{
    // The static local runs the lambda on the first call and keeps the result, so the class is
    // registered once however many tests build a fixture.
    static t_class *c = [] {
        t_class *k = class_new("describehost", nullptr, nullptr, sizeof(host), nullptr, 0);
        class_addmethod(k, as_method(host_subpatcher), "subpatcher", ATOM_PRIVATE, 0);
        class_addmethod(k, as_method(host_enable), "enable", ATOM_LONG, 0);
        class_addmethod(k, as_method(host_forbidclose), "forbidclose", ATOM_PRIVATE, 0);
        class_addmethod(k, as_method(host_close_canceled), "close_canceled", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    return c;
}

// A view that records "updatetitle".
struct title_view {
    // First for the same reason as in `host`: object pointer and struct pointer must coincide.
    t_object ob;
    const char *name;
    strings *log;
};

void view_updatetitle(title_view *x)
{
    x->log->push_back(std::string(x->name) + " updatetitle");
}

t_class *view_class()
{
    static t_class *c = [] {
        t_class *k = class_new("describeview", nullptr, nullptr, sizeof(title_view), nullptr, 0);
        class_addmethod(k, as_method(view_updatetitle), "updatetitle", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    return c;
}

// A top patcher with "metro 100" (scripting name "Timer"), "counter" and a
// box hosting subpatcher A; A holds "metro 5" and a box hosting B, which
// holds two "metro 1" boxes.
class jpatcher_describe_test : public ::testing::Test {
protected:
    // The box classes must exist before a box is made from them. `b` gets two equal boxes so that
    // a nested search result has a count other than 1.
    void SetUp() override
    {
        zov_test::test_box_class("metro", JBOX_TEXTFIELD);
        zov_test::test_box_class("counter", JBOX_TEXTFIELD);
        zov_test::test_box_class("describeouter", 0);
        metro = text_box(top, "metro", "metro 100");
        // Mixed case on purpose: "TIMER" must find it when case is ignored, and "timer" must miss
        // it when case counts.
        metro->b_name = gensym("Timer");
        text_box(top, "counter", "counter");
        text_box(a, "metro", "metro 5");
        text_box(b, "metro", "metro 1");
        text_box(b, "metro", "metro 1");
        // Enclosed first, so this box is `enclosed.at(0)`, which the search test relies on.
        host_a = enclose(top, a, "hostA");
        host_b = enclose(a, b, "hostB");
    }
    // Unlinks both directions before freeing each host. The patcher fixtures are destroyed after
    // this runs, and a box inlet still set would then point at a freed object.
    void TearDown() override
    {
        for (auto &[outer, inner, h] : enclosed) {
            inner->record()->p_box = nullptr;
            jbox_setinlet(outer, nullptr);
            object_free(h);
        }
    }

    static t_jbox *text_box(const patcher_fixture &p, const char *cls, const char *text)
    {
        return p.make(cls, box_dictionary({{"text", text}, {"patching_rect", "0 0 80 20"}}));
    }

    // Ties the two patchers together: the inner record's `p_box` points up to the box, the box's
    // inlet points to the host, and the host's `inner` points down again. The fixture owns the
    // returned host and frees it in `TearDown`.
    host *enclose(const patcher_fixture &outer, const patcher_fixture &inner, const char *name)
    {
        t_jbox *box = outer.make("describeouter", box_dictionary({{"patching_rect", "0 40 80 20"}}));
        auto *h = static_cast<host *>(object_alloc(host_class()));
        h->inner = inner.patcher();
        h->name = name;
        h->log = &log;
        h->forbid = 0;
        inner.record()->p_box = &box->b_ob;
        jbox_setinlet(box, &h->ob);
        enclosed.push_back({box, &inner, h});
        return h;
    }

    // The outcome of one search: `direct` has the ids of matching boxes at the searched level,
    // `nested` has one "patcher-id count" string for each deeper patcher with matches.
    struct found {
        long result;
        strings direct;
        strings nested;
    };
    // Sends "find" with four output pointers and copies the answer into strings. The two atom
    // arrays belong to the caller, hence the `sysmem_freeptr` calls once their contents are
    // copied.
    found find(const char *text, long flags) const
    {
        // Starting at -1 exposes a count that was never written: `ids` would still be null while
        // `count == 0` is false, and the check below the loops fails.
        long count = -1, subcount = -1;
        t_atom *ids = nullptr, *subs = nullptr;
        found f{};
        f.result = reinterpret_cast<t_ptr_int>(object_method(top.patcher(), gensym("find"), const_cast<char *>(text),
                                                             reinterpret_cast<void *>(flags), &count, &ids, &subcount,
                                                             &subs));
        for (long i = 0; i < count; ++i)
            f.direct.push_back(atom_getsym(ids + i)->s_name);
        // Each entry takes two atoms, the patcher id and then the number of matches, so a
        // `subcount` of 2 reads atoms 0 to 3.
        for (long i = 0; i < subcount; ++i)
            f.nested.push_back(std::string(atom_getsym(subs + 2 * i)->s_name) + " " +
                               std::to_string(atom_getlong(subs + 2 * i + 1)));
        // An empty result must come back as a null array, and a null array must mean a count of 0.
        EXPECT_EQ(ids == nullptr, count == 0);
        EXPECT_EQ(subs == nullptr, subcount == 0);
        if (ids)
            sysmem_freeptr(ids);
        if (subs)
            sysmem_freeptr(subs);
        return f;
    }
    std::string id_of(const patcher_fixture &p) const { return p.record()->p_patcherid->s_name; }

    patcher_fixture top, a, b;
    t_jbox *metro = nullptr;
    host *host_a = nullptr, *host_b = nullptr;
    strings log;
    struct enclosure {
        t_jbox *outer;
        // Points at a fixture member and does not own it.
        const patcher_fixture *inner;
        host *h;
    };
    std::vector<enclosure> enclosed;
};

// The low flag bits choose what is compared: 1 the class name, 2 the box text, 4 the scripting
// name. 0x10000 makes case count and 0x20000 demands the whole string. They combine, so 0x10004
// looks for "timer" among scripting names with exact case and misses "Timer".
TEST_F(jpatcher_describe_test, find_matches_names_texts_and_scripting_names)
{
    const std::string m = metro->b_id->s_name;
    // Nested matches are reported per patcher, not per box: `a` has one metro and `b` has two. The
    // outer level comes first in the list.
    const std::string in_a = id_of(a) + " 1", in_b = id_of(b) + " 2";
    const std::string host_box = enclosed.at(0).outer->b_id->s_name;
    struct row {
        const char *text;
        long flags;
        strings direct;
        strings nested;
    };
    // The last row asks for an empty text with all three kinds switched on: nothing matches, and
    // the result is still 0.
    const row rows[] = {
        {"Metro", 0x1, {m}, {in_a, in_b}},      // class names, whatever the case
        {"Metro", 0x10001, {}, {}},             // case-sensitive
        {"met", 0x1, {m}, {in_a, in_b}},        // a part of the name
        {"met", 0x20001, {}, {}},               // the whole name only
        {"metro", 0x20001, {m}, {in_a, in_b}},
        {"metro 1", 0x2, {m}, {in_b}},          // "metro 100" and both "metro 1"
        {"metro 1", 0x20002, {}, {in_b}},
        {"TIMER", 0x4, {m}, {}},
        {"timer", 0x10004, {}, {}},
        {"timer", 0x3, {}, {}},                 // scripting names not asked for
        {"describehost", 0x1, {host_box}, {in_a}}, // the class of the box's object,
        {"describeouter", 0x1, {}, {}},             // not of the box
        {"", 0x7, {}, {}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.text) + " " + std::to_string(r.flags));
        found f = find(r.text, r.flags);
        EXPECT_EQ(f.result, 0);
        EXPECT_EQ(f.direct, r.direct);
        EXPECT_EQ(f.nested, r.nested);
    }
}

// With the two subpatcher outputs null the message returns -1, although the outputs for direct
// matches are present.
TEST_F(jpatcher_describe_test, find_without_an_output_refuses)
{
    long count = 0;
    t_atom *ids = nullptr;
    auto result = reinterpret_cast<t_ptr_int>(object_method(top.patcher(), gensym("find"), const_cast<char *>("metro"),
                                                            reinterpret_cast<void *>(1L), &count, &ids, nullptr,
                                                            nullptr));
    EXPECT_EQ(result, -1);
}

// With a file name, a "newobj" box reads as "abstraction" plus that name; without one, as
// "subpatcher" plus the box text after its first word. Other box classes give the class name and
// the file name, which leaves "counter " with a trailing space when there is no file.
TEST_F(jpatcher_describe_test, description_says_how_the_patcher_is_held)
{
    zov_test::test_box_class("newobj", JBOX_TEXTFIELD);
    struct row {
        const char *boxclass; // null: not in a box
        const char *boxtext;
        const char *filename;
        // Counts the terminating zero, so 5 leaves room for four characters and "subpatcher mixer
        // 2" becomes "subp".
        long size;
        const char *description;
    };
    const row rows[] = {
        {nullptr, "", "mixer.zovpat", 512, ""},
        {"newobj", "p mixer 2", "", 512, "subpatcher mixer 2"},
        {"newobj", "p", "", 512, ""},
        {"newobj", "mixer 2", "mixer.zovpat", 512, "abstraction mixer.zovpat"},
        {"counter", "counter", "mixer.zovpat", 512, "counter mixer.zovpat"},
        {"counter", "counter", "", 512, "counter "},
        {"newobj", "p mixer 2", "", 5, "subp"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.boxclass ? r.boxclass : "(none)") + " " + r.boxtext);
        patcher_fixture inner;
        inner.record()->p_filename = gensym(r.filename);
        patcher_fixture outer;
        if (r.boxclass)
            inner.record()->p_box = &text_box(outer, r.boxclass, r.boxtext)->b_ob;
        // Filled beforehand to prove that a patcher without a description gets an empty string
        // written, not an untouched buffer.
        char text[512] = "unchanged";
        jpatcher_getdescription(inner.patcher(), text, r.size);
        EXPECT_EQ(std::string(text), r.description);
        // `outer` is declared later and so destroyed first, taking the box with it; the link must
        // be gone by then.
        inner.record()->p_box = nullptr;
    }
}

// The name string prefers a name or file name, with ".zovpat" or ".pat" cut off, then the title,
// then the word "patcher". The window title works the other way round: the title first, then
// `p_name` with its suffix kept. So the first row gives "mixer" for the one and "Mixer" for the
// other.
TEST_F(jpatcher_describe_test, names_for_menus_and_window_titles)
{
    struct row {
        const char *filename;
        const char *title;
        const char *name;
        const char *namestring;
        const char *windowtitle;
        long istitle;
    };
    const row rows[] = {
        {"mixer.zovpat", "Mixer", "mixer.zovpat", "mixer", "Mixer", 1},
        {"old.pat", "", "old.pat", "old", "old.pat", 0},
        {"notes.zovhelp", "", "", "notes.zovhelp", "", 0}, // a suffix that is never cut
        {"", "Mixer", "", "Mixer", "Mixer", 1},
        {"", "", "", "patcher", "", 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.filename) + "|" + r.title);
        patcher_fixture p;
        p.record()->p_filename = gensym(r.filename);
        p.record()->p_title = gensym(r.title);
        p.record()->p_name = gensym(r.name);
        char text[512];
        jpatcher_namestring(p.patcher(), text);
        EXPECT_EQ(std::string(text), r.namestring);
        t_symbol *menu = nullptr;
        object_method(p.patcher(), gensym("getmenuclassname"), &menu);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(std::string(menu->s_name), r.namestring);
        // Neither valid answer is -1, so a flag that was never written fails. 1 means the text
        // came from the title, 0 that it did not.
        long istitle = -1;
        EXPECT_EQ(std::string(jpatcher_get_windowtitle(p.patcher(), &istitle)->s_name), r.windowtitle);
        EXPECT_EQ(istitle, r.istitle);
    }
}

TEST_F(jpatcher_describe_test, inspector_hooks_shape_the_patchers_inspector)
{
    t_object *p = top.patcher();
    top.record()->p_name = gensym("mixer");
    double x = 0, y = 0, w = 0, h = 0;
    object_method(p, gensym("inspector_rect"), &x, &y, &w, &h);
    EXPECT_EQ((std::vector<double>{x, y, w, h}), (std::vector<double>{100, 100, 560, 500}));
    t_jrgba color{};
    object_method(p, gensym("inspector_color"), &color);
    // The expected values are 243/255, 237/255 and 235/255 rounded to six digits, which is why
    // they are compared with a tolerance.
    EXPECT_NEAR(color.red, 0.952941, 1e-6);
    EXPECT_NEAR(color.green, 0.929412, 1e-6);
    EXPECT_NEAR(color.blue, 0.921569, 1e-6);
    EXPECT_EQ(color.alpha, 1.0);
    t_symbol *title = nullptr, *toolbar = nullptr;
    object_method(p, gensym("inspector_title"), &title);
    EXPECT_STREQ(title->s_name, "mixer inspector");
    object_method(p, gensym("inspector_toolbarid"), &toolbar);
    EXPECT_STREQ(toolbar->s_name, "patcherinspector");
    t_symbol *font[3] = {};
    object_method(p, gensym("inspector_fontattr"), font, font + 1, font + 2);
    EXPECT_STREQ(font[0]->s_name, "default_fontname");
    EXPECT_STREQ(font[1]->s_name, "default_fontsize");
    EXPECT_STREQ(font[2]->s_name, "default_fontface");

    // The inspector: any object with the attribute.
    patcher_fixture inspector;
    // Starts at 0, so the 260 read back can only have been set by the customize hook.
    object_addattr_parse(inspector.patcher(), "name_width", _sym_long, 0, "0");
    object_method(p, gensym("inspector_customize"), inspector.patcher());
    EXPECT_EQ(object_attr_getlong(inspector.patcher(), gensym("name_width")), 260);
}

// The first argument is the value passed on as "enable"; a nonzero second argument carries it into
// nested patchers. With 1 and 0 just hostA hears it, with 0 and 1 hostA and then hostB.
TEST_F(jpatcher_describe_test, setrock_enables_this_level_or_every_level)
{
    t_atom args[2];
    atom_setlong(args, 1);
    atom_setlong(args + 1, 0);
    object_method_typed(top.patcher(), gensym("setrock"), 2, args, nullptr);
    EXPECT_EQ(log, (strings{"hostA enable 1"}));
    log.clear();
    atom_setlong(args, 0);
    atom_setlong(args + 1, 1);
    object_method_typed(top.patcher(), gensym("setrock"), 2, args, nullptr);
    EXPECT_EQ(log, (strings{"hostA enable 0", "hostB enable 0"}));
}

// The middle patcher `a` is given no view, so the walk has to go on through a level where it has
// nothing to update.
TEST_F(jpatcher_describe_test, titles_reach_the_views_of_every_level)
{
    title_view *views[2];
    const patcher_fixture *holders[2] = {&top, &b};
    const char *names[2] = {"top", "B"};
    for (int i = 0; i < 2; ++i) {
        views[i] = static_cast<title_view *>(object_alloc(view_class()));
        views[i]->name = names[i];
        views[i]->log = &log;
        linklist_append(holders[i]->record()->p_views, views[i]);
    }
    jpatcher_updatealltitles(top.patcher());
    EXPECT_EQ(log, (strings{"top updatetitle", "B updatetitle"}));
    for (int i = 0; i < 2; ++i) {
        // Taken out of the list before being freed, or the patcher would keep a dangling view.
        linklist_chuckobject(holders[i]->record()->p_views, views[i]);
        object_free(views[i]);
    }
}

TEST_F(jpatcher_describe_test, an_object_that_asks_keeps_its_patcher_open)
{
    EXPECT_EQ(jpatcher_forbidclose(top.patcher()), 0);
    EXPECT_EQ(log, (strings{"hostA forbidclose"})); // this level only

    log.clear();
    host_a->forbid = 1;
    // Capturing starts after the first, permitted call, so the text found belongs to the refusal
    // alone.
    zov_test::console_capture console;
    EXPECT_NE(jpatcher_forbidclose(top.patcher()), 0);
    EXPECT_EQ(console.texts(), (strings{"patcher cannot be closed at this time"}));
    EXPECT_EQ(console.rows().at(0).kind, 2);

    log.clear();
    jpatcher_close_canceled(top.patcher());
    EXPECT_EQ(log, (strings{"hostA close_canceled"}));
}

// Pushing an outlet of hostA on the message stack marks it as in use. Its `forbid` is still 0, so
// the refusal can come from the stack alone, and it is reported as kind 1 where an object's own
// refusal is kind 2.
TEST_F(jpatcher_describe_test, an_object_in_the_message_debugger_keeps_its_patcher_open)
{
    void *outlet = outlet_new(host_a, nullptr);
    t_object *stack = msg_stack_current();
    message_debug_push_outlet(stack, outlet, gensym("bang"), 0, nullptr);
    zov_test::console_capture console;
    EXPECT_NE(jpatcher_forbidclose(top.patcher()), 0);
    message_debug_pop_outlet(stack, outlet);
    // Has to be checked before the last `jpatcher_forbidclose`, which does ask hostA and adds to
    // the log.
    EXPECT_EQ(log, strings{}); // not asked
    ASSERT_EQ(console.rows().size(), 1u);
    EXPECT_EQ(console.rows()[0].kind, 1);
    EXPECT_EQ(console.rows()[0].text, "patcher cannot be closed because objects are in use by debugger");
    EXPECT_EQ(jpatcher_forbidclose(top.patcher()), 0);
    outlet_delete(outlet);
}

}
