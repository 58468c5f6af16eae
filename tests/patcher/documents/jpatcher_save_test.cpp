// Saving patchers in the editing mode: file and handle texts that read back
// as they were, patchers of control objects that run alike after each
// reload, a failed write that leaves the old file, and the name and dirty
// state a save gives.
#include "patcher/documents/jpatcher_save.h"

#include "core/object/messages/dispatch.h"
#include "core/path/files/fileformat.h"
#include "objects/control/common/internals.h"
#include "patcher/record/jpatcher.h"
#include "patcher/documents/jpatcher_dictionary.h"
#include "patcher/documents/jpatcher_file.h"
#include "patcher/record/jpatcher_internal.h"
#include "support/console_capture.h"
#include "support/file_size_limit.h"
#include "support/file_tree.h"
#include "support/host_box.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "support/temp_home.h"
#include "support/patcher_boxes.h"
#include "support/patcher_fixture.h"
#include "support/recording_view.h"
#include "support/search_path.h"
#include "support/singleton_db.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/eventcontext.h"
#include "zov/loader.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using namespace zov_test;

t_symbol *s(const char *text)
{
    return gensym(text);
}

// The messages the stand-in application object received.
std::vector<std::string> &recorded()
{
    static std::vector<std::string> lines;
    return lines;
}

// "selector atoms" of what the stand-ins received.
void record(t_symbol *sel, long argc, t_atom *argv)
{
    // Integers are written as digits and other atoms as their symbol name, so a message reads like
    // "makezdev instrument dev.json" followed by the folder number.
    std::string line = sel->s_name;
    for (long i = 0; i < argc; ++i)
        line += " " + (argv[i].a_type == ATOM_LONG ? std::to_string(atom_getlong(argv + i))
                                                    : std::string(atom_getsym(argv + i)->s_name));
    recorded().push_back(line);
}

// Only logs the request and wraps nothing, so the file on disk stays as the save wrote it.
void app_makezdev(t_object *, t_symbol *sel, long argc, t_atom *argv)
{
    record(sel, argc, argv);
}

// Passes the atoms on without the selector, so formats announced to the application object reach
// the fileformat code.
void app_fileformat(t_object *, t_symbol *, long argc, t_atom *argv)
{
    fileformat_message(argc, argv);
}

class app_scope {
public:
    explicit app_scope(long sort, long singletons = 0)
    {
        // The class is built and registered once, by the first scope; later scopes only allocate
        // another object of it.
        static t_class *c = [] {
            t_class *made = class_new("savetestapp", nullptr, nullptr, sizeof(t_object), nullptr, 0);
            class_addmethod(made, fn_cast<method>(app_fileformat), "fileformat", ATOM_VARARGS, 0);
            class_addmethod(made, fn_cast<method>(app_makezdev), "makezdev", ATOM_VARARGS, 0);
            class_register(gensym("nobox"), made);
            return made;
        }();
        jpatcher_save_setsortdictionary(sort);
        g_jpatcher_savesingletons = static_cast<char>(singletons != 0);
        app_ = static_cast<t_object *>(object_alloc(c));
        // The earlier object is kept before the symbol is pointed at the new one, because the
        // destructor needs it to undo the change.
        previous_ = s("zov")->s_thing;
        s("zov")->s_thing = app_;
    }
    ~app_scope()
    {
        // The symbol is switched back before the object is freed, so it does not point at freed
        // memory.
        s("zov")->s_thing = previous_;
        object_free(app_);
        jpatcher_save_setsortdictionary(0);
        g_jpatcher_savesingletons = 0;
    }
    // A copy would free the same application object a second time, so copying is ruled out.
    app_scope(const app_scope &) = delete;
    app_scope &operator=(const app_scope &) = delete;

private:
    t_object *app_;
    void *previous_;
};

// Turns a handle into a string that can be compared with file contents. One closing zero byte is
// dropped, because the file text has none; a null handle gives an empty string. The handle is not
// freed here.
std::string handle_text(t_handle h)
{
    if (!h)
        return "";
    std::string out(*h, static_cast<size_t>(sysmem_handlesize(h)));
    if (!out.empty() && out.back() == 0)
        out.pop_back();
    return out;
}

class jpatcher_save_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Saves under new names write snapshot files into the user's folder.
        static temp_home home;
        kernel_init_editor();
        content_box_classes();
        zov_internals_init();
        // The application object has to be in place while the formats are registered, since its
        // "fileformat" method takes them in. The scope may end right after, as the tests open
        // their own when they need one.
        app_scope app(0);
        jpatcher_registerfileformats();
    }

    // A patcher read from the file the way a loader reads it.
    t_object *read_back(const char *name) const
    {
        // Stays null when the read fails, and the function then returns null after recording the
        // failure. The dictionary is freed once the patcher is built, and the caller frees the
        // patcher.
        t_dictionary *d = nullptr;
        EXPECT_EQ(dictionary_read(name, folder, &d), ERR_NONE) << name;
        t_object *p = d ? patcher_from_dictionary(d) : nullptr;
        if (d)
            object_free(d);
        return p;
    }

    // Gives the file as a dictionary without building a patcher, so a test can look at what was
    // written. The caller frees the result, which is null after a failed read.
    t_dictionary *parsed(const char *name) const
    {
        t_dictionary *d = nullptr;
        EXPECT_EQ(dictionary_read(name, folder, &d), ERR_NONE) << name;
        return d;
    }

    // A full run gives three texts but four sets of rows, because the last load is printed and not
    // saved again.
    struct rounds {
        std::vector<std::string> texts;             // of each save
        std::vector<std::vector<std::string>> rows; // printed by each load, "name: text"
    };

    // Loads the fixture, saves it, reads the file back and saves again, three
    // times. A fixture that runs (".zovpat") is loaded as a file, so its
    // loadbang objects fire; the others are read as a dictionary.
    rounds three_saves(const char *fixture) const
    {
        // The file name decides both how the fixture is loaded and the extension it is saved
        // under, so later rounds load the same way as the first.
        const bool runs = std::strstr(fixture, ".zovpat") != nullptr;
        const char *name = runs ? "round.zovpat" : "round.json";
        rounds out;
        console_capture console;
        t_object *p = runs ? static_cast<t_object *>(fileload(fixture, fixtures_folder())) : patcher_from_fixture(fixture);
        // Each pass stores what the latest load printed and then saves. Passes 0, 1 and 2 save and
        // reload, and pass 3 only stores rows before it leaves. A load that fails ends the loop
        // early, which callers notice by checking the number of texts or rows.
        for (int i = 0; p; ++i) {
            std::vector<std::string> &rows = out.rows.emplace_back();
            for (const console_row &r : console.rows())
                rows.push_back(r.name + ": " + r.text);
            if (i == 3)
                break;
            EXPECT_EQ(jpatcher_saveto(p, nullptr, s(name), folder, 0), ERR_NONE);
            out.texts.push_back(read_file(tmp / name));
            object_free(p);
            // What the save and the freeing printed is thrown away here, so the next rows come
            // from the next load alone.
            console.clear();
            p = runs ? static_cast<t_object *>(fileload(name, folder)) : read_back(name);
        }
        // The break in the last pass leaves the final patcher alive, so it is freed here.
        if (p)
            object_free(p);
        return out;
    }

    static short fixtures_folder()
    {
        return folder_id(zov_test::fixtures_root() / "patchers");
    }

    // Must be declared before "folder": members are initialized in order of declaration, and the
    // folder number is taken from this path.
    temp_folder tmp;
    short folder = folder_id(tmp.path());
};

// roundtrip.zovpat: a "p" subpatcher, fan-outs to boxes at distinct
// places and the control objects, run by its loadbang.
const char *const kFixtures[] = {"roundtrip.zovpat", "subpatcher.json", "cords.json", "grid2.json",
                                 "duplicateid.json"};

TEST_F(jpatcher_save_test, unsorted_saves_reverse_the_cords_each_round_and_the_third_is_the_first)
{
    for (const char *name : kFixtures) {
        SCOPED_TRACE(name);
        console_capture console;
        const std::vector<std::string> texts = three_saves(name).texts;
        ASSERT_EQ(texts.size(), 3u);
        // A reload and save turns the cord order around, so two of them cancel out: cords saved as
        // A B C come back as C B A in the second text and as A B C in the third.
        EXPECT_EQ(texts[2], texts[0]);
        // Lines end in a plain line feed, with no carriage return.
        EXPECT_EQ(texts[0].find('\r'), std::string::npos);
        write_file(tmp / "s1.json", texts[0]);
        write_file(tmp / "s2.json", texts[1]);
        t_dictionary *d1 = parsed("s1.json");
        t_dictionary *d2 = parsed("s2.json");
        ASSERT_TRUE(d1 && d2);
        // Undoes the one difference expected between the first two saves. Comparing the whole
        // dictionaries afterwards shows that nothing but the cord order changed.
        reverse_lines(dictionary_under(d1, "patcher"));
        EXPECT_EQ(dictionary_json(d2), dictionary_json(d1));
        object_free(d1);
        object_free(d2);
    }
}

TEST_F(jpatcher_save_test, sorted_saves_are_identical_from_the_second_on)
{
    // Turns sorting on for the whole test, and the destructor turns it off again for the tests
    // that follow.
    app_scope app(1);
    for (const char *name : kFixtures) {
        SCOPED_TRACE(name);
        console_capture console;
        const std::vector<std::string> texts = three_saves(name).texts;
        ASSERT_EQ(texts.size(), 3u);
        // The first text is left out of the comparison on purpose: the output only has to be
        // settled from the second save on.
        EXPECT_EQ(texts[2], texts[1]);
    }
}

TEST_F(jpatcher_save_test, every_reload_of_a_saved_patcher_prints_the_same_rows)
{
    // Fan-outs leave right to left by place, whatever order the cords were read in.
    const std::vector<std::string> expected = {"right: 5",   "mid: 5",      "left: 5",    "sub: big 2",
                                               "changed: 9", "gated: 9",    "switched: 3", "value: 3"};
    // Without sorting the cords change order from one file to the next, and with sorting they are
    // written in a fixed order. The printed rows have to be the same in both cases.
    for (long sort : {0, 1}) {
        SCOPED_TRACE(sort);
        app_scope app(sort);
        const rounds r = three_saves("roundtrip.zovpat");
        // One set of rows from the fixture itself and three from the saved files.
        ASSERT_EQ(r.rows.size(), 4u);
        for (const std::vector<std::string> &rows : r.rows)
            EXPECT_EQ(rows, expected);
    }
}

TEST_F(jpatcher_save_test, a_handle_holds_the_text_a_file_save_writes_and_reads_back_alike)
{
    console_capture console;
    t_object *p = patcher_from_fixture("subpatcher.json");
    ASSERT_NE(p, nullptr);
    // H1, then the handles of the patchers read from H1 and from H2.
    std::vector<std::string> texts;
    // Each pass takes the handle text, frees the patcher, and builds the next one from that text
    // by way of a file. The last patcher built is never saved and is freed after the loop.
    for (int i = 0; i < 3 && p; ++i) {
        t_handle h = nullptr;
        ASSERT_EQ(jpatcher_savetohandle(p, &h), ERR_NONE);
        ASSERT_NE(h, nullptr);
        texts.push_back(handle_text(h));
        sysmem_freehandle(h);
        // The same patcher is saved both ways while it is still alive, so both texts show the same
        // cord order and can be compared byte for byte.
        if (i == 0) {
            ASSERT_EQ(jpatcher_saveto(p, nullptr, s("h.json"), folder, 0), ERR_NONE);
            EXPECT_EQ(read_file(tmp / "h.json"), texts[0]);
        }
        object_free(p);
        write_file(tmp / "handle.json", texts.back());
        p = read_back("handle.json");
    }
    if (p)
        object_free(p);
    // Catches a reload that failed and ended the loop early, before the texts are indexed.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[2], texts[0]);
    EXPECT_NE(texts[1], texts[0]); // the cords came back in the other order
}

TEST_F(jpatcher_save_test, a_save_names_the_patcher_after_the_file_and_cleans_it)
{
    console_capture console;
    t_object *p = patcher_from_fixture("cords.json");
    ASSERT_NE(p, nullptr);
    // Made dirty first, so that the 0 read after the save is the work of the save and not the
    // state the patcher was loaded in.
    jpatcher_dirty(p);
    EXPECT_EQ(object_attr_getlong(p, s("dirty")), 1);
    ASSERT_EQ(jpatcher_saveto(p, nullptr, s("named.json"), folder, 0), ERR_NONE);
    t_jpatcher *x = reinterpret_cast<t_jpatcher *>(p);
    EXPECT_EQ(x->p_filename, s("named.json"));
    // The name is the file name without its extension: "named.json" gives "named".
    EXPECT_EQ(x->p_name, s("named"));
    EXPECT_EQ(x->p_path, folder);
    EXPECT_EQ(object_attr_getlong(p, s("dirty")), 0);
    // After a save the patcher also has a watcher for its file.
    EXPECT_NE(x->p_filewatcher, nullptr);
    object_free(p);
}

TEST_F(jpatcher_save_test, a_subpatcher_saved_elsewhere_keeps_its_name_and_stays_dirty)
{
    console_capture console;
    t_object *p = patcher_from_fixture("subpatcher.json");
    ASSERT_NE(p, nullptr);
    std::vector<t_jpatcher *> nested;
    // The visitor is a plain function pointer, so the lambda cannot capture the vector and
    // receives it through the untyped argument.
    jpatcher_each_nested(
        reinterpret_cast<t_jpatcher *>(p),
        [](t_jpatcher *n, void *arg) { static_cast<std::vector<t_jpatcher *> *>(arg)->push_back(n); }, &nested);
    ASSERT_FALSE(nested.empty());
    t_jpatcher *inner = nested.front();
    t_symbol *name_before = inner->p_name;
    // Only the inner patcher is marked here. That makes the 1 read from the top patcher below a
    // count of its subpatcher's change.
    jpatcher_dirty(&inner->p_ob);
    ASSERT_EQ(jpatcher_saveto(&inner->p_ob, nullptr, s("copy.json"), folder, 0), ERR_NONE);
    EXPECT_TRUE(file_exists(tmp / "copy.json"));
    EXPECT_EQ(inner->p_name, name_before);
    // The file is a copy: it is written, but the subpatcher does not take it as its own file.
    EXPECT_NE(inner->p_filename, s("copy.json"));
    EXPECT_EQ(object_attr_getlong(&inner->p_ob, s("dirty")), 1);
    // The top patcher counts its subpatcher's changes.
    EXPECT_EQ(object_attr_getlong(p, s("dirty")), 1);
    object_free(p);
}

// The origins of the saved snapshot entries in the file, in order.
std::vector<std::string> saved_origins(t_dictionary *file)
{
    // An entry without an origin is listed as "(none)", so positions still match the entries. A
    // file without a snapshot list gives an empty result.
    std::vector<std::string> out;
    t_dictionary *list = dictionary_under(dictionary_under(dictionary_under(file, "patcher"), "snapshot"),
                                          "snapshotlist");
    long count = 0;
    t_atom *entries = nullptr;
    if (!list || dictionary_getatoms(list, s("entries"), &count, &entries) != ERR_NONE)
        return out;
    for (long i = 0; i < count; ++i) {
        t_symbol *origin = nullptr;
        dictionary_getsym(static_cast<t_dictionary *>(atom_getobj(entries + i)), s("origin"), &origin);
        out.push_back(origin ? origin->s_name : "(none)");
    }
    return out;
}

TEST_F(jpatcher_save_test, a_save_under_a_new_name_gives_the_embedded_snapshots_that_name)
{
    console_capture console;
    // Two entries that differ in "embed", 1 for the first and 0 for the second, and share the
    // origin "snap", so the test can tell which of them a new name reaches.
    write_file(tmp / "snap.json", R"({ "patcher" : { "fileversion" : 1, "classnamespace" : "box",
        "boxes" : [ ], "lines" : [ ],
        "snapshot" : { "filetype" : "ORVSnapshot", "version" : 2, "name" : "snapshotlist", "origin" : "jpatcher",
            "type" : "list", "embed" : 1,
            "snapshotlist" : { "current_snapshot" : 0, "entries" : [
                { "filetype" : "ORVSnapshot", "version" : 2, "name" : "one", "origin" : "snap", "type" : "patcher",
                  "embed" : 1, "snapshot" : { "valuedictionary" : { } } },
                { "filetype" : "ORVSnapshot", "version" : 2, "name" : "two", "origin" : "snap", "type" : "patcher",
                  "embed" : 0 } ] } } } })");
    t_object *p = read_back("snap.json");
    ASSERT_NE(p, nullptr);
    // Makes "snap.json" the patcher's name before the first save, so that save is under an
    // unchanged name and has to leave both origins alone.
    jpatcher_filename(p, s("snap.json"), folder);
    ASSERT_EQ(jpatcher_saveto(p, nullptr, s("snap.json"), folder, 0), ERR_NONE);
    t_dictionary *same = parsed("snap.json");
    EXPECT_EQ(saved_origins(same), (std::vector<std::string>{"snap", "snap"}));

    ASSERT_EQ(jpatcher_saveto(p, nullptr, s("renamed.json"), folder, 0), ERR_NONE);
    // The new name reaches the snapshot entries only after the text is on disk. This file
    // therefore still says "snap", and the next save under the same name is the first to write
    // "renamed".
    t_dictionary *renamed = parsed("renamed.json");
    EXPECT_EQ(saved_origins(renamed), (std::vector<std::string>{"snap", "snap"})) << "rewritten after the write";
    ASSERT_EQ(jpatcher_saveto(p, nullptr, s("renamed.json"), folder, 0), ERR_NONE);
    t_dictionary *again = parsed("renamed.json");
    EXPECT_EQ(saved_origins(again), (std::vector<std::string>{"renamed", "snap"}))
        << "only the embedded snapshot follows the name";
    // Any of the three is null if its file could not be read, so each is checked before it is
    // freed.
    for (t_dictionary *d : {same, renamed, again})
        if (d)
            object_free(d);
    object_free(p);
}

TEST_F(jpatcher_save_test, with_savesingletons_on_a_file_joins_the_search_path_and_says_so_once)
{
    singleton_db db;
    // Starts from an empty search path, so the temporary folder is not already part of it.
    search_path_set({});
    path_buildcache(); // the single files join the search cache
    const std::string added = "single.json added to the search path.";
    struct row {
        long singletons;
        std::vector<std::string> first, second;
    };
    // With the option off neither save prints or adds anything. With it on the first save prints
    // one line and the second prints none, as the file is already listed.
    const row rows[] = {{0, {}, {}}, {1, {added}, {}}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.singletons);
        app_scope app(0, r.singletons);
        console_capture console;
        t_object *p = patcher_from_fixture("cords.json");
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(jpatcher_saveto(p, nullptr, s("single.json"), folder, 0), ERR_NONE);
        EXPECT_EQ(console.texts(), r.first);
        // One file is listed for each message printed, so the count is 0 in the first row and 1 in
        // the second.
        EXPECT_EQ(singleton_db::singles().size(), r.first.size());
        console.clear();
        ASSERT_EQ(jpatcher_saveto(p, nullptr, s("single.json"), folder, 0), ERR_NONE);
        EXPECT_EQ(console.texts(), r.second) << "already in the list";
        object_free(p);
    }
    // The second row left the file in the search path data, so it is taken out before the
    // temporary folder goes away.
    path_removefile((tmp / "single.json").c_str());
}

// A write cut short by the file size limit: the old file and the
// patcher's name and dirty state stay.
TEST_F(jpatcher_save_test, a_failed_write_keeps_the_old_file_and_the_patcher_as_it_was)
{
    console_capture console;
    t_object *p = patcher_from_fixture("grid2.json");
    ASSERT_NE(p, nullptr);
    // A good save first gives the patcher the name "mine.json", and the call after it makes it
    // dirty. Both are states that the failed save has to leave alone.
    ASSERT_EQ(jpatcher_saveto(p, nullptr, s("mine.json"), folder, 0), ERR_NONE);
    jpatcher_dirty(p);
    const std::string old = "{ \"patcher\" : { \"old\" : 1 } }\n";
    write_file(tmp / "other.json", old);
    ::chmod((tmp / "other.json").c_str(), 0640);
    console.clear();

    t_zov_err err = ERR_NONE;
    {
        // The limit applies only inside this block, so the checks and the second save below run
        // without it.
        file_size_limit limit(64);
        ASSERT_TRUE(limit.set());
        err = jpatcher_saveto(p, nullptr, s("other.json"), folder, 0);
    }

    EXPECT_NE(err, ERR_NONE);
    // The error number is part of the message, so the expected text is built from the value the
    // call returned.
    const std::string expected = "jpatcher_saveto: error " + std::to_string(err) + " writing other.json";
    EXPECT_EQ(console.texts(), std::vector<std::string>{expected});
    t_jpatcher *x = reinterpret_cast<t_jpatcher *>(p);
    EXPECT_EQ(x->p_filename, s("mine.json"));
    EXPECT_EQ(object_attr_getlong(p, s("dirty")), 1);
    EXPECT_EQ(read_file(tmp / "other.json"), old);
    // Only the two known files may be there: a partly written file left behind by the failed save
    // would show up as a third entry.
    EXPECT_EQ(folder_entries(tmp.path()), (std::vector<std::string>{"mine.json", "other.json"}));

    // A whole write replaces the file and keeps its mode.
    ASSERT_EQ(jpatcher_saveto(p, nullptr, s("other.json"), folder, 0), ERR_NONE);
    // Both files come from the same patcher, so their texts are equal.
    EXPECT_EQ(read_file(tmp / "other.json"), read_file(tmp / "mine.json"));
    struct stat st;
    ASSERT_EQ(::stat((tmp / "other.json").c_str(), &st), 0);
    // The mask drops the file type bits: a regular file's 0100640 becomes 0640, the mode set
    // before the failed save.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    object_free(p);
}

TEST_F(jpatcher_save_test, a_save_onto_a_link_replaces_its_target_and_keeps_the_link)
{
    console_capture console;
    write_file(tmp / "target.json", "old");
    // The link holds the full path of its target, so it resolves whatever the current folder is.
    ASSERT_EQ(::symlink((tmp / "target.json").c_str(), (tmp / "link.json").c_str()), 0);
    t_object *p = patcher_from_fixture("cords.json");
    ASSERT_EQ(jpatcher_saveto(p, nullptr, s("link.json"), folder, 0), ERR_NONE);
    struct stat st;
    // lstat looks at the link itself. stat would follow it and report a regular file even if the
    // link were intact.
    ASSERT_EQ(::lstat((tmp / "link.json").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // Read through the target's own name, which shows that the save went through the link to the
    // file behind it.
    EXPECT_NE(read_file(tmp / "target.json"), "old");
    object_free(p);
}

TEST_F(jpatcher_save_test, the_editor_registers_saveto_and_a_deferred_write_saves_to_the_own_file)
{
    console_capture console;
    t_object *p = patcher_from_fixture("cords.json");
    EXPECT_NE(zgetfn(p, s("saveto")), nullptr);
    write_file(tmp / "w.json", "old");
    // A plain write takes no file name, so the patcher has to know its file before the request.
    jpatcher_filename(p, s("w.json"), folder);
    jpatcher_dirty(p);
    jpatcher_write(p);
    EXPECT_EQ(read_file(tmp / "w.json"), "old"); // deferred
    // Runs the queued save; until then the file still holds "old".
    pump_low_priority_queue();
    // The handle text serves as the expected content, because both saves come from the same
    // patcher and its cords have not been reloaded in between.
    t_handle h = nullptr;
    jpatcher_savetohandle(p, &h);
    EXPECT_EQ(read_file(tmp / "w.json"), handle_text(h));
    sysmem_freehandle(h);
    // A deferred save clears the dirty state just as a direct one does.
    EXPECT_EQ(object_attr_getlong(p, s("dirty")), 0);
    object_free(p);
}

TEST_F(jpatcher_save_test, a_view_saves_for_write_and_writeas_and_without_one_only_a_named_write_saves)
{
    // Each row sends one request with or without a view and with or without a file name. Where
    // there is a view, the request is passed to it as a message, and where there is none these
    // rows expect nothing to happen.
    struct row {
        const char *what;
        void (*request)(t_object *);
        bool view;
        bool named;
        std::vector<std::string> heard; // by the view
    };
    const row rows[] = {
        {"write to a view", jpatcher_write, true, true, {"rawwindsave"}},
        {"writeas to a view", jpatcher_writeas, true, true, {"rawwindsaveas"}},
        {"writeas without a view", jpatcher_writeas, false, true, {}},
        {"write without a file name", jpatcher_write, false, false, {}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        console_capture console;
        write_file(tmp / "v.json", "old");
        t_object *p = patcher_from_fixture("cords.json");
        ASSERT_NE(p, nullptr);
        if (r.named)
            jpatcher_filename(p, s("v.json"), folder);
        // The view has to be linked before the request is sent, or there would be nobody to hear
        // it.
        recording_patcherview *v = r.view ? link_view(p) : nullptr;
        r.request(p);
        pump_low_priority_queue();
        if (v) {
            // The view may log other messages as well, so only those with "rawwind" are compared.
            EXPECT_EQ(log_with(v, "rawwind"), r.heard);
            free_view(v);
        }
        // The recording view notes the message but writes no file, and the rows without a view
        // save nothing, so the old text stays in all four.
        EXPECT_EQ(read_file(tmp / "v.json"), "old");
        EXPECT_EQ(folder_entries(tmp.path()), std::vector<std::string>{"v.json"});
        // A request that leads to no save is dropped without a message.
        EXPECT_EQ(console.texts(), std::vector<std::string>{});
        object_free(p);
    }
}

// A device's project: its kind code and the patcher's move.
void *project_getzdevtype(t_object *)
{
    return reinterpret_cast<void *>(t_ptr_uint{0x69696969}); // 'iiii'
}

// 0 lets the build below succeed; another value is returned as its error. It outlives a single
// test, so the test that sets it puts it back to 0.
long s_build_error = 0;

// The frozen form: raw bytes, or the error the project reports.
void *project_buildtohandle(t_object *, t_handle *h, long, long)
{
    // On an error the handle is left untouched and only the code is returned.
    if (!s_build_error) {
        *h = sysmem_newhandle(4);
        // Four bytes with a zero at the end, so a save that trimmed the data like text would be
        // one byte short.
        std::memcpy(**h, "FRZ\0", 4);
    }
    // Passes through a signed integer of pointer size, so a negative code such as -7 keeps its
    // value.
    return reinterpret_cast<void *>(static_cast<t_ptr_int>(s_build_error));
}

// Leaves a line in the same log as "makezdev", which lets the test check the order of the two.
void project_parentpatcher_changed(t_object *, t_object *)
{
    recorded().push_back("parentpatcher_changed");
}

TEST_F(jpatcher_save_test, a_device_file_is_handed_to_the_application_to_wrap_and_its_project_is_told)
{
    static t_class *c = [] {
        t_class *made = class_new("savetestproject", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        class_addmethod(made, fn_cast<method>(project_getzdevtype), "getzdevtype", 0);
        class_addmethod(made, fn_cast<method>(project_buildtohandle), "buildtohandle", ATOM_PRIVATE, 0);
        class_addmethod(made, fn_cast<method>(project_parentpatcher_changed), "parentpatcher_changed", ATOM_PRIVATE,
                        0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    console_capture console;
    app_scope app(0);
    // The log is shared by the whole program, so lines from earlier tests are removed first.
    recorded().clear();
    auto *project = static_cast<t_object *>(object_alloc(c));
    t_object *p = patcher_from_fixture("cords.json");
    object_attr_setobj(p, s("project"), project);
    auto *x = reinterpret_cast<t_jpatcher *>(p);
    x->p_ownsproject = 1;
    // This stored value makes the patcher a device, as the file type read on the next line
    // confirms.
    object_obex_storelong(p, s("##zdev##"), 1);
    EXPECT_EQ(jpatcher_getfiletype(p), s("zdev"));
    ASSERT_EQ(jpatcher_saveto(p, nullptr, s("dev.json"), folder, 0), ERR_NONE);
    // The order matters: the application is asked to wrap the finished file before the project
    // hears of the change.
    EXPECT_EQ(recorded(), (std::vector<std::string>{"makezdev instrument dev.json " + std::to_string(folder),
                                                    "parentpatcher_changed"}));

    // A frozen device is written as the project builds it; its error stops the save.
    struct row {
        long error;
        const char *file;
        const char *bytes;
    };
    const row rows[] = {{0, "frozen.json", "FRZ"}, {-7, "failed.json", nullptr}};
    // From here on the saves take the project's own bytes in place of the patcher's text.
    object_obex_storelong(p, s("frozen"), 1);
    for (const row &r : rows) {
        SCOPED_TRACE(r.file);
        s_build_error = r.error;
        console.clear();
        EXPECT_EQ(jpatcher_saveto(p, nullptr, s(r.file), folder, 0), r.error);
        if (r.bytes) {
            // The length is given because the data ends in a zero byte; without it the string
            // would stop after "FRZ". The literal's own terminator is the fourth byte.
            EXPECT_EQ(read_file(tmp / r.file), std::string(r.bytes, 4));
            EXPECT_EQ(console.texts(), (std::vector<std::string>{"freezing device...", "freeze complete"}));
        } else {
            // The project's error, -7, comes back to the caller, no file is created, and the
            // closing message is not printed.
            EXPECT_FALSE(file_exists(tmp / r.file));
            EXPECT_EQ(console.texts(), std::vector<std::string>{"freezing device..."});
        }
    }
    s_build_error = 0;
    // The project is detached before the patcher is freed, because the test frees it itself
    // afterwards.
    object_attr_setobj(p, s("project"), nullptr);
    object_free(p);
    object_free(project);
}

// The event each savebang runs in: its kind and whether it names the saved
// patcher, or -1 for none.
t_object *s_saved_patcher = nullptr;

std::vector<std::string> &save_events()
{
    static std::vector<std::string> events;
    return events;
}

// Notes the event that is current while the message is handled: its class number, then " patcher"
// if it names the patcher being saved and " other" if not.
void probe_savebang(t_object *)
{
    const t_eventcontext *ec = eventcontext_get();
    save_events().push_back(ec ? std::to_string(ec->ec_class) + (ec->ec_object == s_saved_patcher ? " patcher" : " other")
                                 : "-1");
}

// Builds and registers the class on the first call and then returns a new object each time. The
// arguments are ignored.
void *probe_new(t_symbol *, long, t_atom *)
{
    static t_class *c = [] {
        t_class *made = class_new("saveprobe", fn_cast<method>(probe_new), nullptr, sizeof(t_object), nullptr,
                                  ATOM_VARARGS, 0);
        class_addmethod(made, fn_cast<method>(probe_savebang), "savebang", 0);
        class_register(gensym("box"), made);
        return made;
    }();
    return object_alloc(c);
}

TEST_F(jpatcher_save_test, a_save_sends_savebang_to_the_objects_subpatchers_first)
{
    pass_classes_init();
    object_free(static_cast<t_object *>(probe_new(nullptr, 0, nullptr))); // registers "saveprobe"
    pass_log().clear();
    save_events().clear();
    patcher_fixture f;
    // One logging object sits inside the "p" subpatcher and one beside it, so the log shows which
    // level is reached first. The probe in the top patcher records the event.
    t_jbox *p = host_box(f.patcher(), "p");
    host_box(host_box_subpatcher(p), "passobj inner");
    host_box(f.patcher(), "passobj outer");
    host_box(f.patcher(), "saveprobe");
    // Set before the first save, because the probe compares the event's object with it.
    s_saved_patcher = f.patcher();
    const t_eventcontext *before = eventcontext_get();
    t_handle h = nullptr;
    EXPECT_EQ(jpatcher_savetohandle(f.patcher(), &h), ERR_NONE);
    // The deeper object is heard first, and a save to a handle sends the message just as a save to
    // a file does.
    EXPECT_EQ(pass_log(), (std::vector<std::string>{"inner:savebang", "outer:savebang"}));
    if (h)
        sysmem_freehandle(h);
    // Emptied between the saves so the second check sees only its own messages. The events are
    // kept and add up to two, one for each save.
    pass_log().clear();
    EXPECT_EQ(jpatcher_saveto(f.patcher(), nullptr, s("banged.json"), folder, 0), ERR_NONE);
    EXPECT_EQ(pass_log(), (std::vector<std::string>{"inner:savebang", "outer:savebang"}));
    // Both inside a save event of the patcher, closed again after it.
    const std::string save = std::to_string(EVENTCONTEXT_CLASS_SAVE) + " patcher";
    EXPECT_EQ(save_events(), (std::vector<std::string>{save, save}));
    // The event that was current before the saves is current again, so neither save left its own
    // behind.
    EXPECT_EQ(eventcontext_get(), before);
}

}
