/*
 * Keeps a growing table of suffix and type rows and answers questions about names, suffixes and
 * types from it. Registration goes through fileformat_add, which stores a row and links it into
 * two indexes, one by type code and one by lower-cased suffix. Name lookups cut off the suffix,
 * lower it and take its first row. The type of an item on disk is settled by a folder test, then
 * by that row, then by sniffing if the caller asks for it. The indexes and the lookups share
 * s_tables, so rows can be found only between fileformat_init and fileformat_shutdown.
 */
#include "core/path/files/fileformat.h"

#include "core/path/paths/pathobject.h"
#include "zov/atom.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/zstring.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

struct format_row {
    t_symbol *suffix; // dot included, with the case it was registered with
    uint32_t type;
    // Bit 1 (kNoSubstitution) keeps the suffix from being added to or stripped from a name unless
    // the caller forces it.
    t_atom_long flags;
    t_symbol *description;
    // Non-zero once another row has the same suffix with a different type, so the suffix alone
    // can't settle the type.
    short ambiguous;
};

namespace {

constexpr t_atom_long kNoSubstitution = 1;

struct format_tables {
    // Rows are held by pointer because both indexes keep raw addresses to them; growing the vector
    // moves the pointers but not the rows.
    std::vector<std::unique_ptr<format_row>> rows; // registration order; owns the rows
    // Rows of one type stay in registration order, which decides the first suffix returned for
    // that type.
    std::unordered_map<uint32_t, std::vector<format_row *>> bytype;
    // The first row of each lower-cased suffix: lookups by name are hot
    // (every file of a cached folder is typed by its suffix).
    std::unordered_map<std::string, format_row *> firstbysuffix;
};

// Lowers only A to Z, leaving other bytes as they are. Keys are stored and searched through this
// function, so both sides must keep using it.
std::string lowered(const char *s)
{
    std::string out(s);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Null before fileformat_init and after fileformat_shutdown; lookups test for that and report
// nothing found.
format_tables *s_tables = nullptr;

// Folders with these suffixes are bundles: this platform keeps no package bit.
constexpr const char *s_package_suffixes[] = {".zvo", ".app"};

struct builtin_row {
    const char *suffix, *type;
    t_atom_long flags;
    const char *description, *kind;
};

// Order matters where a suffix repeats: the zovb row of ".pat" comes before its TEXT row, so it is
// the default when nothing is sniffed.
constexpr builtin_row s_builtin[] = {
    {".txt", "TEXT", 0, "Text file", "textfile"},
    {".zvo", "iLaX", 0, "External object", "object"},
    {".zve", "iLaF", 0, "Windows 32-bit external object", "object"},
    {".zve64", "zv64", 0, "Windows 64-bit external object", "object"},
    {".app", "APPL", 0, "Application", "application"},
    {".zvl_i386", "ELFI", 0, "Linux external object (i386)", "object"},
    {".zvl_x86_64", "ELFX", 0, "Linux external object (x86_64)", "object"},
    {".zvl_aarch64", "ELFA", 0, "Linux external object (aarch64)", "object"},
    {".pat", "zovb", 0, "", "patcher"},
    {".zvb", "zovb", 0, "", "patcher"},
    {".pat", "TEXT", 0, "", "patcher"},
    {".zvf", "zv@c", 0, "Collective", "collective"},
    {".help", "zovb", 1, "", "helpfile"},
    {".help", "TEXT", 1, "", "helpfile"},
    {".zovpat", "JSON", 0, "Zov 5 patcher", "patcher"},
    {".zovhelp", "JSON", 1, "Zov 5 help file", "helpfile"},
    {".strings", "TEXT", 0, "", "stringsfile"},
    {".zdev", "zdev", 0, "Zov for Dova device", "zovfordova"},
    {".zovsnap", "zv@s", 0, "Zov Snapshot", "zovsnapshot"},
    {".zovmap", "mMap", 0, "Zov Mappings", "zovmappings"},
};

const format_row *row_of_suffix(const char *suffix)
{
    if (!s_tables || !suffix || !*suffix)
        return nullptr;
    auto it = s_tables->firstbysuffix.find(lowered(suffix));
    return it == s_tables->firstbysuffix.end() ? nullptr : it->second;
}

const std::vector<format_row *> *rows_of_type(uint32_t type)
{
    if (!s_tables)
        return nullptr;
    auto it = s_tables->bytype.find(type);
    return it == s_tables->bytype.end() ? nullptr : &it->second;
}

void lower(char *s)
{
    for (; *s; ++s)
        if (*s >= 'A' && *s <= 'Z')
            *s = static_cast<char>(*s - 'A' + 'a');
}

bool type_has_suffix(uint32_t type, const char *suffix)
{
    const auto *rows = rows_of_type(type);
    if (!rows)
        return false;
    long n = 0;
    // Only the first 64 rows of the type count, the same limit that fileformat_typetosuffix
    // applies, so a suffix accepted here is also one listed there.
    for (const format_row *r : *rows)
        if (n++ < FILEFORMAT_MAX_SUFFIXES && strcasecmp(r->suffix->s_name, suffix) == 0)
            return true;
    return false;
}

bool any_type_has_suffix(const uint32_t *types, long count, const char *suffix)
{
    for (long i = 0; types && i < count; ++i)
        if (type_has_suffix(types[i], suffix))
            return true;
    return false;
}

} // namespace

uint32_t format_row_type(const format_row *row)
{
    return row ? row->type : 0;
}

bool format_row_ambiguous(const format_row *row)
{
    return row && row->ambiguous;
}

// The caller's array needs room for FILEFORMAT_MAX_AMBIGUOUS entries. The given row is included:
// for ".pat" the built-in rows give zovb and TEXT, so 2.
long format_row_suffixtypes(const format_row *row, uint32_t *types)
{
    long n = 0;
    if (!row || !s_tables)
        return 0;
    for (const auto &r : s_tables->rows)
        if (n < FILEFORMAT_MAX_AMBIGUOUS && strcasecmp(r->suffix->s_name, row->suffix->s_name) == 0)
            types[n++] = r->type;
    return n;
}

extern "C" {

void fileformat_init(void)
{
    // fileformat_add calls back into this function. Because s_tables is set before the loop, those
    // nested calls return here instead of recursing.
    if (s_tables)
        return;
    s_tables = new format_tables;
    for (size_t i = 0; i < sizeof s_builtin / sizeof s_builtin[0]; ++i) {
        const builtin_row &b = s_builtin[i];
        fileformat_add(gensym(b.suffix), gensym(b.type), b.flags, gensym(b.description), gensym(b.kind));
    }
    fileformat_installbuiltinsniffers();
}

// Destroys the rows, so format_row pointers obtained earlier must not be used afterwards. With
// s_tables null again, a later registration builds new tables.
void fileformat_shutdown(void)
{
    delete s_tables;
    fileformat_freesniffers();
    s_tables = nullptr;
}

// A pair of suffix and type is stored once. Adding it again, in whatever case, replaces only the
// description; the first spelling and flags stay. The kind is still registered, so a known pair
// can gain further kinds.
void fileformat_add(t_symbol *suffix, t_symbol *type, t_atom_long flags, t_symbol *description, t_symbol *kind)
{
    if (!suffix || !type)
        return;
    fileformat_init();
    uint32_t code = 0;
    fileformat_symtofiletype(type, &code);
    if (!description)
        description = gensym("");
    // Creates an empty list for a new type. The reference stays good below because nothing else is
    // inserted into bytype before the row is pushed.
    std::vector<format_row *> &oftype = s_tables->bytype[code];
    format_row *same = nullptr;
    for (format_row *r : oftype)
        if (strcasecmp(r->suffix->s_name, suffix->s_name) == 0)
            same = r;
    if (same) {
        same->description = description;
    } else {
        s_tables->rows.push_back(std::make_unique<format_row>(format_row{suffix, code, flags, description, 0}));
        format_row *row = s_tables->rows.back().get();
        oftype.push_back(row);
        // Every row of a suffix is ambiguous once it has two: the rows that
        // came after the first were marked as they came.
        auto [first, inserted] = s_tables->firstbysuffix.emplace(lowered(suffix->s_name), row);
        if (!inserted) {
            first->second->ambiguous = 1;
            row->ambiguous = 1;
        }
    }
    if (kind && *kind->s_name)
        filekind_add(kind, suffix, type);
}

void fileformat_addmulti(t_symbol *suffix, t_symbol *type, t_atom_long flags, t_symbol *description, long count,
                         t_symbol **kinds)
{
    // The first kind goes along with the row itself; an empty symbol means no kind. The loop then
    // starts at 1, so it isn't added twice.
    fileformat_add(suffix, type, flags, description, count > 0 && kinds ? kinds[0] : gensym(""));
    for (long i = 1; kinds && i < count; ++i)
        if (kinds[i])
            filekind_add(kinds[i], suffix, type);
}

// suffix type [flags] [description [kinds...]]
void fileformat_message(long argc, const t_atom *argv)
{
    if (argc < 2 || atom_gettype(argv) != ATOM_SYMBOL || atom_gettype(argv + 1) != ATOM_SYMBOL)
        return;
    t_symbol *suffix = atom_getsym(argv), *type = atom_getsym(argv + 1);
    long i = 2;
    t_atom_long flags = 0;
    // Flags are optional: if the third atom is a symbol it is read as the description and flags
    // stay 0. The index moves on only when an atom is used.
    if (i < argc && (atom_gettype(argv + i) == ATOM_LONG || atom_gettype(argv + i) == ATOM_FLOAT))
        flags = atom_getlong(argv + i++);
    t_symbol *description = nullptr;
    if (i < argc && atom_gettype(argv + i) == ATOM_SYMBOL)
        description = atom_getsym(argv + i++);
    std::vector<t_symbol *> kinds;
    // Atoms that aren't symbols are skipped, so they leave no gaps in the list of kinds.
    for (; i < argc; ++i)
        if (atom_gettype(argv + i) == ATOM_SYMBOL)
            kinds.push_back(atom_getsym(argv + i));
    fileformat_addmulti(suffix, type, flags, description, static_cast<long>(kinds.size()), kinds.data());
}

void fileformat_printlist(void)
{
    if (!s_tables)
        return;
    for (const auto &r : s_tables->rows) {
        char type[5];
        fileformat_typetostring(r->type, type);
        post("%s -> %s, flags %ld, ambiguous %d", r->suffix->s_name, type, static_cast<long>(r->flags),
             static_cast<int>(r->ambiguous));
    }
}

void fileformat_cstrtofiletype(const char *text, uint32_t *type)
{
    if (!type)
        return;
    // Short texts are padded with blanks: "abc" becomes 0x61626320, and a null or empty text
    // becomes 0x20202020. Characters after the fourth are ignored.
    char c[4] = {' ', ' ', ' ', ' '};
    for (int i = 0; text && i < 4 && text[i]; ++i)
        c[i] = text[i];
    *type = static_cast<uint32_t>(static_cast<unsigned char>(c[0])) << 24 |
            static_cast<uint32_t>(static_cast<unsigned char>(c[1])) << 16 |
            static_cast<uint32_t>(static_cast<unsigned char>(c[2])) << 8 | static_cast<unsigned char>(c[3]);
}

void fileformat_symtofiletype(t_symbol *s, uint32_t *type)
{
    fileformat_cstrtofiletype(s ? s->s_name : "", type);
}

void fileformat_typetostring(uint32_t type, char *buffer)
{
    for (int i = 0; i < 4; ++i)
        buffer[i] = static_cast<char>((type >> (24 - 8 * i)) & 0xff);
    buffer[4] = 0;
}

t_symbol *fileformat_filetypetosym(uint32_t type, t_symbol **out)
{
    char text[5];
    fileformat_typetostring(type, text);
    // Removes the blanks that padding added, so 0x61626320 gives "abc" again. The first character
    // is never cut, which leaves one blank for a type of four blanks.
    for (int i = 3; i > 0 && text[i] == ' '; --i)
        text[i] = 0;
    t_symbol *s = gensym(text);
    if (out)
        *out = s;
    return s;
}

// Returns the offset of the last dot, or -1 without a suffix: "a.tar.gz" gives 5 and ".gz". The
// suffix buffer needs FILEFORMAT_SUFFIX_SIZE bytes and is emptied first, so it is readable after
// -1 too.
long fileformat_suffix(const char *name, char *suffix)
{
    if (suffix)
        suffix[0] = 0;
    const char *dot = name ? std::strrchr(name, '.') : nullptr;
    // As in fileformat_divide, a leading dot starts no suffix: ".txt" is a
    // hidden file's whole name, and stripping it would leave nothing.
    if (!dot || dot == name)
        return -1;
    if (suffix)
        strncpy_zero(suffix, dot, FILEFORMAT_SUFFIX_SIZE);
    return static_cast<long>(dot - name);
}

// Splits "patch.pat" into "patch" and ".pat". The base isn't limited in length, so its buffer must
// be as large as the name with its final zero, which is what a name without a suffix needs.
void fileformat_divide(const char *name, char *suffix, char *base)
{
    if (suffix)
        suffix[0] = 0;
    if (base)
        base[0] = 0;
    if (!name)
        return;
    const char *dot = std::strrchr(name, '.');
    if (!dot || dot == name) {
        if (base)
            std::strcpy(base, name);
        return;
    }
    if (suffix)
        strncpy_zero(suffix, dot, FILEFORMAT_SUFFIX_SIZE);
    if (base) {
        std::memcpy(base, name, static_cast<size_t>(dot - name));
        base[dot - name] = 0;
    }
}

const format_row *fileformat_typelist_findtype(const char *name, t_symbol **suffix)
{
    char buf[FILEFORMAT_SUFFIX_SIZE];
    if (suffix)
        *suffix = nullptr;
    if (fileformat_suffix(name, buf) < 0)
        return nullptr;
    lower(buf);
    // The suffix is handed out before the lookup, so callers get it even when it has no row.
    if (suffix)
        *suffix = gensym(buf);
    return row_of_suffix(buf);
}

long fileformat_type(const char *name, uint32_t *type)
{
    const format_row *r = fileformat_typelist_findtype(name, nullptr);
    if (!r)
        return 0;
    if (type)
        *type = r->type;
    return 1;
}

uint32_t fileformat_suffixtotype(t_symbol *suffix)
{
    const format_row *r = suffix ? row_of_suffix(suffix->s_name) : nullptr;
    // 0 stands for an unregistered suffix, so callers can't tell it from a row whose type is 0.
    return r ? r->type : 0;
}

t_symbol *fileformat_suffixtodesc(t_symbol *suffix)
{
    const format_row *r = suffix ? row_of_suffix(suffix->s_name) : nullptr;
    return r ? r->description : nullptr;
}

long fileformat_subok(t_symbol *suffix)
{
    const format_row *r = suffix ? row_of_suffix(suffix->s_name) : nullptr;
    return r && !(r->flags & kNoSubstitution) ? 1 : 0;
}

long fileformat_typetosuffix_description(uint32_t type, t_symbol **suffixes, t_symbol **descriptions, long *count)
{
    long n = 0;
    // Either array may be null; the count is the same, which lets a caller ask for the number
    // alone.
    if (const auto *rows = rows_of_type(type)) {
        for (const format_row *r : *rows) {
            if (n >= FILEFORMAT_MAX_SUFFIXES)
                break;
            if (suffixes)
                suffixes[n] = r->suffix;
            if (descriptions)
                descriptions[n] = r->description;
            ++n;
        }
    }
    if (count)
        *count = n;
    return n;
}

long fileformat_typetosuffix(uint32_t type, t_symbol **suffixes, long *count)
{
    return fileformat_typetosuffix_description(type, suffixes, nullptr, count);
}

t_symbol *fileformat_typetofirstsuffix(uint32_t type, t_symbol **out)
{
    const auto *rows = rows_of_type(type);
    // Gives the empty symbol rather than null for an unknown type, so the result can be used as
    // text directly.
    t_symbol *s = rows && !rows->empty() ? rows->front()->suffix : gensym("");
    if (out)
        *out = s;
    return s;
}

long fileformat_suffixcouldmap(const char *name, uint32_t type)
{
    if (!s_tables)
        return 0;
    char buf[FILEFORMAT_SUFFIX_SIZE];
    // A name without a suffix rules out no type, so the answer is yes; a suffix must belong to one
    // of the type's rows.
    if (fileformat_suffix(name, buf) < 0)
        return 1;
    lower(buf);
    return type_has_suffix(type, buf) ? 1 : 0;
}

// Widens ".xml" to the last two suffixes: "song.foo.xml" gives ".foo.xml". With only one dot, as
// in "song.xml", it returns 0 and leaves suffix unchanged. The caller must have filled suffix
// already, in a buffer of at least FILEFORMAT_SUFFIX_SIZE bytes.
long fileformat_isxml_doublesuffix(const char *name, char *suffix)
{
    if (!name || !suffix || strcasecmp(suffix, ".xml") != 0)
        return 0;
    char text[512];
    std::snprintf(text, sizeof text, "%s", name);
    char *last = std::strrchr(text, '.');
    if (!last)
        return 0;
    *last = 0;
    // With the last dot replaced by a zero, this search finds the one before it. The dot is put
    // back so that the copy covers both parts.
    char *earlier = std::strrchr(text, '.');
    if (!earlier)
        return 0;
    *last = '.';
    std::snprintf(suffix, FILEFORMAT_SUFFIX_SIZE, "%s", earlier);
    return 1;
}

void fileformat_typesuffix(const char *name, char *buffer, const uint32_t *types, long count)
{
    if (fileformat_suffix(name, buffer) < 0)
        return;
    // The double suffix is tried first. If the types don't have it, the result falls back to
    // ".xml", without checking that against the types, or to empty for other names.
    bool xml = fileformat_isxml_doublesuffix(name, buffer);
    lower(buffer);
    if (any_type_has_suffix(types, count, buffer))
        return;
    std::strcpy(buffer, xml ? ".xml" : "");
}

void fileformat_stripsuffixnosub(char *name, const uint32_t *types, long count, long force)
{
    if (!name)
        return;
    char suffix[FILEFORMAT_SUFFIX_SIZE];
    fileformat_typesuffix(name, suffix, types, count);
    if (!suffix[0])
        return;
    const format_row *r = row_of_suffix(suffix);
    if (r && (r->flags & kNoSubstitution) && !force)
        return;
    // Catches the ".xml" fallback of fileformat_typesuffix: "a.foo.xml" keeps its ending unless
    // one of the given types really has ".xml".
    if (count > 0 && !any_type_has_suffix(types, count, suffix))
        return;
    size_t n = std::strlen(name), s = std::strlen(suffix);
    if (s <= n)
        name[n - s] = 0;
}

void fileformat_stripsuffix(char *name, const uint32_t *types, long count)
{
    // With force 0, "intro.help" keeps its suffix even when its type is listed, because the first
    // ".help" row forbids substitution.
    fileformat_stripsuffixnosub(name, types, count, 0);
}

long fileformat_filetype(const char *name, short path, uint32_t *type, const uint32_t *types, long count, long sniff)
{
    return fileformat_filetype_foldertest(name, path, type, types, count, sniff, 1);
}

// Returns 1 when the question is settled, which doesn't always mean a known type: without
// sniffing, an unregistered suffix gives 1 with type 0. A name with neither suffix nor sniffing
// gives 0 and leaves type untouched.
long fileformat_filetype_foldertest(const char *name, short path, uint32_t *type, const uint32_t *types, long count,
                                    long sniff, long foldertest)
{
    if (!s_tables || !name)
        return 0;
    // Sized for fileformat_ispkg, which may write up to 256 bytes here, more than the other suffix
    // functions need.
    char suffix[256] = "";
    uint32_t stored = 0;
    bool have_suffix = false;
    if (foldertest) {
        // The package test must come before the folder test, since a bundle is a folder too and
        // would otherwise be typed as FILETYPE_FOLDER. Sniffing is turned off because a folder has
        // no data of its own to read.
        if (fileformat_ispkg(name, path, suffix, &stored)) {
            sniff = 0;
            have_suffix = true;
            if (!suffix[0])
                std::strcpy(suffix, ".");
        } else if (path_namesfolder(path, name, 0)) {
            if (type)
                *type = FILETYPE_FOLDER;
            return 1;
        }
    }
    if (!have_suffix)
        have_suffix = fileformat_suffix(name, suffix) >= 0;
    if (have_suffix) {
        fileformat_isxml_doublesuffix(name, suffix);
        lower(suffix);
        if (const format_row *r = row_of_suffix(suffix)) {
            // Only an ambiguous suffix is worth opening the file for. If sniffing succeeds, the
            // type it found stands; otherwise the first row's type is used.
            if (!(sniff && r->ambiguous && fileformat_sniffambiguous(name, path, r, type)) && type)
                *type = r->type;
            return 1;
        }
        if (!sniff) {
            if (type)
                *type = stored;
            return 1;
        }
    }
    if (!sniff)
        return 0;
    // Reached only with sniffing on, for names that have no suffix or one without a row.
    return fileformat_sniff(name, path, type, types, count);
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
    // stat follows links, so a link to a folder can be a package. A plain file named "x.app" stops
    // here, before its suffix is looked at.
    if (stat(item.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return 0;
    char ext[FILEFORMAT_SUFFIX_SIZE];
    fileformat_suffix(name, ext);
    bool package = false;
    for (const char *p : s_package_suffixes)
        package = package || strcasecmp(p, ext) == 0;
    if (!package)
        return 0;
    if (suffix)
        std::snprintf(suffix, 256, "%s", ext);
    // The type comes from the table, so it stays 0 when the suffix has no row, although the item
    // is still reported as a package.
    if (type)
        *type = fileformat_suffixtotype(gensym(ext));
    return 1;
}

// The reference decides whether this is a package; the suffix only supplies the extension and, if
// needed, the type.
long fileformat_ispackage(t_fileref *ref, t_string *extension, uint32_t *type)
{
    if (!ref || !fileref_ispackage(ref))
        return 0;
    char name[MAX_PATH_CHARS] = "";
    fileref_getname(ref, name);
    char ext[FILEFORMAT_SUFFIX_SIZE] = "";
    fileformat_suffix(name, ext);
    // Steps over the dot, so "Tool.app" gives "app". The test keeps an empty suffix from being
    // read past its end.
    if (extension)
        string_replace(extension, ext[0] ? ext + 1 : "");
    // A type already stored in the reference wins; the suffix is looked up only when that type is
    // 0.
    if (type)
        *type = ref->fr_type ? ref->fr_type : fileformat_suffixtotype(gensym(ext));
    return 1;
}

}
