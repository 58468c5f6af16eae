// The objects category's base pass over 5,000 object rows in 40 packages,
// through the query model (the owner's statements, its rows and its tag
// names), against running the same statements with sqlite3 directly and
// splitting the tags with plain string code. Each side is its own callgrind
// dump:
//   valgrind --tool=callgrind --instr-atstart=no bench/category_owners_bench
// and their totals compare (the ratio holds at most 1.5).
#include "app/interfaces/interfaces.h"
#include "bench_timing.h"
#include "browsers/categories/browsermodel.h"
#include "browsers/categories/objects_categoryowner.h"
#include "core/object/messages/dispatch.h"
#include "core/sched/timing/sched_poll.h"
#include "database/index/zovdb.h"
#include "database/index/zovdb_things.h"
#include "platform/sqlite/sqlite_engine.h"
#include "zov/db.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/sched.h"
#include "zov/symbol.h"

#include <sqlite3.h>
#include <valgrind/callgrind.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 20;
// The outer parentheses keep the OR inside when this is joined to other terms with AND; without
// them, rows of the second kind would escape the status and package conditions.
constexpr const char *kObjectRows =
    "( ( _kind = 'object' AND ( _type IS NULL OR _type = 'iLaX' ) ) OR _kind = 'fakeobject')";

// Holds a different figure after each phase: the number of atoms under "tabs" after the owner's,
// the sum of distinct tags per package after the direct one. main copies the first before it is
// overwritten.
size_t s_tags = 0;

void serve_until_ready()
{
    while (zovdb_update_running() || !gensym("###ZOV_DB_READY###")->s_thing) {
        sched_dequeue();
        sysqelem_dequeue();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void fill_index()
{
    // Each of the 40 packages gets 125 rows. Row 45 belongs to pkg5 and has the tags "pkg5 Lists,
    // Math 3,timing 1". The uneven spacing after the commas and the package name at the front give
    // the tag splitting something to do. As 40 shares no factor with 7 or 11, every package meets
    // all 7 Math and all 11 timing tags.
    zovdb_query_direct(nullptr,
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                       "INSERT INTO _things (_filename, _name, _kind, _status, _tags, _path, _package) SELECT "
                       "'obj' || i, 'obj' || i, 'object', '', 'pkg' || (i % 40) || ' Lists, Math ' || (i % 7) || "
                       "',timing ' || (i % 11), '/ext', 'pkg' || (i % 40) FROM n");
    zovdb_transaction_flush();
}

// The base query is repeated kRuns times, while the tab dictionary is asked for once at the end,
// so its cost counts once in the dump. tabs starts null and is tested before use, in case the
// owner hands nothing back; a dictionary that does come back is freed here.
__attribute__((noinline)) void run_owner(t_object *model, t_object *owner)
{
    for (int i = 0; i < kRuns; ++i)
        object_method(model, gensym("basequery"), owner);
    t_dictionary *tabs = nullptr;
    object_method(owner, gensym("filtertab"), &tabs);
    long ac = 0;
    t_atom *av = nullptr;
    if (tabs && dictionary_getatoms(tabs, gensym("tabs"), &ac, &av) == ERR_NONE)
        s_tags = static_cast<size_t>(ac);
    if (tabs)
        object_free(tabs);
}

// Returns the first column of every row as text, with NULL as empty text. A null value means the
// statement has no parameter to bind, and a statement that fails to prepare gives an empty list.
std::vector<std::string> column(sqlite3 *db, const std::string &sql, const char *value)
{
    std::vector<std::string> out;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        return out;
    if (value)
        sqlite3_bind_text(st, 1, value, -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const unsigned char *t = sqlite3_column_text(st, 0);
        out.emplace_back(t ? reinterpret_cast<const char *>(t) : "");
    }
    sqlite3_finalize(st);
    return out;
}

__attribute__((noinline)) void run_direct(sqlite3 *db)
{
    const std::string packages =
        std::string("SELECT DISTINCT _package FROM _things WHERE _status = '' AND ( ") + kObjectRows +
        ") GROUP BY LOWER(_package)";
    const std::string tags =
        std::string("SELECT _tags FROM _things WHERE _status = '' AND ") + kObjectRows + " AND _package = ?";
    for (int i = 0; i < kRuns; ++i) {
        size_t count = 0;
        // One query lists the packages, then one query per package fetches its tag texts, so a run
        // over 40 packages prepares 41 statements.
        for (const std::string &package : column(db, packages, nullptr)) {
            std::set<std::string> names;
            for (const std::string &text : column(db, tags, package.c_str())) {
                size_t at = 0;
                // The last piece sets at to size + 1, which ends the loop. For "pkg5 Lists, Math
                // 5,timing 5", 27 characters long, the pieces start at 0, 12 and 19, and at then
                // becomes 28. The <= lets an empty text through once, and its empty piece is
                // dropped below.
                while (at <= text.size()) {
                    const size_t comma = text.find(',', at);
                    std::string tag = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
                    at = comma == std::string::npos ? text.size() + 1 : comma + 1;
                    while (at < text.size() && text[at] == ' ')
                        ++at;
                    // Takes a leading package name and the spaces after it off the tag: "pkg5
                    // Lists" becomes "Lists". If nothing follows the name, the search gives npos,
                    // min limits it to the tag's length and the whole tag is erased, to be skipped
                    // by the empty test.
                    if (!tag.compare(0, package.size(), package))
                        tag.erase(0, std::min(tag.find_first_not_of(' ', package.size()), tag.size()));
                    if (tag.empty())
                        continue;
                    // The cast matters because toupper is undefined for negative char values.
                    // Capitalising comes before the insert, so "timing 1" and "Timing 1" would
                    // count as one name.
                    tag[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(tag[0])));
                    names.insert(tag);
                }
            }
            // Names are distinct within a package but added up across packages. The generated rows
            // give 1 + 7 + 11 = 19 names in each, so 40 packages make 760.
            count += names.size();
        }
        s_tags = count;
    }
}

// Counters are cleared, then instrumentation covers just fn, and the dump is written after it
// stops. The elapsed time comes back in milliseconds for the printed ratio.
template <typename F> double phase(const char *name, F fn)
{
    CALLGRIND_ZERO_STATS;
    CALLGRIND_START_INSTRUMENTATION;
    const double s = bench_timing::seconds(fn);
    CALLGRIND_STOP_INSTRUMENTATION;
    CALLGRIND_DUMP_STATS_AT(name);
    return s * 1000.0;
}

} // namespace

int main()
{
    char pattern[] = "/tmp/category-owners-bench-XXXXXX";
    const fs::path root = mkdtemp(pattern);
    // The environment is redirected before the core starts, so that lookups of these variables
    // during setup find the temporary tree.
    setenv("HOME", root.c_str(), 1);
    setenv("XDG_DATA_HOME", (root / ".local/share").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (root / "Documents").c_str(), 1);
    zov_core_init(0x01);
    register_zovcore_interface();
    sqlite_initclass();
    zovdb_listener_init();
    db_init();
    zovdb_startup();
    zovdb_new();
    zovdb_update_setready(1);
    // The rows are inserted once no update is running, so the fill doesn't overlap one.
    serve_until_ready();
    fill_index();
    browsermodel_initclass();
    objects_categoryowner_initclass();
    // Model and owner are created after the index is filled and before the phase begins, so their
    // construction isn't measured.
    t_object *model = browsermodel_new();
    t_object *owner = objects_categoryowner_new(gensym("browser_objects"), gensym("box"));

    const double owned = phase("objects_owner", [&] { run_owner(model, owner); });
    const size_t tabs = s_tags;
    const std::string native = zovdb_getfilepath();
    sqlite3 *db = nullptr;
    // The path is cut to start at the slash of ":/", or kept whole when there is none. Opening
    // read-only means the direct side can't alter the index it is compared on.
    sqlite3_open_v2(native.substr(native.find(":/") + 1).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    const double direct = phase("sqlite_direct", [&] { run_direct(db); });
    sqlite3_close(db);
    std::printf("%d base passes (%zu tabs): %.2f ms; sqlite3 directly (%zu tags) %.2f ms (%.2fx)\n", kRuns, tabs,
                owned, s_tags, direct, owned / direct);
    object_free(owner);
    object_free(model);
    zovdb_free();
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
