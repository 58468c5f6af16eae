/*
 * Checks single snapshot files from end to end: a writer built from a name and an origin writes a
 * .zovsnap file, a reader opens it from a dictionary or a file name, and the dictionary form
 * carries a reference that leads back to the file. The tests share one temporary home folder, and
 * its snapshot folder is emptied before each test because the names of new files depend on what is
 * already there. Writers, readers, and the dictionaries they hand out are freed separately by the
 * test. Other tests cover type filtering, a project's own folder, memory use over many saves and
 * searches, and the metadata tags of lists.
 */
#include "parameters/snapshot/snapshot_file.h"

#include "core/sched/system/sysmem_runs.h"
#include "database/snapshot_search.h"
#include "support/current_project.h"
#include "support/kernel_fixture.h"
#include "support/snapshot_dicts.h"
#include "support/temp_home.h"
#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Symbols are interned, so the tests compare names and ids by pointer against s("...").
t_symbol *s(const char *text)
{
    return gensym(text);
}

// Computes the expected file ids independently of the code under test: the 16 digest bytes become
// 32 lower-case hex digits.
std::string md5_of(const std::string &text)
{
    unsigned char digest[16];
    unsigned size = 0;
    EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr);
    std::string out;
    // Two digits and the terminating null.
    char hex[3];
    for (unsigned i = 0; i < size; ++i) {
        // The zero padding matters: byte 7 must give "07", or the text would be shorter than the
        // id it is compared with.
        snprintf(hex, sizeof hex, "%02x", digest[i]);
        out += hex;
    }
    return out;
}

// A file that cannot be opened gives an empty string, so a missing file shows up as a missing key
// in the caller's checks.
std::string read_text(const fs::path &p)
{
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class snapshot_file_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        zov_test::make_user_folder(home());
    }

    static zov_test::temp_home &home()
    {
        static zov_test::temp_home h;
        return h;
    }

    // The snapshot folder as a file-system path (its path name has a volume).
    static fs::path folder()
    {
        // For example "Disk:/Users/x" has ":/" at 4, and the text from position 5 on is
        // "/Users/x". A name without a volume is used as it stands.
        std::string name = snapshot_snapshotfolder()->s_name;
        size_t colon = name.find(":/");
        return fs::path(colon == std::string::npos ? name : name.substr(colon + 1));
    }

    // Files left by an earlier test would change the names the next one gets, for example a dated
    // name instead of "Bass.zovsnap". The check for an empty path comes first because a directory
    // iterator on an empty path throws.
    void SetUp() override
    {
        ASSERT_FALSE(folder().empty());
        for (const auto &e : fs::directory_iterator(folder()))
            fs::remove(e.path());
    }

    // The caller frees the result with object_free.
    static t_dictionary *json(const std::string &text) { return dictionary_fromjson(text.c_str()); }
};

// Each refused row breaks one condition: version 3 is too new, and the others lack filetype,
// version, type or name. The file type must be present but may be any text, and unknown keys such
// as "extra" do no harm.
TEST_F(snapshot_file_test, a_dictionary_is_read_only_with_its_required_keys)
{
    const std::string rest = R"("type" : "patcher", "name" : "n")";
    struct row {
        std::string text;
        bool readable;
    } rows[] = {
        {R"({ "filetype" : "ORVSnapshot", "version" : 2, )" + rest + " }", true},
        {R"({ "filetype" : "X", "version" : 1, "extra" : [ 1, 2 ], )" + rest + " }", true},
        {R"({ "filetype" : "ORVSnapshot", "version" : 3, )" + rest + " }", false},
        {R"({ "version" : 2, )" + rest + " }", false},
        {R"({ "filetype" : "ORVSnapshot", )" + rest + " }", false},
        {R"({ "filetype" : "ORVSnapshot", "version" : 2, "name" : "n" })", false},
        {R"({ "filetype" : "ORVSnapshot", "version" : 2, "type" : "patcher" })", false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        t_dictionary *d = json(r.text);
        ASSERT_NE(d, nullptr);
        t_snapshotreader *reader = snapshotreader_from_dictionary(d);
        EXPECT_EQ(reader != nullptr, r.readable);
        if (reader) {
            // Starting at -1 shows that the 0 expected for the minor version was really written by
            // the call.
            t_atom_long version = -1, minor = -1;
            snapshotreader_getversion(reader, &version, &minor);
            EXPECT_EQ(minor, 0) << "no minorversion reads as 0";
            EXPECT_EQ(snapshotreader_getorigin(reader), s(""));
            EXPECT_EQ(snapshotreader_getsubtype(reader), s(""));
        }
        // The refused rows come here with a null reader, so snapshotreader_free has to accept
        // null.
        snapshotreader_free(reader);
        object_free(d);
    }
}

// Entries that cannot be read are left out of the decision, so a list of only such entries fits
// even with no accepted types. A list needs listok as well, while a single snapshot is judged by
// its type alone.
TEST_F(snapshot_file_test, a_list_fits_when_every_readable_entry_has_an_accepted_type)
{
    auto list = [](const std::string &entries) {
        return R"({ "filetype" : "F", "version" : 2, "name" : "l", "type" : "list",
                    "snapshotlist" : { "entries" : [ )" +
               entries + " ] } }";
    };
    const std::string patcher = zov_test::snapshot_json("p");
    const std::string foreign = R"({ "filetype" : "F", "version" : 2, "name" : "f", "type" : "audio" })";
    // Version 9 makes this entry unreadable, so its "audio" type does not count against the list
    // that holds it.
    const std::string unreadable = R"({ "filetype" : "F", "version" : 9, "name" : "u", "type" : "audio" })";
    struct row {
        std::string text;
        long ntypes;
        long listok;
        bool fits;
    } rows[] = {
        {list(""), 1, 1, true},
        {list(""), 0, 1, true},
        {list(patcher + ", " + unreadable), 1, 1, true},
        {list(patcher + ", " + foreign), 1, 1, false},
        {list(unreadable), 0, 1, true},
        {list(patcher), 0, 1, false},
        {list(patcher), 1, 0, false},
        {patcher, 1, 0, true},
        {patcher, 0, 0, false},
        {foreign, 1, 1, false},
    };
    // The count is passed separately, so a row with ntypes 0 accepts no type although the array
    // still holds "patcher".
    t_symbol *types[] = {s("patcher")};
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        t_dictionary *d = json(r.text);
        t_snapshotreader *reader = snapshotreader_from_dictionary(d);
        // The list can be read even when an entry inside it cannot: creating the reader does not
        // fail because of a version 9 entry.
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(snapshotreader_fitstype(reader, r.ntypes, types, r.listok), r.fits ? 1 : 0);
        snapshotreader_free(reader);
        object_free(d);
    }
}

// The plain name is tried first, then the name with today's date, then the dated name with a
// number from 1 up. Each round writes the same name, so each finds the earlier choices taken.
TEST_F(snapshot_file_test, files_take_the_name_then_the_date_then_a_number)
{
    time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    char date[32];
    // tm_year counts from 1900 and tm_mon from 0, so both are adjusted, and the padding keeps
    // month and day at two digits.
    snprintf(date, sizeof date, "%d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    std::vector<std::string> written;
    for (int i = 0; i < 3; ++i) {
        t_snapshotwriter *w = snapshotwriter_new(s("Bass"), s("Patch"), "patcher", "Undefined", 0, 0);
        ASSERT_EQ(snapshotwriter_writefilesnapshot(w), 0);
        written.push_back(snapshotwriter_getfilename(w)->s_name);
        snapshotwriter_free(w);
    }
    EXPECT_EQ(written, (std::vector<std::string>{"Bass.zovsnap", std::string("Bass_") + date + ".zovsnap",
                                                 std::string("Bass_") + date + "_1.zovsnap"}));

    // Separators in a name stay inside the folder.
    t_snapshotwriter *w = snapshotwriter_new(s("../a/b:c\\d"), s("Patch"), "patcher", "Undefined", 0, 0);
    ASSERT_EQ(snapshotwriter_writefilesnapshot(w), 0);
    EXPECT_STREQ(snapshotwriter_getfilename(w)->s_name, ".._a_b_c_d.zovsnap");
    EXPECT_TRUE(fs::exists(folder() / ".._a_b_c_d.zovsnap"));
    // The built dictionary belongs to the caller and is freed apart from the writer.
    t_dictionary *built = nullptr;
    snapshotwriter_buildtodictionary(w, &built);
    EXPECT_EQ(snapshot_getname(built), s("../a/b:c\\d")) << "the snapshot keeps its name";
    object_free(built);
    snapshotwriter_free(w);
}

// A project keeps new snapshot files in the folder of their kind; one
// without such a folder leaves them in the user's snapshot folder.
TEST_F(snapshot_file_test, a_project_chooses_the_folder_of_new_files)
{
    fs::path own = fs::path(home().path()) / "project-snapshots";
    fs::create_directories(own);
    short own_id = 0;
    char name[MAX_FILENAME_CHARS] = "";
    ASSERT_EQ(path_frompathname(own.string().c_str(), &own_id, name), 0);
    fs::path user = folder();
    struct row {
        const char *kind; // the kind the project has a folder for
        fs::path where;
    };
    // In the second row the project is current but has a folder only for another kind, so the file
    // must go to the user's snapshot folder.
    for (const row &r : {row{"zovsnapshot", own}, row{"zovpatcher", user}}) {
        SCOPED_TRACE(r.kind);
        // A new project for each row, so the folder set for the first kind is not set on the
        // second project.
        zov_test::current_project project({own_id});
        project.set_kind_folder(r.kind, own_id);
        t_snapshotwriter *w = snapshotwriter_new(s("Lead"), s("Patch"), "patcher", "Undefined", 0, 0);
        ASSERT_EQ(snapshotwriter_writefilesnapshot(w), 0);
        EXPECT_TRUE(fs::exists(r.where / "Lead.zovsnap"));
        // SetUp empties only the user's snapshot folder, so the file in the project's folder has
        // to be removed here.
        fs::remove(r.where / "Lead.zovsnap");
        snapshotwriter_free(w);
    }
}

TEST_F(snapshot_file_test, a_written_file_has_the_keys_in_order_and_no_file_reference)
{
    t_snapshotwriter *w = snapshotwriter_new(s("Lead"), s("Patch"), "patcher", "Undefined", 1, 0);
    t_dictionary *payload = json(R"({ "valuedictionary" : { "a" : 1 } })");
    snapshotwriter_addpayload(w, payload);
    // The writer still has the payload after this release: the file written next contains it.
    object_free(payload);
    ASSERT_EQ(snapshotwriter_writefilesnapshot(w), 0);
    std::string text = read_text(folder() / "Lead.zovsnap");
    // The quotes are part of the search text, so "version" does not match inside "minorversion",
    // nor "type" inside "filetype" or "subtype".
    std::vector<std::string> keys = {"\"filetype\"", "\"version\"", "\"minorversion\"", "\"name\"", "\"origin\"",
                                     "\"type\"",     "\"subtype\"", "\"embed\"",        "\"snapshot\""};
    size_t at = 0;
    for (const std::string &k : keys) {
        // Searching from the previous match is what checks the order: a key that only occurs
        // earlier in the text is not found.
        size_t found = text.find(k, at);
        ASSERT_NE(found, std::string::npos) << k;
        at = found;
    }
    EXPECT_EQ(text.find("fileref"), std::string::npos);
    EXPECT_NE(text.find("\"ORVSnapshot\""), std::string::npos);

    // The dictionary in memory has the reference, with the file's id.
    t_dictionary *built = nullptr;
    // Built after the write, when the writer knows the file it wrote, so the dictionary can name
    // that file.
    snapshotwriter_buildtodictionary(w, &built);
    std::string full = (folder() / "Lead.zovsnap").string();
    char conform[2048] = "";
    short path = 0;
    char name[2048] = "";
    ASSERT_EQ(path_frompathname(full.c_str(), &path, name), 0);
    // The id hashes the path in this form, so the expected value must be made from it and not from
    // the text in full.
    ASSERT_EQ(path_topotentialname(path, name, conform, 0), 0);
    // The hashed text is the path, the origin and a number, joined without separators:
    // "...Patch-1" for a snapshot outside a list and "...Patch1" for index 1.
    EXPECT_EQ(snapshot_getfileid(built), s(md5_of(std::string(conform) + "Patch" + "-1").c_str()));
    EXPECT_EQ(snapshot_createfileid(name, path, s("Patch"), 1), s(md5_of(std::string(conform) + "Patch1").c_str()));
    EXPECT_EQ(snapshot_fileexists(built), 1);

    // Read back from the file: the same payload.
    t_snapshotreader *r = snapshotreader_from_filename(name, path);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(snapshotreader_getname(r), s("Lead"));
    EXPECT_EQ(snapshotreader_haspayload(r), 1);
    snapshotreader_free(r);

    // A non-embedded dictionary reads its payload from the file.
    dictionary_deleteentry(built, s("snapshot"));
    t_snapshotreader *ref = snapshotreader_from_dictionary(built);
    t_dictionary *again = nullptr;
    // The payload handed out belongs to the caller and is freed separately from the reader.
    snapshotreader_getpayload(ref, &again);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(dictionary_hasentry(again, s("valuedictionary")));
    object_free(again);
    snapshotreader_free(ref);

    // Only the file on disk goes. The dictionary stays valid, still names the file, and is freed
    // below.
    snapshot_deletefile(built);
    EXPECT_FALSE(fs::exists(folder() / "Lead.zovsnap"));
    EXPECT_EQ(snapshot_fileexists(built), 0);
    object_free(built);
    snapshotwriter_free(w);
}

// The JSON writer of a save, and of each file's tag a search reads, goes
// with it: saving and searching again and again takes no more of the
// kernel's memory (a writer kept is a block of a run each time).
TEST_F(snapshot_file_test, saving_and_searching_again_and_again_keep_no_memory)
{
    t_snapshotwriter *w = snapshotwriter_new(s("Again"), s("Patch"), "patcher", "Undefined", 1, 0);
    t_dictionary *payload = json(R"({ "valuedictionary" : { "a" : 1 } })");
    snapshotwriter_addpayload(w, payload);
    object_free(payload);
    short path = 0;
    char name[2048] = "";
    ASSERT_EQ(path_frompathname(folder().string().c_str(), &path, name), 0);
    const struct {
        const char *what;
        // A plain function pointer takes only lambdas without captures, so the writer and the path
        // id are passed as arguments. The search case ignores both.
        long (*run)(t_snapshotwriter *, short);
    } cases[] = {
        {"save", [](t_snapshotwriter *x, short at) { return snapshotwriter_saveto(x, "Again.zovsnap", at); }},
        {"search",
         [](t_snapshotwriter *, short) {
             t_dictionary *query = dictionary_new();
             // Query and result are new for each search and freed in the same round, so what
             // remains in use afterwards was kept by the search itself.
             t_dictionary *result = dictionary_new();
             long r = snapshotdb_search(query, result);
             object_free(result);
             object_free(query);
             return r;
         }},
    };
    for (const auto &c : cases) {
        for (int i = 0; i < 10; ++i) // tables and caches reach their size
            ASSERT_EQ(c.run(w, path), 0) << c.what;
        // Counted only after the ten warm-up rounds, so tables that grow once do not look like a
        // loss.
        const long before = sysmem_runs_in_use();
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(c.run(w, path), 0) << c.what;
        // Only growth is limited, since the difference may also be negative. The allowance of 8 is
        // for all 1000 rounds together.
        EXPECT_LE(sysmem_runs_in_use() - before, 8) << c.what;
    }
    snapshotwriter_free(w);
}

TEST_F(snapshot_file_test, the_reference_folder_comes_before_the_search)
{
    // Two documents' same-named files: the snapshot's own folder wins.
    fs::path other = fs::path(home().path()) / "exported";
    fs::create_directories(other);
    for (const fs::path &dir : {folder(), other}) {
        t_snapshotwriter *w = snapshotwriter_new(s("Bass"), s(dir.filename().c_str()), "patcher", "Undefined", 0, 0);
        // The reference with a folder decides where the file goes, so both folders get a
        // "Bass.zovsnap" with no date added.
        snapshotwriter_addfileref(w, s("Bass"), s(dir.c_str()), -1);
        ASSERT_EQ(snapshotwriter_writefilesnapshot(w), 0);
        snapshotwriter_free(w);
    }
    // This writer never writes a file. It only builds a dictionary that refers to the one already
    // in "exported".
    t_snapshotwriter *w = snapshotwriter_new(s("Bass"), s("x"), "patcher", "Undefined", 0, 0);
    snapshotwriter_addfileref(w, s("Bass.zovsnap"), s(other.c_str()), -1);
    t_dictionary *d = nullptr;
    snapshotwriter_buildtodictionary(w, &d);
    t_symbol *file = nullptr;
    short path = 0;
    ASSERT_EQ(snapshot_getfilenameandvol(d, &file, &path), 0);
    char full[2048] = "";
    path_topathname(path, file->s_name, full);
    // Only the folder name is looked for, because the full path may start with a volume that
    // other.string() lacks.
    EXPECT_NE(std::string(full).find("exported"), std::string::npos) << full;
    // Deleting must find the file the same way as the lookup above: the copy in "exported" goes
    // and the one of the same name in the snapshot folder stays.
    snapshot_deletefile(d);
    EXPECT_FALSE(fs::exists(other / "Bass.zovsnap"));
    EXPECT_TRUE(fs::exists(folder() / "Bass.zovsnap"));
    object_free(d);
    snapshotwriter_free(w);
}

TEST_F(snapshot_file_test, a_metadata_tag_names_the_file_and_each_list_entry)
{
    t_dictionary *list = zov_test::saved_list({"a", "b"}, 1);
    t_dictionary *tag = nullptr;
    // The last argument is the list index, and -1 stands for the file as a whole.
    snapshotlist_createmetatag(list, &tag, "list.zovsnap", path_desktopfolder(), -1);
    ASSERT_NE(tag, nullptr);
    const char *name = nullptr;
    ASSERT_EQ(dictionary_getstring(tag, s("name"), &name), ERR_NONE);
    EXPECT_STREQ(name, "snapshotlist");
    long count = 0;
    t_atom *entries = nullptr;
    ASSERT_EQ(dictionary_getatoms(tag, s("snapshotlist"), &count, &entries), ERR_NONE);
    EXPECT_EQ(count, 2);
    t_atom_long current = -1;
    dictionary_getlong(tag, s("current_snapshot"), &current);
    EXPECT_EQ(current, 1);
    // The entry belongs to the tag, so its id is read before the tag is freed.
    auto *first = static_cast<t_dictionary *>(atom_getobj(entries));
    // A null dictionary is accepted and gives the empty symbol.
    EXPECT_EQ(snapshot_getfileid(nullptr), s(""));
    t_symbol *id0 = nullptr, *id = nullptr;
    dictionary_getsym(first, s("snapshotfileid"), &id0);
    dictionary_getsym(tag, s("snapshotfileid"), &id);
    EXPECT_NE(id0, id) << "each entry has an id of its own";
    object_free(tag);
    object_free(list);

    t_dictionary *bad = json(R"({ "filetype" : "F", "version" : 3, "name" : "n", "type" : "patcher" })");
    // Before this call tag still holds the pointer freed above, so the null expected next shows
    // that the call resets it when the dictionary cannot be read.
    snapshotlist_createmetatag(bad, &tag, "bad.zovsnap", path_desktopfolder(), -1);
    EXPECT_EQ(tag, nullptr);
    object_free(bad);
}

}
