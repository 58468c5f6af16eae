// Box classes with style attributes: "bgcolor" (a colour), "mycolor" (a
// colour that takes the style's "elementcolor"), "bgfillcolor" (a fill),
// "fontsize" (the box's own), and "accentcolor" carrying the "defaultname"
// "accentcolor".
#pragma once

#include "zov/jbox.h"
#include "zov/object.h"

#include <string>
#include <vector>

namespace zov_test {

struct styled_box {
    t_jbox box;
    double bgcolor[4];
    double mycolor[4];
    double accentcolor[4];
    t_object *bgfillcolor; // unused: fills live in the inheritance table
};

// A box class of that name in the "box" name space, made once.
t_class *styled_box_class(const char *name);
// A box class of that name in the "box" name space, made once, whose
// "bgcolor" is a colour outside the style machinery, with no theme colour
// of its own and the colour setter.
t_class *plain_colour_box_class(const char *name);
// The attribute as floats; empty when it cannot be read.
std::vector<double> attr_floats(void *x, const char *attr);
void set_floats(void *x, const char *attr, std::vector<double> v);

}
