// A patcher whose parameters are reached over OSC, for the benchmarks: the
// prefix synth, "/param" on, n known float parameters p0, p1, ...
#pragma once

#include "bench/bench_params.h"
#include "parameters/parameter_hub.h"
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_osc.h"
#include "zov/kernel.h"
#include "zov/paraminfo.h"
#include "zov/registration.h"

#include <string>
#include <vector>

namespace zov_bench {

// Builds a patcher with n named parameters and the OSC address expected for each, ready for a
// benchmark to send to. The constructor starts the kernel through osc_kernel, sets the patcher's
// OSC attributes, makes and names the boxes, and then has the hub gather them. The patcher and the
// boxes live as long as the osc_patcher does.
inline void osc_kernel()
{
    // The static's initialiser runs once per process, so later osc_patcher objects skip the
    // start-up.
    static bool started = [] {
        zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
        zov_patcher_early_init();
        zov_patcher_init();
        return true;
    }();
    (void)started;
}

struct osc_patcher {
    t_object *patcher = nullptr;
    std::vector<param_box *> boxes;
    t_paraminfo *info = nullptr;
    std::vector<std::string> addresses;

    explicit osc_patcher(long n)
    {
        osc_kernel();
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        t_atom a;
        atom_setlong(&a, 3);
        object_attr_setvalueof(patcher, gensym("oscprefixmode"), 1, &a);
        atom_setsym(&a, gensym("synth"));
        object_attr_setvalueof(patcher, gensym("oscprefix"), 1, &a);
        object_attr_setlong(patcher, gensym("oscuseparamprefix"), 1);
        object_attr_setlong(patcher, gensym("oscparamenableddefault"), 1);
        for (long i = 0; i < n; ++i) {
            param_box *b = param_box_new(patcher);
            // Appended, not added: GCC 12 warns falsely on "text" + string.
            std::string name = "p";
            name += std::to_string(i);
            // The long name becomes the last part of the address: for i = 2 it is p2, and the
            // address is /synth/param/p2.
            object_attr_setsym(object_parameter_getparameter(&b->ob), gensym("parameter_longname"),
                               gensym(name.c_str()));
            // boxes and addresses grow together, so index i means the same parameter in both.
            boxes.push_back(b);
            addresses.emplace_back("/synth/param/");
            addresses.back() += name;
        }
        // Runs after the loop so that the gathering finds every box under its final name; info is
        // fetched only after that.
        object_method(parameter_get_hub_for_patcher(patcher, 0), gensym("gatherandswap"));
        // The destructor doesn't free this pointer.
        info = reinterpret_cast<t_paraminfo *>(jpatcher_getparaminfo(patcher));
        // Only known parameters answer: what loading the patcher does.
        object_notify(patcher, gensym("loadbang_start"), nullptr);
    }
    ~osc_patcher()
    {
        // The boxes are freed one by one after the patcher, from the list kept here.
        object_free(patcher);
        for (param_box *b : boxes)
            object_free(b);
    }
    // A copy would free the patcher and its boxes a second time.
    osc_patcher(const osc_patcher &) = delete;
    osc_patcher &operator=(const osc_patcher &) = delete;
};

}
