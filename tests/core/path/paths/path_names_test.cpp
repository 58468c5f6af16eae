/*
 * Converts between full names, path ids and pairs of folder id and file name, and checks the
 * folders the program starts with. Most tests take an id from folder_id, pass it through one path
 * function, and turn the result back to text with pathname_of to compare it with the form disk
 * gives. The fixture PathNames makes folder "a" with a file, a package and a sub folder for each
 * test. Ids and the default folder are process-wide, so a test that changes the default sets it
 * back. The startup and host mode tests have no fixture and call kernel_init themselves.
 */
#include "core/path/paths/path_folders.h"
#include "core/path/paths/pathobject.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using zov_test::disk;
using zov_test::folder_id;
using zov_test::pathname_of;
using zov_test::temp_folder;
using zov_test::write_file;

namespace {

constexpr uint32_t kFolder = 0x666f6c64; // 'fold'
constexpr uint32_t kText = 0x54455854;   // 'TEXT'

// A name split into a folder and a file name, by the function under test.
struct split_row {
    std::string in;
    short result;
    std::string folder;
    const char *file;
};

// Runs each row through the given split function, so the strict and the potential form share one
// check. Folder and file are compared only when the row expects 0; a failing row therefore leaves
// both cells empty, and what the function left in its outputs is not looked at.
void expect_splits(short (*split)(const char *, short *, char *), const std::vector<split_row> &rows)
{
    for (const auto &r : rows) {
        short path = 0;
        char file[MAX_PATH_CHARS] = "untouched";
        EXPECT_EQ(split(r.in.c_str(), &path, file), r.result) << r.in;
        if (r.result == 0) {
            EXPECT_EQ(pathname_of(path), disk(r.folder)) << r.in;
            EXPECT_STREQ(file, r.file) << r.in;
        }
    }
}

class PathNames : public testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
    void SetUp() override
    {
        write_file(tmp / "a/file.txt", "x");
        // The package is a real folder on disk with contents; its Info.plist may be empty, since
        // the tests using it ask about the folder and not about its identifier.
        write_file(tmp / "a/bundle.zvo/Contents/Info.plist", "");
        fs::create_directories(tmp / "a/sub");
    }

    temp_folder tmp;
};

TEST_F(PathNames, ids_and_path_names_go_both_ways)
{
    short a = folder_id(tmp / "a");
    // Folders on disk have negative ids. The tests use positive ones, such as 5 and 3, for what is
    // not a disk folder.
    EXPECT_LT(a, 0);
    EXPECT_EQ(folder_id(tmp / "a/"), a) << "one id per folder";
    EXPECT_EQ(folder_id(disk(tmp / "a")), a) << "any form of its name";
    EXPECT_EQ(folder_id(tmp / "a/sub/.."), a);

    expect_splits(path_frompathname, {
        {tmp / "a/file.txt", 0, tmp / "a", "file.txt"},
        {tmp / "a/bundle.zvo", 0, tmp / "a", "bundle.zvo"}, // a package is an item of its folder
        {tmp / "a/sub", 0, tmp / "a/sub", ""},
        {tmp / "a/absent.txt", -1, "", ""},
        {"", -1, "", ""},
    });
    short path = 0;
    char file[MAX_PATH_CHARS];
    // The potential form accepts a missing last item but still needs its folder: "a/absent.txt"
    // splits, while "nowhere/absent.txt" fails because "nowhere" does not exist.
    ASSERT_EQ(path_frompotentialpathname((tmp / "a/absent.txt").c_str(), &path, file), 0);
    EXPECT_EQ(path, a);
    EXPECT_STREQ(file, "absent.txt");
    EXPECT_EQ(path_frompotentialpathname((tmp / "nowhere/absent.txt").c_str(), &path, file), -1);

    EXPECT_EQ(pathname_of(a, "file.txt"), disk(tmp / "a/file.txt"));
    EXPECT_EQ(pathname_of(a, ""), disk(tmp / "a"));
    EXPECT_EQ(pathname_of(a, "absent.txt"), "(fails)") << "the item must exist";
    EXPECT_EQ(pathname_of(5, "file.txt"), "(fails)") << "a collective volume";
    EXPECT_EQ(pathname_of(-30000, "file.txt"), "(fails)") << "never made";
    char out[MAX_PATH_CHARS];
    // The last argument asks for the item to exist: with 0 the name is built regardless, with 1
    // the same missing file gives -1.
    EXPECT_EQ(path_topotentialname(a, "absent.txt", out, 0), 0);
    EXPECT_EQ(std::string(out), disk(tmp / "a/absent.txt"));
    EXPECT_EQ(path_topotentialname(a, "absent.txt", out, 1), -1);
    EXPECT_EQ(path_topotentialname(a, "x:y", out, 0), 0);
    EXPECT_EQ(std::string(out), disk(tmp / "a/x/y")) << "':' in a name is a separator";
}

// A name that need not exist is converted whole, as reading it converts
// it, then split: "../x" lies in the folder above the application's.
TEST_F(PathNames, potential_names_convert_whole_before_they_split)
{
    // Relative names are resolved against the folder of the running test program, not the working
    // directory, so the expected folders are derived from the executable's own path.
    const fs::path app = fs::canonical("/proc/self/exe").parent_path();
    // Makes "a/../absent" a real test: even with a folder "a" beside the program, the name must be
    // read as one in a volume called "a" and fail.
    fs::create_directory(app / "a");
    // Holds one "../" per folder on the way down from the root. For a program in /x/y that is
    // "../../", which reaches "/"; the row below adds one more step and must still end at "/",
    // with an empty file name.
    std::string past_root;
    for (const auto &part : app)
        if (part != "/")
            past_root += "../";
    expect_splits(path_frompotentialpathname, {
        {"../absent", 0, app.parent_path(), "absent"},
        {"../../absent", 0, app.parent_path().parent_path(), "absent"},
        {"./absent", 0, app, "absent"},
        {"..", -1, "", ""},             // a volume's name, and no volume has it
        {"a/../absent", -1, "", ""},    // in the volume "a", whatever the folder holds
        {past_root + "../absent", 0, "/", ""}, // the root, the rest dropped
        {tmp / "a/sub/../absent", 0, tmp / "a", "absent"},
    });
    // This folder lies beside the program, outside tmp, so it has to be removed by hand.
    fs::remove(app / "a");
}

TEST_F(PathNames, the_default_folder_is_the_programs)
{
    short app = path_getapppath();
    ASSERT_LT(app, 0);
    EXPECT_EQ(path_getdefault(), app);
    // Id 0 stands for the default folder, so it follows path_setdefault: here it names the
    // program's folder, and after the change below it names "a".
    EXPECT_EQ(pathname_of(0), pathname_of(app));
    EXPECT_EQ(pathname_of(app), disk(fs::canonical("/proc/self/exe").parent_path().string()));
    path_setdefault(3, 0);
    EXPECT_EQ(path_getdefault(), app) << "a positive id is ignored";
    short a = folder_id(tmp / "a");
    path_setdefault(a, 0);
    EXPECT_EQ(path_getdefault(), a);
    EXPECT_EQ(pathname_of(0, "file.txt"), disk(tmp / "a/file.txt"));
    // The default is shared by the whole process; left on "a", it would point later tests at a
    // folder of this test's temporary tree.
    path_setdefault(app, 0);
}

TEST_F(PathNames, names_parents_and_sub_folders)
{
    short a = folder_id(tmp / "a");
    char name[MAX_PATH_CHARS];
    short parent = 0;
    ASSERT_EQ(path_getname(a, name, &parent), 0);
    EXPECT_STREQ(name, "a");
    EXPECT_EQ(parent, folder_id(tmp.path()));

    short root = folder_id("/");
    ASSERT_EQ(path_getname(root, name, &parent), 0);
    EXPECT_STREQ(name, "Disk");
    EXPECT_EQ(parent, root) << "the root is its own parent";
    EXPECT_NE(path_isroot(root), 0);
    EXPECT_EQ(path_isroot(a), 0);
    // An id that was never made also answers as a root, so a nonzero result alone does not prove
    // that the id is valid.
    EXPECT_NE(path_isroot(-30000), 0);

    short sub = 0;
    // path_getpath looks up an existing sub folder and makes nothing; a file or a missing name
    // gives -1. path_createfolder below is the one that makes a folder.
    ASSERT_EQ(path_getpath(a, "sub", &sub), 0);
    EXPECT_EQ(sub, folder_id(tmp / "a/sub"));
    EXPECT_EQ(path_getpath(a, "file.txt", &sub), -1) << "not a folder";
    EXPECT_EQ(path_getpath(a, "absent", &sub), -1);
    short made = 0;
    ASSERT_EQ(path_createfolder(a, "made", &made), 0);
    EXPECT_TRUE(fs::is_directory(tmp / "a/made"));
    short again = 0;
    EXPECT_EQ(path_createfolder(a, "made", &again), 0);
    EXPECT_EQ(again, made) << "an existing folder is used";

    EXPECT_EQ(path_exists(a, "file.txt"), 1);
    EXPECT_EQ(path_exists(a, "absent"), 0);
    EXPECT_EQ(path_exists(3, "file.txt"), 0);
    uint64_t date = 0;
    EXPECT_EQ(path_getmoddate(a, &date), 0);
    // 2082844800 seconds lie between the start of 1904 and the start of 1970. A new folder's date
    // must exceed that; a time still counted from 1970 would be smaller and fail here.
    EXPECT_GT(date, 2082844800ULL) << "seconds since 1904";
    EXPECT_EQ(path_getmoddate(a, nullptr), -1);
}

TEST_F(PathNames, a_deleted_folder_keeps_its_id)
{
    short gone = 0;
    ASSERT_EQ(path_createfolder(folder_id(tmp / "a"), "gone", &gone), 0);
    // Removed directly on disk, so the path functions are not told. The id must still give the
    // name, while a lookup of an item inside it must find nothing.
    fs::remove(tmp / "a/gone");
    EXPECT_EQ(pathname_of(gone), disk(tmp / "a/gone")) << "the folder's own name needs no disk";
    EXPECT_EQ(path_exists(gone, "x"), 0);
    fs::create_directories(tmp / "a/gone");
    EXPECT_NE(folder_id(tmp / "a/gone"), 0);
}

TEST_F(PathNames, file_information_and_resolution)
{
    short a = folder_id(tmp / "a");
    // Type and flags are compared only for rows with result 0, so the zeros in the "absent" row
    // are fillers. A package carries both the folder and the package flag, a plain folder just the
    // first.
    const struct {
        const char *name;
        short result;
        uint32_t type;
        int32_t flags;
    } rows[] = {
        {"file.txt", 0, kText, 0},
        {"sub", 0, kFolder, FILEINFO_FOLDER},
        {"bundle.zvo", 0, 0x694c6158, FILEINFO_FOLDER | FILEINFO_PACKAGE},
        {"absent", -1, 0, 0},
    };
    for (const auto &r : rows) {
        t_fileinfo info{};
        EXPECT_EQ(path_fileinfo(r.name, a, &info), r.result) << r.name;
        if (r.result == 0) {
            EXPECT_EQ(info.type, r.type) << r.name;
            EXPECT_EQ(info.flags, r.flags) << r.name;
        }
    }
    fs::create_symlink(tmp / "a/file.txt", tmp / "a/link.txt");
    t_fileinfo info{};
    ASSERT_EQ(path_fileinfo("link.txt", a, &info), 0);
    // The flags describe the link itself, not the text file it points to.
    EXPECT_EQ(info.flags, FILEINFO_ALIAS);

    uint32_t type = 0;
    EXPECT_EQ(path_getzovfiletype("file.txt", a, &type), 0);
    EXPECT_EQ(type, kText);

    char name[MAX_PATH_CHARS];
    short out = 0;
    // path_resolvefile rewrites the name in place, so it needs a writable buffer, refilled before
    // each call. A full name of a folder comes back as that folder's id and an empty name; a
    // package keeps its name and its parent's id.
    std::strcpy(name, (tmp / "a/sub").c_str());
    ASSERT_EQ(path_resolvefile(name, 0, &out), 0) << "path 0: the name is a full path";
    EXPECT_STREQ(name, "");
    EXPECT_EQ(out, folder_id(tmp / "a/sub"));
    std::strcpy(name, "bundle.zvo");
    ASSERT_EQ(path_resolvefile(name, a, &out), 0);
    EXPECT_STREQ(name, "bundle.zvo");
    EXPECT_EQ(out, a);
    std::strcpy(name, "link.txt");
    ASSERT_EQ(path_resolvefile(name, a, &out), 0);
    EXPECT_STREQ(name, "file.txt") << "a link resolves to its target";

    // Split, a link into another folder gives its target's folder and name.
    fs::create_symlink(tmp / "a/sub/inner.txt", tmp / "a/away.txt");
    // The link was made before its target, which a symbolic link allows; the target has to exist
    // by the time path_frompathname follows the link.
    write_file(tmp / "a/sub/inner.txt", "x");
    ASSERT_EQ(path_frompathname((tmp / "a/away.txt").c_str(), &out, name), 0);
    EXPECT_EQ(out, folder_id(tmp / "a/sub"));
    EXPECT_STREQ(name, "inner.txt");
}

TEST_F(PathNames, names_in_nfc_and_names_that_differ_in_case)
{
    // "é" composed (NFC) on disk, asked for decomposed (NFD).
    write_file(tmp / "a/caf\xC3\xA9.txt", "x");
    short a = folder_id(tmp / "a");
    // The file on disk holds "é" as the two bytes C3 A9, while the question spells it "e" plus CC
    // 81. A plain byte comparison would miss it.
    EXPECT_EQ(path_exists(a, "cafe\xCC\x81.txt"), 1);
    // A name on disk in NFD is found by its NFC form too.
    write_file(tmp / "a/nai\xCC\x88ve.txt", "y");
    EXPECT_EQ(path_exists(a, "na\xC3\xAFve.txt"), 1);

    // Needs a file system that tells case apart; otherwise both names would be one folder and the
    // ids could not differ.
    fs::create_directories(tmp / "a/Foo");
    fs::create_directories(tmp / "a/foo");
    short upper = folder_id(tmp / "a/Foo"), lower = folder_id(tmp / "a/foo");
    EXPECT_NE(upper, lower) << "one key, two folders: the file system decides";
    // Asked again once "foo" has an id as well, to show that the second folder did not take over
    // the first one's entry.
    EXPECT_EQ(folder_id(tmp / "a/Foo"), upper);
    EXPECT_EQ(pathname_of(lower), disk(tmp / "a/foo"));
}

TEST_F(PathNames, unicode_names_and_open_files)
{
    short a = folder_id(tmp / "a");
    unsigned short *units = nullptr;
    long len = 0;
    ASSERT_EQ(path_topotentialunicodename(a, "file.txt", &units, &len), 0);
    short path = 0;
    char file[MAX_PATH_CHARS];
    // len is not passed on, so path_fromunicodepathname has to find the end of the units by
    // itself.
    ASSERT_EQ(path_fromunicodepathname(units, &path, file, 1), 0);
    EXPECT_EQ(path, a);
    EXPECT_STREQ(file, "file.txt");
    // The units were allocated by path_topotentialunicodename and belong to the caller, who frees
    // them with sysmem_freeptr.
    sysmem_freeptr(units);

    t_filehandle f = nullptr;
    ASSERT_EQ(path_opensysfile("file.txt", a, &f, PATH_READ_PERM), 0);
    char name[MAX_PATH_CHARS];
    // Goes back from an open handle to name and folder id, so the file must stay open until this
    // call is done.
    ASSERT_EQ(path_infoforopensysfile(f, name, &path), 0);
    EXPECT_STREQ(name, "file.txt");
    EXPECT_EQ(path, a);
    sysfile_close(f);
}

}

namespace {

TEST(PathStartup, the_program_folder_is_default_support_and_searched)
{
    zov_test::kernel_init();
    short app = path_getapppath();
    EXPECT_EQ(path_getsupportpath(), app) << "no resources folder beside the program";
    ASSERT_NE(path_searchlist, nullptr);
    // The program's folder is the first entry of the search list, so this holds only while no
    // earlier test in the same process has put another folder in front.
    EXPECT_EQ(path_searchlist->l_path, app);
    EXPECT_EQ(path_resourcespath(), 0);
    // For the four lists the symbol holds the address of the list variable, not the list's first
    // entry. A reader going through the symbol therefore still sees the current list after its
    // head has changed.
    const struct {
        const char *name;
        void *value;
    } bound[] = {
        {"__pathlist_search__", &path_searchlist},   {"__pathlist_startup__", &path_startuplist},
        {"__pathlist_help__", &path_helplist},       {"__pathlist_default__", &path_defaultlist},
        {"##temppath##", reinterpret_cast<void *>(path_tempfolder)},
    };
    for (const auto &b : bound)
        EXPECT_EQ(gensym(b.name)->s_thing, b.value) << b.name;
    // Starts as "x" so that the check for "" proves the failing call cleared the buffer.
    char name[MAX_PATH_CHARS] = "x";
    EXPECT_EQ(path_zfd_getapppath(name), -1) << "not in host mode";
    EXPECT_STREQ(name, "");
}

}

namespace {

TEST(PathHostMode, the_application_is_known_by_its_bundle_identifier)
{
    zov_test::kernel_init();
    temp_folder tmp;
    // Builds a minimal property list whose one key is the bundle identifier, so the two
    // applications differ in nothing but that value and their folder names.
    const auto info = [](const char *id) {
        return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                           "\t<key>CFBundleIdentifier</key>\n\t<string>") +
               id + "</string>\n</dict>\n</plist>\n";
    };
    // The identifier starts with "COM" in capitals and must still be accepted, in both forms of
    // the application's name tried below.
    write_file(tmp / "Zov.app/Contents/Info.plist", info("COM.orvane.zov"));
    write_file(tmp / "Other.app/Contents/Info.plist", info("com.example.other"));
    EXPECT_EQ(path_zfd_appl_iszov(disk(tmp / "Zov.app").c_str()), 1);
    EXPECT_EQ(path_zfd_appl_iszov((tmp / "Zov.app").c_str()), 1);
    EXPECT_EQ(path_zfd_appl_iszov(disk(tmp / "Other.app").c_str()), 0);
    // There is no None.app on disk: a missing application answers 0, like one with another
    // identifier.
    EXPECT_EQ(path_zfd_appl_iszov(disk(tmp / "None.app").c_str()), 0);

    // The test program lies in no application: the walk up finds none.
    t_pathobject record;
    // The record is passed in uninitialised, so path_zfd_apppath itself must set the path to null
    // when the walk finds nothing.
    path_zfd_apppath(&record);
    EXPECT_EQ(record.po_ref.path, nullptr);
}

}
