// The database form of the menus' folder listing: the files the index holds
// for a folder, in name order, without reading the folder itself.
#include "database/index/zovdb_crawl.h"

#include "app/interface/jmenu_records.h"
#include "core/path/files/fileformat.h"
#include "zov/db.h"
#include "zov/external.h"
#include "zov/fileformat.h"
#include "zov/hashtab.h"
#include "zov/jmenu.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/zstring.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The four-character code a _type text spells, short texts padded with spaces.
uint32_t type_of_text(const char *text)
{
    uint32_t type = 0;
    // Once ended is true it stays true, so nothing past the terminator is read: "ab" gives
    // 0x61622020, and a null text gives 0x20202020.
    bool ended = !text;
    for (int i = 0; i < 4; ++i) {
        ended = ended || !text[i];
        type = (type << 8) | (ended ? ' ' : static_cast<unsigned char>(text[i]));
    }
    return type;
}

}

extern "C" {

// Builds one bound query from the folder and either a type list or the filter's condition, then
// adds a menu item per row. typeflags wins: with it set, the filter isn't called. A path that
// names no folder, an empty type list or a failed query leaves the menu as it was.
void zovdb_enumerate_path(t_jmenu *menu, t_jcommand *command, short path, long flags, t_zovdb_enumfilter filter,
                          long typeflags, t_hashtab *table)
{
    std::string folder;
    if (!zovdb_conformed_folder(path, folder))
        return;
    std::string sql = "SELECT DISTINCT _filename, _type FROM _things WHERE _status = '' AND _path = ?";
    std::vector<std::string> values{folder};
    uint32_t types[TYPELIST_MAXTYPES];
    short numtypes = 0;
    if (typeflags) {
        typelist_make(types, typeflags, &numtypes);
        if (numtypes <= 0)
            return;
        sql += " AND _type IN (";
        for (short i = 0; i < numtypes; ++i) {
            char text[8];
            fileformat_typetostring(types[i], text);
            values.emplace_back(text);
            // One placeholder goes in per value pushed: two types give "IN (?, ?)" and three
            // values in total, the folder being the first.
            sql += i ? ", ?" : "?";
        }
        sql += ")";
    } else if (filter) {
        if (t_string *extra = filter(0, path)) {
            // The condition joins the statement as SQL text and brings no value along, so it can't
            // hold placeholders of its own.
            if (const char *condition = string_getptr(extra); condition && condition[0])
                sql += std::string(" AND (") + condition + ")";
            object_free(extra);
        }
    }
    sql += " ORDER BY _filename";
    // These pointers lead into values, which must not change from here until the query has run.
    std::vector<const char *> bound;
    for (const std::string &v : values)
        bound.push_back(v.c_str());
    t_db_result *rows = nullptr;
    if (zovdb_query_bound(&rows, sql.c_str(), static_cast<long>(bound.size()), bound.data()) != 0 || !rows)
        return;
    for (long i = 0, n = db_result_numrecords(rows); i < n; ++i) {
        const char *file = db_result_string(rows, i, 0);
        if (!file)
            continue;
        char text[MAX_PATH_CHARS + 4];
        jmenu_cuttext(file, text, 511);
        if (flags & 0x2)
            fileformat_stripsuffix(text, types, numtypes);
        if (flags & 0x4)
            std::strcat(text, "...");
        const t_atom_long id = jmenu_addenum(menu, command, gensym(text));
        // The key is the item's id cast to a symbol pointer, not a real symbol. The record gets
        // the row's full file name, as the item's text may be cut, stripped or dotted.
        if (table && id)
            hashtab_store(table, reinterpret_cast<t_symbol *>(static_cast<intptr_t>(id)),
                          jenum_new(type_of_text(db_result_string(rows, i, 1)), file, path, 0));
    }
    object_free(rows);
}

}
