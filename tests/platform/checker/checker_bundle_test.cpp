// The checker bundle as the host program uses it: a copy of the host
// stand-in inside a host bundle loads the checker, calls its exported
// sequence by name and writes what each call answered. The frameworks'
// implementation libraries say when they are loaded.
#include "checker_tree.h"
#include "support/log_files.h"
#include "support/program_run.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

namespace fs = std::filesystem;
using namespace checker_fixture;

const std::vector<std::string> kLoaded = {"loaded ZovAudioAPIImpl", "loaded ZovLuaImpl", "loaded VidraAPIImpl",
                                          "loaded libmozjs185_impl"};

// The applications folder, with the tests' checker and the plug-in library
// in a folder of plug-ins shared by the programs.
struct host_tree {
    zov_test::temp_folder root;
    tree t = make_tree(fs::canonical(root.path()), ZOV_CHECKER_IMPL, ZOVHOST);
    fs::path checker =
        place_checker(t.apps / "Shared/Plugins", ZOV_CHECKER_BUNDLE, ZOV_CHECKER_RECORDING, ZOV_PLUGLIB_BUNDLE);
    std::string record = root / "launches";
    zov_test::scoped_env log{"ZOV_CHECKER_LAUNCH_LOG", record.c_str()};
};

// The tools the checker starts share the host's standard output: their
// process ids, 4 bytes each of any value, come between the lines, so lines
// are looked for as text that ends with a line feed.
struct host_run {
    int status = -1;
    std::string output;

    const std::string &text() const { return output; }
    // The lines of want appear in this order.
    bool in_order(const std::vector<std::string> &want) const
    {
        size_t at = 0;
        for (const std::string &w : want) {
            at = output.find(w + "\n", at);
            if (at == std::string::npos)
                return false;
            at += w.size() + 1;
        }
        return true;
    }
    bool has(const std::string &line) const { return in_order({line}); }
};

host_run run_host(const host_tree &h, std::vector<std::string> extra = {}, std::string program = {})
{
    if (program.empty())
        program = (h.t.dova / "Contents/Linux/dovahost").string();
    std::vector<std::string> args = {"--checker", h.checker.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    const std::string out = h.root / "host-output";
    const pid_t pid = zov_test::start_other_program_on_display(program, args, h.root.path(), out);
    host_run r;
    r.status = zov_test::finish_program(pid, std::chrono::seconds(120));
    r.output = read_file(out);
    return r;
}

std::vector<std::string> sequence(int verified, int wants)
{
    const std::string w = "gWantsRun " + std::to_string(wants);
    return {"VerifyInstallation " + std::to_string(verified), w, "DeactivateFrameworks", w, "CopyFrameworks", w,
            "gEnableLogging 0"};
}

TEST(CheckerBundle, a_first_run_copies_the_frameworks_loads_the_engine_and_its_libraries)
{
    host_tree h;
    const host_run r = run_host(h, {"--flags", "0x11"});
    ASSERT_EQ(r.status, 0) << r.text();
    EXPECT_TRUE(r.in_order(sequence(0, 1))) << r.text();
    // Loaded while CopyFrameworks runs, from the application, in this order.
    std::vector<std::string> loads = {"DeactivateFrameworks"};
    loads.insert(loads.end(), kLoaded.begin(), kLoaded.end());
    loads.push_back("CopyFrameworks");
    EXPECT_TRUE(r.in_order(loads)) << r.text();
    for (const char *item : {"ZovAudioAPI.framework/Versions/A/ZovAudioAPI", "libmozjs185.dylib",
                             "VidraAPI.framework/Versions/A/VidraAPI", "ZovLua.framework/Versions/A/ZovLua"})
        EXPECT_TRUE(fs::exists(h.t.dova_frameworks() / item)) << item;
    EXPECT_FALSE(fs::exists(h.t.dova / "Contents/_Frameworks"));
    // The engine the checker loaded serves the host.
    EXPECT_TRUE(r.in_order({"CopyFrameworks", "init 17", "exited"})) << r.text();
    EXPECT_EQ(read_file(h.record), "");
}

TEST(CheckerBundle, the_host_is_the_bundle_around_the_program_and_the_checker_the_one_around_its_library)
{
    host_tree h;
    const host_run r = run_host(h);
    ASSERT_EQ(r.status, 0) << r.text();
    EXPECT_TRUE(r.has("GetDovaPath " + h.t.dova.string())) << r.text();
    EXPECT_TRUE(r.has("GetZovCheckerPath " + h.checker.string())) << r.text();
    // Outside any bundle, and with the checker's identifier changed, the
    // buffers are left as they were.
    const host_run outside = run_host(h, {}, ZOVHOST);
    EXPECT_TRUE(outside.has("GetDovaPath (none)")) << outside.text();
    make_bundle(h.checker, "com.orvane.other");
    const host_run other = run_host(h);
    EXPECT_TRUE(other.has("GetZovCheckerPath (none)")) << other.text();
}

// Moves the implementation libraries from one frameworks folder to another.
void move_implementations(const fs::path &from, const fs::path &to)
{
    fs::create_directories(to);
    for (const char *item : {"ZovAudioAPIImpl.framework", "ZovLuaImpl.framework", "VidraAPIImpl.framework",
                             "libmozjs185_impl.dylib"})
        fs::rename(from / item, to / item);
}

TEST(CheckerBundle, the_libraries_come_from_the_nearest_application_or_frameworks_folder_above_the_plugins)
{
    struct {
        const char *name;
        const char *plugins; // relative to Apps: where the checker and the plug-in library lie
        bool in_host; // the implementation libraries lie in the host's frameworks, not the application's
        bool loaded;
    } cases[] = {
        {"shared folder, from the application", "Shared/Plugins", false, true},
        // The applications folder holds the application: the host's folder is not looked at.
        {"shared folder, the host's are passed over", "Shared/Plugins", true, false},
        // Contents holds Frameworks before any folder holds the application.
        {"inside the host, from the host", "Dova.app/Contents/Plugins", true, true},
        {"inside the host, the application's are passed over", "Dova.app/Contents/Plugins", false, false},
    };
    for (const auto &c : cases) {
        host_tree h;
        make_current_frameworks(h.t.dova_frameworks());
        if (c.in_host)
            move_implementations(h.t.zov_frameworks(), h.t.dova_frameworks());
        fs::remove_all(h.t.apps / "Shared");
        h.checker = place_checker(h.t.apps / c.plugins, ZOV_CHECKER_BUNDLE, ZOV_CHECKER_RECORDING, ZOV_PLUGLIB_BUNDLE);
        const host_run r = run_host(h);
        ASSERT_EQ(r.status, 0) << c.name << "\n" << r.text();
        EXPECT_TRUE(r.in_order(sequence(0, 0))) << c.name << "\n" << r.text();
        if (c.loaded) {
            EXPECT_TRUE(r.in_order(kLoaded)) << c.name << "\n" << r.text();
        }
        else {
            for (const std::string &l : kLoaded)
                EXPECT_FALSE(r.has(l)) << c.name << "\n" << r.text();
        }
    }
}

TEST(CheckerBundle, current_frameworks_are_left_alone_and_only_loading_happens)
{
    host_tree h;
    make_current_frameworks(h.t.dova_frameworks());
    write_file(h.t.dova_frameworks() / "ZovLua.framework/mark", "kept");
    const host_run r = run_host(h);
    ASSERT_EQ(r.status, 0) << r.text();
    EXPECT_TRUE(r.in_order(sequence(0, 0))) << r.text();
    EXPECT_TRUE(r.in_order(kLoaded)) << r.text();
    EXPECT_EQ(read_file(h.t.dova_frameworks() / "ZovLua.framework/mark"), "kept");
    EXPECT_FALSE(fs::exists(h.t.dova_frameworks() / "libmozjs185.dylib"));
}

TEST(CheckerBundle, out_of_date_frameworks_are_moved_aside_back_and_replaced)
{
    host_tree h;
    make_current_frameworks(h.t.dova_frameworks());
    make_framework(h.t.dova_frameworks(), "VidraAPI", "0941");
    write_file(h.t.dova_frameworks() / "VidraAPI.framework/stale", "old");
    write_file(h.t.dova_frameworks() / "Other.framework/keep", "kept");
    const host_run r = run_host(h);
    ASSERT_EQ(r.status, 0) << r.text();
    EXPECT_TRUE(r.in_order(sequence(0, 1))) << r.text();
    EXPECT_FALSE(fs::exists(h.t.dova_frameworks() / "VidraAPI.framework/stale"));
    EXPECT_EQ(read_file(h.t.dova_frameworks() / "Other.framework/keep"), "kept");
    EXPECT_TRUE(fs::exists(h.t.dova_frameworks() / "libmozjs185.dylib"));
    EXPECT_FALSE(fs::exists(h.t.dova / "Contents/_Frameworks"));
    EXPECT_EQ(read_file(h.record), "");
}

TEST(CheckerBundle, without_the_application_nothing_is_copied_and_verifying_still_answers_0)
{
    host_tree h;
    fs::remove_all(h.t.zov);
    const host_run r = run_host(h);
    ASSERT_EQ(r.status, 0) << r.text();
    EXPECT_TRUE(r.in_order(sequence(0, 0))) << r.text();
    EXPECT_FALSE(fs::exists(h.t.dova_frameworks()));
    for (const std::string &l : kLoaded)
        EXPECT_FALSE(r.has(l)) << r.text();
}

TEST(CheckerBundle, verifying_answers_minus_1_without_the_host_or_the_checker_bundle)
{
    {
        // The stand-in in the build tree lies in no bundle.
        host_tree h;
        const host_run r = run_host(h, {}, ZOVHOST);
        ASSERT_EQ(r.status, 0) << r.text();
        EXPECT_TRUE(r.in_order(sequence(-1, 0))) << r.text();
        EXPECT_FALSE(fs::exists(h.t.dova_frameworks()));
    }
    {
        // A bundle with another identifier is not the checker's.
        host_tree h;
        make_bundle(h.checker, "com.orvane.other");
        const host_run r = run_host(h);
        ASSERT_EQ(r.status, 0) << r.text();
        EXPECT_TRUE(r.in_order(sequence(-1, 0))) << r.text();
        EXPECT_FALSE(fs::exists(h.t.dova_frameworks()));
        for (const std::string &l : kLoaded)
            EXPECT_FALSE(r.has(l)) << r.text();
    }
}

TEST(CheckerBundle, a_tool_that_fails_is_run_again_through_the_administrator_launcher)
{
    struct {
        const char *name;
        const char *body;
    } cases[] = {
        {"exits with 1", "exit 1"},
        {"is killed", "kill -KILL $$"},
    };
    for (const auto &c : cases) {
        host_tree h;
        const fs::path tool = h.checker / "Contents/Resources/reactivator";
        fs::remove(tool);
        write_file(tool, std::string("#!/bin/sh\n") + c.body + "\n");
        fs::permissions(tool, fs::perms(0755));
        const host_run r = run_host(h);
        ASSERT_EQ(r.status, 0) << r.text();
        EXPECT_EQ(read_file(h.record), tool.string() + " " + h.t.dova.string() + " " + h.checker.string() + "\n")
            << c.name;
        // The copy tool still ran.
        EXPECT_TRUE(fs::exists(h.t.dova_frameworks() / "libmozjs185.dylib")) << c.name;
    }
}

}
