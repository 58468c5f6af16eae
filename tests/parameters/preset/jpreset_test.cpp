/*
 * Drives preset boxes by messages and checks what comes back through sliders, saved dictionaries,
 * outlets and the console. A store asks the patcher's boxes for their values and keeps them in a
 * numbered slot; a recall sends them back, and each slider logs what it receives. Slots also
 * travel as "preset_data", in box dictionaries and in files, where entries name their boxes by id.
 * Order matters: sliders exist before the store that should capture them, and before the preset
 * box that should bind saved entries to them. Logs are cleared between steps so that a check sees
 * one recall.
 */
#include "tests/parameters/preset/preset_fixture.h"

#include "parameters/preset/jpreset.h"

#include "core/object/messages/dispatch.h"
#include "parameters/preset/preset_slots.h"
#include "patcher/documents/jpatcher_legacy.h"
#include "core/path/files/fileformat.h"
#include "support/console_capture.h"
#include "support/log_files.h"
#include "support/message_receiver.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/path.h"
#include "zov/registration.h"
#include "zov/dispatch.h"
#include "zov/inlet.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using zov_test::jpreset_test;
using zov_test::slider;
using zov_test::as_slider;
using zov_test::n;
using zov_test::f;
using zov_test::send;

TEST_F(jpreset_test, stores_the_patchers_boxes_and_recalls_them)
{
    t_jbox *preset = make_preset(dictionary_new());
    ASSERT_NE(preset, nullptr);
    slider *a = as_slider(p.make("tslider"));
    slider *b = as_slider(p.make("tslider"));
    a->value = 0;
    b->value = 10;
    send(preset, "store", {n(2)});
    a->value = 100;
    b->value = 20;
    send(preset, "store", {n(3)});
    // Slot numbers run up to 2048, so both of these lie just outside the range and are ignored.
    for (long bad : {-1L, 2049L})
        send(preset, "store", {n(bad)});

    send(preset, "int", {n(2)});
    EXPECT_EQ(*a->got, (std::vector<t_atom_long>{0}));
    EXPECT_EQ(*b->got, (std::vector<t_atom_long>{10}));
    // A fraction mixes two neighbouring slots. For 2.25, a goes a quarter of the way from 0 to
    // 100, which is 25, and b from 10 to 20, which is 12.5.
    send(preset, "float", {f(2.25)});
    EXPECT_EQ(a->got->back(), 25);
    EXPECT_EQ(b->got->back(), 13) << "12.5 rounds away from zero";
    // The whole part of each number names a slot and the fraction is its weight: half of 0 from
    // slot 2 and half of 100 from slot 3 give 50.
    send(preset, "recallmulti", {f(2.5), f(3.5)});
    EXPECT_EQ(a->got->back(), 50);
    // The three values so far come from int, float and recallmulti, so an unchanged size means
    // that nothing was sent.
    send(preset, "int", {n(9)});
    EXPECT_EQ(a->got->size(), 3u) << "an empty slot recalls nothing";

    // An object connected to outlet 2 is left out of later stores.
    object_method(&preset->b_ob, gensym("patchlineupdate"), nullptr, reinterpret_cast<void *>(1), preset,
                  reinterpret_cast<void *>(2), &b->box, reinterpret_cast<void *>(0));
    // The connection was announced by hand through patchlineupdate, with no real cord. This store
    // therefore records a and passes over b.
    send(preset, "store", {n(4)});
    a->got->clear();
    b->got->clear();
    send(preset, "int", {n(4)});
    EXPECT_EQ(a->got->size(), 1u);
    EXPECT_TRUE(b->got->empty());

    // A slot number of -1 clears the whole bank, so slot 2, which worked above, now recalls
    // nothing.
    send(preset, "clear", {n(-1)});
    send(preset, "int", {n(2)});
    EXPECT_EQ(a->got->size(), 1u);
}

TEST_F(jpreset_test, preset_data_saves_the_stored_slots_and_binds_by_id_when_loaded)
{
    t_jbox *preset = make_preset(dictionary_new());
    slider *a = as_slider(p.make("tslider"));
    a->value = 7;
    send(preset, "store", {n(1)});
    a->value = 9;
    send(preset, "store", {n(3)});
    t_dictionary *d = dictionary_new();
    object_method(&preset->b_ob, gensym("jsave"), d);
    long count = 0;
    t_atom *slots = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, gensym("preset_data"), &count, &slots), ERR_NONE);
    // Slots 1 and 3 are written and the empty slot 2 between them is skipped. The array index is
    // therefore not the slot number, which each entry carries itself.
    ASSERT_EQ(count, 2);
    t_atom_long number = 0;
    dictionary_getlong(static_cast<t_dictionary *>(atom_getobj(slots + 1)), gensym("number"), &number);
    EXPECT_EQ(number, 3);

    // A second box made from that data recalls into the same slider.
    t_dictionary *box = dictionary_new();
    dictionary_appendatoms(box, gensym("preset_data"), count, slots);
    // Both dictionaries now refer to the same slot dictionaries. Taking the entry out of d before
    // d is freed leaves them alive for the second box.
    dictionary_chuckentry(d, gensym("preset_data"));
    object_free(d);
    t_jbox *copy = make_preset(box);
    ASSERT_NE(copy, nullptr);
    // The slider last held 9 when slot 3 was stored, and the new box finds it by the id in the
    // data, with no store of its own.
    send(copy, "int", {n(3)});
    EXPECT_EQ(a->got->back(), 9);
}

TEST_F(jpreset_test, preset_files_hold_one_slot_or_all_and_read_into_a_chosen_slot)
{
    zov_test::temp_folder tmp;
    short folder = 0;
    char leaf[2048] = "";
    ASSERT_EQ(path_frompathname(tmp.path().c_str(), &folder, leaf), 0);
    // With the temporary folder as default, a bare file name is written and read there.
    path_setdefault(folder, 0);
    fileformat_add(gensym(".zovpresets"), gensym("JSON"), 0, gensym("Preset data"), gensym("preset"));

    t_jbox *preset = make_preset(dictionary_new());
    slider *a = as_slider(p.make("tslider"));
    a->value = 1;
    send(preset, "store", {n(1)});
    a->value = 3;
    send(preset, "store", {n(3)});
    t_atom args[2];
    // The name is given with another extension on purpose: the box replaces it with the preset
    // file's own, as the check for mine.zovpresets shows.
    atom_setsym(args, gensym("mine.json"));
    atom_setlong(args + 1, 3);
    object_method_typed(&preset->b_ob, gensym("write"), 2, args, nullptr);
    ASSERT_TRUE(std::filesystem::exists(tmp / "mine.zovpresets"));
    t_dictionary *written = nullptr;
    ASSERT_EQ(dictionary_read("mine.zovpresets", folder, &written), ERR_NONE);
    long count = 0;
    t_atom *slots = nullptr;
    ASSERT_EQ(dictionary_getatoms(written, gensym("preset_data"), &count, &slots), ERR_NONE);
    EXPECT_EQ(count, 1) << "slot 3 only";
    object_free(written);

    t_jbox *other = make_preset(dictionary_new());
    std::string full = tmp / "mine.zovpresets";
    // "read" takes the slot first and the name second, the reverse of "write". The file holds slot
    // 3, and the 5 here sends its contents to slot 5.
    atom_setlong(args, 5);
    atom_setsym(args + 1, gensym(full.c_str()));
    object_method_typed(&other->b_ob, gensym("read"), 2, args, nullptr);
    a->got->clear();
    // This box never stored anything, so the 3 must come from the file. It reaches the slider
    // because both preset boxes live in the same patcher.
    send(other, "int", {n(5)});
    EXPECT_EQ(*a->got, (std::vector<t_atom_long>{3}));

    // Capture starts after the reads that succeed, so the two texts belong to the two failures
    // below, in order.
    zov_test::console_capture console;
    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before the box reads it.
    std::ofstream(tmp / "plain.txt") << "not json";
    std::string plain = tmp / "plain.txt";
    atom_setsym(args, gensym(plain.c_str()));
    object_method_typed(&other->b_ob, gensym("read"), 1, args, nullptr);
    atom_setsym(args, gensym("missing.zovpresets"));
    object_method_typed(&other->b_ob, gensym("read"), 1, args, nullptr);
    std::vector<std::string> texts = console.texts();
    ASSERT_EQ(texts.size(), 2u);
    // The name may follow a folder path in the message, so this looks for a part of the text,
    // while the next check compares the whole.
    EXPECT_NE(texts[0].find("plain.txt: not a preset file"), std::string::npos) << texts[0];
    EXPECT_EQ(texts[1], "file missing.zovpresets not found");
}

TEST_F(jpreset_test, old_data_collected_by_the_loader_names_boxes_by_number)
{
    slider *a = as_slider(p.make("tslider"));
    std::vector<t_jbox *> boxes = p.boxes();
    long number = 0;
    // Old data knows a box by its place in the patcher's list, so the slider's place is searched
    // for.
    while (number < static_cast<long>(boxes.size()) && boxes[static_cast<size_t>(number)] != &a->box)
        ++number;
    ASSERT_LT(number, static_cast<long>(boxes.size()));
    ++number; // new boxes go to the head of the list: the preset box will be 0
    // The holder waits in the "#X" symbol until a preset box is made, which then takes over its
    // contents. It must therefore be filled before make_preset is called.
    auto *holder = static_cast<t_vpreset *>(vpreset_new(0));
    ASSERT_NE(holder, nullptr);
    // Slot 2: the box's number, three atoms dropped, "int" 42; then a
    // record for a box that is not there.
    std::vector<t_atom> old = {n(2), n(0), n(number), n(0), n(0), n(0), t_atom{}, n(42), t_atom{},
                               n(99), n(0), n(0), n(0), t_atom{}, n(1), t_atom{}};
    // n() makes integers, so the symbols are put into their places afterwards: each record has a
    // message name before its value and a ";" to end it.
    atom_setsym(&old[6], gensym("int"));
    atom_setsym(&old[8], gensym(";"));
    atom_setsym(&old[13], gensym("int"));
    atom_setsym(&old[15], gensym(";"));
    vpreset_append(holder, nullptr, static_cast<long>(old.size()), old.data());

    t_jbox *preset = make_preset(dictionary_new());
    // Confirms the shift by one. If the new box were not at the head of the list, the record would
    // point at some other box and the recall check would mislead.
    ASSERT_EQ(p.boxes()[static_cast<size_t>(number)], &a->box);
    EXPECT_EQ(gensym("#X")->s_thing, nullptr) << "the holder was taken and freed";
    // The record for box 99 must be passed over without stopping the one that fits.
    send(preset, "int", {n(2)});
    EXPECT_EQ(*a->got, (std::vector<t_atom_long>{42}));
}

TEST_F(jpreset_test, objects_on_outlet_4_have_their_attributes_stored)
{
    t_jbox *preset = make_preset(dictionary_new());
    slider *a = as_slider(p.make("tslider"));
    slider *b = as_slider(p.make("tslider"));
    object_method(&preset->b_ob, gensym("patchlineupdate"), nullptr, reinterpret_cast<void *>(1), preset,
                  reinterpret_cast<void *>(4), &a->box, reinterpret_cast<void *>(0));
    // level is an attribute, while value is what the slider's "preset" method offers. Storing both
    // kinds at once shows which one the box picked.
    a->level = 5;
    a->value = 1;
    b->value = 2;
    send(preset, "store", {n(1)});
    // Moves the attribute away from the stored 5, so that finding 5 again proves the recall set
    // it.
    a->level = 9;
    send(preset, "int", {n(1)});
    EXPECT_EQ(a->level, 5);
    EXPECT_TRUE(a->got->empty()) << "only its attributes: no preset messages";
    EXPECT_TRUE(b->got->empty()) << "with outlet 4 connected, the other boxes take no part";
}

TEST_F(jpreset_test, bang_recalls_the_current_slot_and_only_int_reports_it)
{
    t_jbox *preset = make_preset(dictionary_new());
    slider *a = as_slider(p.make("tslider"));
    a->value = 1;
    send(preset, "store", {n(1)});
    a->value = 2;
    send(preset, "store", {n(2)});
    zov_test::named_receiver recalled("recalled");
    ASSERT_EQ(outlet_add(outlet_nth(preset, 1), recalled.ptr()), 0);
    zov_test::g_received.clear();
    a->got->clear();
    struct row {
        const char *selector;
        std::vector<t_atom> args;
        t_atom_long value;            // the value recalled into the slider, 0 for none
        std::vector<std::string> out; // what outlet 1 sent for it
    };
    // The rows build on each other: a bang repeats whichever slot the row before it recalled. A
    // float without a fraction reports at the outlet just as an int does.
    const row rows[] = {
        {"int", {n(2)}, 2, {"recalled int i2"}},
        {"bang", {}, 2, {}},
        {"int", {n(1)}, 1, {"recalled int i1"}},
        {"bang", {}, 1, {}},
        {"float", {f(2)}, 2, {"recalled int i2"}},
        {"int", {n(7)}, 0, {}}, // an empty slot: no recall
    };
    // Counts the recalls expected so far. Rows in a row may bring the same value, as int 2 and the
    // bang after it do, so the log's length tells a new recall from an old one.
    size_t recalls = 0;
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.selector) + (r.args.empty() ? "" : " " + std::to_string(atom_getlong(&r.args[0]))));
        zov_test::g_received.clear();
        send(preset, r.selector, r.args);
        EXPECT_EQ(zov_test::g_received, r.out);
        // Zero can mean "no recall" because the stored values are 1 and 2.
        if (r.value) {
            ASSERT_EQ(a->got->size(), ++recalls) << "the slot was recalled";
            EXPECT_EQ(a->got->back(), r.value);
        } else {
            EXPECT_EQ(a->got->size(), recalls);
        }
    }
}

}

namespace {

using zov_test::jpreset_test;
using zov_test::slider;
using zov_test::as_slider;
using zov_test::n;
using zov_test::send;

TEST_F(jpreset_test, only_a_store_into_slot_0_makes_a_slot_current)
{
    t_jbox *preset = make_preset(dictionary_new());
    slider *a = as_slider(p.make("tslider"));
    a->value = 3;
    send(preset, "store", {n(3)});
    send(preset, "bang");
    EXPECT_TRUE(a->got->empty()) << "slot 3 was stored, not made current";
    // With no current slot, slot 0 stands for slot 1. Had one been current, the store would go
    // there.
    send(preset, "store", {n(0)});
    send(preset, "bang");
    EXPECT_EQ(*a->got, (std::vector<t_atom_long>{3})) << "slot 0 stored into slot 1 and made it current";
}

TEST_F(jpreset_test, an_entry_whose_box_was_deleted_is_neither_recalled_nor_saved)
{
    t_jbox *preset = make_preset(dictionary_new());
    // Both sliders exist at the store, so slot 1 begins with an entry for each. Freeing one
    // afterwards leaves an entry without a box.
    t_jbox *gone = p.make("tslider");
    slider *kept = as_slider(p.make("tslider"));
    kept->value = 2;
    send(preset, "store", {n(1)});
    object_free(gone);
    send(preset, "int", {n(1)});
    EXPECT_EQ(*kept->got, (std::vector<t_atom_long>{2}));
    t_dictionary *d = dictionary_new();
    object_method(&preset->b_ob, gensym("jsave"), d);
    long count = 0;
    t_atom *slots = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, gensym("preset_data"), &count, &slots), ERR_NONE);
    ASSERT_EQ(count, 1);
    long records = 0;
    t_atom *data = nullptr;
    dictionary_getatoms(static_cast<t_dictionary *>(atom_getobj(slots)), gensym("data"), &records, &data);
    // A record is its own length, the box's id, its class, the message and the value. An entry
    // kept for the deleted box would bring the count to 10.
    EXPECT_EQ(records, 5) << "one record of 5 atoms: the kept slider's";
    object_free(d);
}

// With "debug" on, an entry whose object left its registered name tells
// whether the name is free or now names another object.
TEST_F(jpreset_test, debug_tells_a_gone_object_from_one_replaced_under_its_name)
{
    struct row {
        bool replaced;
        const char *posted;
    };
    // The first row leaves the name free; the second gives it to another slider, so that looking
    // up the name finds an object, but the wrong one.
    for (const row &r : {row{false, "registered object "}, row{true, "stored object is not registered object"}}) {
        SCOPED_TRACE(r.posted);
        t_jbox *preset = make_preset(dictionary_new());
        slider *a = as_slider(p.make("tslider"));
        t_jbox *other = p.make("tslider");
        send(preset, "store", {n(1)});
        t_symbol *ns = nullptr, *name = nullptr;
        // The name has to be read while the slider is still registered, because the second row
        // needs it to register the other box.
        ASSERT_EQ(object_findregisteredbyptr(&ns, &name, &a->box.b_ob), ERR_NONE);
        object_unregister(&a->box.b_ob);
        if (r.replaced) {
            ASSERT_EQ(object_register(gensym("box"), name, &other->b_ob), &other->b_ob);
        }
        send(preset, "debug", {n(1)});
        zov_test::console_capture console;
        send(preset, "int", {n(1)});
        send(preset, "debug", {n(0)});
        // The boxes of earlier rows are in the patcher too: look for ours.
        long found = 0, stored_posts = 0;
        for (const std::string &t : console.texts()) {
            // rfind with position 0 tests whether the text starts with the phrase, and a match
            // adds 1.
            found += t.rfind(r.posted, 0) == 0;
            stored_posts += t.rfind("stored object", 0) == 0;
        }
        // Sliders unregistered in an earlier row can add posts of their own, so this asks for at
        // least one.
        EXPECT_GE(found, 1);
        EXPECT_EQ(stored_posts, r.replaced ? 1 : 0);
        if (r.replaced)
            object_unregister(&other->b_ob);
    }
}

TEST_F(jpreset_test, dump_posts_each_slot_and_its_messages)
{
    t_jbox *preset = make_preset(dictionary_new());
    slider *a = as_slider(p.make("tslider"));
    a->value = 4;
    send(preset, "store", {n(2)});
    zov_test::console_capture console;
    send(preset, "dump");
    std::vector<std::string> texts = console.texts();
    // One header and one message: the empty slot 1 before it posts nothing.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "____slot 2_____");
    // What stands between the parentheses is not checked, only the text before it and the argument
    // count after it.
    EXPECT_EQ(texts[1].rfind("int to tslider (", 0), 0u) << texts[1];
    EXPECT_NE(texts[1].find("), ac 1"), std::string::npos) << texts[1];
}

}

namespace {

using zov_test::jpreset_test;
using zov_test::n;
using zov_test::send;

// A box dictionary whose "preset_data" holds slot 1: "int" value to the box of id.
t_dictionary *one_slot_data(t_symbol *id, const char *classname, t_atom_long value)
{
    // The first atom is the record's length, itself included, followed by id, class, message and
    // value. The symbols are filled in below.
    t_atom record[5] = {n(5), {}, {}, {}, n(value)};
    atom_setsym(record + 1, id);
    atom_setsym(record + 2, gensym(classname));
    atom_setsym(record + 3, gensym("int"));
    t_dictionary *one = dictionary_new();
    dictionary_appendlong(one, gensym("number"), 1);
    dictionary_appendatoms(one, gensym("data"), 5, record);
    t_atom slot;
    // The slot dictionary passes to d and needs no free of its own; make_preset frees d.
    atom_setobj(&slot, one);
    t_dictionary *d = dictionary_new();
    dictionary_appendatoms(d, gensym("preset_data"), 1, &slot);
    return d;
}

// A slider that stands in for a class it was saved as.
t_zov_err realclass_get(zov_test::slider *, t_object *, long *ac, t_atom **av)
{
    // The caller may bring its own memory for the answer or leave it to atom_alloc, so a failure
    // is handed back before *av is written.
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != ERR_NONE)
        return ERR_FAILED;
    atom_setsym(*av, gensym("toldslider"));
    return ERR_NONE;
}

TEST_F(jpreset_test, saved_entries_bind_to_a_box_answering_their_class_as_its_realclass)
{
    // Registered classes outlive a test, so a repeated run finds this one instead of registering
    // it twice.
    if (!class_findbyname(_sym_box, gensym("tnewslider"))) {
        // slider_new looks up the class by the name it is made under, so the shared functions
        // create a real "tnewslider" here and not a "tslider".
        t_class *k = class_new("tnewslider", fn_cast<method>(zov_test::slider_new),
                               fn_cast<method>(zov_test::slider_free), sizeof(zov_test::slider), nullptr,
                               ATOM_VARARGS, 0);
        jbox_initclass(k, 0);
        class_addmethod(k, fn_cast<method>(zov_test::slider_int), "int", ATOM_LONG, 0);
        class_addattr(k, attribute_new("realclass", _sym_symbol, 0, fn_cast<method>(realclass_get), nullptr));
        class_register(_sym_box, k);
    }
    slider *b = as_slider(p.make("tnewslider"));
    ASSERT_NE(b, nullptr);
    // The id fits the box but the saved class does not. The entry binds because the box's
    // "realclass" attribute answers "toldslider".
    t_jbox *preset = make_preset(one_slot_data(jbox_get_id(&b->box.b_ob), "toldslider", 6));
    send(preset, "int", {n(1)});
    EXPECT_EQ(*b->got, (std::vector<t_atom_long>{6}));
}

}

namespace {

using zov_test::jpreset_test;
using zov_test::n;
using zov_test::send;

TEST_F(jpreset_test, entries_follow_their_boxes_renamed_through_the_patchers_table)
{
    slider *b = as_slider(p.make("tslider"));
    // The class fits a box here but the id fits none, so the entry stays unbound and is kept for
    // later.
    t_jbox *preset = make_preset(one_slot_data(gensym("obj-before"), "tslider", 8));
    send(preset, "int", {n(1)});
    EXPECT_TRUE(b->got->empty()) << "no box has the saved id";

    if (!p.record()->p_namechanges)
        p.record()->p_namechanges = dictionary_new();
    // The table maps the old id to the new one. It must be filled before the notification, which
    // is what makes the preset box look at it.
    dictionary_appendsym(p.record()->p_namechanges, gensym("obj-before"), jbox_get_id(&b->box.b_ob));
    object_notify(p.patcher(), _sym_name_changed, nullptr);
    // Nothing was stored in between, so the same saved entry has now found its slider.
    send(preset, "int", {n(1)});
    EXPECT_EQ(*b->got, (std::vector<t_atom_long>{8}));
    t_dictionary *saved = dictionary_new();
    object_method(&preset->b_ob, gensym("jsave"), saved);
    long count = 0;
    t_atom *slots = nullptr;
    ASSERT_EQ(dictionary_getatoms(saved, gensym("preset_data"), &count, &slots), ERR_NONE);
    long records = 0;
    t_atom *data = nullptr;
    dictionary_getatoms(static_cast<t_dictionary *>(atom_getobj(slots)), gensym("data"), &records, &data);
    ASSERT_EQ(records, 5);
    EXPECT_EQ(atom_getsym(data + 1), jbox_get_id(&b->box.b_ob)) << "the new id is saved";
    object_free(saved);
}

}
