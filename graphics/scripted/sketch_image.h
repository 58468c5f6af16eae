// The "sketch_image" class: a pixel buffer that scripts edit pixel by pixel
// and channel by channel, load from files, fill from other images, drawings
// and named matrices, and hand to the drawing object as an image.
#pragma once

#include "zov/jgraphics.h"
#include "zov/types.h"

struct t_sketch_image {
    t_object ob;
    void *obex;
    t_atom_long width;
    t_atom_long height;
    t_jsurface *surface; // owned; null when no buffer could be made or loaded
};

extern "C" {

// Registers the class in "nobox"; once.
ZOV_API void sketch_image_init(void);

}
