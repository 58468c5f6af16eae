// The default colours: every loop over them runs in this order.
#pragma once

#include "zov/jgraphics.h"

// One row for each colour. The name is also an attribute of the style class, so it must be unique
// and differ from the names style_class_addattributes adds itself.
struct style_default_colour {
    const char *name;
    const char *label;
    // Null in rows such as "color" and "lightcolor", so test it before use.
    const char *preview; // null: none
    // Red, green, blue and alpha, each from 0 to 1. "clearcolor" is white with alpha 0, so it is
    // fully transparent, and "patchlinecolor" has alpha 0.9.
    t_jrgba rgba;
};

// Brings a component from 0..255 to 0..1: the 74 in "bgcolor" becomes about 0.29 and 255 would
// give 1. Rows written as plain fractions don't use it.
inline constexpr double k_style_255 = 1 / 255.0;
// A row added here becomes a style attribute through style_class_addattributes. It gets the "rgba"
// kind there unless its name is among those compared in that loop.
inline constexpr style_default_colour k_style_default_colours[] = {
    {"bgcolor", "Object Background Color", "rect_fill", {74 * k_style_255, 79 * k_style_255, 77 * k_style_255, 1}},
    {"color", "Object Color", nullptr, {205 * k_style_255, 229 * k_style_255, 232 * k_style_255, 1}},
    {"elementcolor", "Object Element Color", "circle_frame", {96 * k_style_255, 98 * k_style_255, 102 * k_style_255, 1}},
    {"accentcolor", "Object Accent Color", "horizontal_lines",
     {125 * k_style_255, 127 * k_style_255, 132 * k_style_255, 1}},
    {"selectioncolor", "Object Selection Color", "rect_fill",
     {208 * k_style_255, 219 * k_style_255, 89 * k_style_255, 1}},
    {"textcolor", "Comment Text Color", "text_letter", {0, 0, 0, 1}},
    {"darkcolor", "Dark Color", nullptr, {0, 0, 0, 1}},
    {"textcolor_inverse", "Object Text Color", "text_letter",
     {235 * k_style_255, 234 * k_style_255, 238 * k_style_255, 1}},
    {"lightcolor", "Light Color", nullptr, {235 * k_style_255, 234 * k_style_255, 238 * k_style_255, 1}},
    {"patchlinecolor", "Patchline Color", "diagonal_line", {0.65, 0.65, 0.65, 0.9}},
    {"clearcolor", "Comment Background Color", "rect_fill", {1, 1, 1, 0}},
    {"locked_bgcolor", "Locked Patcher Background Color", "rect_fill", {0.88, 0.88, 0.86, 1}},
    {"bubble_outlinecolor", "Bubble Outline Color", "circle_frame", {0.75, 0.75, 0.75, 1}},
    {"bubble_bgcolor", "Bubble Background Color", "circle_fill", {1, 1, 1, 1}},
    {"stripecolor", "Background Stripe Color", "rect_fill", {79 * k_style_255, 81 * k_style_255, 79 * k_style_255, 1}},
    {"editing_bgcolor", "Unlocked Patcher Background Color", "rect_fill", {0.88, 0.88, 0.86, 1}},
    {"syntax_objectcolor", "Syntax Object Name Color", "text_letter",
     {235 * k_style_255, 234 * k_style_255, 238 * k_style_255, 1}},
    {"syntax_attributecolor", "Syntax Attribute Name Color", "text_letter",
     {235 * k_style_255, 234 * k_style_255, 238 * k_style_255, 1}},
    {"syntax_attrargcolor", "Syntax Attribute Argument Color", "text_letter",
     {235 * k_style_255, 234 * k_style_255, 238 * k_style_255, 1}},
    {"syntax_objargcolor", "Syntax Object Argument Color", "text_letter",
     {235 * k_style_255, 234 * k_style_255, 238 * k_style_255, 1}},
};
