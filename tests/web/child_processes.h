// The processes the engine started for a test program, to check that its
// shut-down leaves none behind.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace zov_test {

// The command name of a process.
inline std::string command_of(int pid)
{
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// Whether a process has a shared object of that file name loaded.
inline bool maps_library(int pid, const std::string &file)
{
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.size() > file.size() && line.compare(line.size() - file.size() - 1, std::string::npos, "/" + file) == 0)
            return true;
    return false;
}

// Processes whose parent is this one (or parent: a program the test ran).
inline std::vector<int> children(int parent = getpid())
{
    std::vector<int> found;
    DIR *proc = opendir("/proc");
    while (dirent *entry = proc ? readdir(proc) : nullptr) {
        const int pid = std::atoi(entry->d_name);
        if (pid <= 0)
            continue;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        const size_t close = line.rfind(')');
        int ppid = 0;
        char state = 0;
        if (close != std::string::npos && std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2
            && ppid == parent && state != 'Z')
            found.push_back(pid);
    }
    if (proc)
        closedir(proc);
    return found;
}

}
