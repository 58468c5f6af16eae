// The file-format rows of the program's start-up file, declared for a test
// exactly as the program reads them: suffix, type, flags, description, kind.
#pragma once

#include "core/path/files/fileformat.h"
#include "support/path_helpers.h"
#include "zov/atom.h"
#include "zov/symbol.h"

#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace zov_test {

// Declares the rows whose suffix is among those given; answers how many.
inline int declare_program_formats(const std::set<std::string> &suffixes)
{
    std::ifstream in(fixtures_root().parent_path().parent_path() / "app/init/zov-fileformats.txt");
    std::string line;
    int found = 0;
    while (std::getline(in, line)) {
        // zov fileformat SUFFIX TYPE FLAGS "DESCRIPTION" KIND;
        const std::string head = "zov fileformat ";
        const auto open = line.find('"');
        const auto close = open == std::string::npos ? open : line.find('"', open + 1);
        const auto end = line.rfind(';');
        if (line.rfind(head, 0) != 0 || close == std::string::npos || end == std::string::npos || end < close)
            continue;
        std::string suffix, type;
        long flags = 0;
        std::istringstream words(line.substr(head.size(), open - head.size()));
        if (!(words >> suffix >> type >> flags) || !suffixes.count(suffix))
            continue;
        const std::string description = line.substr(open + 1, close - open - 1);
        std::string kind = line.substr(close + 1, end - close - 1);
        kind.erase(0, kind.find_first_not_of(' '));
        t_atom row[5];
        atom_setsym(row, gensym(suffix.c_str()));
        atom_setsym(row + 1, gensym(type.c_str()));
        atom_setlong(row + 2, flags);
        atom_setsym(row + 3, gensym(description.c_str()));
        atom_setsym(row + 4, gensym(kind.c_str()));
        fileformat_message(5, row);
        ++found;
    }
    return found;
}

}
