// Icons for test programs. A test program's kernel starts with the runtime
// flag, so its own folder is walked for files: icons copied beside it before
// the kernel starts are found by name, as the program finds the ones in its
// "interfaces" folder. Their file type is learnt as the start-up files teach it.
#pragma once

#include "app/object/zov_handlers.h"
#include "zov/atom.h"
#include "zov/symbol.h"

#include <cstdlib>
#include <filesystem>
#include <initializer_list>

namespace zov_test {

// The icons of a source folder (all of them, or the names given) into the
// "icons" folder beside this program.
inline void copy_icons_beside_program(const char *from = "app/data/icons",
                                      std::initializer_list<const char *> names = {})
{
    namespace fs = std::filesystem;
    const char *source = std::getenv("ZOV_TEST_SOURCE_DIR");
    if (!source)
        return;
    const fs::path folder = fs::path(source) / from;
    const fs::path to = fs::read_symlink("/proc/self/exe").parent_path() / "icons";
    fs::create_directories(to);
    if (names.size() == 0) {
        for (const auto &entry : fs::directory_iterator(folder))
            fs::copy_file(entry.path(), to / entry.path().filename(), fs::copy_options::overwrite_existing);
        return;
    }
    for (const char *name : names)
        fs::copy_file(folder / name, to / name, fs::copy_options::overwrite_existing);
}

// ".svg" as the program's "zov-fileformats.txt" registers it.
inline void register_svg_format()
{
    t_atom format[5];
    atom_setsym(format, gensym(".svg"));
    atom_setsym(format + 1, gensym("svg"));
    atom_setlong(format + 2, 0);
    atom_setsym(format + 3, gensym("SVG drawing"));
    atom_setsym(format + 4, gensym("image"));
    zov_fileformat(nullptr, nullptr, 5, format);
}

}
