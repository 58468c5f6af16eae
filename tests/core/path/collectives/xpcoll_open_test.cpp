/*
 * Checks how collectives are opened, numbered, searched, read, loaded and released. Most tests
 * write a real file through the writing calls, open it and address it by the volume id it was
 * given, since the path functions accept that id like a folder. Others open a collective over a
 * block of memory. Lifetime runs through the whole set: a collective without references goes when
 * its last open entry is closed, or after a wait if it lives in memory, so tests that need it
 * longer take a reference first.
 */
#include "core/path/collectives/xpcoll.h"
#include "support/collective_writer.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "support/sched_driver.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using zov_test::read_all;
using zov_test::temp_folder;

struct item {
    const char *name;
    const char *type;
    long flags;
    std::string data;
};

// Packs four characters with the first in the highest byte, so "TEXT" gives 0x54455854. The casts
// to uint8_t keep a character above 127 from being sign-extended into the other bytes. The string
// must have at least four characters.
uint32_t code(const char *t)
{
    return (uint32_t(uint8_t(t[0])) << 24) | (uint32_t(uint8_t(t[1])) << 16) | (uint32_t(uint8_t(t[2])) << 8) |
           uint32_t(uint8_t(t[3]));
}

class XpcollOpen : public testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
    // The hook is global, so a test that sets it must not leave it for the next one, even when an
    // assertion ends the test early.
    void TearDown() override { xpcoll_setloadhook(nullptr); }

    // Writes a collective of the items into the temporary folder.
    void write(const char *file, const std::vector<item> &items)
    {
        t_xpcoll *x = nullptr;
        ASSERT_EQ(xpcoll_beginwrite(file, path(), &x), 0);
        for (const item &i : items) {
            // The handle is needed only while the entry is added and is freed straight afterwards;
            // the collective may not rely on it later. Since a handle points to the block's
            // pointer, the data is copied to *h.
            t_handle h = sysmem_newhandle(static_cast<t_ptr_size>(i.data.size()));
            std::memcpy(*h, i.data.data(), i.data.size());
            EXPECT_NE(xpcoll_addhandle(x, h, i.name, code(i.type), 0, 0, i.flags, 0), nullptr);
            sysmem_freehandle(h);
        }
        // The file has to be completed before the collective is freed, because the tests open it
        // again by name.
        ASSERT_EQ(xpcoll_endwrite(x), 0);
        xpcoll_free(x);
    }
    short path() { return zov_test::folder_id(tmp.path()); }

    temp_folder tmp;
};

TEST_F(XpcollOpen, volume_ids_count_up_from_ten_and_are_not_reused_at_once)
{
    write("c.zvf", {{"a.txt", "TEXT", 0, "a"}});
    // The ids below are absolute, and this call is what lets the test expect the first collective
    // to get 10 whatever ran before.
    xpcoll_init();
    t_xpcoll *a = xpcoll_open("c.zvf", path(), code("zv@c"), 0, 0, nullptr);
    t_xpcoll *b = xpcoll_open("c.zvf", path(), code("zv@c"), 0, 0, nullptr);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(xpcoll_getvol(a), 10);
    EXPECT_EQ(xpcoll_getvol(b), 11);
    EXPECT_EQ(xpcoll_getpath(a), path());
    EXPECT_EQ(xpcoll_fromvolid(11), b);
    char name[2048];
    EXPECT_EQ(xpcoll_voltoname(10, name), 0);
    EXPECT_STREQ(name, "c.zvf");
    xpcoll_free(a);
    EXPECT_EQ(xpcoll_fromvolid(10), nullptr);
    // Id 10 is free again at this point, but the count goes on to 12, so a stale 10 does not at
    // once refer to a different collective.
    t_xpcoll *c = xpcoll_open("c.zvf", path(), code("zv@c"), 0, 0, nullptr);
    EXPECT_EQ(xpcoll_getvol(c), 12);
    xpcoll_free(b);
    xpcoll_free(c);
}

// 32767 is the path id of collectives in memory and 32768 would wrap: when
// the ids run out, the lowest free one is taken instead.
TEST_F(XpcollOpen, volume_ids_stay_below_the_memory_path_id)
{
    xpcoll_init();
    std::vector<t_xpcoll *> open;
    char byte = 'x';
    // Fills the range 10 to 32766 with 32757 collectives, each over a single byte of memory.
    // Checking the id at every step shows that none is skipped.
    for (int id = 10; id <= 32766; ++id) {
        t_filehandle f = nullptr;
        ASSERT_EQ(sysfile_openptrsize(&byte, 1, 0, &f), 0);
        open.push_back(xpcoll_opensysfile("one.txt", code("TEXT"), f, 0, 0, nullptr));
        ASSERT_EQ(xpcoll_getvol(open.back()), id);
    }
    // An id sits at index id - 10 in the vector. With 20 freed first and 15 second, the next open
    // must return 15, the lower of the two.
    xpcoll_free(open[20 - 10]);
    xpcoll_free(open[15 - 10]);
    t_filehandle f = nullptr;
    ASSERT_EQ(sysfile_openptrsize(&byte, 1, 0, &f), 0);
    t_xpcoll *again = xpcoll_opensysfile("one.txt", code("TEXT"), f, 0, 0, nullptr);
    EXPECT_EQ(xpcoll_getvol(again), 15);
    xpcoll_free(again);
    // Testing i and then decreasing it lets the unsigned index run from the last element down to 0
    // without wrapping. The two indexes freed above are left out, as their pointers are no longer
    // valid.
    for (size_t i = open.size(); i-- > 0;)
        if (i != 20 - 10 && i != 15 - 10)
            xpcoll_free(open[i]);
}

TEST_F(XpcollOpen, lookups_by_name_type_and_flags)
{
    write("look.zvf", {{"hidden.txt", "TEXT", XPCOLL_FLAG_HIDDEN, "h"},
                       {"Main.ZovPat", "JSON", 17, "{main}"},
                       {"notes.txt", "TEXT", XPCOLL_FLAG_LOWPRIORITY, "notes"},
                       {"ext", "iLaX", 0, "elf"}});
    t_xpcoll *x = xpcoll_open("look.zvf", path(), code("zv@c"), 0, 0, nullptr);
    ASSERT_NE(x, nullptr);
    xpcoll_reference(x); // held, as a patcher loaded from it holds it
    short vol = xpcoll_getvol(x);
    // The lookup ignores case, while e_storedname keeps the spelling that was written.
    t_xpcentry *main = xpcoll_getnamedentry(x, gensym("MAIN.zovpat"));
    ASSERT_NE(main, nullptr);
    EXPECT_STREQ(main->e_storedname->s_name, "Main.ZovPat");
    EXPECT_EQ(xpcoll_getnamedentry(x, nullptr), main) << "no name: the main document";
    EXPECT_EQ(xpcoll_getnamedentry(x, gensym("hidden.txt")), nullptr);

    char name[2048] = "main.ZOVPAT";
    // Set to 9, which is neither expected answer, so the later 0 proves that the search wrote the
    // value.
    short found = 0, low = 9;
    uint32_t type = 0, json = code("JSON"), text = code("TEXT");
    EXPECT_EQ(xpcoll_filesearch(name, 0, &found, &type, &json, 1, &low), 0) << "all collectives searched";
    EXPECT_EQ(found, vol);
    EXPECT_EQ(type, json);
    EXPECT_EQ(low, 0);
    // The name exists in this collective but is JSON, so a list holding only TEXT must make the
    // search fail. A null list with count 0, as used next, accepts whatever type is found.
    EXPECT_EQ(xpcoll_filesearch(name, vol, &found, &type, &text, 1, &low), -1) << "not a wanted type";
    std::strcpy(name, "notes.txt");
    EXPECT_EQ(xpcoll_filesearch(name, vol, &found, &type, nullptr, 0, &low), 0);
    EXPECT_EQ(low, 1);
    std::strcpy(name, "hidden.txt");
    EXPECT_EQ(xpcoll_filesearch(name, vol, &found, &type, nullptr, 0, &low), -1);
    EXPECT_EQ(xpcoll_gettype("Notes.txt", vol, nullptr, 0, &type), 0);
    EXPECT_EQ(type, text);
    EXPECT_EQ(xpcoll_gettype("absent", vol, nullptr, 0, &type), -1);

    // The path calls that accept a volume id ask its collective.
    EXPECT_EQ(path_exists(vol, "NOTES.txt"), 1);
    EXPECT_EQ(path_exists(vol, "hidden.txt"), 0);
    EXPECT_EQ(path_exists(9999, "notes.txt"), 0);
    t_fileinfo info{};
    // Filled with 77 first so that the zero expected in creator must have been written by the
    // call.
    info.creator = info.flags = 77;
    EXPECT_EQ(path_extendedfileinfo("notes.txt", vol, &info, nullptr, 0, 0), 0);
    EXPECT_EQ(info.type, text);
    EXPECT_EQ(info.creator, 0u);
    EXPECT_EQ(path_extendedfileinfo("notes.txt", vol, &info, &json, 1, 0), -1);

    t_filehandle f = nullptr;
    // A null name opens the main document. The handle reads from the collective file itself, so
    // the read must stop after the six bytes of "{main}" and not run on into the next entry.
    ASSERT_EQ(xpcoll_openfile(nullptr, vol, &f, PATH_READ_PERM), 0);
    EXPECT_EQ(read_all(f), "{main}") << "read in place, limited to the entry";
    sysfile_close(f);
    xpcoll_free(x);
}

TEST_F(XpcollOpen, an_unloaded_collective_goes_with_the_last_entry_closed)
{
    write("once.zvf", {{"a.txt", "TEXT", 0, "aaa"}, {"b.txt", "TEXT", 0, "bb"}});
    t_xpcoll *x = xpcoll_open("once.zvf", path(), code("zv@c"), 0, 0, nullptr);
    ASSERT_NE(x, nullptr);
    // Nothing holds this collective, so its life now depends on the entries opened below.
    EXPECT_EQ(x->c_refcount, 0);
    short vol = xpcoll_getvol(x);
    t_filehandle a = nullptr, b = nullptr;
    ASSERT_EQ(xpcoll_openfile("B.TXT", vol, &b, PATH_READ_PERM), 0);
    ASSERT_EQ(xpcoll_openfile("a.txt", vol, &a, PATH_READ_PERM), 0);
    EXPECT_EQ(read_all(b), "bb");
    // One of the two entries is still open, so the collective must survive this close and go on
    // serving the other.
    sysfile_close(b);
    EXPECT_EQ(xpcoll_fromvolid(vol), x);
    EXPECT_EQ(read_all(a), "aaa");
    sysfile_close(a);
    EXPECT_EQ(xpcoll_fromvolid(vol), nullptr) << "freed with its last open entry";
}

TEST_F(XpcollOpen, opening_errors)
{
    zov_test::write_file(tmp / "bad.zvf", "zv@c\0\0\0\x10\0\0\0\0\0\0\0\x10" + std::string("nope\0\0\0\x08", 8));
    zov_test::console_capture console;
    size_t before = 0;
    EXPECT_EQ(xpcoll_open("bad.zvf", path(), code("zv@c"), 1, 0, nullptr), nullptr);
    EXPECT_EQ(xpcoll_open("absent.zvf", path(), code("zv@c"), 1, 0, nullptr), nullptr);
    EXPECT_EQ(xpcoll_open("bad.zvf", path(), code("rsrc"), 1, 0, nullptr), nullptr) << "no resource files here";
    // The messages follow the order of the calls. A file that opens but has no usable directory
    // gives "making directory", while an absent file or an unsupported type gives "opening file".
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"bad.zvf: error -1 making directory",
                                                         "absent.zvf: error opening file",
                                                         "bad.zvf: error opening file"}));
    (void)before;
}

// As a device file hands over the collective it carries: a block of memory.
TEST_F(XpcollOpen, a_collective_over_an_open_file_handle)
{
    write("dev.zvf", {{"a.txt", "TEXT", 0, "first"}, {"b.txt", "TEXT", 0, "second"}});
    // The string stays in scope until after xpcoll_free, so the block under the file handle
    // remains valid for as long as the collective reads from it.
    std::string bytes = zov_test::read_file(tmp / "dev.zvf");
    t_filehandle f = nullptr;
    ASSERT_EQ(sysfile_openptrsize(bytes.data(), bytes.size(), 0, &f), 0);
    t_xpcoll *x = xpcoll_opensysfile("dev.zvf", code("zv@c"), f, 0, 0, nullptr);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(xpcoll_getpath(x), XPCOLL_MEMORY_PATH);
    xpcoll_reference(x);
    t_filehandle entry = nullptr;
    ASSERT_EQ(xpcoll_openfile("b.txt", xpcoll_getvol(x), &entry, PATH_READ_PERM), 0);
    EXPECT_EQ(read_all(entry), "second");
    sysfile_close(entry);
    xpcoll_free(x);

    std::string junk = "not a collective";
    ASSERT_EQ(sysfile_openptrsize(junk.data(), junk.size(), 0, &f), 0);
    zov_test::console_capture console;
    EXPECT_EQ(xpcoll_opensysfile("junk", code("zv@c"), f, 0, 0, nullptr), nullptr);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"junk: error -1 making directory"});
    // The failed attempt may have moved the position, so it is set back before reading. As the
    // open returned null, the handle still belongs to the test, which closes it below.
    ASSERT_EQ(sysfile_setpos(f, SYSFILE_FROMSTART, 0), 0) << "the caller's file is left open";
    EXPECT_EQ(read_all(f), junk);
    sysfile_close(f);

    ASSERT_EQ(sysfile_openptrsize(junk.data(), junk.size(), 0, &f), 0);
    // The same 16 bytes that failed as a collective are accepted under another type. The whole
    // file becomes one entry named after it, with e_size 16.
    x = xpcoll_opensysfile("Whole.TXT", code("TEXT"), f, 0, 0, nullptr);
    ASSERT_NE(x, nullptr);
    t_xpcentry *e = xpcoll_getnamedentry(x, gensym("whole.txt"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->e_size, junk.size());
    EXPECT_EQ(e->e_flags, XPCOLL_FLAG_LOAD);
    xpcoll_free(x);
}

// Kept in call order, because the test checks the sequence as well as the set. It is a global
// since the hook is a plain function with no argument for user data.
std::vector<std::pair<std::string, uint32_t>> g_loaded;

// Returns null, meaning that no object came of the load. The remaining documents must still be
// offered after that.
t_object *record_load(const char *name, short, uint32_t type)
{
    g_loaded.emplace_back(name, type);
    return nullptr;
}

TEST_F(XpcollOpen, load_at_open_runs_init_texts_first_then_flagged_documents)
{
    // Two entries go against their flags: Init*Setup has none and is loaded first, while pic.png
    // has flag 1 but is not passed to the hook. skip.txt has neither the flag nor the name prefix,
    // so four loads remain.
    write("load.zvf", {{"main.zovpat", "JSON", 17, "{}"},
                       {"x.txt", "TEXT", 1, "x"},
                       {"Init*Setup", "TEXT", 0, "i"},
                       {"skip.txt", "TEXT", 0, "s"},
                       {"pic.png", "PNG ", 1, "p"},
                       {"old.zvb", "zovb", 1, "o"}});
    g_loaded.clear();
    xpcoll_setloadhook(record_load);
    int calls = 0;
    t_xpcoll *x = xpcoll_open("load.zvf", path(), code("zv@c"), 0, 0, nullptr);
    ASSERT_NE(x, nullptr);
    EXPECT_TRUE(g_loaded.empty()) << "opened without loading";
    xpcoll_setclientcallback(x, &calls, [](void *arg, t_xpcoll *, t_object *) { ++*static_cast<int *>(arg); });
    EXPECT_EQ(xpcoll_load(x, 3, nullptr), 0);
    EXPECT_EQ(g_loaded, (std::vector<std::pair<std::string, uint32_t>>{{"Init*Setup", code("TEXT")},
                                                                      {"main.zovpat", code("JSON")},
                                                                      {"x.txt", code("TEXT")},
                                                                      {"old.zvb", code("zovb")}}));
    EXPECT_EQ(calls, 4) << "the client hears of every load, also when nothing was loaded";
    // The reference count and the loading state are back at zero after the load, yet the
    // collective is still there to be examined and freed by the test.
    EXPECT_EQ(x->c_refcount, 0);
    EXPECT_EQ(x->c_loading, 0);
    EXPECT_EQ(x->c_loadarg, 3);
    xpcoll_free(x);
}

TEST_F(XpcollOpen, a_collective_in_memory_is_released_a_minute_after_its_last_dereference)
{
    zov_test::sched_driver driver;
    std::string text = "hello";
    t_handle h = sysmem_newhandle(static_cast<t_ptr_size>(text.size()));
    std::memcpy(*h, text.data(), text.size());
    t_xpcoll *x = xpcoll_fromnameddata(h, 1, "Mem.txt");
    // Released before the text is read, so the "hello" below must come from data that does not
    // depend on this handle.
    sysmem_freehandle(h);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(xpcoll_getpath(x), XPCOLL_MEMORY_PATH);
    // With a null handle the call creates nothing and only looks for an existing collective of
    // that name.
    EXPECT_EQ(xpcoll_fromnameddata(nullptr, 0, "mem.TXT"), x) << "found by name in any case";
    EXPECT_EQ(xpcoll_fromnameddata(nullptr, 0, "other.txt"), nullptr);
    short vol = xpcoll_getvol(x);
    t_filehandle f = nullptr;
    ASSERT_EQ(xpcoll_openfile("mem.txt", vol, &f, PATH_READ_PERM), 0);
    EXPECT_EQ(read_all(f), "hello");
    sysfile_close(f); // the last dereference starts the wait
    ASSERT_TRUE(driver.advance(30000));
    xpcoll_reference(x);
    xpcoll_dereference(x); // restarts it
    // The times are absolute. The dereference at 30000 restarts the 60000 wait, which then ends at
    // 90000: the collective is still there at 89999 and gone at 90001. Without the restart it
    // would have gone at 60000.
    ASSERT_TRUE(driver.advance(89999));
    EXPECT_EQ(xpcoll_fromvolid(vol), x);
    ASSERT_TRUE(driver.advance(90001));
    EXPECT_EQ(xpcoll_fromvolid(vol), nullptr);
}

}
