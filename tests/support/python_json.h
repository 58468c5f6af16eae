// Reading JSON files back with Python's json, which keeps the key order:
// an independent reader of what the program wrote.
#pragma once

#include "support/file_tree.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace zov_test {

// What the Python program prints about the JSON file at argv[1] (loaded as
// `d`), without its final newlines.
inline std::string python(const std::string &program, const std::string &file)
{
    const std::string script =
        std::filesystem::temp_directory_path() / ("zov-json-" + std::to_string(::getpid()) + ".py");
    write_file(script, "import json, sys\nd = json.load(open(sys.argv[1]))\n" + program + "\n");
    std::string out;
    if (FILE *p = popen(("python3 '" + script + "' '" + file + "'").c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    std::filesystem::remove(script);
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

}
