// The renderer wrapper boxes "vdr.gl.pbr" and "vdr.gl.tf", and the
// materials browser's controller "pbrcontroller". Nothing draws: the engine
// objects they wrap are the matrix engine layer's.
#pragma once

#include "zov/object.h"
#include "zov/vidra.h"

#include <vector>

// The controller of a materials browser: its targets receive the material
// the editor box's engine object sets. Whatever opens a browser fills it.
struct t_pbrcontroller {
    t_object ob;
    std::vector<t_object *> *targets; // each attached
    t_object *app;                    // the application object, attached
    t_object *watched;                // attached
    t_object *window;
    long flag;
    t_object *editor; // the material editor box
};

// The process's browser controller, when one was made for it.
extern t_pbrcontroller *s_pbr_browser_controller;

// Adds a target (attached; the editor is sent the new list), or watches an
// object (attached).
void pbrcontroller_addtarget(t_pbrcontroller *x, t_object *target);
void pbrcontroller_setwatched(t_pbrcontroller *x, t_object *watched);

// Register the box classes (and, with the material, the controller).
void vdr_gl_pbr_initclass();
void vdr_gl_tf_initclass();
