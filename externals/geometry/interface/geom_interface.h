// The operator interface: every geometry operator carries one. It owns the
// operator's output geometries, records the sources of each inlet, gathers
// a pass's inputs, computes and announces. The animator drives it.
#pragma once

#include "externals/geometry/value/vdr_geometry_class.h"

#include <array>
#include <atomic>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

struct _qelem;
struct _clock;

namespace jutil {

struct GeomAnimator;

constexpr int kGeomMaxInlets = 9;

using GeomList = std::vector<GeomObject *>;

struct GeomInterfaceState {
    void *box = nullptr;
    bool boxLooked = false;
    void *owner = nullptr;
    t_symbol *ownerClass = nullptr;
    GeomList outputs; // output 0 lives as long as the interface
    std::unordered_map<t_symbol *, GeomObject *> outputMap;
    t_symbol *firstInput = nullptr;
    std::unordered_set<t_symbol *> seen;
    std::mutex computeMutex;
    std::array<t_symbol *, kGeomMaxInlets> external{};
    GeomList joinOutputs;
    // Per inlet, source name → source (an operator or a plain geometry);
    // a table exists once its first source connected (table 0 always).
    std::array<std::vector<std::pair<t_symbol *, void *>>, kGeomMaxInlets> sources;
    std::array<bool, kGeomMaxInlets> hasTable{};
    std::array<GeomList, kGeomMaxInlets> inlets; // inlet 0 is the compute list
    GeomAnimator *animator = nullptr;
    std::atomic<bool> dirty{true};
    std::atomic<bool> pendingDirty{false};
    bool resetNotifyPending = false;
    bool isReset = false;
    bool computed = false;
    bool dying = false;
    std::atomic<int> busy{0};
    double progress = 0;
    bool progressEnabled = true;
    _clock *progressClock = nullptr;
    _qelem *progressQelem = nullptr;
};

struct GeomInterface {
    t_object ob;
    t_atom_long geomoptype;
    char copy;
    char enable;
    char bypass;
    char automatic;
    t_atom_long active_inlet;
    t_atom_long inlet_count;
    t_symbol *name;
    GeomInterfaceState *st;
};

// Registers "vdr_geom_interface", "vdr_geometry" and the animator (once).
void vdr_geom_interface_init();

GeomInterface *geomInterfaceOf(void *operatorObject);

// The steps the animator runs.
void vdr_geom_interface_do_geometry(GeomInterface *x);
void vdr_geom_interface_do_compute(GeomInterface *x);
void vdr_geom_interface_start_async(GeomInterface *x);
void vdr_geom_interface_async_finalize(GeomInterface *x);
void vdr_geom_interface_reset(GeomInterface *x);
// Only while a background pass holds the interface: stops the pass after
// the current interface and asks its meshes to stop.
void vdr_geom_interface_cancel(GeomInterface *x);
// Dirty now, or pending while a background pass holds the interface.
void geomInterfaceRequestDirty(GeomInterface *x);

} // namespace jutil
