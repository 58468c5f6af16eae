// The renderer classes of the matrix engine layer, without drawing: the
// "vdr_gl_mesh" engine object records what it is handed, so that the chain
// from a geometry operator to the renderer can be checked. Also the
// resampler "vdr_scanwrap".
#pragma once

#include "zov/vidra.h"

#include <cstddef>
#include <utility>
#include <vector>

// What a "vdr_gl_mesh" was last given, and how often.
struct vidra_gl_mesh_log {
    long builds = 0;      // "build_from_data" calls
    long count = 0;       // vertex count of the last one
    bool hasTexcoords = false;
    bool hasNormals = false;
    std::vector<float> positions; // 3 per vertex
    std::vector<float> texcoords; // 2 per vertex, when given
    std::vector<float> normals;   // 3 per vertex, when given
    long updates = 0;             // "update_from_geom" calls
    t_symbol *updatedFrom = nullptr;
    long resets = 0;
};

// The log of a "vdr_gl_mesh" engine object, or null for any other object.
ZOV_API const vidra_gl_mesh_log *vidra_gl_mesh_log_of(void *mesh);

void vidra_gl_initclasses();
// An offset attribute of a layer class.
void vidra_add_offset_attr(void *c, const char *name, const char *type, long flags, std::size_t offset);

// What a "vdr_gl_pbr" was sent: each input message with the `activeinput`
// it arrived under.
struct vidra_gl_pbr_log {
    std::vector<std::pair<t_symbol *, long>> inputs;
};
// The log of a "vdr_gl_pbr" engine object, or null for any other object.
ZOV_API const vidra_gl_pbr_log *vidra_gl_pbr_log_of(void *pbr);

// Boxes of the layer's own engine classes: a box class named boxname that
// wraps one engine object, registered in the "box" name space once.
struct vidra_wrapping_box {
    t_object ob;
    t_zov_vdr_obex obex;
};
void vidra_wrapping_box_register(const char *boxname, method mnew);
// The box, holding ob (freed with it); its "@" arguments applied. On
// failure ob is freed and null returned.
void *vidra_wrapping_box_new(const char *boxname, void *ob, long ac, t_atom *av);
