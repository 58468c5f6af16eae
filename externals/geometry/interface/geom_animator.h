// The per-patcher animator: once per frame of its render context it walks
// the patcher's operator interfaces, sources first, gathers and computes
// (on one background task when async), then lets changed operators
// announce their outputs on the main thread.
#pragma once

#include "externals/geometry/interface/geom_interface.h"
#include "zov/backgroundtask.h"

#include <atomic>
#include <vector>

namespace jutil {

struct GeomAnimatorState {
    void *implicit = nullptr;
    void *waitedNode = nullptr;
    std::vector<GeomInterface *> clients;
    std::vector<GeomInterface *> ordered;
    bool graphDirty = false;
    std::atomic<char> cancel{0};
    void *patcher = nullptr;
    GeomAnimator *mergedInto = nullptr;
    std::vector<GeomAnimator *> merged;
    bool async = true;
    bool asyncLatched = true;
    t_backgroundtask *task = nullptr;
};

struct GeomAnimator {
    t_object ob;
    void *animIface; // "vdr_anim_animator", made once a context is known
    GeomAnimatorState *st;
};

void vdr_geom_animator_initclass();
GeomAnimator *vdr_geom_animator_addclient(GeomInterface *x);
void vdr_geom_animator_removeclient(GeomAnimator *a, GeomInterface *x);
// Sets the cancel flag, cancels every client and waits for the task (its
// completion included).
void vdr_geom_animator_join(GeomAnimator *a);
void vdr_geom_animator_graph_dirty(GeomAnimator *a);
// An interface going away leaves every animator's order.
void vdr_geom_animator_forget(GeomInterface *x);

} // namespace jutil
