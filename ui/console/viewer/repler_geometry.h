// Font measures for the command line box, which lives outside the drawing
// library: line heights and text widths of a family at a size.
#pragma once

extern "C" {

double repler_lineheight(const char *family, double size);
double repler_textwidth(const char *family, double size, const char *text);

}
