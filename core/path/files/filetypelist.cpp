// Lists of wanted types and suffixes, as open and save dialogs and the
// searches take them.
#include "core/path/files/fileformat.h"

#include "zov/atom.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstring>

namespace {

// Builds lists whose entries are either a type code or a suffix, converts them to and from
// separate arrays, and matches files against them. A leading dot decides which an entry is: ".png"
// is a suffix, "PNG" a type. Lists hold at most FILETYPELIST_MAX entries, and the functions that
// add to one keep to that limit. Lists and records come from sysmem and pass to the caller, while
// suffix symbols are only referred to. In matching, an empty or null list sets no restriction to
// particular entries.
bool is_suffix_text(const char *s)
{
    return s && s[0] == '.';
}

t_filetypelist *new_list()
{
    return static_cast<t_filetypelist *>(sysmem_newptrclear(sizeof(t_filetypelist)));
}

} // namespace

extern "C" {

t_filetypelist *filetypelist_from_types(const uint32_t *types, long n)
{
    t_filetypelist *list = new_list();
    if (!list)
        return nullptr;
    // Types beyond the maximum are dropped, and a null array gives an empty list.
    for (long i = 0; types && i < n && i < FILETYPELIST_MAX; ++i) {
        list->ftl_entries[i].ft_kind = FILETYPE_KIND_TYPE;
        list->ftl_entries[i].ft_u.ft_type = types[i];
        list->ftl_count = i + 1;
    }
    return list;
}

long filetypelist_from_types_and_suffixes(const t_types_and_suffixes *record, t_filetypelist **out)
{
    // Too many entries are refused as a whole, not cut, which is why the suffix loop below needs
    // no bound of its own.
    if (!record || !out || record->ts_numtypes + record->ts_numsuffixes > FILETYPELIST_MAX)
        return 0;
    t_filetypelist *list = filetypelist_from_types(record->ts_types, static_cast<long>(record->ts_numtypes));
    if (!list)
        return 0;
    for (int64_t i = 0; i < record->ts_numsuffixes; ++i) {
        // Suffixes follow the types, since the count already stands after the last type.
        t_filetype &e = list->ftl_entries[list->ftl_count++];
        e.ft_kind = FILETYPE_KIND_SUFFIX;
        e.ft_u.ft_suffix = record->ts_suffixes[i];
    }
    *out = list;
    return 1;
}

// Overwrites both pointers without freeing them, so the record must not hold arrays yet. Failure
// is not reported; the caller has to check the pointers. At least one slot is requested when n is
// 0 or less.
void types_and_suffixes_setup(t_types_and_suffixes *record, long n)
{
    if (!record)
        return;
    record->ts_types = static_cast<uint32_t *>(sysmem_newptrclear(sizeof(uint32_t) * (n > 0 ? n : 1)));
    record->ts_suffixes = static_cast<t_symbol **>(sysmem_newptrclear(sizeof(t_symbol *) * (n > 0 ? n : 1)));
    record->ts_numtypes = 0;
    record->ts_numsuffixes = 0;
}

void types_and_suffixes_cleanup(t_types_and_suffixes *record)
{
    if (!record)
        return;
    sysmem_freeptr(record->ts_types);
    sysmem_freeptr(record->ts_suffixes);
    *record = t_types_and_suffixes{};
}

// For records that were allocated themselves, as by filetypelist_to_types_and_suffixes. One that
// lives inside something else takes types_and_suffixes_cleanup instead.
void types_and_suffixes_free(t_types_and_suffixes *record)
{
    types_and_suffixes_cleanup(record);
    sysmem_freeptr(record);
}

long filetypelist_to_types_and_suffixes(const t_filetypelist *list, t_types_and_suffixes **out)
{
    if (!out)
        return 0;
    auto *r = static_cast<t_types_and_suffixes *>(sysmem_newptrclear(sizeof(t_types_and_suffixes)));
    if (!r)
        return 0;
    long types = 0, suffixes = 0;
    // Any kind other than suffix counts as a type, here and in the copying loop. The two must
    // agree or an array could be overrun.
    for (int64_t i = 0; list && i < list->ftl_count; ++i)
        (list->ftl_entries[i].ft_kind == FILETYPE_KIND_SUFFIX ? suffixes : types)++;
    // Both arrays get the larger count: 3 types and 1 suffix give two arrays of 3 slots.
    types_and_suffixes_setup(r, types > suffixes ? types : suffixes);
    if (!r->ts_types || !r->ts_suffixes) {
        types_and_suffixes_free(r);
        return 0;
    }
    for (int64_t i = 0; list && i < list->ftl_count; ++i) {
        const t_filetype &e = list->ftl_entries[i];
        if (e.ft_kind == FILETYPE_KIND_SUFFIX)
            r->ts_suffixes[r->ts_numsuffixes++] = e.ft_u.ft_suffix;
        else
            r->ts_types[r->ts_numtypes++] = e.ft_u.ft_type;
    }
    *out = r;
    return 1;
}

long filetype_setsym(t_filetype *entry, t_symbol *s)
{
    if (!entry || !s)
        return 0;
    if (is_suffix_text(s->s_name)) {
        entry->ft_kind = FILETYPE_KIND_SUFFIX;
        entry->ft_u.ft_suffix = s;
    } else {
        entry->ft_kind = FILETYPE_KIND_TYPE;
        fileformat_cstrtofiletype(s->s_name, &entry->ft_u.ft_type);
    }
    return 1;
}

long filetypelist_addtypes(t_filetypelist *list, long argc, const t_atom *argv, long reset)
{
    if (!list)
        return 0;
    if (reset)
        list->ftl_count = 0;
    // Each atom adds at most one entry, so holding the index below the free room keeps the count
    // within the maximum.
    long room = FILETYPELIST_MAX - static_cast<long>(list->ftl_count);
    long all = 1;
    for (long i = 0; argv && i < argc && i < room; ++i) {
        if (atom_gettype(argv + i) != ATOM_SYMBOL) {
            // An atom that is not a symbol is skipped and turns the result to 0, but the ones
            // after it are still added.
            all = 0;
            continue;
        }
        filetype_setsym(&list->ftl_entries[list->ftl_count++], atom_getsym(argv + i));
    }
    return all;
}

t_symbol *filetype_getsym(const t_filetype *entry)
{
    if (!entry)
        return nullptr;
    if (entry->ft_kind == FILETYPE_KIND_SUFFIX)
        return entry->ft_u.ft_suffix;
    if (entry->ft_kind == FILETYPE_KIND_TYPE)
        return fileformat_filetypetosym(entry->ft_u.ft_type, nullptr);
    return nullptr;
}

t_symbol *filetypelist_gettypesym(const t_filetypelist *list, long index)
{
    if (!list || index < 0 || index >= list->ftl_count)
        return nullptr;
    return filetype_getsym(&list->ftl_entries[index]);
}

long filetypelist_gettypes(const t_filetypelist *list, long n, t_atom *out)
{
    long all = 1;
    for (long i = 0; list && i < list->ftl_count && i < n; ++i) {
        t_symbol *s = filetype_getsym(&list->ftl_entries[i]);
        if (!s)
            all = 0;
        // The placeholder keeps output position i in line with entry i. With a null output the
        // call only tests whether each entry it visits has a symbol.
        if (out)
            atom_setsym(out + i, s ? s : gensym("????"));
    }
    return all;
}

long filetypelist_file_matches(const t_filetypelist *list, const char *name, uint32_t type, long *index)
{
    if (index)
        *index = -1;
    // With nothing listed any file matches, and index stays -1 because no entry was responsible.
    if (!list || list->ftl_count == 0)
        return 1;
    char suffix[FILEFORMAT_SUFFIX_SIZE] = "";
    fileformat_suffix(name, suffix);
    for (int64_t i = 0; i < list->ftl_count; ++i) {
        const t_filetype &e = list->ftl_entries[i];
        // Suffixes are compared as text, since the file's suffix is in a plain buffer, and case
        // counts. A type of 0 means unknown and matches no entry.
        bool match = e.ft_kind == FILETYPE_KIND_SUFFIX
                         ? suffix[0] && e.ft_u.ft_suffix && std::strcmp(e.ft_u.ft_suffix->s_name, suffix) == 0
                         : e.ft_kind == FILETYPE_KIND_TYPE && type && e.ft_u.ft_type == type;
        if (match) {
            if (index)
                *index = static_cast<long>(i);
            return 1;
        }
    }
    return 0;
}

// Judges by the name alone, without a type from the caller. With an empty list it accepts a name
// whose suffix was found, and describes it by type if a format row exists, else by suffix.
long fileformat_filetypelist_containsfiletype(const char *name, t_filetype *entry, const t_filetypelist *list)
{
    t_symbol *suffix = nullptr;
    const format_row *row = fileformat_typelist_findtype(name, &suffix);
    if (!list || list->ftl_count == 0) {
        if (!suffix)
            return 0;
        if (entry) {
            if (row) {
                entry->ft_kind = FILETYPE_KIND_TYPE;
                entry->ft_u.ft_type = format_row_type(row);
            } else {
                entry->ft_kind = FILETYPE_KIND_SUFFIX;
                entry->ft_u.ft_suffix = suffix;
            }
        }
        return 1;
    }
    for (int64_t i = 0; i < list->ftl_count; ++i) {
        const t_filetype &e = list->ftl_entries[i];
        // Here both suffixes are symbols, so comparing the pointers is enough.
        bool match = e.ft_kind == FILETYPE_KIND_TYPE ? row && e.ft_u.ft_type == format_row_type(row)
                                                     : e.ft_kind == FILETYPE_KIND_SUFFIX && suffix &&
                                                           e.ft_u.ft_suffix == suffix;
        if (match) {
            if (entry)
                *entry = e;
            return 1;
        }
    }
    return 0;
}

}

// The build stops here if a change to the kind field or the union alters the size of an entry.
static_assert(sizeof(t_filetype) == 16, "a type-list entry is 16 bytes");
