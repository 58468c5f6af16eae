// Device files: block reading, the patcher block after the kind block, the
// device-load record, the saved-version check and frozen devices.
#include "patcher/documents/zdev_loader.h"

#include "core/object/messages/dispatch.h"

#include "patcher/record/jpatcher.h"
#include "support/collective_writer.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/eventcontext.h"
#include "zov/loader.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kZdev = 0x7a646576; // "zdev"

const std::string kPatcher = "{ \"patcher\" : { \"fileversion\" : 1 } }";

// The least significant byte goes first whatever the machine's own order: 1000 is 0x3e8 and
// becomes e8 03 00 00. The braces build a string of exactly four characters, so zero bytes stay in
// it.
std::string le32(uint32_t n)
{
    return {char(n & 0xff), char((n >> 8) & 0xff), char((n >> 16) & 0xff), char((n >> 24) & 0xff)};
}

// The length counts the data alone, not the eight bytes of tag and length before it: block("anno",
// "hi") is ten bytes with a stored length of 2. The tag needs at least four characters, because
// four are read from it.
std::string block(const char *tag, const std::string &data)
{
    return std::string(tag, 4) + le32(uint32_t(data.size())) + data;
}

std::string handle_text(t_handle h)
{
    return std::string(*h, sysmem_handlesize(h));
}

// The application's version check: records what it is asked, answers as told.
struct checker {
    t_object ob;
};
std::vector<std::vector<t_atom_long>> g_checked;
void *g_answer = nullptr;

void *checker_check(checker *, t_atom_long major, t_atom_long minor, t_atom_long revision)
{
    g_checked.push_back({major, minor, revision});
    return g_answer;
}

class zdev_loader_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        zov_test::kernel_init();
        zov_patcher_init();
        char leaf[512];
        ASSERT_EQ(path_frompathname(folder_.path().c_str(), &path_, leaf), 0);
        g_checked.clear();
        g_answer = nullptr;
    }

    std::string write(const std::string &name, const std::string &bytes) const
    {
        zov_test::write_file(folder_ / name, bytes);
        return name;
    }

    zov_test::temp_folder folder_;
    short path_ = 0;
};

// The loader hands back the bytes of the ptch block without parsing them, which is why sixteen
// letters p count as a success. An ampf block has to come first; an anno block before it is passed
// over.
TEST_F(zdev_loader_test, the_patcher_block_must_follow_the_kind_block_and_fit_the_file)
{
    struct row {
        const char *what;
        std::string bytes;
        long result;
        std::string data;
    };
    const std::string sixteen(16, 'p');
    for (const row &r : {
             // In the little-endian row the length bytes 10 00 00 00 mean 16, matching the sixteen
             // letters; read big-endian they would be 0x10000000 and run past the end of the file.
             // The counts given to std::string keep the zero bytes, which would otherwise end the
             // literal.
             row{"only ptch", block("ptch", kPatcher), -1, ""},
             row{"anno skipped", block("anno", "about") + block("ampf", "aaaa") + block("ptch", kPatcher), 0, kPatcher},
             row{"ptch before ampf", block("ptch", kPatcher) + block("ampf", "aaaa"), -1, ""},
             row{"little-endian length", block("ampf", "mmmm") + "ptch" + std::string("\x10\0\0\0", 4) + sixteen, 0,
                 sixteen},
             row{"length past the end", block("ampf", "mmmm") + "ptch" + le32(1000) + kPatcher, -1, ""},
             row{"short length field", block("ampf", "mmmm") + "ptch" + std::string("\x10\0", 2), -1, ""},
             row{"empty file", "", -1, ""},
         }) {
        std::string name = write(std::string(r.what) + ".zdev", r.bytes);
        // Starts as a non-null pointer that is no handle, so a null afterwards in the failing rows
        // shows that the loader itself cleared it.
        t_handle h = reinterpret_cast<t_handle>(this);
        EXPECT_EQ(loader_loadzdev_tohandle(name.c_str(), path_, &h), r.result) << r.what;
        if (r.result == 0 && h) {
            EXPECT_EQ(handle_text(h), r.data) << r.what;
            sysmem_freehandle(h);
        } else {
            EXPECT_EQ(h, nullptr) << r.what << ": cleared";
        }
    }
}

// The tag is both input and output: zero asks for the next block of any kind, and the call writes
// the kind it found. The file holds ten bytes for anno and eight for xyzw, so the third read meets
// the end.
TEST_F(zdev_loader_test, next_block_without_a_tag_reads_whatever_comes_and_keeps_outputs_on_failure)
{
    std::string bytes = block("anno", "hi") + block("xyzw", "");
    t_filehandle f = nullptr;
    ASSERT_EQ(sysfile_openptrsize(bytes.data(), bytes.size(), 0, &f), 0);
    uint32_t tag = 0, length = 99;
    t_handle h = nullptr;
    ASSERT_EQ(loader_loadzdev_nextblock_oftype(f, &tag, &length, &h), 0);
    EXPECT_EQ(tag, zov_test::four_cc("anno"));
    EXPECT_EQ(length, 2u);
    EXPECT_EQ(handle_text(h), "hi");
    sysmem_freehandle(h);
    // The call left anno here; without the reset the next read would ask for that kind instead of
    // taking what comes.
    tag = 0;
    ASSERT_EQ(loader_loadzdev_nextblock_oftype(f, &tag, &length, &h), 0);
    EXPECT_EQ(tag, zov_test::four_cc("xyzw"));
    EXPECT_EQ(length, 0u);
    sysmem_freehandle(h);
    tag = 0;
    length = 7;
    EXPECT_EQ(loader_loadzdev_nextblock_oftype(f, &tag, &length, &h), -1);
    EXPECT_EQ(tag, 0u);
    EXPECT_EQ(length, 7u);
    // Tag and length keep their values, but the handle does not: h still held the freed one from
    // the second read, so the failing call wrote this null.
    EXPECT_EQ(h, nullptr);
    sysfile_close(f);
}

// The four letters are read as one number with the first letter highest: nagg is 0x6e616767, which
// is 1851877223. An unknown kind such as abcd, or one of only two bytes, still loads but leaves no
// zdevtype entry, so number stays 0.
TEST_F(zdev_loader_test, a_device_load_records_known_kinds_as_big_endian_numbers)
{
    struct row {
        const char *kind;
        bool stored;
        t_atom_long number;
    };
    for (const row &r : {row{"nagg", true, 1851877223}, row{"aaaa", true, 0x61616161}, row{"abcd", false, 0},
                         row{"aa", false, 0}}) {
        std::string name = write(std::string("kind-") + r.kind + ".zdev",
                                 block("ampf", r.kind) + block("ptch", kPatcher));
        t_dictionary *info = dictionary_new();
        // The loader finds the dictionary through the current event context, so the context has to
        // be open during the load and closed before info is freed.
        eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, EVENTCONTEXT_VARIANT_ZDEV, 0, reinterpret_cast<t_object *>(info));
        t_handle h = nullptr;
        EXPECT_EQ(loader_loadzdev_tohandle(name.c_str(), path_, &h), 0);
        sysmem_freehandle(h);
        eventcontext_end();
        t_atom_long number = 0;
        EXPECT_EQ(dictionary_getlong(info, gensym("zdevtype"), &number) == ERR_NONE, r.stored) << r.kind;
        EXPECT_EQ(number, r.number) << r.kind;
        object_free(info);
    }
}

TEST_F(zdev_loader_test, device_files_load_through_the_loader_and_parse_as_dictionaries)
{
    std::string good = write("good.zdev", block("ampf", "iiii") + block("ptch", kPatcher));
    void *p = fileload_type(good.c_str(), path_, kZdev);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(object_classname(p), gensym("jpatcher"));
    object_free(p);
    EXPECT_EQ(g_loader_inlowload, 0);

    t_dictionary *d = nullptr;
    loader_getpatcherdictionary_fromzdev(good.c_str(), path_, &d);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(dictionary_hasentry(d, gensym("patcher")));
    object_free(d);

    // The blocks are well formed and only the JSON is broken, so the failure comes from parsing,
    // which clears the output and names the file in the console.
    std::string bad = write("bad.zdev", block("ampf", "iiii") + block("ptch", "{ not json"));
    zov_test::console_capture console;
    d = reinterpret_cast<t_dictionary *>(this);
    loader_getpatcherdictionary_fromzdev(bad.c_str(), path_, &d);
    EXPECT_EQ(d, nullptr);
    std::vector<std::string> texts = console.texts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], "error parsing patcher file bad.zdev");
}

TEST_F(zdev_loader_test, the_saved_version_goes_to_the_application_which_may_refuse_it)
{
    static t_class *c = [] {
        t_class *made = class_new("zdevchecker", nullptr, nullptr, sizeof(checker), nullptr, 0);
        class_addmethod(made, fn_cast<method>(checker_check), "checkpatcherversion", ATOM_LONG, ATOM_LONG,
                        ATOM_LONG, 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    t_object *app = static_cast<t_object *>(object_alloc(c));
    // The loader reaches the application through this symbol. The former value is put back before
    // app is freed, or the symbol would point to a freed object.
    void *previous = gensym("zov")->s_thing;
    gensym("zov")->s_thing = app;
    const std::string versioned =
        "{ \"patcher\" : { \"fileversion\" : 1, \"appversion\" : { \"major\" : 9, \"minor\" : 2 } } }";
    struct row {
        void *answer;
        bool loads;
    };
    // A null answer lets the patcher load; a non-null one refuses it, and the loader returns null.
    for (const row &r : {row{nullptr, true}, row{reinterpret_cast<void *>(1), false}}) {
        g_checked.clear();
        g_answer = r.answer;
        void *p = lowload_jpatcher_fromzdev_data(gensym("v.zdev"), versioned.data(), long(versioned.size()), nullptr);
        EXPECT_EQ(p != nullptr, r.loads);
        EXPECT_EQ(g_checked, (std::vector<std::vector<t_atom_long>>{{9, 2, 8}})) << "revision defaults to 8";
        if (p)
            object_free(p);
    }
    // g_answer still holds the refusing value from the last row, so a patcher that loads here also
    // shows that no check was made.
    g_checked.clear();
    void *p = lowload_jpatcher_fromzdev_data(gensym("p.zdev"), kPatcher.data(), long(kPatcher.size()), nullptr);
    EXPECT_NE(p, nullptr);
    EXPECT_TRUE(g_checked.empty()) << "no appversion, no check";
    if (p)
        object_free(p);
    gensym("zov")->s_thing = static_cast<t_object *>(previous);
    object_free(app);
}

TEST_F(zdev_loader_test, a_frozen_device_loads_its_collective_main_patcher)
{
    const std::string main = "{ \"patcher\" : { \"fileversion\" : 1, \"rect\" : [ 1, 2, 300, 200 ] } }";
    // notes.txt comes first and the main flag is on the second entry, so simply taking the first
    // file would not give a patcher.
    zov_test::write_collective("frozen.zvf", path_,
                               {{"notes.txt", "TEXT", 0, "notes"}, {"dev.zovpat", "JSON", XPCOLL_FLAG_MAIN, main}});
    std::string archive = zov_test::read_file(folder_ / "frozen.zvf");
    // The ptch block carries the whole archive here in place of patcher JSON.
    std::string name = write("frozen.zdev", block("ampf", "aaaa") + block("ptch", archive));
    t_dictionary *info = dictionary_new();
    eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, EVENTCONTEXT_VARIANT_ZDEV, 0, reinterpret_cast<t_object *>(info));
    t_handle h = nullptr;
    ASSERT_EQ(loader_loadzdev_tohandle(name.c_str(), path_, &h), 0);
    void *p = lowload_jpatcher_fromzdev_data(gensym(name.c_str()), *h, long(sysmem_handlesize(h)), nullptr);
    sysmem_freehandle(h);
    eventcontext_end();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(object_classname(p), gensym("jpatcher"));
    t_atom_long frozen = 0;
    EXPECT_EQ(dictionary_getlong(info, gensym("frozen"), &frozen), ERR_NONE);
    EXPECT_EQ(frozen, 1);
    // A reference only: the collective may be gone once the build released it.
    EXPECT_TRUE(dictionary_hasentry(info, gensym("collective")));
    object_free(info);
    object_free(p);

    // Twenty bytes keep the start of the archive and cut off the rest; the result has to be null,
    // not a partly built patcher.
    std::string broken = archive.substr(0, 20);
    EXPECT_EQ(lowload_jpatcher_fromzdev_data(gensym("broken"), broken.data(), long(broken.size()), nullptr), nullptr)
        << "a collective that cannot be opened";
}

}
