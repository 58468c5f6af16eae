/*
 * Checks the plain functions that build the manager's socket folder, socket paths, command line
 * and environment word. They work from their arguments, so no manager is launched; only the socket
 * path test needs the kernel and a captured console.
 */
#include "manager/node_manager_paths.h"

#include "support/console_capture.h"
#include "support/kernel_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(NodeManagerPaths, socket_folder_lies_in_tmpdir_else_var_tmp)
{
    // An empty TMPDIR counts as unset, and a trailing slash must not be doubled: "/tmp/abc" and
    // "/tmp/abc/" give the same folder.
    struct {
        const char *tmpdir;
        const char *expected;
    } rows[] = {
        {nullptr, "/var/tmp/n4z.connections"},
        {"", "/var/tmp/n4z.connections"},
        {"/tmp/abc", "/tmp/abc/n4z.connections"},
        {"/tmp/abc/", "/tmp/abc/n4z.connections"},
    };
    for (const auto &r : rows)
        EXPECT_EQ(node_manager_socket_folder(r.tmpdir), r.expected) << (r.tmpdir ? r.tmpdir : "(unset)");
}

TEST(NodeManagerPaths, socket_paths_are_fresh_and_never_longer_than_a_socket_allows)
{
    zov_test::kernel_init();
    const std::string a = node_manager_socket_path("/tmp/x/n4z.connections", "_pm");
    const std::string b = node_manager_socket_path("/tmp/x/n4z.connections", "_pm");
    // Two calls with equal arguments must differ, or two sockets would claim the same file.
    EXPECT_NE(a, b);
    EXPECT_EQ(a.rfind("/tmp/x/n4z.connections/u", 0), 0u) << a;
    EXPECT_EQ(a.substr(a.size() - 3), "_pm");

    zov_test::console_capture console;
    // The folder alone has 5 + 90 + 16 = 111 characters, more than the 108 bytes Linux gives a
    // socket address path. The result is an empty string and one console text, not a shortened
    // path.
    const std::string folder = "/tmp/" + std::string(90, 'f') + "/n4z.connections";
    EXPECT_EQ(node_manager_socket_path(folder, "_stdio"), "");
    ASSERT_EQ(console.size(), 1u);
    EXPECT_EQ(console.texts()[0].rfind("socket path too long: " + folder + "/u", 0), 0u) << console.texts()[0];
}

TEST(NodeManagerPaths, command_line_quotes_paths_and_puts_logging_before_the_environment)
{
    // Logging is left at its default here, so the first expected line has neither --log nor
    // --verbose.
    node_manager_launch_settings s;
    s.script = "/pkg/source/index.js";
    s.socket = "/tmp/n4z.connections/u123000001_pm";
    s.appdir = "/home/me/app support";
    s.ppid = 4242;
    s.environment = "zov";
    EXPECT_EQ(node_manager_arguments(s, "/home/me"),
              "\"/pkg/source/index.js\" --socket \"/tmp/n4z.connections/u123000001_pm\" --appdir "
              "\"/home/me/app support\" --ppid 4242 --zovenv \"zov\"");
    s.log = true;
    // With no folder or name set, the log falls back to nodejs.script.log on the Desktop of the
    // home folder passed in.
    EXPECT_EQ(node_manager_arguments(s, "/home/me"),
              "\"/pkg/source/index.js\" --socket \"/tmp/n4z.connections/u123000001_pm\" --appdir "
              "\"/home/me/app support\" --ppid 4242 --log \"/home/me/Desktop/nodejs.script.log\" --verbose "
              "--zovenv \"zov\"");
    s.log_folder = "/var/log/n4z";
    s.log_name = "run.log";
    EXPECT_EQ(node_manager_log_path(s, "/home/me"), "/var/log/n4z/run.log");
}

TEST(NodeManagerPaths, environment_word_follows_the_application_kind)
{
    // The first flag wins over the second: with both true the word is zovfordova, not
    // zov:standalone.
    EXPECT_STREQ(node_manager_environment(true, true), "zovfordova");
    EXPECT_STREQ(node_manager_environment(false, true), "zov:standalone");
    EXPECT_STREQ(node_manager_environment(false, false), "zov");
}

} // namespace
