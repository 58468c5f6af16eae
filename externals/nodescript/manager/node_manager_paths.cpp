/*
 * Turns launch settings into strings and touches no file system: callers create the folders
 * themselves. A launch takes the socket folder, then a socket path in it, then the command line,
 * which works out the log path only when logging is on.
 */
#include "node_manager_paths.h"

#include "zov/post.h"
#include "zov/symbol.h"

namespace {

std::string quoted(const std::string &text)
{
    return "\"" + text + "\"";
}

} // namespace

std::string node_manager_socket_folder(const char *tmpdir)
{
    std::string base = tmpdir && *tmpdir ? tmpdir : "/var/tmp";
    // "/tmp//" becomes "/tmp"; the size test keeps a lone "/" from shrinking to nothing.
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base + "/n4z.connections";
}

std::string node_manager_socket_path(const std::string &folder, const char *suffix)
{
    std::string path = folder + "/" + symbol_unique()->s_name + suffix;
    // 103 characters still pass, 104 give the empty string, so callers must test for it.
    if (path.size() > node_manager_max_socket_path) {
        error("socket path too long: %s", path.c_str());
        return {};
    }
    return path;
}

std::string node_manager_log_path(const node_manager_launch_settings &s, const char *home)
{
    std::string folder = s.log_folder.empty() ? "~/Desktop" : s.log_folder;
    // Only "~" alone or before "/" is expanded; "~logs/a" stays as written.
    if (folder[0] == '~' && (folder.size() == 1 || folder[1] == '/'))
        folder = std::string(home ? home : "") + folder.substr(1);
    return folder + "/" + (s.log_name.empty() ? "nodejs.script.log" : s.log_name);
}

std::string node_manager_arguments(const node_manager_launch_settings &s, const char *home)
{
    std::string args = quoted(s.script) + " --socket " + quoted(s.socket) + " --appdir " + quoted(s.appdir) +
                       " --ppid " + std::to_string(s.ppid);
    if (s.log)
        args += " --log " + quoted(node_manager_log_path(s, home)) + " --verbose";
    return args + " --zovenv " + quoted(s.environment);
}

const char *node_manager_environment(bool islib, bool isruntime)
{
    return islib ? "zovfordova" : isruntime ? "zov:standalone" : "zov";
}
