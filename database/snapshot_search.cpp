/*
 * Walks the snapshot folder, turns each snapshot file into a tag dictionary and then into JSON
 * text, and tests that text against the query's patterns. patterns_of gathers the patterns once
 * before the walk; json_of and matches then run for each file that could be read and tagged. Files
 * that pass are collected as small dictionaries and handed over together at the end. Nothing is
 * kept between calls, so each search reads the files again.
 */
#include "database/snapshot_search.h"

#include "parameters/snapshot/snapshot_file.h"
#include "zov/atom.h"
#include "zov/dictionary_text.h"
#include "zov/json.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Packed with the first letter in the high byte: 'z', 'v', '@', 's' give 0x7A764073.
constexpr uint32_t k_snapshot_type = (uint32_t('z') << 24) | (uint32_t('v') << 16) | (uint32_t('@') << 8) | 's';

// A pattern with '%' at an end matches anything there; without, the text
// must begin or end with it.
bool matches(const std::string &text, std::string pattern)
{
    bool any_start = !pattern.empty() && pattern.front() == '%';
    // The size test keeps a lone "%" from being stripped twice: it counts as a wildcard at the
    // start, leaves an empty pattern and so matches any text.
    bool any_end = pattern.size() > 1 && pattern.back() == '%';
    if (any_start)
        pattern.erase(0, 1);
    if (any_end)
        pattern.pop_back();
    if (any_start && any_end)
        return text.find(pattern) != std::string::npos;
    if (any_start)
        return text.size() >= pattern.size() && text.compare(text.size() - pattern.size(), pattern.size(), pattern) == 0;
    if (any_end)
        return text.compare(0, pattern.size(), pattern) == 0;
    return text == pattern;
}

std::string json_of(t_dictionary *d)
{
    t_jsonwriter *w = jsonwriter_new();
    t_handle text = nullptr;
    std::string out;
    // The text is copied out before the writer is freed; if either step fails, the string stays
    // empty.
    if (jsonwriter_writedictionary(w, d) == ERR_NONE && jsonwriter_getoutput(w, &text) == ERR_NONE && text)
        out = *text;
    object_free(w);
    return out;
}

std::vector<std::string> patterns_of(t_dictionary *query)
{
    std::vector<std::string> out;
    long n = 0;
    t_atom *av = nullptr;
    // Atoms that are not symbols are skipped. A null query, or one without "_meta", gives no
    // patterns, and then every tagged file passes.
    if (query && dictionary_getatoms(query, gensym("_meta"), &n, &av) == ERR_NONE)
        for (long i = 0; i < n; ++i)
            if (atom_gettype(av + i) == ATOM_SYMBOL)
                out.push_back(atom_getsym(av + i)->s_name);
    return out;
}

}

extern "C" {

long snapshotdb_search(t_dictionary *query, t_dictionary *result)
{
    if (!result)
        return 0;
    std::vector<std::string> patterns = patterns_of(query);
    t_symbol *folder = snapshot_snapshotfolder();
    short path = 0;
    char leaf[2048] = "";
    std::vector<t_atom> results;
    if (*folder->s_name && path_frompathname(folder->s_name, &path, leaf) == 0) {
        if (*leaf)
            path_getpath(path, leaf, &path);
        t_folderstate *state = path_openfolder(path);
        char name[2048];
        uint32_t type = 0;
        while (state && path_foldernextfile(state, &type, name, 0)) {
            size_t len = strlen(name);
            // Type or name alone is enough. The length test keeps name + len - 8 inside the
            // buffer: "a.zovsnap" has 9 characters and is compared from index 1.
            if (type != k_snapshot_type && (len < 8 || strcmp(name + len - 8, ".zovsnap") != 0))
                continue;
            t_dictionary *d = nullptr;
            if (dictionary_read(name, path, &d) != ERR_NONE || !d)
                continue;
            t_dictionary *tag = nullptr;
            snapshotlist_createmetatag(d, &tag, name, path, -1);
            object_free(d);
            if (!tag)
                continue;
            std::string meta = json_of(tag);
            object_free(tag);
            bool all = true;
            for (const std::string &p : patterns)
                all = all && matches(meta, p);
            if (!all)
                continue;
            t_dictionary *one = dictionary_new();
            dictionary_appendstring(one, gensym("_meta"), meta.c_str());
            dictionary_appendsym(one, gensym("_filename"), gensym(name));
            dictionary_appendsym(one, gensym("_path"), folder);
            t_atom a;
            atom_setobj(&a, one);
            results.push_back(a);
        }
        if (state)
            path_closefolder(state);
    }
    // Reached with a count of 0 when the folder is unset or does not resolve.
    dictionary_appendatoms(result, gensym("results"), static_cast<long>(results.size()), results.data());
    return 0;
}

}
