// The old-format records of the new-object receiver, and an old-format
// patcher evaluated from text and from its binary form.
#include "patcher/documents/jpatcher_legacy.h"

#include "core/object/messages/dispatch.h"
#include "objects/control/system/patcher_control.h"
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_internal.h"
#include "support/binbuf_helpers.h"
#include "support/console_capture.h"
#include "support/patcher_boxes.h"
#include "support/patcher_fixture.h"
#include "support/path_helpers.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/binbuf.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/legacy.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

t_symbol *s(const char *text)
{
    return gensym(text);
}

class legacy_constructors_test : public ::testing::Test {
protected:
    // The old text makes a thispatcher inside an object box, so that class has to be registered
    // along with the boxes.
    void SetUp() override
    {
        content_box_classes();
        thispatcher_initclass();
    }
    // Runs work the test has put off, so that it does not reach into the next test.
    void TearDown() override { pump_low_priority_queue(); }
};

// Gives position and size, while the old records give corners; the expected values have to be
// converted.
std::vector<double> rect_of(t_jpatcher *x)
{
    return {x->p_defrect.x, x->p_defrect.y, x->p_defrect.width, x->p_defrect.height};
}

TEST_F(legacy_constructors_test, the_receiver_answers_the_old_records)
{
    // Each record name is a message to the new-object receiver, so a null function here means old
    // files could not make that record.
    for (const char *name : {"vpatcher", "vpreset", "picture", "comlet", "vtable"})
        EXPECT_NE(zgetfn(g_zov_qnewobj, s(name)), nullptr) << name;
}

TEST_F(legacy_constructors_test, a_patcher_record_makes_a_locked_hidden_patcher_unless_one_is_pasted_into)
{
    t_atom av[4];
    for (int i = 0; i < 4; ++i)
        atom_setlong(av + i, std::vector<long>{10, 59, 610, 459}[i]);
    auto *made = static_cast<t_jpatcher *>(newinstance(s("vpatcher"), 4, av));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(object_classname(&made->p_ob), s("jpatcher"));
    // The record's numbers are left, top, right and bottom: 610 - 10 is a width of 600 and 459 -
    // 59 a height of 400.
    EXPECT_EQ(rect_of(made), (std::vector<double>{10, 59, 600, 400}));
    EXPECT_EQ(object_attr_getlong(made, s("locked")), 1);
    EXPECT_EQ(s("#P")->s_thing, made) << "old text goes on to fill it";
    // In a full old file the pop record ends this binding. None comes here, so the test clears it
    // before freeing the patcher.
    s("#P")->s_thing = nullptr;
    object_free(made);
    EXPECT_EQ(s("#P")->s_thing, nullptr);

    patcher_fixture target;
    // With a patcher bound to #PO the same record answers that patcher instead of making one, and
    // uses the binding up, so it holds for one record only.
    s("#PO")->s_thing = target.patcher();
    EXPECT_EQ(newinstance(s("vpatcher"), 4, av), target.patcher());
    EXPECT_EQ(s("#PO")->s_thing, nullptr);
}

TEST_F(legacy_constructors_test, comlet_fills_the_comment_buffer_made_whenever_the_binding_is_empty)
{
    t_symbol *binlet = s("g_inout_binlet");
    ASSERT_EQ(binlet->s_thing, nullptr);
    binbuf_ptr expected = binbuf_from_text("left input");
    std::vector<t_atom> atoms = atoms_of(expected.get());
    // The buffer is the binding's alone: the record makes no object.
    EXPECT_EQ(newinstance(s("comlet"), static_cast<short>(atoms.size()), atoms.data()), nullptr);
    auto *first = static_cast<t_binbuf *>(binlet->s_thing);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(text_of(first), text_of(expected.get()));
    t_atom one;
    atom_setsym(&one, s("again"));
    EXPECT_EQ(newinstance(s("comlet"), 1, &one), nullptr);
    // While the binding is full the same buffer is used again, and its text is replaced, not added
    // to.
    EXPECT_EQ(binlet->s_thing, first);
    EXPECT_EQ(text_of(first), "again");
    // The inlet or outlet box that read it frees it and clears the binding.
    freeobject(reinterpret_cast<t_object *>(first));
    binlet->s_thing = nullptr;
    EXPECT_EQ(newinstance(s("comlet"), 1, &one), nullptr);
    auto *second = static_cast<t_binbuf *>(binlet->s_thing);
    // Only non-null is checked, since a new buffer may land at the address of the freed one. It is
    // freed and unbound here too, as this test begins by requiring an empty binding.
    ASSERT_NE(second, nullptr);
    freeobject(reinterpret_cast<t_object *>(second));
    binlet->s_thing = nullptr;
}

// Objects are shown as "<obj>" because their addresses differ from run to run.
std::vector<std::string> entries(t_preobj *record)
{
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(record->atoms, &ac, &av);
    std::vector<std::string> out;
    for (long i = 0; i < ac; ++i)
        out.push_back(atom_gettype(av + i) == ATOM_OBJECT ? "<obj>" : atom_string(av + i));
    return out;
}

TEST_F(legacy_constructors_test, presets_fill_records_up_to_the_slot_and_unbind_only_themselves)
{
    auto *x = static_cast<t_vpreset *>(vpreset_new(0));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(s("#X")->s_thing, x);
    // The numbers are slot, record number, then data, with slots counted from 1. Slot 3 first gets
    // 1 2 and so makes records 1 to 3; then 3 joins its two atoms, then 4 5. The last line fills
    // slot 1, and slot 2 stays an unused filler.
    binbuf_ptr b = binbuf_from_text("#X append 3 5 1 2; #X append 3 6 3; #X append 3 7 4 5; #X append 1 2 9;");
    binbuf_eval(b.get(), 0, nullptr, nullptr);
    ASSERT_EQ(linklist_getsize(x->records), 3);
    auto *first = static_cast<t_preobj *>(linklist_getindex(x->records, 0));
    auto *second = static_cast<t_preobj *>(linklist_getindex(x->records, 1));
    auto *third = static_cast<t_preobj *>(linklist_getindex(x->records, 2));
    EXPECT_EQ(first->used, 1);
    EXPECT_EQ(first->number, 2);
    EXPECT_EQ(entries(first), (std::vector<std::string>{"9"}));
    EXPECT_EQ(second->used, 0);
    EXPECT_TRUE(entries(second).empty());
    // Below two atoms the data replaces, else it is added.
    EXPECT_EQ(third->number, 7);
    EXPECT_EQ(entries(third), (std::vector<std::string>{"1", "2", "3", "4", "5"}));

    // A record's own append stores [count + 4, object, class, selector, atoms].
    t_atom two[2];
    atom_setlong(two, 11);
    atom_setsym(two + 1, s("on"));
    preobj_append(second, &x->ob, s("set"), 2, two);
    // Two atoms give 2 + 4 = 6, which is also the length of the whole stored list with the count
    // itself included.
    EXPECT_EQ(entries(second), (std::vector<std::string>{"6", "<obj>", "vpreset", "set", "11", "on"}));

    // The newer preset takes #X over, so freeing the older one must leave the binding alone; only
    // the one still bound clears it.
    auto *later = static_cast<t_object *>(vpreset_new(0));
    EXPECT_EQ(s("#X")->s_thing, later);
    object_free(x);
    EXPECT_EQ(s("#X")->s_thing, later);
    object_free(later);
    EXPECT_EQ(s("#X")->s_thing, nullptr);
}

std::string fixture_path()
{
    return (zov_test::fixtures_root() / "oldformat").string();
}

// Evaluates the old-format buffer; checks and frees what it made.
void check_old_patcher(t_binbuf *b)
{
    console_capture console;
    // Compared as a difference, so patchers alive from elsewhere do not matter.
    long before = jpatcher_instancecount();
    auto *patcher = static_cast<t_object *>(binbuf_eval(b, 0, nullptr, nullptr));
    ASSERT_EQ(jpatcher_instancecount(), before + 1);
    ASSERT_EQ(s("#P")->s_thing, nullptr) << "pop ended it";
    ASSERT_EQ(s("#Q")->s_thing, nullptr) << "end cleared it";
    auto *preset = static_cast<t_vpreset *>(s("#X")->s_thing);
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(linklist_getsize(preset->records), 2);
    // Nothing else frees the preset the text made, and freeing it clears #X for the next
    // evaluation.
    object_free(preset);

    auto *x = jpatcher_cast(patcher);
    ASSERT_NE(x, nullptr) << "pop answers the patcher";
    EXPECT_EQ(rect_of(x), (std::vector<double>{10, 59, 600, 400}));
    std::vector<std::string> boxes;
    std::vector<t_object *> made;
    for (t_object *box = jpatcher_get_firstobject(patcher); box; box = jbox_get_nextobject(box)) {
        // A placeholder is named with "?" and the class it stands in for, a box with a hosted
        // object with ":" and that object's class. The placeholder test comes first.
        t_object *hosted = reinterpret_cast<t_jbox *>(box)->b_firstin;
        std::string name = object_classname(box)->s_name;
        if (jbox_get_bogus(box))
            name += "?" + std::string(object_attr_getsym(box, s("realclass"))->s_name);
        else if (hosted)
            name += ":" + std::string(object_classname(hosted)->s_name);
        boxes.push_back(name);
        made.push_back(box);
    }
    // Newest first. No toggle or comment class is registered here: they are
    // placeholders; the object boxes host their text's objects.
    EXPECT_EQ(boxes, (std::vector<std::string>{"newobj:thispatcher", "juibogus?comment", "newobj:loadbang",
                                               "juibogus?toggle"}));
    // Fatal, because the name comparison above does not stop the function and the lines below
    // index into made.
    ASSERT_EQ(made.size(), 4u);
    EXPECT_EQ(object_method(reinterpret_cast<t_jbox *>(made[0])->b_firstin, s("attr_target")), patcher)
        << "the thispatcher belongs to the patcher the records built";
    EXPECT_EQ(box_text(made[2]), "loadbang");
    EXPECT_EQ(box_rect(made[2]), (std::vector<double>{40, 50, 60, 0}));
    object_free(patcher);
}

TEST_F(legacy_constructors_test, a_preset_slot_past_the_limit_is_left_out_with_an_error)
{
    auto *x = static_cast<t_vpreset *>(vpreset_new(0));
    ASSERT_NE(x, nullptr);
    zov_test::console_capture console;
    // A slot normally brings filler records for all the slots before it, so a huge number is
    // refused before any are made. The second record is still handled after the first is refused.
    binbuf_ptr b = binbuf_from_text("#X append 4097 5 1 2; #X append 1000000000 5 1;");
    binbuf_eval(b.get(), 0, nullptr, nullptr);
    EXPECT_EQ(linklist_getsize(x->records), 0);
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"preset: slot 4097 past the limit of 4096: left out",
                                                         "preset: slot 1000000000 past the limit of 4096: left out"}));
    binbuf_ptr last = binbuf_from_text("#X append 4096 5 1 2;");
    binbuf_eval(last.get(), 0, nullptr, nullptr);
    // The limit itself is allowed: one append to slot 4096 leaves 4096 records, nearly all
    // fillers.
    EXPECT_EQ(linklist_getsize(x->records), kVpresetSlotLimit);
    object_free(x);
}

TEST_F(legacy_constructors_test, an_old_format_patcher_builds_from_text_and_from_its_binary_form)
{
    short folder = folder_id(fixture_path());
    binbuf_ptr text = new_binbuf();
    ASSERT_EQ(binbuf_read(text.get(), "oldpatcher.txt", folder, 0), 0);
    // Evaluating leaves the buffer's contents in place, as the same buffer is written out and
    // compared below.
    check_old_patcher(text.get());

    std::string temp = testing::TempDir() + "legacy_oldformat";
    std::filesystem::create_directories(temp);
    short out = folder_id(temp);
    // The last argument picks the form, 1 for binary and 0 for text, and the read below has to use
    // the one that was written.
    ASSERT_EQ(binbuf_write(text.get(), "oldpatcher.bin", out, 1), 0);
    binbuf_ptr binary = new_binbuf();
    ASSERT_EQ(binbuf_read(binary.get(), "oldpatcher.bin", out, 1), 0);
    EXPECT_EQ(text_of(binary.get()), text_of(text.get()));
    check_old_patcher(binary.get());
    std::filesystem::remove_all(temp);
}

}
