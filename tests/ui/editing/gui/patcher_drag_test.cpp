// Drops onto patchers and boxes in the editor (flags 0x20): the actions
// offered by what is dragged, the patcher's locked state and domain, the
// boxes the actions make, and drops by program cascading. The option key is
// the test's own.
#include "ui/editing/gui/patcher_drag.h"
#include "ui/editing/gui/snippet_drop.h"
#include "ui/editing/prototypes/object_prototypes.h"

#include "audio/soundfiles/jsoundfile.h"
#include "core/path/files/fileformat.h"
#include "objects/control/common/internals.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher_traverse.h"
#include "support/interface_colours.h"
#include "support/message_loop_wait.h"
#include "support/sound_files.h"
#include "tests/graphics/draw/golden_compare.h"
#include "tests/ui/dragdrop/drag_test_support.h"
#include "tests/ui/editing/gui/menu_typing.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "ui/dragdrop/jdrag.h"
#include "ui/dragdrop/jdrag_record.h"
#include "ui/editing/boxmessages/box_text.h"
#include "ui/newobj/jnewobj.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/jpatchline.h"
#include "zov/obex.h"
#include "zov/path.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// What OptionKeyDown reports: 1 acts as a held key. SetUp sets it back to 0 for each test.
short s_option = 0;

}

extern "C" short OptionKeyDown(void)
{
    return s_option;
}

namespace {

using strings = std::vector<std::string>;
using namespace zov_test;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// One fixed folder shared by the tests, created when needed. Nothing here deletes it, so files
// from an earlier test or run may still be in it; a test writes the files whose contents matter to
// it.
std::string sound_folder()
{
    const std::string dir = std::filesystem::temp_directory_path() / "zov_patcher_drag_test";
    std::filesystem::create_directories(dir);
    return dir;
}

// A test adds sources to `drag`, asks the patcher or a box whether it accepts them, which fills in
// the actions, then sends the drop and looks at the boxes that came of it.
class patcher_drag_test : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        editor_views_init();
        zov_internals_init();
        zov_patcher_internals_init();
        jnewobj_initclass();
        jsoundfile_initclass();
        // The application registers the sound file kinds at start-up.
        fileformat_add(gensym(".wav"), gensym("WAVE"), 0, gensym("WAVE audio"), gensym("audiofile"));
        load_shipped_interface_colours();
    }
    static void TearDownTestSuite() { menu_focus_holder_free(); }
    void SetUp() override
    {
        s_option = 0;
        // Tests later call jdrag_new() without taking its result and go on using `drag`, so they
        // count on it starting the same drag over, without sources or actions.
        drag = jdrag_new();
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
        object_attr_setlong(patcher, _sym_locked, 0);
        t_atom av[2];
        atom_setobj(av, patcher);
        atom_setsym(av + 1, S(""));
        view = static_cast<t_object *>(object_new_typed(_sym_nobox, S("patcherview"), 2, av));
    }
    void TearDown() override
    {
        // Starts an empty drag first, so the drag does not refer to the source items when they are
        // freed below.
        jdrag_new();
        object_free(patcher);
        for (t_object *o : sources)
            object_free(o);
    }
    // Makes an item with the given role and name and adds it to the drag. The fixture keeps the
    // item in `sources` and frees it in TearDown, so it must not be freed by the test.
    t_object *source(const char *role, const std::string &name)
    {
        t_object *o = drag_test_item_new(role, name.c_str());
        sources.push_back(o);
        jdrag_addsource(drag, o, nullptr);
        return o;
    }
    // The message names of the drag's actions in their order. The order matters to the tests, as
    // the first action is the one a drop without a menu carries out.
    strings offered() const
    {
        strings out;
        t_jdrag *x = zov_dragdrop::drag_cast(drag);
        for (long i = 0, n = jdrag_actioncount(drag); i < n; ++i)
            out.push_back(zov_dragdrop::drag_action(x, i)->message->s_name);
        return out;
    }
    // The texts of the patcher's boxes, in the order they were made.
    strings box_texts() const
    {
        strings out;
        long n = 0;
        t_atom *boxes = nullptr;
        jpatcher_getboxes(patcher, &n, &boxes);
        for (long i = 0; i < n; ++i) {
            t_object *b = static_cast<t_object *>(atom_getobj(boxes + i));
            out.push_back(box_text(b));
        }
        // Only the array is released; the boxes it listed still belong to the patcher.
        sysmem_freeptr(boxes);
        return out;
    }
    static std::string box_text(t_object *b) { return zov_editing::box_text(b); }
    // Writes a 16-bit file of 64 frames and returns its full path. The number of channels is the
    // part a test reads back, in the text of a buffer box.
    std::string wav(const char *name, int channels = 2)
    {
        const std::string path = sound_folder() + "/" + name;
        EXPECT_TRUE(write_sound_file(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, channels, 44100, 64));
        return path;
    }
    // Carries out the drop while keys are typed into the menu, if one opens.
    void drop_typing(std::vector<int> keys, double x, double y)
    {
        // The drop does not return while its menu is open, so the keys must come from the timer
        // inside typing_into_menu. The picture stays invalid if no menu appeared.
        menu_picture = typing_into_menu(
            [&] {
                // The coordinates are cast because object_method takes untyped arguments, and the
                // receiver reads them as t_atom_long.
                object_method(patcher, S("dragdrop"), drag, view, nullptr, static_cast<t_atom_long>(x),
                              static_cast<t_atom_long>(y));
            },
            std::move(keys));
    }

    t_object *drag = nullptr;
    t_object *patcher = nullptr;
    t_object *view = nullptr;
    std::vector<t_object *> sources;
    juce::Image menu_picture;
};

TEST_F(patcher_drag_test, the_first_matching_rule_decides_the_actions)
{
    // Each row gives what is dragged, the view's lock, the patcher's domain, the expected answer
    // and the exact list of actions. A refused drag must also leave the list empty.
    struct row {
        const char *name;
        std::vector<std::pair<const char *, const char *>> items; // role, name
        bool locked;
        const char *classnamespace;
        long accepted;
        strings actions;
    } rows[] = {
        {"a file over a locked view", {{"audiofile", "a.wav"}}, true, "box", 0, {}},
        {"a module over a locked view", {{"module", "m.zovpat"}}, true, "box", 1, {"drag_module"}},
        {"an audio file",
         {{"audiofile", "a.wav"}},
         false,
         "box",
         1,
         {"drag_audiofile_sound", "drag_audiofile_sfplay", "drag_audiofile_buffer", "drag_file_message"}},
        {"a message name", {{"message", "bang"}}, false, "box", 1, {"drag_message"}},
        {"a patcher file",
         {{"patcher", "p.zovpat"}},
         false,
         "box",
         1,
         {"drag_patcher_abstraction", "drag_patcher_subpatcher", "drag_patcher_insert", "drag_patcher_bpatcher",
          "drag_patcher_open"}},
        {"an unwanted snippet goes on to the later rules", {{"snippetfile", "s.zovsnip"}}, false, "box", 0, {}},
        {"a colour", {{"color", "red"}}, false, "", 1, {"drag_color_bg", "drag_color_editingbg"}},
        {"audio files in the export domain", {{"audiofile", "a.wav"}}, false, "pexo", 1,
         {"drag_pexo_audiofile_buffer"}},
        {"an object the domain lacks", {{"object", "nosuchthing 1 2"}}, false, "pexo", 0, {}},
        {"anything else in another domain", {{"textfile", "t.txt"}}, false, "vdr.tarn", 0, {}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        // Drops the sources and actions of the row before, which would otherwise add to this
        // row's.
        jdrag_new();
        for (auto [role, name] : r.items)
            source(role, name);
        // The lock is set on the view, not on the patcher.
        object_attr_setlong(view, _sym_locked, r.locked);
        object_attr_setsym(patcher, S("classnamespace"), S(r.classnamespace));
        // Has to run before offered(), because accepting the drag is what adds the actions.
        EXPECT_EQ(jpatcher_acceptsdrag(patcher, drag, view), r.accepted);
        EXPECT_EQ(offered(), r.actions);
    }
    object_attr_setsym(patcher, S("classnamespace"), S("box"));
}

TEST_F(patcher_drag_test, could_accept_asks_only_a_locked_editable_patcher_and_adds_nothing)
{
    source("audiofile", "a.wav");
    EXPECT_EQ(jpatcher_couldacceptdrag(patcher, drag), 0) << "an unlocked patcher";
    // Here the lock is the patcher's own. Unlocked it answers 0, locked 1, and locked with
    // "noedit" set 0 again.
    object_attr_setlong(patcher, _sym_locked, 1);
    EXPECT_EQ(jpatcher_couldacceptdrag(patcher, drag), 1);
    EXPECT_EQ(jdrag_actioncount(drag), 0) << "describing adds no action";
    // Asking must not leave the patcher unlocked either.
    EXPECT_EQ(object_attr_getlong(patcher, _sym_locked), 1);
    object_attr_setlong(patcher, S("noedit"), 1);
    EXPECT_EQ(jpatcher_couldacceptdrag(patcher, drag), 0);
}

TEST_F(patcher_drag_test, option_over_a_locked_view_unlocks_it_for_the_drag)
{
    source("audiofile", "a.wav");
    object_attr_setlong(view, _sym_locked, 1);
    t_atom_long unlocked = 0;
    // The answer comes back through the last argument. Without the option key the view stays
    // locked and the answer stays 0.
    object_method(patcher, S("dragmove"), drag, view, nullptr, t_atom_long(0), t_atom_long(0), &unlocked);
    EXPECT_EQ(unlocked, 0);
    EXPECT_EQ(object_attr_getlong(view, _sym_locked), 1);
    // The same move with the key held has to answer 1 and also change the view's own lock.
    s_option = 1;
    object_method(patcher, S("dragmove"), drag, view, nullptr, t_atom_long(0), t_atom_long(0), &unlocked);
    EXPECT_EQ(unlocked, 1);
    EXPECT_EQ(object_attr_getlong(view, _sym_locked), 0);
}

TEST_F(patcher_drag_test, an_audio_file_drop_shows_four_actions_and_makes_the_chosen_box)
{
    // A name alone: the picture is the same wherever the tests run.
    const std::string file = "drum loop.wav";
    source("audiofile", file);
    ASSERT_EQ(jpatcher_acceptsdrag(patcher, drag, view), 1);
    s_option = 1; // the menu, not the first action
    // The first step down lands on the first action and the second on drag_audiofile_sfplay, which
    // makes the sfplay~ box checked below.
    drop_typing({juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::returnKey}, 40, 60);
    // Released right after the drop, so the key affects nothing else in the test.
    s_option = 0;
    ASSERT_TRUE(menu_picture.isValid());
    expect_matches_golden(menu_picture, source_folder("tests/ui/editing/gui/golden"), "audiofile_drop_menu");
    const strings texts = box_texts();
    ASSERT_EQ(texts.size(), 1u);
    // The name is quoted because it contains a space; without the quotes the box would read it as
    // two arguments.
    EXPECT_EQ(texts[0], "sfplay~ 2 @audiofile \"" + file + "\"");
    t_object *dropitem = nullptr;
    EXPECT_NE(object_obex_lookup(patcher, S("dropitem"), &dropitem), ERR_NONE) << "only while the drop runs";
}

TEST_F(patcher_drag_test, several_files_make_one_box_that_lists_them_all)
{
    for (const char *name : {"one.wav", "two words.wav", "three.wav"})
        source("audiofile", sound_folder() + "/" + name);
    ASSERT_EQ(jpatcher_acceptsdrag(patcher, drag, view), 1);
    // The option key is up, so the first action runs without a menu.
    object_method(patcher, S("dragdrop"), drag, view, nullptr, t_atom_long(10), t_atom_long(10));
    const std::string dir = sound_folder();
    // Only the path with a space is quoted, and the files keep the order in which they were added.
    EXPECT_EQ(box_texts(), strings{"playlist~ @autochan 1 @sources " + dir + "/one.wav \"" + dir +
                                   "/two words.wav\" " + dir + "/three.wav"});
}

TEST_F(patcher_drag_test, export_domain_files_become_named_buffers_and_one_multibuffer)
{
    // The two files differ in their channels, so the @channels value must come from each file. The
    // third file is never written and has to fall back to 1 channel.
    const std::string a = wav("kick-1.wav", 2), b = wav("snare 2.wav", 1);
    source("audiofile", a);
    source("audiofile", b);
    source("audiofile", sound_folder() + "/missing.aif");
    object_attr_setsym(patcher, S("classnamespace"), S("pexo"));
    ASSERT_EQ(jpatcher_acceptsdrag(patcher, drag, view), 1);
    // The actions were chosen while the domain was "pexo" and stay in the drag, so the drop still
    // makes buffers after the domain is set back.
    object_attr_setsym(patcher, S("classnamespace"), S("box"));
    object_method(patcher, S("dragdrop"), drag, view, nullptr, t_atom_long(10), t_atom_long(10));
    const std::string dir = sound_folder();
    // Each buffer is named "b_" plus the file name, with every character that cannot stay turned
    // into an underscore: "kick-1.wav" gives b_kick_1_wav. The multibuffer comes last and lists
    // the names in the order of the files.
    EXPECT_EQ(box_texts(), (strings{"buffer~ b_kick_1_wav @file " + a + " @channels 2",
                                    "buffer~ b_snare_2_wav @file \"" + b + "\" @channels 1",
                                    "buffer~ b_missing_aif @file " + dir + "/missing.aif @channels 1",
                                    "multibuffer~ change_me @buffers b_kick_1_wav b_snare_2_wav b_missing_aif"}));
}

TEST_F(patcher_drag_test, message_names_make_their_controls)
{
    // "list" and "anything" name kinds of message, so they become a box with placeholders for
    // arguments; "clear" becomes its own text.
    struct row {
        const char *name;
        std::string made;
    } rows[] = {{"list", "$1 $2"}, {"anything", "$1 $2"}, {"clear", "clear"}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        jdrag_new();
        source("message", r.name);
        ASSERT_EQ(jpatcher_acceptsdrag(patcher, drag, view), 1);
        object_method(patcher, S("dragdrop"), drag, view, nullptr, t_atom_long(10), t_atom_long(10));
        // Boxes of the earlier rows stay in the patcher, so the newest one is looked at.
        EXPECT_EQ(box_texts().back(), r.made);
    }
}

TEST_F(patcher_drag_test, an_object_name_makes_its_box_by_its_kind)
{
    source("object", "message");
    ASSERT_EQ(jpatcher_acceptsdrag(patcher, drag, view), 1);
    object_method(patcher, S("dragdrop"), drag, view, nullptr, t_atom_long(10), t_atom_long(10));
    // The patcher was empty, so its first object is the box just made.
    t_object *made = jpatcher_get_firstobject(patcher);
    ASSERT_NE(made, nullptr);
    // An interface class's name becomes that box, not an object box holding the name.
    EXPECT_STREQ(object_classname(made)->s_name, "message");

    jdrag_new();
    source("object", "t b b");
    ASSERT_EQ(jpatcher_acceptsdrag(patcher, drag, view), 1);
    // Dropped lower down than the first box, which stays in the patcher; that is why two texts are
    // expected and the second is checked.
    object_method(patcher, S("dragdrop"), drag, view, nullptr, t_atom_long(10), t_atom_long(60));
    const strings texts = box_texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1], "t b b") << "an empty object box given the name as its text";
}

TEST_F(patcher_drag_test, a_dropped_clipping_pastes_its_boxes_as_one_edit)
{
    const std::string path = sound_folder() + "/clipping.zovpat";
    FILE *f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("{ \"patcher\": { \"fileversion\": 1, \"boxes\": [ { \"box\": { \"id\": \"obj-1\", "
               "\"zovclass\": \"newobj\", \"text\": \"t b b\", \"patching_rect\": [ 10.0, 10.0, 40.0, 22.0 ] } } ] } }",
               f);
    std::fclose(f);
    source("clipping", path);
    ASSERT_EQ(jpatcher_acceptsdrag(patcher, drag, view), 1);
    // The clipping is a whole patcher file with one box, and the drop has to bring that box in,
    // not an object box naming the file.
    object_method(patcher, S("dragdrop"), drag, view, nullptr, t_atom_long(100), t_atom_long(50));
    EXPECT_EQ(box_texts(), strings{"t b b"});
    // Undone, the paste takes its box with it.
    jpatchercontroller_undo(jpatcher_get_controller(patcher));
    EXPECT_TRUE(box_texts().empty());
}

// A prototype file of the class holding one box of the given keys, its
// class folder known to the prototypes: its path.
std::string prototype_file(const char *classname, const char *name, const std::string &keys)
{
    // Ties the extension to the "prototype" kind before any file is looked up by it.
    fileformat_add(gensym(".zovproto"), gensym("JSON"), 0, gensym("Object prototype"), gensym("prototype"));
    const std::filesystem::path folder = std::filesystem::path(sound_folder()) / "prototypes" / classname;
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / (std::string(name) + ".zovproto");
    if (FILE *f = std::fopen(file.c_str(), "w")) {
        // `keys` goes into the JSON as it stands, so the caller has to supply its quotes and
        // commas. The rectangle is the same for all prototypes.
        std::fprintf(f, "{ \"boxes\": [ { \"box\": { %s, \"patching_rect\": [ 0.0, 0.0, 50.0, 22.0 ] } } ] }",
                     keys.c_str());
        std::fclose(f);
    }
    short path = 0;
    // The folder is announced only after the file is written, so the prototypes find the file when
    // they look there. If the folder cannot be turned into a path number, the step is left out and
    // the file's path is still returned.
    char base[MAX_PATH_CHARS] = "";
    if (path_frompathname(folder.c_str(), &path, base) == 0)
        prototype_update(gensym(classname), path);
    return file.string();
}

TEST_F(patcher_drag_test, a_dropped_prototype_makes_its_first_box_named_by_it)
{
    const std::string file = prototype_file("newobj", "triple", "\"zovclass\": \"newobj\", \"text\": \"t b b b\"");
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    source("prototype", file);
    ASSERT_EQ(jpatcher_acceptsdrag(patcher, drag, view), 1);
    object_method(patcher, S("dragdrop"), drag, view, nullptr, t_atom_long(30), t_atom_long(40));
    ASSERT_EQ(box_texts(), strings{"t b b b"});
    t_object *made = jpatcher_get_firstobject(patcher);
    // The name is the file's name without its folder and extension: "triple.zovproto" gives
    // "triple".
    EXPECT_STREQ(object_attr_getsym(made, S("prototypename"))->s_name, "triple");

    // A prototype nobody has makes nothing.
    jdrag_new();
    source("prototype", (folder / "nosuch.zovproto").string());
    // The drag is accepted by its role alone; the missing file shows only at the drop, which then
    // leaves the one earlier box as it is.
    ASSERT_EQ(jpatcher_acceptsdrag(patcher, drag, view), 1);
    object_method(patcher, S("dragdrop"), drag, view, nullptr, t_atom_long(30), t_atom_long(90));
    EXPECT_EQ(box_texts().size(), 1u);
}

// A snippet file of the type (none when empty) with one box.
std::string snippet_file(const char *name, const char *type)
{
    const std::string path = sound_folder() + "/" + name;
    FILE *f = std::fopen(path.c_str(), "w");
    // The path is returned even if the file could not be written, so a failure shows up in the
    // test that uses it.
    if (!f)
        return path;
    // An empty type still writes a "snippetinfo" entry, only without a type in it. That differs
    // from a file with no such entry at all.
    const std::string info = type[0] ? std::string("{ \"type\": \"") + type + "\" }" : "{ }";
    std::fprintf(f,
                 "{ \"patcher\": { \"fileversion\": 1, \"snippetinfo\": %s, \"boxes\": [ { \"box\": { \"id\": "
                 "\"obj-1\", \"zovclass\": \"newobj\", \"text\": \"t b b\", \"patching_rect\": [ 10.0, 10.0, "
                 "40.0, 22.0 ] } } ] } }",
                 info.c_str());
    std::fclose(f);
    return path;
}

TEST_F(patcher_drag_test, a_snippet_is_taken_by_the_patchers_of_its_kind)
{
    fileformat_add(S(".zovsnip"), S("zSnp"), 0, S("Zov snippet"), S("snippetfile"));
    // The type decides who takes a snippet: one without a type goes to "box" and "pexo" patchers,
    // "tarnaudio" to "dsp.tarn" and "tarnvidra" to "vdr.tarn". A type that matches none of these,
    // here "tarnother", is refused by an ordinary patcher.
    const std::string plain = snippet_file("plain.zovsnip", "");
    const std::string audio = snippet_file("audio.zovsnip", "tarnaudio");
    const std::string video = snippet_file("video.zovsnip", "tarnvidra");
    const std::string other = snippet_file("other.zovsnip", "tarnother");
    const std::string bare = sound_folder() + "/bare.zovsnip";
    FILE *f = std::fopen(bare.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // Has no "snippetinfo" entry, so it must be refused where the plain snippet is taken.
    std::fputs("{ \"patcher\": { \"boxes\": [] } }", f);
    std::fclose(f);
    struct row {
        std::string file;
        const char *space;
        long taken;
    } rows[] = {
        // The answer for the same patcher and file is remembered: each row
        // asks about another file than the one before.
        {plain, "box", 1},      {audio, "dsp.tarn", 1}, {plain, "dsp.tarn", 0}, {video, "vdr.tarn", 1},
        {audio, "box", 0},      {video, "dsp.tarn", 0}, {other, "box", 0},      {plain, "pexo", 1},
        {bare, "box", 0},       {sound_folder() + "/missing.zovsnip", "box", 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.file + " in " + r.space);
        // Each row starts an empty drag, so the patcher judges only that row's file.
        jdrag_new();
        source("snippetfile", r.file);
        object_attr_setsym(patcher, S("classnamespace"), S(r.space));
        EXPECT_EQ(jpatcher_wantsdrag_snippet(patcher, drag), r.taken);
        // Asked again, the same answer.
        EXPECT_EQ(jpatcher_wantsdrag_snippet(patcher, drag), r.taken);
    }
    object_attr_setsym(patcher, S("classnamespace"), S("box"));
}

TEST_F(patcher_drag_test, a_dropped_snippet_pastes_up_and_left_of_the_drop_point)
{
    fileformat_add(S(".zovsnip"), S("zSnp"), 0, S("Zov snippet"), S("snippetfile"));
    source("snippetfile", snippet_file("drop.zovsnip", ""));
    ASSERT_EQ(jpatcher_acceptsdrag(patcher, drag, view), 1);
    object_method(patcher, S("dragdrop"), drag, view, nullptr, t_atom_long(100), t_atom_long(50));
    long n = 0;
    t_atom *boxes = nullptr;
    jpatcher_getboxes(patcher, &n, &boxes);
    ASSERT_EQ(n, 1);
    // Pasted in the view, the boxes' corner goes where they are put.
    EXPECT_EQ(attr_numbers(static_cast<t_object *>(atom_getobj(boxes)), "patching_position"),
              (std::vector<double>{90, 40}));
    sysmem_freeptr(boxes);
    // A name without a folder is not dropped.
    jpatcher_snippet_drop(patcher, drag, 0, view, "drop.zovsnip");
    // Still the one box of the first drop.
    EXPECT_EQ(box_texts().size(), 1u);
}

TEST_F(patcher_drag_test, drops_by_program_cascade_and_skip_a_locked_view)
{
    // The position of each inserted box, in the order they were made.
    std::vector<std::vector<double>> at;
    for (int i = 0; i < 2; ++i) {
        jdrag_new();
        source("message", "go");
        // No coordinates are passed: the patcher itself picks the place.
        object_method(patcher, S("insertdrag"), drag, view);
        long n = 0;
        t_atom *boxes = nullptr;
        jpatcher_getboxes(patcher, &n, &boxes);
        ASSERT_EQ(n, i + 1);
        // The newest box is the last in the array, and its position is read before the array is
        // released.
        at.push_back(attr_numbers(static_cast<t_object *>(atom_getobj(boxes + n - 1)), "patching_position"));
        sysmem_freeptr(boxes);
    }
    ASSERT_EQ(at[0].size(), 2u);
    // The second box goes 24 to the right of the first and 24 below it, so they do not cover each
    // other.
    EXPECT_EQ(at[1][0] - at[0][0], 24);
    EXPECT_EQ(at[1][1] - at[0][1], 24);
    object_attr_setlong(view, _sym_locked, 1);
    jdrag_new();
    source("message", "go");
    object_method(patcher, S("insertdrag"), drag, view);
    // The locked view must not add a third box.
    EXPECT_EQ(box_texts().size(), 2u);
}

TEST_F(patcher_drag_test, format_args_quote_spaced_names_and_conform_paths)
{
    source("file", "/tmp/plain.txt");
    source("file", "/tmp/with space.txt");
    source("file", "bare");
    // The prefix comes first and each name is followed by a space, the last one too. Only the name
    // with a space in it gets quotes.
    EXPECT_EQ(jpatcher_drag_format_args(drag, "@sources"),
              "@sources /tmp/plain.txt \"/tmp/with space.txt\" bare ");
    // Names as long as an item holds, quoted, overflow no fixed allotment.
    jdrag_new();
    // 1200 + 1 + 846 makes 2047 characters. The space in the middle forces the quotes, and two
    // such names make a result of more than 4000 characters.
    const std::string name = std::string(1200, 'x') + " " + std::string(846, 'y');
    source("file", name);
    source("file", name);
    EXPECT_EQ(jpatcher_drag_format_args(drag, "p"), "p \"" + name + "\" \"" + name + "\" ");
}

// A dragged attribute as the inspector's rows give one: its name, message
// name, format and current values, and whether it is the box's.
struct attr_item {
    t_object ob;
    // Read through the "dragrole" attribute; attr_item_new sets it to "attribute", which is how
    // the patcher tells this item's kind.
    t_symbol *dragrole;
    // Nonzero when the attribute belongs to the box; the messages made from it then start with
    // "sendbox".
    long onbox;
};

// Answers through the pointer, as the other methods of this item do.
void attr_item_sendboxattr(attr_item *x, long *v)
{
    *v = x->onbox;
}

// Serves both "getname" and "getmsgname", so the two names are the same here.
void attr_item_names(attr_item *, t_symbol **s)
{
    *s = gensym("interval");
}

// One atom of the dollar type with the value 1, which reads as "$1" in the message. The array is
// newly allocated on each call and not kept here, so its release is left to the caller.
void attr_item_format(attr_item *, long *ac, t_atom **av)
{
    *ac = 1;
    *av = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
    (*av)->a_type = ATOM_DOLLAR;
    (*av)->a_w.w_long = 1;
}

// Two values, so the message made from them reads "interval 250 4". The array is handed over in
// the same way as the format's.
void attr_item_values(attr_item *, long *ac, t_atom **av)
{
    *ac = 2;
    *av = static_cast<t_atom *>(sysmem_newptr(2 * sizeof(t_atom)));
    atom_setlong(*av, 250);
    atom_setlong(*av + 1, 4);
}

t_object *attr_item_new(long onbox)
{
    // Built once and never registered: the items are allocated straight from the class pointer, so
    // no name lookup is needed.
    static t_class *c = [] {
        t_class *k = class_new("dragtestattr", nullptr, nullptr, sizeof(attr_item), nullptr, 0, 0);
        class_addattr(k, attr_offset_new("dragrole", _sym_symbol, 0, nullptr, nullptr, offsetof(attr_item, dragrole)));
        class_addmethod(k, fn_cast<method>(attr_item_sendboxattr), "sendboxattr", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(attr_item_names), "getname", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(attr_item_names), "getmsgname", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(attr_item_format), "getformat", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(attr_item_values), "getcurrentvalue", ATOM_PRIVATE, 0);
        return k;
    }();
    auto *x = static_cast<attr_item *>(object_alloc(c));
    x->dragrole = gensym("attribute");
    x->onbox = onbox;
    return &x->ob;
}

TEST_F(patcher_drag_test, an_attribute_makes_message_boxes_of_its_format_or_values)
{
    struct row {
        long onbox;
        const char *action;
        std::string made;
    } rows[] = {
        {1, "drag_attr_dollarargs", "sendbox interval $1"},
        {0, "drag_attr_dollarargs", "interval $1"},
        {1, "drag_attr_noargs", "sendbox interval"},
        {0, "drag_attr_values", "interval 250 4"},
        {1, "drag_attr_values", "sendbox interval 250 4"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.action) + (r.onbox ? " of the box" : ""));
        jdrag_new();
        t_object *item = attr_item_new(r.onbox);
        // This item does not come from source(), so it is added to the list by hand for TearDown
        // to free.
        sources.push_back(item);
        jdrag_addsource(drag, item, nullptr);
        ASSERT_EQ(jpatcher_acceptsdrag(patcher, drag, view), 1);
        // The same three actions are offered whether or not the attribute is the box's.
        // drag_attr_noargs is not among them, yet one row sends it directly.
        EXPECT_EQ(offered(), (strings{"drag_attr_attrui", "drag_attr_dollarargs", "drag_attr_values"}));
        // The action's own message is sent instead of a drop, which lets each row pick its action
        // without a menu. Its arguments differ from those of "dragdrop": the view comes third.
        object_method(patcher, S(r.action), drag, nullptr, view, nullptr);
        EXPECT_EQ(box_texts().back(), r.made);
    }
}

TEST_F(patcher_drag_test, a_colour_sets_the_patcher_background_as_one_step)
{
    // Replaces the fixture's drag with one read from the text of a colour; the last four numbers
    // are red, green, blue and alpha.
    drag = jdrag_fromstring(jdrag_color_tostring(S("swatch"), 0, S(""), 0, 0.1, 0.2, 0.3, 1));
    ASSERT_NE(drag, nullptr);
    // Kept so the undo can be checked against the real starting colour, whatever it is.
    const std::vector<double> before = attr_numbers(patcher, "locked_bgcolor");
    ASSERT_EQ(jpatcher_acceptsdrag(patcher, drag, view), 1);
    // Carries out the first action, which sets the background; the locked background is the one
    // read back.
    object_method(patcher, S("dragdrop"), drag, view, nullptr, t_atom_long(0), t_atom_long(0));
    EXPECT_EQ(attr_numbers(patcher, "locked_bgcolor"), (std::vector<double>{0.1, 0.2, 0.3, 1}));
    // A single undo has to restore all of it.
    jpatchercontroller_undo(jpatcher_get_controller(patcher));
    EXPECT_EQ(attr_numbers(patcher, "locked_bgcolor"), before);
}

// A box with three colours, in this order.
struct colour_box {
    // Must stay the first member, as the object system reaches the box through it.
    t_jbox box;
    // Four doubles each, matching the attributes below, which are declared as arrays of four
    // 64-bit floats at these offsets.
    double color[4], bgcolor[4], textcolor[4];
};

t_class *colour_box_class();

void *colour_box_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<colour_box *>(object_alloc(colour_box_class()));
    jbox_new(&x->box, 0, ac, av);
    x->box.b_firstin = &x->box.b_ob;
    jbox_ready(&x->box);
    return x;
}

t_class *colour_box_class()
{
    static t_class *c = [] {
        // The box owns nothing beyond its t_jbox, so jbox_free serves directly as its free
        // function.
        t_class *k = class_new("tcls_colours", fn_cast<method>(colour_box_new), fn_cast<method>(jbox_free),
                               sizeof(colour_box), nullptr, ATOM_VARARGS, 0);
        jbox_initclass(k, 0);
        struct colour {
            const char *name, *label;
            long offset;
        } colours[] = {{"color", "\"Color\"", offsetof(colour_box, color)},
                       {"bgcolor", "\"Background Color\"", offsetof(colour_box, bgcolor)},
                       {"textcolor", "\"Text Color\"", offsetof(colour_box, textcolor)}};
        for (const colour &col : colours) {
            class_addattr(k, attr_offset_array_new(col.name, _sym_float64, 4, 0, nullptr, nullptr, 0, col.offset));
            // Gives the attribute the style of a colour; the test expects each of the three
            // attributes styled this way to be offered.
            class_attr_addattr_parse(k, gensym(col.name), "style", _sym_symbol, 0, "rgba");
            // The labels carry quotes of their own because the text is parsed: "Background Color"
            // would otherwise fall into two words.
            class_attr_addattr_parse(k, gensym(col.name), "label", _sym_symbol, 0, col.label);
        }
        class_register(_sym_box, k);
        return k;
    }();
    return c;
}

// Drops onto a box.
class box_drag_test : public patcher_drag_test {
protected:
    // Makes a message box with the text "hello", 60 by 20, at the given place, and returns what
    // newobject_sprintf gives, which the tests check for null.
    t_object *message_box_at(double x, double y)
    {
        return newobject_sprintf(patcher, "@zovclass message @text hello @patching_rect %g %g 60 20", x, y);
    }
};

TEST_F(box_drag_test, droprole_begins_with_box_when_unlocked)
{
    t_object *box = message_box_at(100, 100);
    ASSERT_NE(box, nullptr);
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(object_attr_getvalueof(box, S("droprole"), &ac, &av), ERR_NONE);
    ASSERT_GE(ac, 1);
    // The first role has to be the box's own, before any that its object adds.
    EXPECT_EQ(atom_getsym(av), _sym_box);
    sysmem_freeptr(av);
    object_attr_setlong(patcher, _sym_locked, 1);
    // Both are cleared before the second call, so an answer that writes nothing reads as no roles
    // and not as the old ones.
    ac = 0;
    av = nullptr;
    object_attr_getvalueof(box, S("droprole"), &ac, &av);
    EXPECT_EQ(ac, 0) << "a locked box offers only its object's roles";
    sysmem_freeptr(av);
}

TEST_F(box_drag_test, a_message_name_the_box_understands_connects_a_message_box_in_one_step)
{
    t_object *box = message_box_at(100, 100);
    ASSERT_NE(box, nullptr);
    source("message", "set");
    // object_method returns a pointer-sized value, so the yes or no is compared as an integer.
    ASSERT_NE(reinterpret_cast<t_ptr_int>(object_method(box, S("acceptsdrag"), drag, view)), 0);
    EXPECT_EQ(offered(), strings{"drag_connectmessage"});
    object_method(box, S("dragdrop"), drag, view, nullptr, t_atom_long(100), t_atom_long(100));
    const strings texts = box_texts();
    ASSERT_EQ(texts.size(), 2u);
    // The message box was there first, so the new one is second in the order they were made.
    EXPECT_EQ(texts[1], "set");
    long n = 0;
    t_atom *boxes = nullptr;
    jpatcher_getboxes(patcher, &n, &boxes);
    t_object *made = static_cast<t_object *>(atom_getobj(boxes + 1));
    sysmem_freeptr(boxes);
    // A cord has to run from the new box's first outlet to the first inlet of the box dropped on.
    EXPECT_NE(jpatcher_getpatchline(patcher, made, 0, box, 0), nullptr);
    jpatchercontroller_undo(jpatcher_get_controller(patcher));
    EXPECT_EQ(box_texts().size(), 1u) << "box and cord go back as one step";

    jdrag_new();
    source("message", "nosuchmessage_xyz");
    // A name the box does not understand is refused, where the patcher itself would take any
    // message name.
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(box, S("acceptsdrag"), drag, view)), 0);
}

TEST_F(box_drag_test, a_prototype_of_the_boxs_class_is_offered_and_applied)
{
    t_object *box = message_box_at(100, 100);
    ASSERT_NE(box, nullptr);
    source("prototype", prototype_file("message", "greeting", "\"zovclass\": \"message\", \"text\": \"hi there\""));
    // The prototype is of class "message", the same as the box it is dragged over, so it can be
    // applied.
    ASSERT_NE(reinterpret_cast<t_ptr_int>(object_method(box, S("acceptsdrag"), drag, view)), 0);
    EXPECT_EQ(offered(), strings{"drag_applyprototype"});
    object_method(box, S("dragdrop"), drag, view, nullptr, t_atom_long(100), t_atom_long(100));
    // Still one box: its text went from "hello" to "hi there", and no second box was made.
    EXPECT_EQ(box_texts(), strings{"hi there"});

    // One of another class, or of no file, is refused.
    t_object *other = message_box_at(100, 200);
    // The first file exists but is for "newobj"; the second is in the right class's folder but was
    // never written.
    for (const std::string &file : {prototype_file("newobj", "triple", "\"zovclass\": \"newobj\", \"text\": \"t b\""),
                                    sound_folder() + "/prototypes/message/nosuch.zovproto"}) {
        SCOPED_TRACE(file);
        jdrag_new();
        source("prototype", file);
        EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(other, S("acceptsdrag"), drag, view)), 0);
        EXPECT_EQ(jdrag_actioncount(drag), 0);
    }
}

TEST_F(box_drag_test, a_colour_offers_each_colour_attribute_with_the_labelled_one_first)
{
    // Registers the class before newobject_sprintf looks it up by name.
    colour_box_class();
    t_object *box = newobject_sprintf(patcher, "@zovclass tcls_colours @patching_rect 10 10 40 40");
    ASSERT_NE(box, nullptr);
    // Collects the argument of each action, which is the symbol naming the colour attribute it
    // would set.
    auto arguments = [&] {
        strings out;
        for (long i = 0; i < jdrag_actioncount(drag); ++i)
            out.push_back(
                static_cast<t_symbol *>(zov_dragdrop::drag_action(zov_dragdrop::drag_cast(drag), i)->argument)->s_name);
        return out;
    };
    // The swatch is labelled "bgcolor", the name of one of the box's attributes, so that attribute
    // must come first.
    drag = jdrag_fromstring(jdrag_color_tostring(S("bgcolor"), 0, S(""), 0, 0.5, 0.25, 0, 1));
    ASSERT_NE(reinterpret_cast<t_ptr_int>(object_method(box, S("acceptsdrag"), drag, view)), 0);
    strings offered_colours = arguments();
    ASSERT_EQ(offered_colours.size(), 3u);
    EXPECT_EQ(offered_colours[0], "bgcolor") << "the swatch's label first";
    // Only the first place is fixed by the label, so the list is sorted before the whole set is
    // compared.
    std::sort(offered_colours.begin(), offered_colours.end());
    EXPECT_EQ(offered_colours, (strings{"bgcolor", "color", "textcolor"}));
    // With a matching label the first action is clear, so the drop below goes straight to it
    // without a menu.
    EXPECT_EQ(zov_dragdrop::drag_cast(drag)->forcemenu, 0);
    object_method(box, S("dragdrop"), drag, view, nullptr, t_atom_long(0), t_atom_long(0));
    EXPECT_EQ(attr_numbers(box, "bgcolor"), (std::vector<double>{0.5, 0.25, 0, 1}));
    jpatchercontroller_undo(jpatcher_get_controller(patcher));
    // The box was made without any colours given, so undoing returns it to four zeros.
    EXPECT_EQ(attr_numbers(box, "bgcolor"), (std::vector<double>{0, 0, 0, 0})) << "undone as one step";

    // "swatch" matches none of the three names, so all are still offered but none is preferred.
    drag = jdrag_fromstring(jdrag_color_tostring(S("swatch"), 0, S(""), 0, 1, 1, 1, 1));
    ASSERT_NE(reinterpret_cast<t_ptr_int>(object_method(box, S("acceptsdrag"), drag, view)), 0);
    EXPECT_EQ(arguments().size(), 3u);
    EXPECT_EQ(zov_dragdrop::drag_cast(drag)->forcemenu, 1) << "no label matched: the menu is shown";

    object_attr_setlong(view, _sym_locked, 1);
    jdrag_new();
    // The role is the same "color" as before; only the view's lock, set above, makes the answer a
    // no.
    source("color", "swatch");
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(box, S("acceptsdrag"), drag, view)), 0)
        << "a locked box without its own answer refuses";
}

}
