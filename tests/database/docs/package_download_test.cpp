// The package manager's downloads through the bridge, against a loopback
// server: address and file installs with their reports to the package
// manager's page server, the final name a redirection gives, failures, and
// the package manager's self-update of its pages.
#include "core/sched/timing/sched_poll.h"
#include "core/sched/timing/sched_testing.h"
#include "database/docs/unibrowser_communicator.h"
#include "database/packages/packages.h"
#include "support/http_test_server.h"
#include "support/kernel_fixture.h"
#include "support/sched_driver.h"
#include "support/temp_home.h"
#include "support/wait_until.h"
#include "support/zip_writer.h"
#include "tests/database/packages/package_files.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/zstring.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

namespace {

using zov_test::http_test_server;
using zov_test::zip_writer;

// Symbols are interned, so equal text gives the same pointer. That is why an s_thing set through
// one S() call in SetUp can be found, and later cleared, through another.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// What the package manager's page server was told: "message id entry
// status" lines, in order.
std::mutex g_lock;
// Read and written only under g_lock. It outlives a single test, so SetUp empties it.
std::vector<std::string> g_reports;

// A missing key and a null symbol both give an empty string, so the caller can treat empty as "no
// such entry" and try another key.
std::string entry_text(t_dictionary *d, const char *key)
{
    t_symbol *s = nullptr;
    return dictionary_getsym(d, S(key), &s) == ERR_NONE && s ? s->s_name : "";
}

// Bound to "anything", so one method takes whatever message name arrives and the name itself
// becomes the first word of the line. For example id "two" with a url and status 0 becomes
// "package_install_from_zov two <url> 0".
void *pman_anything(t_object *, t_symbol *message, long ac, t_atom *av)
{
    // A message without a dictionary as its first argument leaves no line, so heard() does not
    // count it.
    if (ac < 1 || atom_gettype(av) != ATOM_OBJECT)
        return nullptr;
    auto *d = static_cast<t_dictionary *>(atom_getobj(av));
    t_atom_long status = 0;
    dictionary_getlong(d, S("status"), &status);
    // An install from an address names its entry "url", one from disk names it "file". Trying both
    // gives one line format for the two kinds.
    std::string entry = entry_text(d, "url");
    if (entry.empty())
        entry = entry_text(d, "file");
    std::lock_guard<std::mutex> hold(g_lock);
    g_reports.push_back(std::string(message->s_name) + " " + entry_text(d, "id") + " " + entry + " " +
                        std::to_string(status));
    return nullptr;
}

// Returns a copy made under the lock, so tests can compare it at leisure. Don't call it while
// holding g_lock: std::mutex is not recursive.
std::vector<std::string> reports()
{
    std::lock_guard<std::mutex> hold(g_lock);
    return g_reports;
}

// The class is built once, by the static initialiser on the first call, while each call allocates
// a new object. The caller frees it, as TearDown does.
t_object *pman_recorder()
{
    static t_class *c = [] {
        t_class *k = class_new("download_test_pman", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(pman_anything), "anything", ATOM_VARARGS, 0);
        class_register(S("nobox"), k);
        return k;
    }();
    return static_cast<t_object *>(object_alloc(c));
}

std::string info(const std::string &name)
{
    return R"({"name": ")" + name + R"(", "version": "1.0.0"})";
}

// The entries sit at the root of the archive with no folder around them. The "Fetched" or "Good"
// folder the tests look for is therefore made by the install, not by the archive.
std::string archive_of(const std::string &name)
{
    zip_writer z;
    z.add("package-info.json", info(name));
    z.add("patchers/", "", zip_writer::folder);
    z.add("patchers/" + name + ".zovpat", "{}");
    return z.bytes();
}

// Each item becomes a string object held by an atom, not a symbol, so "urls" and "files" reach the
// bridge as arrays of objects.
t_atomarray *strings(std::initializer_list<std::string> items)
{
    std::vector<t_atom> atoms(items.size());
    size_t i = 0;
    for (const std::string &item : items)
        atom_setobj(&atoms[i++], string_new(item.c_str()));
    return atomarray_new(static_cast<long>(atoms.size()), atoms.data());
}

class package_download : public ::testing::Test {
protected:
    // The home folder is made before the kernel starts and deleted last in TearDownTestSuite, so
    // it exists for as long as the bridge and the package registry are in use.
    static void SetUpTestSuite()
    {
        home = new zov_test::temp_home;
        zov_test::kernel_init_editor();
        unibrowser_communicator_initclass();
    }
    static void TearDownTestSuite()
    {
        unibrowser_communicator_shutdown();
        packages_reset();
        delete home;
    }
    // The order matters: registry and folders are emptied first, then the packages start-up and
    // path build run over an existing but empty user folder. A package installed by an earlier
    // test would otherwise still be found.
    void SetUp() override
    {
        ASSERT_TRUE(server.running());
        {
            std::lock_guard<std::mutex> hold(g_lock);
            g_reports.clear();
        }
        packages_reset();
        fs::remove_all(fs::path(home->path()) / "Documents");
        fs::create_directories(user());
        packages_startup();
        packages_path_build();
        recorder = pman_recorder();
        // Bound last, so only messages sent after the set-up reach the recorder.
        S("##nesvara_pman##")->s_thing = recorder;
    }
    void TearDown() override
    {
        // Unbound before it is freed, so the symbol never points at a dead object.
        S("##nesvara_pman##")->s_thing = nullptr;
        object_free(recorder);
    }
    static fs::path user() { return fs::path(home->path()) / "Documents/Zov 9/packages"; }
    // The pages, the downloaded update.zip and the update_temp working folder all live in this one
    // folder.
    static fs::path pages() { return fs::path(home->settings()) / "Updates/9.0.9/unibrowser/package"; }
    // The result tells only whether the request was taken: 0 for accepted, -1 for refused. How an
    // accepted request ended comes later as a report, so a missing archive still answers 0 here.
    static long bridge(const char *message, t_dictionary *d)
    {
        auto *b = static_cast<t_object *>(S("unibrowser_communicator")->s_thing);
        return static_cast<long>(reinterpret_cast<t_ptr_int>(object_method(b, S(message), d)));
    }
    // Serves the main thread (the registry steps and the jobs' next
    // entries run there) until the page server has heard n reports. The
    // queue is served outright too: what the kernel's start-up queued
    // before the driver began asked for its service then, and a queue that
    // is not empty asks no more.
    static bool heard(size_t n)
    {
        // Waits for at least n reports. A surplus line passes here, and it is the comparison of
        // the whole list afterwards that catches it.
        return zov_test::wait_until([n] {
            sched_testing_pump();
            sched_dequeue();
            return reports().size() >= n;
        });
    }
    // Holds just the id, so used as it is it makes a request with nothing to install. The caller
    // adds the rest and frees it.
    static t_dictionary *request(const std::string &id)
    {
        t_dictionary *d = dictionary_new();
        dictionary_appendsym(d, S("id"), S(id.c_str()));
        return d;
    }

    zov_test::sched_driver driver; // the main-thread queue, served by heard()
    http_test_server server;
    t_object *recorder = nullptr;
    static inline zov_test::temp_home *home = nullptr;
};

TEST_F(package_download, an_address_is_downloaded_under_its_cut_name_unpacked_and_reported)
{
    server.set("/get/Fetched.zovpack", {200, archive_of("Fetched"), {}});
    // The query and fragment must be left out of the archive's file name, yet the reports carry
    // the address exactly as it was asked for.
    const std::string url = server.url("/get/Fetched.zovpack?token=1#top");
    t_dictionary *d = request("one");
    dictionary_appendsym(d, S("url"), S(url.c_str()));
    ASSERT_EQ(bridge("installpackage", d), 0);
    // Freed before any report has been heard, so the job has to work without the caller's
    // dictionary.
    object_free(d);
    // Each entry gives two reports: 100 first, then the result, 0 or -1.
    ASSERT_TRUE(heard(2));
    EXPECT_EQ(reports(), (std::vector<std::string>{"package_install_from_zov one " + url + " 100",
                                                   "package_install_from_zov one " + url + " 0"}));
    EXPECT_TRUE(fs::exists(user() / "Fetched/patchers/Fetched.zovpat"));
    // Checked without a further wait, so the package must be registered by the time the final 0 is
    // heard.
    EXPECT_NE(packages_getpackageinfo(S("Fetched")), nullptr);
}

TEST_F(package_download, a_redirection_gives_the_archive_its_final_name_before_unpacking)
{
    server.redirect("/start", server.url("/files/Moved-1.0.zovpack"));
    server.set("/files/Moved-1.0.zovpack", {200, archive_of("Moved"), {}});
    t_dictionary *d = request("two");
    dictionary_appendsym(d, S("url"), S(server.url("/start").c_str()));
    ASSERT_EQ(bridge("installpackage", d), 0);
    object_free(d);
    ASSERT_TRUE(heard(2));
    // The report keeps the address that was requested, not the one it was redirected to, so the
    // page can match it to its request.
    EXPECT_EQ(reports().back(), "package_install_from_zov two " + server.url("/start") + " 0");
    EXPECT_TRUE(fs::exists(user() / "Moved/package-info.json"));
}

TEST_F(package_download, entries_install_in_order_and_failures_report_minus_one)
{
    server.set("/ok/Good.zovpack", {200, archive_of("Good"), {}});
    const std::string refused = "http://example.org/Far.zovpack"; // plain http off the loopback host
    t_dictionary *d = request("three");
    dictionary_appendatomarray(
        d, S("urls"),
        reinterpret_cast<t_object *>(strings({server.url("/missing.zovpack"), refused, server.url("/ok/Good.zovpack")})));
    ASSERT_EQ(bridge("installpackage", d), 0);
    object_free(d);
    // Three entries with two reports each make six. The good archive comes last to show that a
    // failure doesn't stop the entries after it.
    ASSERT_TRUE(heard(6));
    const std::string p = "package_install_from_zov three ";
    EXPECT_EQ(reports(), (std::vector<std::string>{
                             p + server.url("/missing.zovpack") + " 100", p + server.url("/missing.zovpack") + " -1",
                             p + refused + " 100", p + refused + " -1", p + server.url("/ok/Good.zovpack") + " 100",
                             p + server.url("/ok/Good.zovpack") + " 0"}));
    EXPECT_TRUE(fs::exists(user() / "Good"));
    EXPECT_FALSE(fs::exists(fs::path(home->path()) / "missing.zovpack"));
    // The refused address was never asked for anywhere.
    for (const std::string &path : server.requests())
        EXPECT_NE(path, "/Far.zovpack");
}

TEST_F(package_download, files_install_where_they_are_and_an_address_wins_over_files)
{
    const fs::path here = fs::path(home->path()) / "incoming/Local.zovpack";
    zov_test::write_package_file(here, archive_of("Local"));
    // This file is never written. It still gets its 100 before the -1, so 100 doesn't mean that
    // the entry was found.
    const std::string nowhere = (fs::path(home->path()) / "incoming/Nowhere.zovpack").string();
    t_dictionary *d = request("four");
    dictionary_appendatomarray(d, S("files"), reinterpret_cast<t_object *>(strings({here.string(), nowhere})));
    ASSERT_EQ(bridge("installpackage", d), 0);
    object_free(d);
    ASSERT_TRUE(heard(4));
    const std::string p = "package_install_from_zov four ";
    EXPECT_EQ(reports(), (std::vector<std::string>{p + here.string() + " 100", p + here.string() + " 0",
                                                   p + nowhere + " 100", p + nowhere + " -1"}));
    EXPECT_TRUE(fs::exists(user() / "Local"));

    {
        // Without this the four lines of the first request would satisfy heard(2) at once.
        std::lock_guard<std::mutex> hold(g_lock);
        g_reports.clear();
    }
    server.set("/Both.zovpack", {200, archive_of("Both"), {}});
    d = request("five");
    dictionary_appendsym(d, S("url"), S(server.url("/Both.zovpack").c_str()));
    dictionary_appendatomarray(d, S("files"), reinterpret_cast<t_object *>(strings({here.string()})));
    ASSERT_EQ(bridge("installpackage", d), 0);
    object_free(d);
    ASSERT_TRUE(heard(2));
    // Had the file list been used, the last line would name Local.zovpack instead.
    EXPECT_EQ(reports().back(), "package_install_from_zov five " + server.url("/Both.zovpack") + " 0");
}

TEST_F(package_download, requests_without_an_id_or_anything_to_install_are_refused_silently)
{
    // The first dictionary has an address but no id, the other two an id but no address or files.
    t_dictionary *no_id = dictionary_new();
    dictionary_appendsym(no_id, S("url"), S(server.url("/x.zovpack").c_str()));
    t_dictionary *nothing = request("six");
    t_dictionary *no_url = request("seven");
    EXPECT_EQ(bridge("installpackage", no_id), -1);
    EXPECT_EQ(bridge("installpackage", nothing), -1);
    EXPECT_EQ(bridge("installpackage", nullptr), -1);
    EXPECT_EQ(bridge("packagemanager_selfupdate", no_id), -1);
    EXPECT_EQ(bridge("packagemanager_selfupdate", no_url), -1);
    for (t_dictionary *d : {no_id, nothing, no_url})
        object_free(d);
    // Serves the queue once, so that a report already waiting there would show up before the lists
    // are checked.
    sched_testing_pump();
    EXPECT_TRUE(reports().empty());
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(package_download, a_self_update_replaces_the_pages_and_a_failed_one_keeps_them)
{
    // The new archive has no "old" folder, so its absence afterwards shows that the pages are
    // replaced, not merged.
    fs::create_directories(pages() / "old");
    zov_test::write_package_file(pages() / "index.html", "old page");
    zip_writer z;
    z.add("index.html", "new page");
    z.add("js/", "", zip_writer::folder);
    z.add("js/app.js", "1");
    server.set("/pages.zip", {200, z.bytes(), {}});
    t_dictionary *d = request("pm");
    dictionary_appendsym(d, S("url"), S(server.url("/pages.zip").c_str()));
    ASSERT_EQ(bridge("packagemanager_selfupdate", d), 0);
    ASSERT_TRUE(zov_test::wait_until([] { return zov_test::read_package_file(pages() / "index.html") == "new page"; }));
    // A successful update sends no report, so the test watches the files. The new index.html can
    // appear while the update is still running; the checks below wait until the working folder is
    // gone.
    ASSERT_TRUE(zov_test::wait_until([] { return !fs::exists(pages() / "update_temp"); }));
    EXPECT_TRUE(fs::exists(pages() / "js/app.js"));
    EXPECT_TRUE(fs::exists(pages() / "update.zip"));
    EXPECT_FALSE(fs::exists(pages() / "old"));
    sched_testing_pump();
    EXPECT_TRUE(reports().empty());

    // A failed download: the older archive is gone, the pages stay, the
    // page server hears -1 with the request.
    dictionary_deleteentry(d, S("url"));
    dictionary_appendsym(d, S("url"), S(server.url("/gone.zip").c_str()));
    ASSERT_EQ(bridge("packagemanager_selfupdate", d), 0);
    object_free(d);
    ASSERT_TRUE(heard(1));
    EXPECT_EQ(reports(),
              (std::vector<std::string>{"packagemanager_selfupdate_from_zov pm " + server.url("/gone.zip") + " -1"}));
    EXPECT_EQ(zov_test::read_package_file(pages() / "index.html"), "new page");
    // The first update left its archive here, as checked above, so this shows that the failed run
    // removed it.
    EXPECT_FALSE(fs::exists(pages() / "update.zip"));
}

} // namespace
