// The embedded patcher box's user actions in the development build: its
// context-menu items, drops in an unlocked view (a patcher file set by name
// and undone, clippings replacing the box), its summary and the transform
// into a patcher box.
#include "ui/bpatcher/jbpatcher.h"

#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/path_helpers.h"
#include "support/patcher_boxes.h"
#include "support/patcher_fixture.h"
#include "tests/ui/dragdrop/drag_test_support.h"
#include "ui/dragdrop/jdrag_record.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/jdrag.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/object.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zov_test;

// Sends the embedded patcher box messages such as "contextmenu" and "drag_replace" directly, and
// checks the box, its patcher and the undo stack. Small patcher and clipping files are written to
// a temporary folder that serves as the patcher's path, and boxes are made from dictionaries whose
// entries choose file, arguments and embedding. A drop that sets a patcher file acts at once,
// while a clipping replaces the box only when the low-priority queue runs. Undo goes through the
// patcher's controller.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// One inlet and one outlet, so a box showing this file has one inlet, against none for k_other;
// the undo test tells the files apart by that, and the rename test by their two boxes and one.
const char *const k_ports =
    R"({"patcher":{"fileversion":1,"boxes":[)"
    R"({"box":{"id":"obj-1","zovclass":"inlet","patching_rect":[10.0,10.0,30.0,30.0]}},)"
    R"({"box":{"id":"obj-2","zovclass":"outlet","patching_rect":[10.0,200.0,30.0,30.0]}}],"lines":[]}})";

const char *const k_other =
    R"({"patcher":{"fileversion":1,"boxes":[)"
    R"({"box":{"id":"obj-1","zovclass":"outlet","patching_rect":[10.0,10.0,30.0,30.0]}}],"lines":[]}})";

// A clipping of two embedded patcher boxes, "ports" first.
const char *const k_two_boxes =
    R"({"patcher":{"fileversion":1,"boxes":[)"
    R"({"box":{"id":"obj-1","zovclass":"newobj","text":"t b","patching_rect":[0.0,0.0,40.0,20.0]}},)"
    R"({"box":{"id":"obj-2","zovclass":"bpatcher","name":"ports.zovpat","patching_rect":[0.0,40.0,90.0,70.0]}},)"
    R"({"box":{"id":"obj-3","zovclass":"bpatcher","name":"other.zovpat","patching_rect":[0.0,140.0,60.0,60.0]}}],)"
    R"("lines":[]}})";

class jbpatcher_actions_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        kernel_init(0x20);
        content_box_classes();
        jbpatcher_initclass();
        jdrag_new();
        write_file(folder / "ports.zovpat", k_ports);
        write_file(folder / "other.zovpat", k_other);
        write_file(folder / "two.zovclip", k_two_boxes);
        // The tests name files without a folder, as in "ports"; the folder is set as the patcher's
        // path so that such names are found there.
        p.record()->p_path = folder_id(folder.path());
    }
    void TearDown() override
    {
        // Starts the shared drag afresh before its items are freed, so that it no longer refers to
        // them.
        jdrag_new();
        for (t_object *o : items)
            object_free(o);
    }

    // Entries are added to the class and the id obj-9. The dictionary is only needed to build the
    // box, so it is freed here.
    t_jbpatcher *make(const std::vector<std::pair<std::string, std::string>> &entries)
    {
        std::vector<std::pair<std::string, std::string>> all = {{"zovclass", "bpatcher"}, {"id", "obj-9"}};
        all.insert(all.end(), entries.begin(), entries.end());
        t_dictionary *d = box_dictionary(all);
        t_object *box = newobject_fromdictionary(p.patcher(), d);
        object_free(d);
        return reinterpret_cast<t_jbpatcher *>(box);
    }

    std::vector<std::string> menu(t_jbpatcher *x)
    {
        long count = 0;
        t_symbol *names[2] = {nullptr, nullptr};
        object_method(x, S("contextmenu"), &count, names);
        std::vector<std::string> out;
        for (long i = 0; i < count; ++i)
            out.push_back(names[i]->s_name);
        return out;
    }

    // The one drag, holding one item of the role and name.
    t_object *drag_of(const char *role, const std::string &name)
    {
        t_object *drag = jdrag_new();
        t_object *item = drag_test_item_new(role, name.c_str());
        // The fixture keeps the item, since the drag uses it after this returns; TearDown frees
        // it.
        items.push_back(item);
        jdrag_addsource(drag, item, nullptr);
        return drag;
    }

    std::vector<t_object *> boxes() const
    {
        std::vector<t_object *> out;
        for (t_object *b = jpatcher_get_firstobject(p.patcher()); b; b = jbox_get_nextobject(b))
            out.push_back(b);
        return out;
    }

    t_object *controller() const { return jpatcher_get_controller(p.patcher()); }

    // Members are destroyed in reverse order, so the patcher goes before the folder holding its
    // files.
    temp_folder folder;
    patcher_fixture p;
    std::vector<t_object *> items;
};

TEST_F(jbpatcher_actions_test, the_context_menu_names_the_file_or_the_embedded_patcher)
{
    EXPECT_TRUE(menu(make({})).empty());
    EXPECT_EQ(menu(make({{"name", "ports"}})),
              (std::vector<std::string>{"Open Original ports.zovpat", "New View of ports.zovpat"}));
    // Embedding takes precedence over the file name: both items then speak of the embedded patcher
    // although a name is set.
    EXPECT_EQ(menu(make({{"name", "ports"}, {"embed", "1"}})),
              (std::vector<std::string>{"New Patcher With Contents of Embedded Patcher",
                                        "New View of Embedded Patcher"}));
}

TEST_F(jbpatcher_actions_test, an_unlocked_drop_offers_set_patcher_for_patchers_and_clippings_only)
{
    t_jbpatcher *x = make({});
    const struct {
        const char *role;
        long accepted;
    } cases[] = {{"patcher", 1}, {"helpfile", 1}, {"clipping", 1}, {"snippetfile", 1}, {"audiofile", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.role);
        t_object *drag = drag_of(c.role, "ports.zovpat");
        long answer = reinterpret_cast<long>(object_method(x, S("acceptsdrag_unlocked"), drag, nullptr));
        EXPECT_EQ(answer, c.accepted);
        // A refused drag must carry no action; for an accepted one the assertion stops the test
        // before action 0 is read from an empty list.
        ASSERT_EQ(jdrag_actioncount(drag), c.accepted);
        if (c.accepted) {
            t_dropaction *a = zov_dragdrop::drag_action(zov_dragdrop::drag_cast(drag), 0);
            EXPECT_STREQ(a->label, "Set Patcher");
            // This is the message the later tests send straight to the box, in place of a real
            // drop.
            EXPECT_EQ(a->message, S("drag_replace"));
            EXPECT_EQ(a->target, &x->box.b_ob);
        }
    }
}

TEST_F(jbpatcher_actions_test, setting_a_patcher_by_drop_is_one_undo_step_that_reloads_the_old_file)
{
    t_jbpatcher *x = make({{"name", "ports"}});
    ASSERT_TRUE(x->hasPatcher);
    t_object *drag = drag_of("patcher", "other.zovpat");
    object_method(x, S("drag_replace"), drag, nullptr, nullptr);
    EXPECT_EQ(x->name, S("other.zovpat"));
    // The new file has been loaded, not just named: other.zovpat has no inlet box, so the count
    // falls from 1 to 0.
    EXPECT_EQ(jbox_numinlets(&x->box), 0);
    EXPECT_STREQ(jpatchercontroller_topundoname(controller()), "dragpatcher");

    // A single undo must bring back both the name and the loaded file, with its one inlet.
    jpatchercontroller_undo(controller());
    EXPECT_EQ(x->name, S("ports.zovpat"));
    ASSERT_TRUE(x->hasPatcher);
    EXPECT_EQ(jbox_numinlets(&x->box), 1);
}

TEST_F(jbpatcher_actions_test, a_dropped_clipping_replaces_the_box_later)
{
    const struct {
        const char *file;
        const char *name;  // of the box that takes the place
        t_atom_long embed; // of that box
    } cases[] = {
        // No embedded patcher box inside: an embedded box of the file.
        {"ports.zovpat", "ports.zovpat", 1},
        // Two inside: a copy of the first.
        {"two.zovclip", "ports.zovpat", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        t_jbpatcher *x = make({});
        object_method(x, S("drag_replace"), drag_of("clipping", c.file), nullptr, nullptr);
        ASSERT_EQ(boxes().size(), 1u); // only once the queue runs
        // The queue replaces the box, so x must not be used after this and the box is read from
        // the patcher again.
        pump_low_priority_queue();
        std::vector<t_object *> now = boxes();
        ASSERT_EQ(now.size(), 1u);
        ASSERT_EQ(object_classname(now[0]), S("bpatcher"));
        auto *made = reinterpret_cast<t_jbpatcher *>(now[0]);
        EXPECT_EQ(made->name, S(c.name));
        EXPECT_EQ(made->embed, c.embed);
        EXPECT_TRUE(made->hasPatcher);
        // The next case counts boxes too and needs an empty patcher.
        object_free(now[0]);
    }
}

TEST_F(jbpatcher_actions_test, a_clipping_that_cannot_be_found_changes_nothing)
{
    t_jbpatcher *x = make({});
    console_capture console;
    t_atom av[2];
    atom_setsym(av, S("nowhere.zovclip"));
    atom_setsym(av + 1, S("clipping"));
    jbpatcher_replace_withfile(x, S("nowhere.zovclip"), 2, av);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"can't locate file nowhere.zovclip"});
    EXPECT_EQ(boxes(), std::vector<t_object *>{&x->box.b_ob});
}

TEST_F(jbpatcher_actions_test, the_summary_is_the_patcher_name_and_none_without_a_patcher)
{
    // A non-null start value shows that the method itself writes null when there is no patcher.
    t_string *summary = reinterpret_cast<t_string *>(1);
    object_method(make({}), S("getsummary"), &summary);
    EXPECT_EQ(summary, nullptr);
    object_method(make({{"name", "ports"}}), S("getsummary"), &summary);
    ASSERT_NE(summary, nullptr);
    EXPECT_STREQ(string_getptr(summary), "ports");
    object_free(summary);
}

TEST_F(jbpatcher_actions_test, the_transform_gives_a_patcher_box_of_the_same_contents)
{
    const struct {
        std::vector<std::pair<std::string, std::string>> entries;
        const char *text; // null: a "patcher" class box
        bool contents;    // the patcher inside comes along
    } cases[] = {
        {{}, nullptr, false},
        {{{"name", "ports"}}, "ports.zovpat", false},
        {{{"name", "ports"}, {"args", "1 two"}}, "ports.zovpat 1 two", false},
        {{{"name", "ports"}, {"embed", "1"}}, "patcher", true},
        {{{"name", "ports"}, {"embed", "1"}, {"args", "3"}}, "patcher 3", true},
    };
    for (const auto &c : cases) {
        t_jbpatcher *x = make(c.entries);
        t_dictionary *d = nullptr;
        // The method takes its own name as first argument and hands back a dictionary, which the
        // test frees.
        object_method(x, S("transform_topatcher"), S("transform_topatcher"), &d);
        ASSERT_NE(d, nullptr);
        t_symbol *cls = nullptr;
        dictionary_getsym(d, S("zovclass"), &cls);
        if (!c.text) {
            EXPECT_EQ(cls, S("patcher"));
        } else {
            SCOPED_TRACE(c.text);
            EXPECT_EQ(cls, S("newobj"));
            long ac = 0;
            t_atom *av = nullptr;
            ASSERT_EQ(dictionary_getatoms(d, S("text"), &ac, &av), ERR_NONE);
            char *text = nullptr;
            long size = 0;
            // With size 0 and a null pointer atom_gettext allocates the text itself, so it is
            // freed below.
            atom_gettext(ac, av, &size, &text, TEXTFLAG_SYMBOL_PLAIN);
            EXPECT_STREQ(text, c.text);
            sysmem_freeptr(text);
            t_object *inside = nullptr;
            // Only an embedded box carries its patcher along; for a plain one the text names the
            // file, as in "ports.zovpat 1 two", and the contents are found through that.
            EXPECT_EQ(dictionary_getdictionary(d, S("patcher"), &inside) == ERR_NONE, c.contents);
        }
        object_free(d);
    }
}

} // namespace

namespace {

long box_count(t_object *patcher)
{
    long n = 0;
    for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b))
        ++n;
    return n;
}

TEST_F(jbpatcher_actions_test, renaming_an_embedded_box_undoes_to_its_edited_contents)
{
    t_jbpatcher *x = make({{"name", "ports"}, {"embed", "1"}});
    ASSERT_TRUE(x->hasPatcher);
    t_dictionary *d = box_dictionary({{"zovclass", "newobj"}, {"id", "obj-5"}, {"text", "t b"}});
    // The patcher inside is edited so that it differs from its file: two boxes from ports.zovpat
    // plus this one make three. The test reaches it through b_firstin.
    ASSERT_NE(newobject_fromdictionary(x->box.b_firstin, d), nullptr);
    object_free(d);
    ASSERT_EQ(box_count(x->box.b_firstin), 3);

    t_atom self, name;
    atom_setobj(&self, &x->box.b_ob);
    atom_setsym(&name, S("other"));
    // Wraps the change in a transaction so that the one undo below takes back the whole rename.
    jpatchercontroller_begintransaction(controller(), "rename");
    jpatchercontroller_setattr(controller(), 1, &self, S("name"), 0, 1, &name);
    jpatchercontroller_endtransaction(controller());
    // The new name loads other.zovpat, which has one box, and drops the edited contents.
    ASSERT_EQ(box_count(x->box.b_firstin), 1);

    jpatchercontroller_undo(controller());
    ASSERT_TRUE(x->hasPatcher);
    // Three, not two: undo has to restore the edited contents, as reading ports.zovpat again would
    // lose the added box.
    EXPECT_EQ(box_count(x->box.b_firstin), 3);
}

} // namespace
