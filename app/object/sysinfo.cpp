/*
 * Answers questions about the machine and the running process from uname, sysconf, /proc and the
 * environment. Values are read again on each call, and failures come back as empty text, zero, a
 * null pointer or a harmless default instead of an error code. sysinfo_init logs a short summary
 * through the same functions that callers use.
 */
#include "zov/sysinfo.h"

#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/dictionary.h"
#include "zov/logging.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/zstring.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Shared by all calls of sysinfo_getosversionstring: the returned pointer stays valid, but the
// next call rewrites the text.
char s_osversion[512];

std::string system_version_text()
{
    struct utsname u {};
    if (uname(&u))
        return {};
    return std::string(u.sysname) + " " + u.release;
}

std::string machine()
{
    struct utsname u {};
    return uname(&u) ? std::string() : std::string(u.machine);
}

std::string read_first_line(const char *file)
{
    // A file that cannot be opened leaves the line empty.
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// The process's arguments, argv[0] first, as the kernel keeps them.
std::vector<std::string> arguments()
{
    // The arguments are separated by zero bytes, so an empty argument between two others is kept
    // as an empty string.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> args;
    std::string arg;
    while (std::getline(in, arg, '\0'))
        args.push_back(arg);
    return args;
}

// Packs two decimal digits into one byte, for values from 0 to 99: 15 gives 5 + 16 * 1 = 0x15. The
// mask keeps the result from spilling into the neighbouring bytes of the packed version.
long bcd(long value)
{
    return ((value % 10) + 16 * (value / 10)) & 0xFF;
}

}

extern "C" {

void sysinfo_init(void)
{
    zovlogger_log(nullptr, ZOVLOG_LEVEL_INFO, "Running on %s", sysinfo_getosversionstring());
    zovlogger_log(nullptr, ZOVLOG_LEVEL_INFO, "Processor count: %ld", sysinfo_gestalt_get_processorcount());
    zovlogger_log(nullptr, ZOVLOG_LEVEL_INFO, "System memory: %llu",
                  static_cast<unsigned long long>(sysinfo_gestalt_get_physicalmemory()));
    zovlogger_log(nullptr, ZOVLOG_LEVEL_INFO, "Process name: %s", sysinfo_gestalt_get_processname()->s_name);
}

const char *sysinfo_getosversionstring(void)
{
    std::snprintf(s_osversion, sizeof s_osversion, "%s %s", system_version_text().c_str(), machine().c_str());
    return s_osversion;
}

long sysinfo_gestalt_get_processorcount(void)
{
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf reports failure as -1; callers then get 1, never zero.
    return n > 0 ? n : 1;
}

uint64_t sysinfo_gestalt_get_physicalmemory(void)
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long size = sysconf(_SC_PAGE_SIZE);
    // Both factors are widened first, so the product is computed in 64 unsigned bits. Zero means
    // unknown.
    return pages > 0 && size > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(size) : 0;
}

t_symbol *sysinfo_gestalt_get_processname(void)
{
    // The kernel cuts this name to 15 characters.
    return gensym(read_first_line("/proc/self/comm").c_str());
}

const char *sysinfo_getappname(void)
{
    const char *name = path_getappname();
    return name ? name : "";
}

const char *sysinfo_getarchitecture(void)
{
    return "x64";
}

void sysinfo_gestalt_get_sysvers(long *major, long *minor, long *patch)
{
    // Parts that cannot be read stay zero: "5.15.0-91-generic" gives 5, 15, 0 and "6.1-rc3" gives
    // 6, 1, 0.
    long v[3] = {0, 0, 0};
    struct utsname u {};
    if (!uname(&u))
        std::sscanf(u.release, "%ld.%ld.%ld", v, v + 1, v + 2);
    if (major)
        *major = v[0];
    if (minor)
        *minor = v[1];
    if (patch)
        *patch = v[2];
}

long sysinfo_gestalt_get_sysv(void)
{
    long major = 0, minor = 0, patch = 0;
    sysinfo_gestalt_get_sysvers(&major, &minor, &patch);
    // One byte for each part: 5.15.0 becomes 0x051500.
    return (bcd(major) << 16) | (bcd(minor) << 8) | bcd(patch);
}

t_symbol *sysinfo_gestalt_get_systemversion(void)
{
    return gensym(system_version_text().c_str());
}

long sysinfo_gestalt_get_pid(void)
{
    return static_cast<long>(getpid());
}

t_symbol *sysinfo_gestalt_get_hostname(void)
{
    char name[256] = "";
    // The last byte is held back and stays zero, because gethostname need not terminate a name it
    // cuts.
    gethostname(name, sizeof name - 1);
    return gensym(name);
}

t_atomarray *sysinfo_gestalt_get_arguments(void)
{
    const std::vector<std::string> args = arguments();
    if (args.empty())
        return nullptr;
    std::vector<t_atom> atoms(args.size());
    for (size_t i = 0; i < args.size(); ++i)
        atom_setobj(&atoms[i], string_new(args[i].c_str()));
    // The array owns its string objects.
    return atomarray_newflags(static_cast<long>(atoms.size()), atoms.data(), 1);
}

t_dictionary *sysinfo_gestalt_get_environment(void)
{
    if (!environ || !environ[0])
        return nullptr;
    t_dictionary *d = dictionary_new();
    for (char **e = environ; d && *e; ++e) {
        // Only the first "=" divides: "A=b=c" is the key A with the value "b=c". Entries without a
        // name are skipped.
        const char *eq = std::strchr(*e, '=');
        if (!eq || eq == *e)
            continue;
        dictionary_appendsym(d, gensym(std::string(*e, static_cast<size_t>(eq - *e)).c_str()), gensym(eq + 1));
    }
    return d;
}
}
