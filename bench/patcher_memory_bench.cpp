// The memory a loaded box costs: the engine started as the zov program
// starts it headless, then chains of 1,000 and 10,000 [+ 1] object boxes,
// each corded to the next, loaded from generated files one after the
// other, by the allocator's own counts: the system allocator's bytes in use
// and the kernel's runs in use (blocks of up to 512 bytes come from 4 KB
// runs). "kept" is what the loaded patcher holds once its file's document
// is freed; "held" what the process holds for it from the allocators
// (the malloc arenas' growth and the runs ever cut, which are never given
// back), the share of the peak resident size that is the load's.
// "document" is the file's parsed document alone, as the loader reads it
// before it makes the patcher: the least the held figure can come to while
// the whole document is read before the first box is made.
//
//   patcher_memory_bench            both sizes
//   patcher_memory_bench N...       other sizes
#include "app/shell/zovapplication.h"
#include "app/startup/startup.h"
#include "core/sched/system/sysmem_runs.h"
#include "zov/atom.h"
#include "zov/json.h"
#include "zov/kernel.h"
#include "zov/loader.h"
#include "zov/object.h"
#include "zov/path.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct counts {
    double malloc_in_use;
    double malloc_held;
    double runs_in_use;
    double runs_cut;
};

counts now()
{
    const struct mallinfo2 m = mallinfo2();
    return {static_cast<double>(m.uordblks + m.hblkhd), static_cast<double>(m.arena + m.hblkhd),
            static_cast<double>(sysmem_runs_in_use()) * kSysmemRunBytes,
            static_cast<double>(sysmem_runs_cut()) * kSysmemRunBytes};
}

// A chain of count [+ 1] boxes as the editor saves one.
std::string write_chain(const std::string &folder, long count)
{
    const std::string name = "chain" + std::to_string(count) + ".zovpat";
    std::ofstream f(folder + "/" + name);
    f << "{\n \"patcher\" : {\n  \"fileversion\" : 1,\n  \"boxes\" : [\n";
    for (long i = 1; i <= count; ++i)
        f << "   { \"box\" : { \"id\" : \"obj-" << i
          << "\", \"zovclass\" : \"newobj\", \"text\" : \"+ 1\", \"numinlets\" : 2, \"numoutlets\" : 1,"
             " \"outlettype\" : [ \"int\" ], \"patching_rect\" : [ 10.0, "
          << 10 * i << ".0, 32.0, 22.0 ] } }" << (i < count ? ",\n" : "\n");
    f << "  ],\n  \"lines\" : [\n";
    for (long i = 1; i < count; ++i)
        f << "   { \"patchline\" : { \"source\" : [ \"obj-" << i << "\", 0 ], \"destination\" : [ \"obj-" << i + 1
          << "\", 0 ] } }" << (i + 1 < count ? ",\n" : "\n");
    f << "  ]\n }\n}\n";
    return name;
}

// The bytes a box of the parsed document holds, its cord included.
double document_bytes(const std::string &file, long boxes)
{
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    t_jsonreader *reader = jsonreader_new();
    malloc_trim(0);
    const counts before = now();
    t_atom parsed;
    const bool ok = jsonreader_parse_len(reader, text.c_str(), static_cast<long>(text.size()), &parsed) == ERR_NONE &&
                    parsed.a_type == ATOM_OBJECT;
    const counts after = now();
    if (ok)
        object_free(atom_getobj(&parsed));
    object_free(reader);
    return ok ? (after.malloc_in_use - before.malloc_in_use + after.runs_in_use - before.runs_in_use) / boxes : 0;
}

void report(long boxes, const counts &before, const counts &loaded)
{
    const double kept = (loaded.malloc_in_use - before.malloc_in_use + loaded.runs_in_use - before.runs_in_use) / boxes;
    const double held = (loaded.malloc_held - before.malloc_held + loaded.runs_cut - before.runs_cut) / boxes;
    const double kernel = (loaded.runs_in_use - before.runs_in_use) / boxes;
    std::printf("%8ld boxes  kept %8.0f B a box (kernel blocks %6.0f, malloc %6.0f)  held %8.0f B a box\n", boxes,
                kept, kernel, kept - kernel, held);
}

}

int main(int argc, char **argv)
{
    std::vector<long> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atol(argv[i]));
    if (sizes.empty())
        sizes = {1000, 10000};

    char templ[] = "/tmp/zov-memory-XXXXXX";
    if (!mkdtemp(templ))
        return 1;
    const std::string folder = templ;
    // Preferences and caches go to a home of its own, as in a first run.
    setenv("HOME", folder.c_str(), 1);
    unsetenv("DISPLAY");

    zov_early_startup(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
    g_zovapp_commandline = "zov";
    zov_startup();
    zovapplication_init();

    short path = 0;
    char leaf[MAX_PATH_CHARS];
    path_frompathname(folder.c_str(), &path, leaf);
    int status = 0;
    for (long boxes : sizes) {
        const std::string name = write_chain(folder, boxes);
        malloc_trim(0);
        const counts before = now();
        auto *p = static_cast<t_object *>(fileload(name.c_str(), path));
        if (!p) {
            std::fprintf(stderr, "can't load %s\n", name.c_str());
            status = 1;
            break;
        }
        report(boxes, before, now());
        object_free(p);
        std::printf("%8ld boxes  document %8.0f B a box\n", boxes, document_bytes(folder + "/" + name, boxes));
    }
    zovapplication_freepatchers();
    zov_shutdown();
    std::filesystem::remove_all(folder);
    return status;
}
