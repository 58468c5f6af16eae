/*
 * Opens a bundle folder, finds the executable inside it, loads it with the dynamic linker and
 * looks up its functions. The property list is read once, when the bundle is created, and that
 * copy later supplies the executable's name and the identifier. Creating comes first, then
 * loading, then lookups, which give null until an image is loaded. The calls that take a folder
 * path need no bundle object and read the property list afresh each time.
 */
#include "platform/bundle/bundle.h"

#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <fstream>
#include <iterator>
#include <link.h>
#include <strings.h>
#include <sys/stat.h>

namespace {

constexpr const char *kInfoFile = "/Contents/Info.plist";
constexpr const char *kBinaryFolder = "/Contents/Linux/";

bool is_folder(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_file(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A missing dictionary is an empty one; an unreadable or malformed one is
// an error.
bool read_info(const std::string &folder, plist_value *info)
{
    std::string file = folder + kInfoFile;
    *info = plist_value{};
    // Set ahead of the file test, so a bundle without a property list yields an empty dictionary
    // and falls back on default names.
    info->kind = plist_value::dict;
    if (!is_file(file))
        return true;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!plist_parse_xml(text, info, nullptr))
        return false;
    // A list that parses but holds no value counts as empty too. Any other root, such as an array
    // or a string, is refused below.
    if (info->kind == plist_value::none)
        info->kind = plist_value::dict;
    return info->kind == plist_value::dict;
}

// Strips trailing slashes, the parent path and the last extension: "/x/Foo.bundle/" gives "Foo". A
// leading dot is not taken for an extension, so ".foo" stays whole.
std::string bundle_base_name(const std::string &folder)
{
    std::string name = folder;
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    name = name.substr(name.find_last_of('/') + 1);
    size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

std::string executable_of(const std::string &folder, const plist_value &info)
{
    const std::string *named = info.find_string("CFBundleExecutable");
    // A name that climbs out of the binary folder is not the bundle's.
    if (named && !named->empty() && named->find('/') == std::string::npos && *named != "." && *named != "..")
        return folder + kBinaryFolder + *named;
    // The default is named after the folder: "/x/Foo.bundle" leads to
    // "/x/Foo.bundle/Contents/Linux/Foo.so". Whether that file exists is not checked here.
    return folder + kBinaryFolder + bundle_base_name(folder) + ".so";
}

}

// Gives null when the path is no folder or its property list cannot be read. The caller owns the
// result and hands it back to platform_bundle_release.
platform_bundle *platform_bundle_create(const std::string &folder)
{
    if (!is_folder(folder))
        return nullptr;
    auto *b = new platform_bundle;
    b->folder = folder;
    if (!read_info(folder, &b->info)) {
        delete b;
        return nullptr;
    }
    return b;
}

void platform_bundle_release(platform_bundle *b)
{
    delete b;
}

std::string platform_bundle_executable(const platform_bundle &b)
{
    return executable_of(b.folder, b.info);
}

std::string platform_bundle_executable(const std::string &folder)
{
    plist_value info;
    // Unlike platform_bundle_create, this form does not fail on a bad property list. It drops
    // whatever the parse may have left and uses the default name.
    if (!read_info(folder, &info))
        info = plist_value{};
    return executable_of(folder, info);
}

// Answers 1 for a 64-bit little-endian x86-64 ELF file, 0 when the executable cannot be opened,
// and -1 for anything else, including a file too short to hold the 20 bytes read.
int platform_bundle_architecture(const std::string &folder)
{
    std::ifstream in(platform_bundle_executable(folder), std::ios::binary);
    if (!in)
        return 0;
    unsigned char header[EI_NIDENT + 4] = {};
    in.read(reinterpret_cast<char *>(header), sizeof header);
    if (in.gcount() < static_cast<std::streamsize>(sizeof header))
        return -1;
    if (std::memcmp(header, ELFMAG, SELFMAG) != 0 || header[EI_CLASS] != ELFCLASS64 ||
        header[EI_DATA] != ELFDATA2LSB)
        return -1;
    // e_machine follows the 16 identification bytes and the 2-byte e_type.
    unsigned machine = header[EI_NIDENT + 2] | header[EI_NIDENT + 3] << 8;
    return machine == EM_X86_64 ? 1 : -1;
}

bool platform_bundle_load(platform_bundle *b, std::string *error, bool global)
{
    if (!b)
        return false;
    // A second load keeps the first image, so its global argument has no effect.
    if (b->image)
        return true;
    // Clears any earlier message, so that the text fetched after a failed dlopen belongs to this
    // call.
    dlerror();
    b->image = dlopen(platform_bundle_executable(*b).c_str(), RTLD_NOW | (global ? RTLD_GLOBAL : RTLD_LOCAL));
    if (b->image)
        return true;
    const char *why = dlerror();
    if (error)
        *error = why ? why : "unknown error";
    return false;
}

void *platform_bundle_function(const platform_bundle *b, const char *name)
{
    if (!b || !b->image || !name)
        return nullptr;
    void *fn = dlsym(b->image, name);
    if (!fn)
        return nullptr;
    // dlsym also searches what the executable was linked against.
    link_map *own = nullptr;
    Dl_info where;
    // Accepts the symbol only if the object that defines it has the same path as the loaded image;
    // a function found in a linked library gives null.
    if (dlinfo(b->image, RTLD_DI_LINKMAP, &own) != 0 || !own || !dladdr(fn, &where) || !where.dli_fname ||
        !own->l_name || std::strcmp(where.dli_fname, own->l_name) != 0)
        return nullptr;
    return fn;
}

long platform_bundle_trusted(const std::string & /*folder*/, long *quarantined)
{
    if (quarantined)
        *quarantined = 0;
    return 1;
}

bool platform_bundle_is_application(const platform_bundle *b)
{
    const std::string *id = b ? b->info.find_string("CFBundleIdentifier") : nullptr;
    // Letter case is ignored, and a null bundle or a missing identifier answers false.
    return id && strcasecmp(id->c_str(), "com.orvane.Zov") == 0;
}
