// A weak stand-in gives way to the real definition wherever both are in the
// program, as in the program built from archives: with each library shared,
// the loader binds a name to the first definition it meets, weak or not, so
// the libraries' order decides. Every weak definition of the project's
// libraries that a strong one elsewhere replaces must be bound to that one.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

struct definition {
    std::string library;
    bool weak;
};

// The defined, exported functions and variables of one ELF shared object.
std::vector<std::pair<std::string, bool>> exported_names(const std::string &path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<char> file(static_cast<size_t>(std::max<std::streamoff>(0, in.tellg())));
    in.seekg(0);
    in.read(file.data(), static_cast<std::streamsize>(file.size()));
    std::vector<std::pair<std::string, bool>> out;
    if (file.size() < sizeof(Elf64_Ehdr))
        return out;
    const auto *eh = reinterpret_cast<const Elf64_Ehdr *>(file.data());
    const auto *sections = reinterpret_cast<const Elf64_Shdr *>(file.data() + eh->e_shoff);
    for (int i = 0; i < eh->e_shnum; ++i) {
        if (sections[i].sh_type != SHT_DYNSYM)
            continue;
        const Elf64_Shdr &names = sections[sections[i].sh_link];
        const auto *syms = reinterpret_cast<const Elf64_Sym *>(file.data() + sections[i].sh_offset);
        for (size_t k = 0; k < sections[i].sh_size / sizeof(Elf64_Sym); ++k) {
            const Elf64_Sym &s = syms[k];
            const int bind = ELF64_ST_BIND(s.st_info);
            const int type = ELF64_ST_TYPE(s.st_info);
            if (s.st_shndx == SHN_UNDEF || (type != STT_FUNC && type != STT_OBJECT) ||
                (bind != STB_GLOBAL && bind != STB_WEAK))
                continue;
            out.emplace_back(file.data() + names.sh_offset + s.st_name, bind == STB_WEAK);
        }
    }
    return out;
}

std::vector<std::string> project_libraries()
{
    std::vector<std::string> paths;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("/libzov") != std::string::npos)
                static_cast<std::vector<std::string> *>(data)->push_back(name);
            return 0;
        },
        &paths);
    return paths;
}

std::string library_of(void *address)
{
    Dl_info where{};
    return address && dladdr(address, &where) && where.dli_fname ? where.dli_fname : "";
}

TEST(weak_stand_ins, every_replaced_one_is_bound_to_its_real_definition)
{
    const std::vector<std::string> libraries = project_libraries();
    ASSERT_GE(libraries.size(), 4u) << "the program links the project's libraries shared";

    std::map<std::string, std::vector<definition>> by_name;
    for (const std::string &lib : libraries)
        for (const auto &[name, weak] : exported_names(lib))
            if (name.rfind("_Z", 0) != 0) // C names: the interface and its stand-ins
                by_name[name].push_back({lib, weak});

    int replaced = 0;
    for (const auto &[name, defs] : by_name) {
        std::string strong;
        bool any_weak = false;
        for (const definition &d : defs) {
            if (d.weak)
                any_weak = true;
            else
                strong = d.library;
        }
        if (!any_weak || strong.empty())
            continue;
        ++replaced;
        EXPECT_EQ(library_of(dlsym(RTLD_DEFAULT, name.c_str())), strong) << name;
    }
    // The window services' and the shell's stand-ins are among them.
    EXPECT_GT(replaced, 0);
}

}
