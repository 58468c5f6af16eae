// Package installs from archives and folders into the user package folder,
// replacements with their backups, removals, the install list carried over
// to the next start, packing, and the modification and restart tests.
#include "database/packages/packages.h"
#include "database/packages/packages_install.h"

#include "support/file_tree.h"
#include "tests/database/packages/package_files.h"

#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/temp_home.h"
#include "support/wait_until.h"
#include "support/zip_writer.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/dictionary_text.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/systime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <utime.h>

namespace fs = std::filesystem;
using zov_test::log_line;
using zov_test::log_session;
using zov_test::zip_writer;

namespace {

// Seconds between 1 January 1904 and 1 January 1970.
constexpr uint64_t k_epoch_1904 = 2082844800;

void write(const fs::path &file, const std::string &bytes = "{}")
{
    zov_test::write_package_file(file, bytes);
}

std::string read(const fs::path &file)
{
    return zov_test::read_package_file(file);
}

short folder_id(const fs::path &folder)
{
    return zov_test::package_folder_id(folder);
}

// A null record or a missing key gives -1, so a file that could not be read shows up as a failed
// comparison and not as a crash.
t_atom_long value(t_dictionary *record, const char *key)
{
    t_atom_long v = -1;
    if (record)
        dictionary_getlong(record, gensym(key), &v);
    return v;
}

// The caller owns the dictionary and frees it with object_free.
t_dictionary *read_json(const fs::path &file)
{
    return dictionary_fromjson(read(file).c_str());
}

// extra goes in after the version and so has to begin with its own comma. The name is inserted
// unescaped: whoever passes a backslash writes it as JSON needs it.
std::string info(const std::string &name, const std::string &extra = "", const std::string &version = "1.0.0")
{
    return R"({"name": ")" + name + R"(", "version": ")" + version + "\"" + extra + "}";
}

// Package dates count from 1904 and utime wants Unix time, so 2082844860 becomes 60. Smaller
// values than the offset would wrap round, the type being unsigned.
void set_mtime(const fs::path &file, uint64_t seconds_1904)
{
    struct utimbuf t;
    t.actime = t.modtime = static_cast<time_t>(seconds_1904 - k_epoch_1904);
    ASSERT_EQ(utime(file.c_str(), &t), 0) << file;
}

// Every file's mtime in the tree, the folders' too, set to one moment.
void set_tree_mtime(const fs::path &folder, uint64_t seconds_1904)
{
    for (const auto &e : fs::recursive_directory_iterator(folder))
        set_mtime(e.path(), seconds_1904);
    // The recursive iterator visits what is inside the folder but not the folder itself.
    set_mtime(folder, seconds_1904);
}

// Each test starts with an empty user package folder, no install list and an empty "incoming"
// folder. A test lays out old copies on disk, runs the start-up steps so that they are registered,
// then installs from "incoming" and checks both the disk and the package table.
class packages_install : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        home = new zov_test::temp_home;
        zov_test::kernel_init_editor();
        // The log the kernel opened gives way to the sessions of the tests.
        log_session().finish();
    }
    static void TearDownTestSuite()
    {
        // Records refer to folders in the home, so the table is emptied before the home goes.
        packages_reset();
        delete home;
    }
    void SetUp() override
    {
        packages_reset();
        fs::remove_all(fs::path(home->path()) / "Documents");
        fs::create_directories(user());
        fs::remove_all(install_dir());
        fs::remove(fs::path(home->settings()) / "zovpackages.json");
        fs::remove_all(incoming());
        fs::create_directories(incoming());
        // The search list is global and would carry folders over from the previous test. It is set
        // to null after being freed so that nothing walks the freed list.
        path_freelist(path_searchlist);
        path_searchlist = nullptr;
    }
    // Start-up over, as when the page asks.
    static void after_startup()
    {
        // Copies that should count as installed have to be on disk before this. The tests with an
        // install list don't use it: they build the paths first, so that the start-up step meets
        // packages already known.
        packages_startup();
        packages_path_build();
    }
    static fs::path user() { return fs::path(home->path()) / "Documents/Zov 9/packages"; }
    // Lies beside the package folder, not inside it, so the backups stay apart from the installed
    // packages.
    static fs::path removed() { return fs::path(home->path()) / "Documents/Zov 9/Packages (removed)"; }
    static fs::path install_dir() { return fs::path(home->settings()) / "packages_install"; }
    static fs::path incoming() { return fs::path(home->path()) / "incoming"; }

    static fs::path archive(const std::string &file, const zip_writer &z)
    {
        write(incoming() / file, z.bytes());
        return incoming() / file;
    }
    // The installer takes a folder id and a name, so the path is split in two; a folder to install
    // is passed the same way as an archive. Results: 0 installed, 1 put off to the next start, -1
    // not installed.
    static long unpack(const fs::path &file, long overwrite = 1)
    {
        return packages_unpack(folder_id(file.parent_path()), file.filename().c_str(), overwrite, 1);
    }

    static inline zov_test::temp_home *home = nullptr;
};

TEST_F(packages_install, an_archive_with_the_record_at_its_top_gets_a_folder_of_the_package_name)
{
    after_startup();
    zip_writer z;
    z.add("package-info.json", info("Flat"));
    z.add("help/", "", zip_writer::folder);
    z.add("help/x.zovhelp", "{}");
    EXPECT_EQ(unpack(archive("flat.zovpack", z)), 0);
    EXPECT_TRUE(fs::exists(user() / "Flat/help/x.zovhelp"));
    // The archive's record held neither "orvinstall" nor "installdate", so both values were
    // written by the install.
    t_dictionary *stamped = read_json(user() / "Flat/package-info.json");
    EXPECT_EQ(value(stamped, "orvinstall"), 1);
    const t_atom_long date = value(stamped, "installdate");
    // Time passes between the stamp and this check, so a few seconds' difference is allowed.
    EXPECT_LE(std::abs(date - static_cast<t_atom_long>(systime_seconds())), 5);
    // The dictionary parsed here is the test's own. The record fetched next belongs to the package
    // table and is not freed.
    object_free(stamped);
    t_dictionary *r = packages_getpackageinfo(gensym("Flat"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(value(r, "domain"), PACKAGE_DOMAIN_USER);
    EXPECT_EQ(value(r, "enable"), 1);
}

TEST_F(packages_install, the_first_install_makes_the_user_folder_which_joins_the_roots)
{
    // Undoes what SetUp made, so that start-up finds no user folder.
    fs::remove_all(user());
    after_startup();
    EXPECT_EQ(packages_userfolder(), PACKAGE_NOFOLDER);
    zip_writer z;
    z.add("package-info.json", info("First"));
    EXPECT_EQ(unpack(archive("first.zovpack", z)), 0);
    EXPECT_TRUE(fs::exists(user() / "First/package-info.json"));
    // Asked for after the install, since before it there was no folder to give an id to.
    const short folder = folder_id(user());
    bool rooted = false;
    // The roots are an array of path ids ended by 0.
    for (const short *root = packages_roots(); *root; ++root)
        rooted = rooted || *root == folder;
    EXPECT_TRUE(rooted);
    ASSERT_NE(packages_getpackageinfo(gensym("First")), nullptr);
    EXPECT_EQ(value(packages_getpackageinfo(gensym("First")), "domain"), PACKAGE_DOMAIN_USER);
}

TEST_F(packages_install, a_top_folder_named_otherwise_is_renamed_to_the_package)
{
    after_startup();
    zip_writer z;
    // The name in the record decides, not the archive's top folder.
    z.add("Other-1.0/", "", zip_writer::folder);
    z.add("Other-1.0/package-info.json", info("Named"));
    z.add("Other-1.0/patchers/p.zovpat", "{}");
    EXPECT_EQ(unpack(archive("named.zovpack", z)), 0);
    EXPECT_TRUE(fs::exists(user() / "Named/patchers/p.zovpat"));
    EXPECT_FALSE(fs::exists(user() / "Other-1.0"));
}

TEST_F(packages_install, installs_a_folder_by_moving_the_folder_that_holds_the_record)
{
    after_startup();
    // The record lies one level below the folder handed over. That inner folder is the package,
    // and it is moved, not copied.
    write(incoming() / "drop/inner/package-info.json", info("Moved"));
    write(incoming() / "drop/inner/help/h.zovhelp");
    EXPECT_EQ(unpack(incoming() / "drop"), 0);
    EXPECT_TRUE(fs::exists(user() / "Moved/help/h.zovhelp"));
    EXPECT_FALSE(fs::exists(incoming() / "drop/inner"));
}

TEST_F(packages_install, a_name_that_is_not_one_plain_folder_name_is_refused)
{
    after_startup();
    // Each name passes through JSON: the last one is back\\slash in the file and has a single
    // backslash once parsed. The list covers climbing out, nested folders, the two dot names, an
    // empty name and a colon.
    const char *names[] = {"../Escaped", "a/b", "..", ".", "", "c:d", "back\\\\slash"};
    log_session log;
    for (const char *name : names) {
        zip_writer z;
        z.add("package-info.json", info(name));
        EXPECT_EQ(unpack(archive("bad.zovpack", z)), -1) << name;
    }
    // One identical line per name and nothing more, so every name was refused at the same check.
    EXPECT_EQ(log.finish(),
              std::vector<log_line>(std::size(names), {"info", "package installer: package-info.json is missing "
                                                               "package name. Can't extract."}));
    EXPECT_TRUE(fs::is_empty(user()));
    // "../Escaped" taken from the package folder would have ended up here.
    EXPECT_FALSE(fs::exists(user().parent_path() / "Escaped"));
}

TEST_F(packages_install, an_existing_copy_without_overwrite_stays_and_is_disabled)
{
    write(user() / "Kept/package-info.json", info("Kept"));
    write(user() / "Kept/help/old.zovhelp", "old");
    after_startup();
    zip_writer z;
    z.add("package-info.json", info("Kept"));
    z.add("help/new.zovhelp", "new");
    // The last argument forbids overwriting. The old files stay as they were, yet the package ends
    // up disabled, so a refused install still has an effect.
    EXPECT_EQ(unpack(archive("kept.zovpack", z), 0), -1);
    EXPECT_EQ(read(user() / "Kept/help/old.zovhelp"), "old");
    EXPECT_FALSE(fs::exists(user() / "Kept/help/new.zovhelp"));
    EXPECT_EQ(packages_getenable(gensym("Kept")), 0);
}

TEST_F(packages_install, a_modified_copy_is_moved_aside_into_a_dated_backup_archive)
{
    write(user() / "Changed/package-info.json", info("Changed"));
    write(user() / "Changed/help/mine.zovhelp", "edited");
    after_startup();
    zip_writer z;
    z.add("package-info.json", info("Changed"));
    z.add("help/new.zovhelp", "new");
    EXPECT_EQ(unpack(archive("changed.zovpack", z)), 0);
    EXPECT_TRUE(fs::exists(user() / "Changed/help/new.zovhelp"));
    EXPECT_FALSE(fs::exists(user() / "Changed/help/mine.zovhelp"));
    fs::path backup;
    // The old copy is first moved aside as a folder and archived afterwards, possibly after the
    // unpack has returned. The wait ends when the folder "Changed" is gone and something else lies
    // in its place.
    ASSERT_TRUE(zov_test::wait_until([&] {
        if (!fs::exists(removed()) || fs::exists(removed() / "Changed"))
            return false;
        for (const auto &e : fs::directory_iterator(removed()))
            backup = e.path();
        return !backup.empty();
    })) << "the moved folder becomes an archive";
    const std::string file = backup.filename().string();
    EXPECT_EQ(file.rfind("Changed_", 0), 0u) << file;
    EXPECT_EQ(backup.extension(), ".zovpack") << file;
    // "Changed_" and ".zovpack" are 8 characters each, so cutting 8 from both ends leaves the
    // date.
    const std::string date = file.substr(8, file.size() - 8 - 8);
    EXPECT_EQ(date.find_first_of(" :/,.-"), std::string::npos) << file;
    {
        char topfolder[512];
        // Starts at 1 so that the 0 expected below must have been written by the call.
        long atroot = 1;
        t_dictionary *r = packages_getpackageinfo_fromzovpack(backup.c_str(), topfolder, &atroot);
        ASSERT_NE(r, nullptr);
        // The backup keeps the package folder as its top level, so the record is not at the
        // archive's root.
        EXPECT_STREQ(topfolder, "Changed");
        EXPECT_EQ(atroot, 0);
        object_free(r);
    }
}

TEST_F(packages_install, modified_means_later_than_five_seconds_after_the_install)
{
    // Lies far enough back that even the latest date used below is still in the past.
    const uint64_t installed = systime_seconds() - 1000;
    write(user() / "Dated/package-info.json",
          info("Dated", R"(, "installdate": )" + std::to_string(installed) + R"(, "orvinstall": 1)"));
    write(user() / "Dated/help/sub/h.zovhelp");
    // Exactly 5 seconds after the install is still unmodified; 6 is the first offset here that
    // counts.
    const struct {
        uint64_t touched;
        long modified;
    } cases[] = {{installed + 3, 0}, {installed + 5, 0}, {installed + 6, 1}};
    for (const auto &c : cases) {
        // The whole tree gets the install date first and the one file its later date second; the
        // other way round the file's date would be lost.
        set_tree_mtime(user() / "Dated", installed);
        set_mtime(user() / "Dated/help/sub/h.zovhelp", c.touched);
        // Package records are rebuilt from disk for every case, so no answer carries over from the
        // previous one.
        packages_reset();
        packages_path_build();
        EXPECT_EQ(packages_ismodified(gensym("Dated")), c.modified) << c.touched - installed;
    }
    set_tree_mtime(user() / "Dated", installed);
    // The file inside was just put back to the install date, which leaves the folder's own date as
    // the one possible cause.
    set_mtime(user() / "Dated/help/sub", installed + 6);
    EXPECT_EQ(packages_ismodified(gensym("Dated")), 1) << "a folder's date counts too";
}

TEST_F(packages_install, an_old_copy_with_an_external_puts_the_install_off_to_the_next_start)
{
    write(user() / "Coded/package-info.json", info("Coded"));
    // This file in the installed copy is what puts the replacement off; the new archive contains
    // no external.
    write(user() / "Coded/externals/thing.zvo/Contents/Linux/thing.so", "elf");
    after_startup();
    zip_writer z;
    z.add("Coded/", "", zip_writer::folder);
    z.add("Coded/package-info.json", info("Coded", "", "2.0.0"));
    log_session log;
    EXPECT_EQ(unpack(archive("coded.zovpack", z)), 1);
    EXPECT_EQ(log.finish(), (std::vector<log_line>{{"info", "package installer: scheduling 'Coded' for "
                                                            "installation on restart"}}));
    t_dictionary *list = read_json(install_dir() / "packages_install.json");
    ASSERT_NE(list, nullptr);
    t_object *installs = nullptr;
    ASSERT_EQ(dictionary_getatomarray(list, gensym("install"), &installs), 0);
    long n = 0;
    t_atom *atoms = nullptr;
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(installs), &n, &atoms);
    ASSERT_EQ(n, 1);
    // The entry belongs to the list, so its texts are checked before the list is freed.
    auto *entry = reinterpret_cast<t_dictionary *>(atom_getobj(atoms));
    EXPECT_STREQ(packages_record_text(entry, "name"), "coded.zovpack");
    EXPECT_STREQ(packages_record_text(entry, "unpacked"), "Coded");
    object_free(list);
    EXPECT_TRUE(fs::exists(install_dir() / "coded.zovpack"));
    // The outer "Coded" is the folder named by "unpacked", the inner one the archive's own top
    // folder.
    EXPECT_TRUE(fs::exists(install_dir() / "Coded/Coded/package-info.json"));
    EXPECT_EQ(packages_getenable(gensym("Coded")), 0);
    // Until the restart the old copy stays complete on disk but disabled.
    EXPECT_TRUE(fs::exists(user() / "Coded/externals"));

    // The next start installs the pre-extracted folder and enables it.
    packages_reset();
    // Paths are built before start-up here, so the old copy is registered by the time the list is
    // carried out.
    packages_path_build();
    packages_startup();
    EXPECT_FALSE(fs::exists(install_dir()));
    EXPECT_FALSE(fs::exists(user() / "Coded/externals"));
    t_dictionary *now = read_json(user() / "Coded/package-info.json");
    EXPECT_STREQ(packages_record_text(now, "version"), "2.0.0");
    object_free(now);
    EXPECT_EQ(packages_getenable(gensym("Coded")), 1);
    // Archiving the old copy may still be going on when start-up returns, hence the wait.
    EXPECT_TRUE(zov_test::wait_until([] { return fs::exists(removed()) && !fs::exists(removed() / "Coded"); }))
        << "the old copy is backed up";
}

TEST_F(packages_install, the_install_list_is_carried_out_at_start_up_and_its_folder_goes)
{
    write(user() / "Gone/package-info.json", info("Gone"));
    zip_writer z;
    z.add("package-info.json", info("Fresh"));
    write(install_dir() / "fresh.zovpack", z.bytes());
    // Entries may be plain file names or objects. The archive that doesn't exist and the object
    // without a name are passed over, and the removal is still carried out.
    write(install_dir() / "packages_install.json",
          R"({"install": ["fresh.zovpack", "missing.zovpack", {"unpacked": "x"}], "remove": ["Gone"]})");
    packages_path_build();
    packages_startup();
    EXPECT_TRUE(fs::exists(user() / "Fresh/package-info.json"));
    EXPECT_FALSE(fs::exists(user() / "Gone"));
    // The folder goes even though two of its entries could not be installed, so they are not tried
    // again at the next start.
    EXPECT_FALSE(fs::exists(install_dir()));
    EXPECT_EQ(packages_getpackageinfo(gensym("Gone")), nullptr);
}

TEST_F(packages_install, removal_is_at_once_without_code_and_put_off_with_it)
{
    write(user() / "Plain/package-info.json", info("Plain"));
    write(user() / "Plain/help/a.zovhelp");
    write(user() / "Native/package-info.json", info("Native"));
    write(user() / "Native/externals/n.zvo/Contents/Linux/n.so", "elf");
    after_startup();
    // 0 means removed at once, 1 put off to the next start, -1 no such package.
    EXPECT_EQ(packages_removepackage(gensym("Plain")), 0);
    EXPECT_FALSE(fs::exists(user() / "Plain"));
    EXPECT_EQ(packages_getpackageinfo(gensym("Plain")), nullptr);
    log_session log;
    EXPECT_EQ(packages_removepackage(gensym("Native")), 1);
    EXPECT_EQ(log.finish(),
              (std::vector<log_line>{{"info", "package installer: scheduling for deletion on restart"}}));
    EXPECT_TRUE(fs::exists(user() / "Native"));
    // The name is searched for with its quotes, as a whole JSON string.
    EXPECT_EQ(read(install_dir() / "packages_install.json").find("\"Native\"") != std::string::npos, true);
    EXPECT_EQ(packages_removepackage(gensym("Nowhere")), -1);
}

TEST_F(packages_install, the_restart_test_looks_for_externals_and_java_archives)
{
    write(user() / "A/help/x.zovhelp");
    write(user() / "B/java-classes/lib/x.jar", "PK");
    write(user() / "C/externals/x.zvo/Contents/Linux/x.so");
    write(user() / "D/snippets/x.zvo/Contents/Linux/x.so");
    // B's archive lies a level down, so the search goes into sub-folders. D holds the same kind of
    // external as C, but under "snippets", where it doesn't count. None of the four has a package
    // record: the test works on the folder alone.
    const struct {
        const char *name;
        long expected;
    } cases[] = {{"A", 0}, {"B", 1}, {"C", 1}, {"D", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(packages_needsrestart(folder_id(user() / c.name)), c.expected) << c.name;
    EXPECT_EQ(packages_needsrestart(0), 0);
}

TEST_F(packages_install, packing_needs_the_record_and_writes_an_archive_python_reads)
{
    write(incoming() / "Packed/package-info.json", info("Packed"));
    write(incoming() / "Packed/help/a.zovhelp", std::string(5000, 'a'));
    write(incoming() / "Empty/readme.txt");
    log_session log;
    // Without a package record nothing is packed, and the one log line gives the reason.
    EXPECT_EQ(packages_pack(folder_id(incoming() / "Empty"), "Empty_1_0_0.zovpack", folder_id(incoming())), -1);
    EXPECT_EQ(log.finish(), (std::vector<log_line>{
                                {"info", "could not locate package-info.json for package. Packing aborted."}}));
    EXPECT_EQ(packages_pack(folder_id(incoming() / "Packed"), "Packed_1_0_0.zovpack", folder_id(incoming())), 0);
    const fs::path file = incoming() / "Packed_1_0_0.zovpack";
    ASSERT_TRUE(fs::exists(file));
    // Python's zipfile serves as an independent reader. testzip() reads every entry and checks its
    // CRC, answering None when all match; the script then prints the entry names and one unpacked
    // size.
    const std::string script = "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1])\nassert z.testzip() is None\n"
                               "print(' '.join(z.namelist()))\nprint(len(z.read('Packed/help/a.zovhelp')))\n";
    write(incoming() / "check.py", script);
    const std::string out = (incoming() / "out.txt").string();
    ASSERT_EQ(std::system(("python3 " + (incoming() / "check.py").string() + " '" + file.string() + "' > " + out)
                              .c_str()),
              0);
    // Folders have entries of their own, ending in a slash and placed before their contents.
    // Everything sits under the package folder's name, and the 5000 bytes come back in full.
    EXPECT_EQ(read(out), "Packed/ Packed/help/ Packed/help/a.zovhelp Packed/package-info.json\n5000\n");
}

}
