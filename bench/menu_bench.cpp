// The two hot paths of the menu layer. Refreshing a 50-item menu whose
// owner answers "updatecommand" should cost at most three times the bare
// "updatecommand" calls, without allocating; filling a menu from a folder of
// 200 files at most three times reading those entries. Counted with
// callgrind on the release build, each figure the difference of two runs:
//   menu_bench --plain update N    against  --plain method N
//   menu_bench --plain walk N      against  --plain read N
// and "total heap usage" of valgrind for update 1 against update 1001.
#include "app/interface/jmenu_records.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// The menu's length. names is sized by it and jmenu_new is told it, so the array and the count it
// is passed with stay equal.
constexpr int kItems = 50;
constexpr int kFiles = 200;

// t_object comes first because the constructor uses what object_alloc returns as a t_object
// pointer. class_new gets its instance size from sizeof(owner).
struct owner {
    t_object ob;
};

// Ignores its arguments and answers non-null at once, so the calls measured are nearly all
// dispatch. The result is only a flag and points at nothing.
void *owner_updatecommand(owner *, t_symbol *, void *)
{
    return reinterpret_cast<void *>(1);
}

// Everything the four workloads need, made once and shared. update() and methods() use target and
// menu; walk() and read() use folder.
struct menu_fixture {
    t_object *target = nullptr;
    t_jmenu *menu = nullptr;
    t_jcommand *enumerated = nullptr;
    t_jmenu *filled = nullptr;
    short folder = 0;
    // Named after the process id, so that two runs at the same time do not fill or delete each
    // other's folder.
    std::filesystem::path files;

    menu_fixture()
    {
        zov_core_init(0x06);
        jmenu_init();
        t_class *c = class_new("bench_owner", nullptr, nullptr, sizeof(owner), nullptr, 0, 0);
        // The name must match the symbol that methods() sends, or the baseline would no longer
        // reach owner_updatecommand.
        class_addmethod(c, fn_cast<method>(owner_updatecommand), "updatecommand", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, c);
        target = static_cast<t_object *>(object_alloc(c));
        // Entry i names the command created in the same pass. The menu receives these names, not
        // the command pointers, so the commands are made first.
        std::vector<t_atom> names(kItems);
        for (int i = 0; i < kItems; ++i) {
            const std::string name = "bench_cmd_" + std::to_string(i);
            jcommand_new(gensym(name.c_str()), gensym(name.c_str()), gensym("owner"), nullptr, gensym(""), nullptr,
                         nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                         nullptr);
            atom_setsym(&names[i], gensym(name.c_str()));
        }
        menu = jmenu_new(gensym("bench_menu"), gensym("Bench"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                         0, kItems, names.data());

        files = std::filesystem::temp_directory_path() / ("menu_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(files);
        // Each temporary stream closes at the end of its statement, so the one-byte files are
        // complete before walk() reads the folder. Counting from 1000 gives names of equal length,
        // file1000.txt to file1199.txt.
        for (int i = 0; i < kFiles; ++i)
            std::ofstream(files / ("file" + std::to_string(1000 + i) + ".txt")) << "x";
        // Only the folder id is kept for walk() and read(); name is not used again.
        char name[MAX_PATH_CHARS] = "";
        path_frompathname(files.c_str(), &folder, name);
        enumerated = jcommand_new(gensym("bench_enum"), gensym("Files"), gensym("zov"), gensym("bench_nobody"),
                                  gensym("fill"), nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, 0, nullptr);
        filled = jmenu_new(gensym("bench_files"), gensym("Files"), nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, 0, 0, 0, nullptr);
        walk(); // symbols and tables exist from here on
    }
    ~menu_fixture() { std::filesystem::remove_all(files); }

    void update() { jmenu_update(menu, target); }
    // The baseline for update(): the same target and the same items, without the menu's own work.
    // The selector is looked up once, outside the loop, so that its cost is not repeated per item.
    void methods()
    {
        t_symbol *sel = gensym("updatecommand");
        for (t_jmenuitem *item : *menu->items) {
            t_atom scratch;
            benchmark::DoNotOptimize(object_method(target, sel, item->command->message, &scratch));
        }
    }
    void walk() { jmenu_enumerate_path(filled, enumerated, folder, 0, nullptr, 0, nullptr, nullptr); }
    // The baseline for walk(): one pass over the same folder that touches each name but builds no
    // items. The folder is opened and closed on every pass, so both costs count.
    void read()
    {
        t_folderstate *state = path_openfolder(folder);
        uint32_t type = 0;
        char name[MAX_PATH_CHARS];
        while (path_foldernextfile(state, &type, name, 0))
            benchmark::DoNotOptimize(name[0]);
        path_closefolder(state);
    }
};

// A function-local static is built at the first call and destroyed at normal exit, which is when
// the temporary folder is removed.
menu_fixture &fixture()
{
    static menu_fixture f;
    return f;
}

void BM_MenuUpdate(benchmark::State &state)
{
    for (auto _ : state)
        fixture().update();
}
BENCHMARK(BM_MenuUpdate);

void BM_UpdatecommandCalls(benchmark::State &state)
{
    for (auto _ : state)
        fixture().methods();
}
BENCHMARK(BM_UpdatecommandCalls);

void BM_EnumeratePath(benchmark::State &state)
{
    for (auto _ : state)
        fixture().walk();
}
BENCHMARK(BM_EnumeratePath);

void BM_ReadFolder(benchmark::State &state)
{
    for (auto _ : state)
        fixture().read();
}
BENCHMARK(BM_ReadFolder);

// Runs one workload n times without the benchmark library. The fixture is built whatever n is, so
// subtracting two runs cancels the set-up: update 1001 less update 1 leaves 1,000 updates. An
// unknown name returns 2.
int plain(const char *what, long n)
{
    menu_fixture &f = fixture();
    void (menu_fixture::*work)() = nullptr;
    if (!std::strcmp(what, "update"))
        work = &menu_fixture::update;
    else if (!std::strcmp(what, "method"))
        work = &menu_fixture::methods;
    else if (!std::strcmp(what, "walk"))
        work = &menu_fixture::walk;
    else if (!std::strcmp(what, "read"))
        work = &menu_fixture::read;
    if (!work)
        return 2;
    for (long i = 0; i < n; ++i)
        (f.*work)();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // A count that is not a number becomes 0 through atol, so only the set-up runs. Any other
    // argument shape goes to the benchmark library.
    if (argc == 4 && !std::strcmp(argv[1], "--plain"))
        return plain(argv[2], std::atol(argv[3]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
