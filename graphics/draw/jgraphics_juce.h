// The drawing interface's entry points that take or give JUCE objects; the
// application's components use them, external objects never see them.
#pragma once

#include "zov/jgraphics.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

/** A context over a paint method's graphics (borrowed); `transform` becomes
    its base transform, `width` and `height` size its groups. */
t_jgraphics *jgraphics_create_internal(juce::Graphics &graphics, const juce::AffineTransform &transform,
                                       double width, double height);

/** The JUCE path of a path object (the object itself). */
juce::Path *jgraphics_juce_path_from_path(t_jpath *path);

/** The JUCE colour of an rgba record by the interface's rounding. */
juce::Colour juce_color_from_jrgba(const t_jrgba *c);
/** A JUCE colour back as rgba, each byte / 255. */
void jrgba_from_juce_color(juce::Colour colour, t_jrgba *c);

/** A theme colour as JUCE colours, its colour bytes truncated: `c1` its
    colour, `c2` its off colour when it has one; nothing for an unknown name. */
void jcolor_getjucecolors(t_symbol *name, juce::Colour &c1, juce::Colour &c2);

/** A surface sharing a JUCE image. */
t_jsurface *jgraphics_image_surface_create_from_juce_image(const juce::Image &image);
/** The JUCE image of a surface (the record itself). */
juce::Image *jgraphics_image_from_surface(t_jsurface *s);
/** A frame of a movie file: null, as there is no video engine here. */
t_jsurface *jgraphics_image_surface_create_from_vdr_movie(const char *pathname);
/** An image from base64 text; the built-in picture for bytes that are no image. */
t_jsurface *jgraphics_image_surface_create_from_base64(const char *text, long length);
/** PNG (0) or JPEG (1) as base64 text without line breaks, the caller's. */
void jgraphics_write_image_surface_to_base64(t_jsurface *s, long format, char **base64, long *size);

/** Attributed strings: runs of text each in its own font and colour. */
t_jstring *jstring_create();
void jstring_appendlength(t_jstring *string, const char *utf8, long length, t_jfont *font, const t_jrgba *color);
juce::AttributedString *jstring_getjucestring(t_jstring *string);
void jstring_destroy(t_jstring *string);

/** The face of JUCE's default sans-serif font, as last remembered. */
const std::string &jfont_juce_platform_sansserif();
/** The drawing interface's shut-down: its shared pattern and its typefaces. */
extern "C" void jgraphics_shutdown(void);

/** A stored fill as the context's source over the rectangle: null
    for a plain colour (set only when g is given), else the gradient pattern
    now the source, which the caller releases. */
t_jpattern *jgraphics_setfill_fromfillspec(t_jgraphics *g, const t_fillspec *spec, const t_rect *rect);
/** A linear gradient over the rectangle's size between proportional points,
    colour 1 to colour 2, the blend moved to the proportion. */
void jgraphics_gradient_with_points(void *unused, const t_jrgba *color1, const t_jrgba *color2, const t_rect *rect,
                                    t_jpattern **pattern, double x1, double y1, double x2, double y2,
                                    double proportion);
/** A JUCE fill from a stored fill's own points over (x, y, w, h). */
void jgraphics_filltype_from_fillspec(const t_fillspec *spec, double x, double y, double width, double height,
                                      juce::FillType &fill);
void jgraphics_filltype_from_dictionary(struct dictionary *d, double x, double y, double width, double height,
                                        juce::FillType &fill);

/** The drawing of a cached icon (the cache keeps it); untouched when none. */
void jsvg_load_drawable(t_symbol *name, juce::Drawable **drawable);
/** Frees a cached icon, so that the next load reads its file again. */
void jsvg_uncache_drawable(t_symbol *name);
