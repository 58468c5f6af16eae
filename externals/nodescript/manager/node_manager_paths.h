// What the process manager computes before it launches: the socket folder,
// fresh socket paths and the runtime's command line.
#pragma once

#include <string>

// Longest path a local socket can have here.
constexpr size_t node_manager_max_socket_path = 103;

// "n4z.connections" inside the folder the TMPDIR value names, else inside
// "/var/tmp" (unset or empty counts as unset).
std::string node_manager_socket_folder(const char *tmpdir);

// folder/<unique name><suffix>; empty (and the error "socket path too long:
// %s" posted) when the result cannot be a socket path.
std::string node_manager_socket_path(const std::string &folder, const char *suffix);

// What the command line carries.
struct node_manager_launch_settings {
    std::string script;
    std::string socket;
    std::string appdir;
    long ppid = 0;
    bool log = false;
    std::string log_folder; // "~/Desktop" when empty; "~" is HOME
    std::string log_name;   // "nodejs.script.log" when empty
    std::string environment;
};

// The log file's path: folder, "/", name, defaults applied, "~" expanded.
std::string node_manager_log_path(const node_manager_launch_settings &s, const char *home);

std::string node_manager_arguments(const node_manager_launch_settings &s, const char *home);

// "zovfordova" inside a host program, "zov:standalone" in a runtime, else "zov".
const char *node_manager_environment(bool islib, bool isruntime);
