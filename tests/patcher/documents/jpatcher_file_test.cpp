// A patcher's file: the type and name it takes, its paths, the watcher that
// reports outside changes of its file but not its own saves.
#include "patcher/documents/jpatcher_file.h"

#include "core/object/messages/dispatch.h"
#include "core/path/files/fileformat.h"
#include "core/path/collectives/xpcoll.h"
#include "objects/control/system/patcher_control.h"
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_internal.h"
#include "patcher/documents/jpatcher_save.h"
#include "platform/folderwatch/folderwatch.h"
#include "support/console_capture.h"
#include "support/file_size_limit.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/message_receiver.h"
#include "support/path_helpers.h"
#include "support/patcher_boxes.h"
#include "support/patcher_fixture.h"
#include "support/sched_driver.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/sysfile.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utime.h>
#include <vector>

namespace {

using namespace zov_test;

// gensym gives one symbol per text, so the tests can compare symbols by pointer with EXPECT_EQ.
t_symbol *s(const char *text)
{
    return gensym(text);
}

// Brings up the editor kernel and the box classes for a test. The fixture holds it as its first
// member, so it is ready before the other members are built.
struct editor_kernel {
    editor_kernel()
    {
        kernel_init_editor();
        content_box_classes();
        // A static initializer runs once per process, while this constructor runs for each test:
        // the .json suffix is tied to the JSON type by the first fixture and not again.
        static const bool registered = [] {
            const t_atom args[] = {{ATOM_SYMBOL, {.w_sym = gensym(".json")}}, {ATOM_SYMBOL, {.w_sym = gensym("JSON")}}};
            fileformat_message(2, args);
            return true;
        }();
        (void)registered;
    }
};

// A patcher of a name space with no boxes.
t_object *patcher_in(const char *space)
{
    t_dictionary *d = dictionary_new();
    // The name space sits in a dictionary of its own under the key "patcher", as in a file. Once
    // it is appended, only the outer dictionary is freed here.
    t_dictionary *settings = dictionary_new();
    dictionary_appendsym(settings, s("classnamespace"), s(space));
    dictionary_appenddictionary(d, s("patcher"), reinterpret_cast<t_object *>(settings));
    t_object *p = patcher_from_dictionary(d);
    object_free(d);
    return p;
}

// Gives each test a kernel, a hand-driven scheduler and an empty folder of its own, with helpers
// that change a file from outside and wait until the watch thread has noticed.
class jpatcher_file_test : public ::testing::Test {
protected:
    // Waits until the watch thread passed an event on, as the file watcher
    // tests do; the events themselves come in real time.
    static void wait_for_event(long before)
    {
        // Polls at most 1000 times with 5 ms between, so a missing event fails the check below
        // after about five seconds instead of hanging the test.
        for (int i = 0; i < 1000 && platform_folderwatch_events() == before; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_GT(platform_folderwatch_events(), before);
        // The wait ends at the first event; the pause leaves time for it to be handled and for a
        // second one, since an outside write both writes the file and sets its date.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    void write_outside(const std::string &name, const std::string &text, time_t mtime)
    {
        // Counted before the write: an event that arrives while the file is still being written
        // must already count as new.
        const long before = platform_folderwatch_events();
        write_file(tmp / name, text);
        utimbuf times{mtime, mtime};
        ::utime((tmp / name).c_str(), &times);
        wait_for_event(before);
    }

    editor_kernel kernel;
    sched_driver driver;
    temp_folder tmp;
    // Declared after tmp because members are built in order and the id is taken from that folder's
    // path.
    short folder = folder_id(tmp.path());
};

TEST_F(jpatcher_file_test, the_file_type_follows_the_name_space_and_the_name_drops_its_suffix)
{
    struct row {
        const char *space;
        const char *type;
        const char *file;
        const char *name;
    };
    // The suffix goes only when its type is the patcher's own. With .json tied to JSON,
    // "synth.json" becomes "synth" in a box patcher, but "d.json" keeps its suffix in a dsp.tarn
    // patcher, whose type is tDSP.
    const row rows[] = {
        {"box", "JSON", "synth.json", "synth"},
        {"box", "JSON", "synth.txt", "synth.txt"}, // another type's suffix stays
        {"dsp.tarn", "tDSP", "d.json", "d.json"},
        {"vdr.tarn", "tVDR", "v.json", "v.json"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.space) + " " + r.file);
        t_object *p = patcher_in(r.space);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(jpatcher_getfiletype(p), s(r.type));
        EXPECT_EQ(jpatcher_filetype(p), type_code(r.type));
        jpatcher_filename(p, s(r.file), folder);
        auto *x = reinterpret_cast<t_jpatcher *>(p);
        // Only p_name loses the suffix; p_filename keeps the name as it was given.
        EXPECT_EQ(x->p_name, s(r.name));
        EXPECT_EQ(x->p_filename, s(r.file));
        EXPECT_EQ(x->p_path, folder);
        object_free(p);
    }
}

TEST_F(jpatcher_file_test, paths_are_the_folder_and_the_file_in_it_or_the_bare_name_without_one)
{
    t_object *p = patcher_in("box");
    EXPECT_EQ(jpatcher_getfilepath(p), s(""));
    EXPECT_EQ(jpatcher_getpathname(p), s(""));
    // Folder 0 stands for no folder: the file path is then the bare name and the folder's path
    // stays empty.
    jpatcher_filename(p, s("loose.json"), 0);
    EXPECT_EQ(jpatcher_getfilepath(p), s("loose.json"));
    EXPECT_EQ(jpatcher_getpathname(p), s(""));
    EXPECT_EQ(reinterpret_cast<t_jpatcher *>(p)->p_filewatcher, nullptr); // no real folder, no watcher
    write_file(tmp / "here.json", "{}");
    jpatcher_filename(p, s("here.json"), folder);
    EXPECT_STREQ(jpatcher_getfilepath(p)->s_name, pathname_of(folder, "here.json").c_str());
    EXPECT_EQ(jpatcher_getpathname(p), s(pathname_of(folder).c_str()));
    object_free(p);
}

TEST_F(jpatcher_file_test, a_new_name_keeps_the_watcher_only_when_it_watches_that_file)
{
    t_object *p = patcher_in("box");
    auto *x = reinterpret_cast<t_jpatcher *>(p);
    // A real folder has a negative id here, unlike the 0 that gets no watcher, so the checks below
    // can expect one.
    ASSERT_LT(folder, 0);
    jpatcher_filename(p, s("a.json"), folder);
    t_object *first = x->p_filewatcher;
    ASSERT_NE(first, nullptr);
    jpatcher_filename(p, s("a.json"), folder);
    EXPECT_EQ(x->p_filewatcher, first);
    jpatcher_filename(p, s("b.json"), folder);
    // The new watcher is not compared with the first by address, because a freed watcher's memory
    // may be used again for the next one. It is asked instead whether it matches the folder and
    // the new name.
    ASSERT_NE(x->p_filewatcher, nullptr);
    EXPECT_TRUE(object_method(x->p_filewatcher, s("matchkeyforpath"), reinterpret_cast<void *>(t_ptr_int{folder}),
                              const_cast<char *>("b.json")));
    object_free(p);
}

TEST_F(jpatcher_file_test, an_outside_write_reaches_the_patcher_and_its_own_save_does_not)
{
    // The watcher is stopped for the save's own write and started again
    // after it, also when the write was cut short; only a dirty patcher
    // says its changes can be restored.
    struct row {
        const char *name;
        bool cut_short;
        bool dirty;
    };
    for (const row &r : {row{"w.json", false, true}, row{"cut.json", true, true}, row{"clean.json", false, false}}) {
        SCOPED_TRACE(r.name);
        console_capture console;
        const std::vector<std::string> revert =
            r.dirty ? std::vector<std::string>{std::string(r.name) +
                                               ": unsaved changes can be restored by using Undo Revert"}
                    : std::vector<std::string>{};
        // An old date: the save's own write gives the file a new one.
        write_file(tmp / r.name, "{}");
        utimbuf old{2000000, 2000000};
        ::utime((tmp / r.name).c_str(), &old);
        t_object *p = patcher_from_fixture("cords.json");
        ASSERT_NE(p, nullptr);
        // Named only after the file is written and dated, so the test's own preparation comes
        // before the watcher exists.
        jpatcher_filename(p, s(r.name), folder);

        driver.settime(0);
        jpatcher_dirty(p);
        if (r.cut_short) {
            // Sixteen bytes are too few for the saved patcher, so the save fails on its write. The
            // limit is scoped to this branch, which ends before the outside write further down.
            file_size_limit limit(16);
            ASSERT_TRUE(limit.set());
            EXPECT_NE(jpatcher_saveto(p, nullptr, s(r.name), folder, 0), ERR_NONE);
            EXPECT_EQ(console.size(), 1u); // the write error
            console.clear();
            // A save cut short leaves the old contents of the file in place.
            EXPECT_EQ(read_file(tmp / r.name), "{}");
        } else {
            ASSERT_EQ(jpatcher_saveto(p, nullptr, s(r.name), folder, 0), ERR_NONE);
        }
        // Set by hand after the save, because the message depends on the flag at the time of the
        // outside write and not on what the save left in it.
        object_attr_setlong(p, s("dirty"), r.dirty);
        // Two clocks are involved: file events come in real time, the scheduler's time is moved by
        // the driver. Both get room here, so a report of the patcher's own save would show up
        // before the console is checked.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        driver.advance(3000);
        EXPECT_EQ(console.texts(), std::vector<std::string>{});

        // The date 4000000 differs from the 2000000 of the untouched file and from the present
        // date a finished save gives it, so the file looks changed in each row.
        write_outside(r.name, "{ }", 4000000);
        driver.advance(5000);
        EXPECT_EQ(console.texts(), revert);
        object_free(p);
    }
}

TEST_F(jpatcher_file_test, only_the_first_bpatcher_box_decides_whether_the_file_embeds)
{
    struct row {
        const char *boxes;
        long answer;
    };
    auto box = [](const char *cls, int embed) {
        return std::string("{ \"box\" : { \"zovclass\" : \"") + cls + "\", \"embed\" : " + std::to_string(embed) +
               " } }";
    };
    // Each item is a letter and a digit: B for a bpatcher box, N for a newobj box, then its embed
    // value. "B0,B1" gives 0 because the first bpatcher does not embed, and "N1,B1" gives 1
    // because the newobj is passed over.
    const row rows[] = {
        {"", 0},
        {"B1", 1},
        {"B0,B1", 0},
        {"N1,B1", 1},
        {"N1", 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.boxes);
        std::string list;
        // Steps over two characters, or three when a comma follows: in "B0,B1" the first step
        // lands on the second B and the next on the closing NUL.
        for (const char *c = r.boxes; *c; c += (c[2] == ',' ? 3 : 2))
            list += (list.empty() ? "" : ", ") + box(c[0] == 'B' ? "bpatcher" : "newobj", c[1] - '0');
        write_file(tmp / "bp.json", "{ \"patcher\" : { \"boxes\" : [ " + list + " ] } }");
        // Found by name in the default folder.
        path_setdefault(folder, 0);
        EXPECT_EQ(jpatcher_file_contains_bpatcher("bp.json"), r.answer);
    }
    // A file that is not found answers 0, the same as one without an embedding bpatcher.
    EXPECT_EQ(jpatcher_file_contains_bpatcher("missing-file.json"), 0);
}

TEST_F(jpatcher_file_test, the_help_name_is_a_found_help_file_or_else_the_class_of_the_box)
{
    struct row {
        const char *file; // the help file present, or none
        const char *name;
    };
    // The title set below is "synth", so either help suffix on that name is found. "other.help"
    // does not match it, and the answer falls back to the box's class "tsub", as with no file at
    // all.
    const row rows[] = {{nullptr, "tsub"}, {"synth.zovhelp", "synth"}, {"synth.help", "synth"}, {"other.help", "tsub"}};
    t_object *p = patcher_from_fixture("subpatcher.json");
    ASSERT_NE(p, nullptr);
    t_jpatcher *inner = nullptr;
    // The callback overwrites its target on each visit, so inner ends up as the last nested
    // patcher visited, or stays null if there is none.
    jpatcher_each_nested(
        reinterpret_cast<t_jpatcher *>(p), [](t_jpatcher *n, void *arg) { *static_cast<t_jpatcher **>(arg) = n; },
        &inner);
    ASSERT_NE(inner, nullptr);
    inner->p_title = s("synth");
    path_setdefault(folder, 0);
    for (const row &r : rows) {
        SCOPED_TRACE(r.file ? r.file : "none");
        // Files of earlier rows must not answer for this one; removing a file that does not exist
        // is no error.
        std::filesystem::remove(tmp / "synth.zovhelp");
        std::filesystem::remove(tmp / "synth.help");
        std::filesystem::remove(tmp / "other.help");
        if (r.file)
            write_file(tmp / r.file, "{}");
        // A fresh buffer for each row, so the name of the row before cannot pass for this one's
        // answer.
        char name[512] = "";
        jpatcher_helpname(&inner->p_ob, name);
        EXPECT_STREQ(name, r.name);
    }
    // A patcher outside a box keeps its display name.
    char name[512] = "";
    jpatcher_helpname(p, name);
    EXPECT_STREQ(name, "patcher");
    object_free(p);
}

TEST_F(jpatcher_file_test, a_moved_file_is_found_again_and_its_patcher_hears_of_it_later)
{
    console_capture console;
    temp_folder elsewhere;
    const short there = folder_id(elsewhere.path());
    write_file(tmp / "moved.json", "{}");
    t_object *p = patcher_from_fixture("cords.json");
    jpatcher_filename(p, s("moved.json"), folder);
    jpatcher_dirty(p);
    std::filesystem::rename(tmp / "moved.json", elsewhere / "moved.json");
    // The file is gone from the folder the patcher remembers; as the default folder, the new place
    // can be searched by name.
    path_setdefault(there, 0);

    // The return value 1 tells that the patcher's file had moved. The new folder is stored at
    // once, while the message waits for the low priority queue.
    EXPECT_EQ(jpatcher_updateobjectpaths(p), 1);
    EXPECT_EQ(reinterpret_cast<t_jpatcher *>(p)->p_path, there);
    EXPECT_EQ(console.texts(), std::vector<std::string>{}); // deferred
    pump_low_priority_queue();
    EXPECT_EQ(console.texts(),
              std::vector<std::string>{"moved.json: unsaved changes can be restored by using Undo Revert"});

    // Found where it is: nothing moved, nothing told.
    console.clear();
    EXPECT_EQ(jpatcher_updateobjectpaths(p), 0);
    pump_low_priority_queue();
    EXPECT_EQ(console.texts(), std::vector<std::string>{});
    object_free(p);
}

TEST_F(jpatcher_file_test, a_save_onto_a_shared_file_tells_the_other_patchers_of_it_at_once)
{
    console_capture console;
    write_file(tmp / "shared.json", "{}");
    t_object *saver = patcher_from_fixture("cords.json");
    t_object *other = patcher_from_fixture("cords.json");
    jpatcher_filename(saver, s("shared.json"), folder);
    jpatcher_filename(other, s("shared.json"), folder);
    // Only this patcher is marked dirty by the test, so the single message expected below belongs
    // to it and not to the saver.
    jpatcher_dirty(other);
    ASSERT_EQ(jpatcher_saveto(saver, nullptr, s("shared.json"), folder, 0), ERR_NONE);
    // Neither the queue is pumped nor the scheduler advanced before this check: the message has to
    // come from within the save itself.
    EXPECT_EQ(console.texts(),
              std::vector<std::string>{"shared.json: unsaved changes can be restored by using Undo Revert"});
    object_free(saver);
    object_free(other);
}

// An owner that re-instantiates the abstraction it shows.
struct reload_owner {
    // Has to stay the first member, since the object that is allocated is used both as a t_object
    // and as a reload_owner.
    t_object ob;
    long reloads;
    t_object *patcher;
    short defaultpath;
};

// Records the call for the test to check afterwards. The patcher is kept only if the message came
// to the owner itself; otherwise null is stored and the test's comparison fails.
void owner_pupdate(reload_owner *x, t_object *self, t_object *patcher)
{
    ++x->reloads;
    x->patcher = self == &x->ob ? patcher : nullptr;
    // Read during the call, because the default folder is put back before jpatcher_filechanged
    // returns.
    x->defaultpath = path_getdefault();
}

TEST_F(jpatcher_file_test, a_changed_abstraction_file_has_its_owner_reload_it_in_its_folder)
{
    // Made once per process, so the class is not registered a second time if the test is repeated.
    static t_class *c = [] {
        t_class *made = class_new("filetestowner", nullptr, nullptr, sizeof(reload_owner), nullptr, 0);
        class_addmethod(made, fn_cast<method>(owner_pupdate), "pupdate", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    console_capture console;
    auto *owner = static_cast<reload_owner *>(object_alloc(c));
    t_object *p = patcher_from_fixture("cords.json");
    write_file(tmp / "abs.json", "{}");
    jpatcher_filename(p, s("abs.json"), folder);
    reinterpret_cast<t_jpatcher *>(p)->p_assoc = &owner->ob;
    // Dirty on purpose: a patcher without an owner would announce its unsaved changes here, so the
    // empty console below means something.
    jpatcher_dirty(p);
    temp_folder elsewhere;
    const short before = folder_id(elsewhere.path());
    // A default folder other than the abstraction's own, so that both the switch during the reload
    // and the return to the old one can be seen.
    path_setdefault(before, 0);
    jpatcher_filechanged(p);
    EXPECT_EQ(owner->reloads, 1);
    EXPECT_EQ(owner->patcher, p);
    EXPECT_EQ(owner->defaultpath, folder);
    EXPECT_EQ(path_getdefault(), before);
    EXPECT_EQ(console.texts(), std::vector<std::string>{}); // no revert for an abstraction
    // The test made this link by hand, so it takes it away before freeing the patcher and the
    // owner one by one.
    reinterpret_cast<t_jpatcher *>(p)->p_assoc = nullptr;
    object_free(p);
    object_free(owner);
}

// A thispatcher in the patcher whose path outlet reaches the receiver.
t_object *thispatcher_in(t_object *patcher, void *receiver)
{
    thispatcher_initclass();
    // The symbol points at the patcher only while the box is created, and is cleared right after
    // so that no later object picks up this patcher through it.
    s("#P")->s_thing = patcher;
    auto *x = static_cast<t_object *>(object_new_typed(_sym_box, s("thispatcher"), 0, nullptr));
    s("#P")->s_thing = nullptr;
    if (x)
        outlet_add(outlet_nth(x, 1), receiver);
    return x;
}

TEST_F(jpatcher_file_test, path_answers_the_outermost_folder_out_of_the_thispatcher_that_asked)
{
    // The list is shared by all tests that use the receiver, so leftovers are dropped first.
    g_received.clear();
    named_receiver answer("pathanswer");
    temp_folder elsewhere;
    t_object *top = patcher_from_fixture("subpatcher.json");
    t_jpatcher *inner = nullptr;
    jpatcher_each_nested(
        reinterpret_cast<t_jpatcher *>(top), [](t_jpatcher *n, void *arg) { *static_cast<t_jpatcher **>(arg) = n; },
        &inner);
    ASSERT_NE(inner, nullptr);
    t_object *asker = thispatcher_in(&inner->p_ob, answer.ptr());
    ASSERT_NE(asker, nullptr);

    typedmess(asker, s("path"), 0, nullptr);
    pump_low_priority_queue();
    EXPECT_EQ(g_received, std::vector<std::string>{}) << "a patcher without a file name answers nothing";

    // The inner patcher now has a file in a folder of its own, but the answer is taken from the
    // outermost patcher, which has none yet.
    jpatcher_filename(&inner->p_ob, s("abs.json"), folder_id(elsewhere.path()));
    typedmess(asker, s("path"), 0, nullptr);
    pump_low_priority_queue();
    EXPECT_EQ(g_received, std::vector<std::string>{}) << "nor one whose outermost patcher has no folder";

    jpatcher_filename(top, s("top.json"), folder);
    typedmess(asker, s("path"), 0, nullptr);
    pump_low_priority_queue();
    // The folder is that of the top patcher, not the inner one's, and it ends in a slash.
    EXPECT_EQ(g_received, std::vector<std::string>{"pathanswer " + pathname_of(folder, "") + "/"});

    g_received.clear();
    // Called directly and not through a thispatcher's message, so there is no asker whose outlet
    // could carry an answer.
    jpatcher_path(&inner->p_ob);
    EXPECT_EQ(g_received, std::vector<std::string>{}) << "no thispatcher asking, no outlet";
    object_free(asker);
    object_free(top);
}

// Makes a collective over no data at all, enough for counting references. It comes back with a
// count of 1, the test's own hold, and so reads 2 once a patcher holds it too.
t_xpcoll *memory_collective(const char *name)
{
    // Static, so the memory behind the file handle outlives this function.
    static char empty[1] = {0};
    t_filehandle f = nullptr;
    EXPECT_EQ(sysfile_openptrsize(empty, 0, 0, &f), 0);
    t_xpcoll *c = xpcoll_new(s(name), XPCOLL_MEMORY_PATH, f, true);
    xpcoll_reference(c); // the test's own hold
    return c;
}

TEST_F(jpatcher_file_test, a_patcher_holds_a_reference_on_its_collective_until_it_takes_another_or_goes)
{
    t_xpcoll *first = memory_collective("first.zvf");
    t_xpcoll *second = memory_collective("second.zvf");
    ASSERT_TRUE(first && second);
    t_object *p = patcher_in("box");
    auto as_object = [](t_xpcoll *c) { return reinterpret_cast<t_object *>(c); };

    // The counts run as follows: first goes from 1 to 2 and stays there when set again, then falls
    // back to 1 as second rises to 2. Freeing the patcher brings second back to 1.
    jpatcher_setcoll(p, as_object(first));
    EXPECT_EQ(first->c_refcount, 2);
    jpatcher_setcoll(p, as_object(first));
    EXPECT_EQ(first->c_refcount, 2) << "the same collective again takes no second reference";
    t_atom a;
    atom_setobj(&a, second);
    ASSERT_EQ(object_attr_setvalueof(p, s("collective"), 1, &a), ERR_NONE);
    EXPECT_EQ(first->c_refcount, 1);
    EXPECT_EQ(second->c_refcount, 2) << "the attribute references as setcoll does";
    EXPECT_EQ(object_attr_getlong(p, s("dirty")), 0) << "a patcher shown from a collective is never dirty";

    object_free(p);
    EXPECT_EQ(second->c_refcount, 1);
    // The test's own holds go last; until then they keep both collectives alive, so the counts
    // above can still be read.
    xpcoll_dereference(first);
    xpcoll_dereference(second);
}

TEST_F(jpatcher_file_test, frontcoll_references_the_collective_and_makes_the_patcher_not_editable)
{
    t_xpcoll *coll = memory_collective("front.zvf");
    t_object *p = patcher_in("box");
    EXPECT_EQ(object_attr_getlong(p, s("noedit")), 0);
    object_method(p, s("frontcoll"), coll, reinterpret_cast<void *>(t_ptr_int{1}));
    EXPECT_EQ(reinterpret_cast<t_jpatcher *>(p)->p_collective, reinterpret_cast<t_object *>(coll));
    EXPECT_EQ(coll->c_refcount, 2);
    EXPECT_EQ(object_attr_getlong(p, s("noedit")), 1);
    object_free(p);
    // Runs whatever was put off to the low priority queue before the count is read, so pending
    // work cannot blur the result.
    pump_low_priority_queue();
    EXPECT_EQ(coll->c_refcount, 1);
    xpcoll_dereference(coll);
}

}
