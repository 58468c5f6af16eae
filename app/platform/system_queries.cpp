/*
 * Answers questions about the system, the process and the user's language from uname, /proc,
 * /etc/os-release, sysconf, the environment and ICU. Small parsers turn release texts and locale
 * names into numbers and language tags, and the exported functions feed them with live values. The
 * answers are read anew at each call; the one value kept here is the activation policy.
 */
#include "app/platform/system_queries.h"

#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/dictionary.h"
#include "zov/symbol.h"
#include "zov/zstring.h"
#include "zov/sysmem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/utsname.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace {

// Only remembered, so that the getter returns what was last set; nothing else here acts on it.
long s_activationpolicy = 0;

// Copies the text with its closing zero into a sysmem block that the caller frees; null when the
// allocation fails.
char *new_text(const std::string &text)
{
    auto *block = static_cast<char *>(sysmem_newptr(static_cast<long>(text.size() + 1)));
    if (block)
        std::memcpy(block, text.c_str(), text.size() + 1);
    return block;
}

// Puts the tens in the high half of the byte and the units in the low half: 14 gives 4 + 16 =
// 0x14. Two digits are the limit for a true decimal reading; the mask keeps larger values from
// spilling into the neighbouring byte.
long bcd(long value)
{
    return ((value % 10) + 16 * (value / 10)) & 0xff;
}

// The environment's language, in the order the C library reads it.
std::string environment_locale()
{
    for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char *value = std::getenv(name);
        // A variable that is set but empty is passed over, like one that is not set. "de:en" in
        // LANGUAGE gives "de".
        if (value && *value) {
            std::string text(value);
            // LANGUAGE lists several, separated by colons.
            return text.substr(0, text.find(':'));
        }
    }
    return "C";
}

}

long system_pack_version(long major, long minor, long patch)
{
    // Version 6.1.14 packs to 0x060114, so packed versions with parts up to 99 compare in the
    // right order as plain numbers.
    return bcd(major) << 16 | bcd(minor) << 8 | bcd(patch);
}

void system_parse_release(const char *release, long *major, long *minor, long *patch)
{
    long parts[3] = {0, 0, 0};
    const char *p = release ? release : "";
    for (long &part : parts) {
        char *end = nullptr;
        part = std::strtol(p, &end, 10);
        // Reading goes on only past a dot. "6.1.0-18" stops at the dash after three numbers, and
        // "5.15" stops at its end and leaves the patch at 0.
        if (end == p || *end != '.') {
            if (end == p)
                part = 0;
            break;
        }
        p = end + 1;
    }
    *major = parts[0];
    *minor = parts[1];
    *patch = parts[2];
}

void system_language_code(const char *locale, char *out, long size)
{
    std::string text(locale ? locale : "");
    // The encoding and modifier are cut before the test for "C", so "C.UTF-8" also becomes "en",
    // and "sr_RS@latin" becomes "sr-RS".
    text = text.substr(0, text.find_first_of(".@"));
    if (text.empty() || text == "C" || text == "POSIX")
        text = "en";
    for (char &c : text)
        if (c == '_')
            c = '-';
    // A text longer than the buffer is cut, and still ends with a zero as long as size is at least
    // 1.
    std::snprintf(out, static_cast<size_t>(size), "%s", text.c_str());
}

extern "C" {

// The edit menu keeps its own state here.
void cocoa_utils_editmenustatus(void)
{
}

// The window list is the application's own menu; no desktop list to hide.
void cocoa_utils_updatewindowsmenu(void)
{
}

// Window managers here have no application menu bar to hide.
void cocoa_utils_showmenubar(long)
{
}

void cocoa_utils_setactivationpolicy(long policy)
{
    s_activationpolicy = policy;
}

long cocoa_utils_getactivationpolicy(void)
{
    return s_activationpolicy;
}

long cocoa_utils_user_tabbing_preference_always(void)
{
    return 0;
}

long cocoa_utils_getscrollbarpreference(void)
{
    return 1;
}

void cocoa_utils_get_sysvers(long *major, long *minor, long *patch)
{
    // These stay 0 if uname fails, so the outputs the caller asked for are written either way.
    long a = 0, b = 0, c = 0;
    utsname u = {};
    if (uname(&u) == 0)
        system_parse_release(u.release, &a, &b, &c);
    if (major)
        *major = a;
    if (minor)
        *minor = b;
    if (patch)
        *patch = c;
}

long cocoa_utils_get_sysv(void)
{
    utsname u = {};
    if (uname(&u) != 0)
        return 0;
    long a = 0, b = 0, c = 0;
    system_parse_release(u.release, &a, &b, &c);
    return system_pack_version(a, b, c);
}

t_symbol *cocoa_utils_get_systemversion(void)
{
    std::ifstream in("/etc/os-release");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("PRETTY_NAME=", 0) != 0)
            continue;
        std::string value = line.substr(12);
        // An opening quote is dropped together with the last character, taken as its partner. The
        // 12 above is the length of "PRETTY_NAME=".
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\''))
            value = value.substr(1, value.size() - 2);
        return gensym(value.c_str());
    }
    return gensym("");
}

long cocoa_utils_get_pid(void)
{
    return static_cast<long>(getpid());
}

t_symbol *cocoa_utils_get_processname(void)
{
    std::ifstream in("/proc/self/comm");
    std::string name;
    std::getline(in, name);
    return gensym(name.c_str());
}

long cocoa_utils_get_processorcount(void)
{
    // The standard library may return 0 here when it cannot tell the number.
    return static_cast<long>(std::thread::hardware_concurrency());
}

int64_t cocoa_utils_get_physicalmemory(void)
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long size = sysconf(_SC_PAGE_SIZE);
    // sysconf returns -1 on failure, hence the tests; the product is formed in 64 bits.
    return pages > 0 && size > 0 ? static_cast<int64_t>(pages) * size : 0;
}

t_symbol *cocoa_utils_get_hostname(void)
{
    // The zeroed buffer and the byte held back keep the name terminated even if it fills the rest.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return gensym("");
    return gensym(name);
}

t_atomarray *cocoa_utils_get_arguments(void)
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::vector<t_atom> args;
    std::string arg;
    // The kernel ends each argument with a zero byte, so splitting there keeps blanks inside an
    // argument and also keeps empty arguments.
    while (std::getline(in, arg, '\0')) {
        t_atom a;
        atom_setobj(&a, string_new(arg.c_str()));
        args.push_back(a);
    }
    if (args.empty())
        return nullptr;
    // The array frees its string objects with itself.
    return atomarray_newflags(static_cast<long>(args.size()), args.data(), 1);
}

t_dictionary *cocoa_utils_get_environment(void)
{
    if (!environ || !*environ)
        return nullptr;
    t_dictionary *d = dictionary_new();
    for (char **e = environ; *e; ++e) {
        const char *eq = std::strchr(*e, '=');
        // An entry without "=" or with nothing before it has no name to file it under.
        if (!eq || eq == *e)
            continue;
        const std::string name(*e, static_cast<size_t>(eq - *e));
        const char *value = eq + 1;
        // Tested before parsing, which would split the text at its blanks.
        if (std::strchr(value, ' ')) {
            dictionary_appendsym(d, gensym(name.c_str()), gensym(value));
            continue;
        }
        long ac = 0;
        t_atom *av = nullptr;
        // A single atom is stored as itself and several as a list, so "48" need not end up as a
        // symbol. If parsing yields no atoms, the variable gets no entry.
        if (atom_setparse(&ac, &av, value) == ERR_NONE && ac == 1)
            dictionary_appendatom(d, gensym(name.c_str()), av);
        else if (ac > 0)
            dictionary_appendatoms(d, gensym(name.c_str()), ac > 256 ? 256 : ac, av);
        sysmem_freeptr(av);
    }
    return d;
}

void cocoa_utils_getnameforlanguagecode(const char *code, char **name)
{
    if (!name)
        return;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(code ? code : "", status);
    // Stays empty when ICU rejects the tag, so the caller then gets an empty text rather than
    // null.
    std::string display;
    icu::UnicodeString text;
    if (U_SUCCESS(status))
        locale.getDisplayName(icu::Locale::getDefault(), text).toUTF8String(display);
    *name = new_text(display);
}

void cocoa_utils_getpreferredlanguage(char **code, char **name)
{
    char tag[64];
    // The same tag serves as the code and as the source of the name, so the two outputs agree.
    // Either pointer may be null.
    system_language_code(environment_locale().c_str(), tag, sizeof tag);
    if (code)
        *code = new_text(tag);
    cocoa_utils_getnameforlanguagecode(tag, name);
}

}
