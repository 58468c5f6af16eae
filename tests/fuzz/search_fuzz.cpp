// libFuzzer target for the browser search language (built by
// tests/fuzz/build.sh search). Any text is read into terms, optimised and
// parsed: the statement must prepare in SQLite with as many markers as
// bound values, or the parse answers -1.
#include "browsers/search/search_query.h"

#include "zov/dictionary.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/zstring.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <string>

// The application's services the conditions ask, answered as a program
// without recent files, factory repository or collections answers them.
extern "C" void recent_getlist(t_symbol *, long *count, t_atom **atoms)
{
    *count = 0;
    *atoms = nullptr;
}
extern "C" const char *zovdb_orvrepos(void)
{
    return nullptr;
}
bool unibrowser_search_collection_contents_to_string(const std::string &, t_unibrowser_queryinfo &, search_sql &)
{
    return false;
}

namespace {

sqlite3 *database()
{
    static sqlite3 *db = [] {
        sqlite3 *d = nullptr;
        sqlite3_open(":memory:", &d);
        sqlite3_exec(d,
                     "CREATE TABLE _things (_filename TEXT, _name TEXT, _kind TEXT, _tags TEXT, _desc TEXT, "
                     "_path TEXT, _package TEXT, _modified TEXT, _filtertext TEXT, _added TEXT);"
                     "CREATE TABLE _environment (_key TEXT, _value TEXT);",
                     nullptr, nullptr, nullptr);
        return d;
    }();
    return db;
}

}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    linklist *tokens = unibrowser_search_searchstring_to_tokenlist(text.c_str());
    t_string *display = string_new("");
    t_dictionary *elements = dictionary_new();
    unibrowser_search_optimize(tokens, display, elements, nullptr);
    t_unibrowser_queryinfo info;
    info.tokens = tokens;
    info.prefix = "SELECT _filename FROM _things WHERE ";
    if (unibrowser_search_parse(&info, nullptr) == 0) {
        sqlite3_stmt *st = nullptr;
        const std::string sql = info.querystring();
        if (sqlite3_prepare_v2(database(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            std::abort();
        if (sqlite3_bind_parameter_count(st) != static_cast<int>(info.parameters.size()))
            std::abort();
        sqlite3_finalize(st);
    }
    object_free(elements);
    object_free(display);
    object_free(tokens);
    return 0;
}
