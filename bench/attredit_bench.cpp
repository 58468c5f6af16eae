// Attribute edits against the work they record, each pair in the same run
// (compare by time, or under callgrind with --toggle-collect on each
// benchmark's function: the fixed iteration counts make the set-up a small
// part of the count):
// - a 1,000-step "setattr" drag of one box's colour in one transaction, per
//   step, against setting the value alone (target: at most 4 times; the drag
//   keeps one undo and one do invocation);
// - the dirty test of 100 attributes against reading their values (target:
//   at most 3 times), with the class defaults found and kept.
#include "patcher/record/jpatcher.h"

#include "core/object/classes/object_attr.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include "bench/bench_boxes.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

void *attredit_box_new(t_symbol *, long argc, t_atom *argv);

const std::filesystem::path &folder()
{
    static const std::filesystem::path f = std::filesystem::temp_directory_path() / "zov-attredit-bench";
    return f;
}

t_class *box_class()
{
    static t_class *c = [] {
        std::filesystem::create_directories(folder());
        setenv("ZOV_RECOVERY_FOLDER", folder().c_str(), 1);
        zov_core_init(ZOV_TARGET_EDITOR_NODB);
        zov_patcher_init();
        return zov_bench::cheap_box_class("attreditbenchbox", fn_cast<method>(attredit_box_new));
    }();
    return c;
}

void *attredit_box_new(t_symbol *, long argc, t_atom *argv)
{
    return zov_bench::cheap_box_make(box_class(), argc, argv);
}

constexpr long kDragSteps = 1000;
constexpr long kAttributes = 100;

struct one_box {
    t_object *patcher;
    std::vector<t_atom> boxes;
    one_box()
    {
        box_class();
        patcher = zov_bench::patcher_of_boxes("attreditbenchbox", 1, 7, boxes);
        object_addattr_parse(atom_getobj(boxes.data()), "tint", gensym("atom"), 0, "0. 0. 0. 1.");
    }
    ~one_box() { object_free(patcher); }
};

void colour(t_atom *rgba, long step)
{
    atom_setfloat(rgba, static_cast<double>(step % 256) / 255.0);
    atom_setfloat(rgba + 1, 0.5);
    atom_setfloat(rgba + 2, 0.25);
    atom_setfloat(rgba + 3, 1.0);
}

void colour_drag_recorded(benchmark::State &state)
{
    one_box b;
    t_object *c = jpatcher_get_controller(b.patcher);
    t_symbol *tint = gensym("tint");
    t_atom rgba[4];
    for (auto _ : state) {
        jpatchercontroller_begintransaction(c, "setattr");
        for (long i = 0; i < kDragSteps; ++i) {
            colour(rgba, i);
            jpatchercontroller_setattr(c, 1, b.boxes.data(), tint, -1, 4, rgba);
        }
        jpatchercontroller_endtransaction(c);
    }
    state.SetItemsProcessed(state.iterations() * kDragSteps);
}
BENCHMARK(colour_drag_recorded)->Unit(benchmark::kMillisecond)->Iterations(50);

void colour_drag_plain(benchmark::State &state)
{
    one_box b;
    auto *box = static_cast<t_object *>(atom_getobj(b.boxes.data()));
    t_symbol *tint = gensym("tint");
    t_atom rgba[4];
    for (auto _ : state)
        for (long i = 0; i < kDragSteps; ++i) {
            colour(rgba, i);
            object_attr_setvalueof(box, tint, 4, rgba);
        }
    state.SetItemsProcessed(state.iterations() * kDragSteps);
}
BENCHMARK(colour_drag_plain)->Unit(benchmark::kMillisecond)->Iterations(50);

// An object of 100 touched float attributes, each equal to its class
// default in the defaults file on the search path.
struct hundred_attributes {
    t_object *object;
    std::vector<t_symbol *> names;
    hundred_attributes()
    {
        box_class();
        static t_class *c = [] {
            t_class *k = class_new("attreditbenchobject", nullptr, nullptr, sizeof(t_object) + sizeof(void *),
                                   nullptr, 0);
            class_obexoffset_set(k, sizeof(t_object));
            class_register(gensym("nobox"), k);
            return k;
        }();
        object = static_cast<t_object *>(object_alloc(c));
        std::string defaults = "{ \"attreditbenchobject\" : {";
        for (long i = 0; i < kAttributes; ++i) {
            std::string name(1, 'a');
            name += std::to_string(i);
            object_addattr_parse(object, name.c_str(), gensym("float64"), 0, "0.5");
            object_attr_setfloat(object, gensym(name.c_str()), 0.5);
            names.push_back(gensym(name.c_str()));
            defaults.append(i ? ", \"" : " \"").append(name).append("\" : [ 0.5 ]");
        }
        std::ofstream(folder() / "transform-defaults.json") << defaults << " } }";
        short id = 0;
        char rest[MAX_PATH_CHARS];
        if (path_frompathname(folder().c_str(), &id, rest) == 0 && !rest[0])
            path_build(&path_searchlist, id, 0);
        object_attr_getdirty(object, names.front());
    }
    ~hundred_attributes() { object_free(object); }
};

void dirty_test(benchmark::State &state)
{
    hundred_attributes h;
    for (auto _ : state)
        for (t_symbol *name : h.names)
            benchmark::DoNotOptimize(object_attr_getdirty(h.object, name));
    state.SetItemsProcessed(state.iterations() * kAttributes);
}
BENCHMARK(dirty_test)->Iterations(2000);

void value_read(benchmark::State &state)
{
    hundred_attributes h;
    for (auto _ : state)
        for (t_symbol *name : h.names) {
            long ac = 0;
            t_atom *av = nullptr;
            object_attr_getvalueof(h.object, name, &ac, &av);
            sysmem_freeptr(av);
        }
    state.SetItemsProcessed(state.iterations() * kAttributes);
}
BENCHMARK(value_read)->Iterations(2000);

}
