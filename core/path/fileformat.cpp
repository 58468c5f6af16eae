/*
 * Answers questions about name suffixes and four-character types from one compiled-in table, with
 * no mutable state and no required order of calls. A name passes through suffix_of, which takes
 * the part from the last dot, and then row_of_suffix, whose first match supplies the type and
 * flags. Since the first match wins, the order of s_rows is part of the behaviour. The package
 * test also asks the file system, because a suffix alone doesn't prove that an item is a folder.
 */
#include "core/path/fileformat.h"

#include "core/path/pathobject.h"
#include "zov/symbol.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <sys/stat.h>

namespace {

// Puts the first character in the highest byte, so "TEXT" becomes 0x54455854. The casts to
// unsigned char keep a negative char from spreading sign bits over the other bytes.
constexpr uint32_t fourcc(const char (&s)[5])
{
    return static_cast<uint32_t>(static_cast<unsigned char>(s[0])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[2])) << 8 | static_cast<unsigned char>(s[3]);
}

constexpr long kNoSubstitution = 1;
constexpr size_t kSuffixSize = 64;
constexpr long kMaxSuffixes = 64;

struct format_row {
    const char *suffix; // dot included, as registered
    uint32_t type;
    long flags;
    bool package;       // items with the suffix are bundle folders
};

// The built-in rows, in registration order.
constexpr format_row s_rows[] = {
    {".txt", fourcc("TEXT"), 0, false},
    {".zvo", fourcc("iLaX"), 0, true},
    {".zve", fourcc("iLaF"), 0, false},
    {".zve64", fourcc("zv64"), 0, false},
    {".app", fourcc("APPL"), 0, true},
    {".zvl_i386", fourcc("ELFI"), 0, false},
    {".zvl_x86_64", fourcc("ELFX"), 0, false},
    {".zvl_aarch64", fourcc("ELFA"), 0, false},
    {".pat", fourcc("zovb"), 0, false},
    {".zvb", fourcc("zovb"), 0, false},
    {".pat", fourcc("TEXT"), 0, false},
    {".zvf", fourcc("zv@c"), 0, false},
    {".help", fourcc("zovb"), kNoSubstitution, false},
    {".help", fourcc("TEXT"), kNoSubstitution, false},
    {".zovpat", fourcc("JSON"), 0, false},
    {".zovhelp", fourcc("JSON"), kNoSubstitution, false},
    {".strings", fourcc("TEXT"), 0, false},
    {".zdev", fourcc("zdev"), 0, false},
    {".zovsnap", fourcc("zv@s"), 0, false},
};

// A suffix with several rows gets the first one: ".pat" yields its zovb row, not its TEXT row.
const format_row *row_of_suffix(const char *suffix)
{
    if (!suffix || !*suffix)
        return nullptr;
    for (const format_row &r : s_rows)
        if (strcasecmp(r.suffix, suffix) == 0)
            return &r;
    return nullptr;
}

// From the last "." (not the first character), at most 63 characters.
void suffix_of(const char *name, char *buf)
{
    buf[0] = 0;
    const char *dot = std::strrchr(name, '.');
    if (dot && dot != name)
        std::snprintf(buf, kSuffixSize, "%s", dot);
}

void lower(char *s)
{
    for (; *s; ++s)
        if (*s >= 'A' && *s <= 'Z')
            *s = static_cast<char>(*s - 'A' + 'a');
}

// The name's suffix when it belongs to one of the types, else empty.
void typesuffix(const char *name, char *buf, const uint32_t *types, long numtypes)
{
    suffix_of(name, buf);
    if (!buf[0])
        return;
    lower(buf);
    // Looks through the whole table rather than stopping at the suffix's first row, so ".pat" is
    // accepted for a list that holds only TEXT. A null list accepts nothing.
    for (long i = 0; types && i < numtypes; ++i)
        for (const format_row &r : s_rows)
            if (r.type == types[i] && strcasecmp(r.suffix, buf) == 0)
                return;
    buf[0] = 0;
}

}

extern "C" {

void fileformat_init(void)
{
}

void fileformat_stripsuffixnosub(char *name, const uint32_t *types, long numtypes, long flag)
{
    if (!name || !types || numtypes <= 0)
        return;
    char suffix[kSuffixSize];
    typesuffix(name, suffix, types, numtypes);
    // The flags are those of the suffix's first row, whatever type matched above. An emptied
    // suffix finds no row, which leaves the name whole.
    const format_row *r = row_of_suffix(suffix);
    if (!r || ((r->flags & kNoSubstitution) && !flag))
        return;
    // Lower-casing kept the length, so it also fits the original spelling: "Foo.PAT" is cut at 7 -
    // 4 = 3, leaving "Foo".
    name[std::strlen(name) - std::strlen(suffix)] = 0;
}

long fileformat_type(const char *name, uint32_t *type)
{
    if (!name)
        return 0;
    char suffix[kSuffixSize];
    suffix_of(name, suffix);
    const format_row *r = row_of_suffix(suffix);
    if (!r)
        return 0;
    if (type)
        *type = r->type;
    return 1;
}

long fileformat_typetosuffix(uint32_t type, t_symbol **suffixes, long *count)
{
    long n = 0;
    for (const format_row &r : s_rows) {
        // Rows are counted even when suffixes is null; zovb gives .pat, .zvb and .help, so 3.
        if (r.type != type || n >= kMaxSuffixes)
            continue;
        if (suffixes)
            suffixes[n] = gensym(r.suffix);
        ++n;
    }
    if (count)
        *count = n;
    return n;
}

long fileformat_subok(t_symbol *suffix)
{
    const format_row *r = suffix ? row_of_suffix(suffix->s_name) : nullptr;
    return r && !(r->flags & kNoSubstitution) ? 1 : 0;
}

long fileformat_ispkg(const char *name, short path, char *suffix, uint32_t *type)
{
    if (suffix)
        suffix[0] = 0;
    if (type)
        *type = 0;
    std::string item;
    if (!name || !*name || !path_posixname(path, name, &item))
        return 0;
    struct stat st;
    // stat follows links, so a link to a folder passes; a plain file with a bundle suffix doesn't.
    if (stat(item.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return 0;
    char ext[kSuffixSize];
    suffix_of(name, ext);
    const format_row *r = row_of_suffix(ext);
    if (!r || !r->package)
        return 0;
    if (suffix)
        std::snprintf(suffix, 256, "%s", ext);
    if (type)
        *type = r->type;
    return 1;
}

}
