/*
 * Makes a font for a single measurement and destroys it before returning, so nothing is kept
 * between calls.
 */
#include "ui/console/viewer/repler_geometry.h"

#include "zov/jgraphics.h"

extern "C" {

double repler_lineheight(const char *family, double size)
{
    t_jfont *f = jfont_create(family, JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, size);
    // If no font can be made, the size stands in for the height, so 12 gives 12; repler_textwidth
    // gives 0.
    if (!f)
        return size;
    t_jgraphics_font_extents e = {};
    jfont_extents(f, &e);
    jfont_destroy(f);
    return e.height;
}

double repler_textwidth(const char *family, double size, const char *text)
{
    t_jfont *f = jfont_create(family, JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, size);
    if (!f)
        return 0;
    double w = 0, h = 0;
    jfont_text_measure(f, text ? text : "", &w, &h);
    jfont_destroy(f);
    return w;
}

}
