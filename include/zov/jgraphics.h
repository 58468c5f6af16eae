/* Records of the drawing interface that the patcher model shares with
   objects: colours, rectangles and points, and the colour attribute
   helpers. Nothing here draws. Valid C. */
#ifndef ZOV_JGRAPHICS_H
#define ZOV_JGRAPHICS_H

#include "zov/types.h"

/* Declares the records, handles and calls through which C code draws. A context is made for a
   surface; transforms, a path, a source and line settings are given to that context, and a fill,
   stroke or paint call then puts them to use. Colours, rectangles, points and matrices are plain
   structs whose storage belongs to the caller, while contexts, surfaces, patterns, paths, fonts,
   text layouts and SVG drawings are incomplete types that can be held by pointer alone. Success is
   not reported in one way: some calls answer 0 for success, some tests answer 1 for true and
   others -1, so compare with the value given at the declaration. */
ZOV_EXTERN_C_BEGIN

/* A colour: red, green, blue and alpha from 0 to 1. */
typedef struct _jrgba {
    /* The fields stand in the order of the four atoms: red, green, blue, alpha. They are doubles,
       but the attribute helpers read and write floats, so 0.1 comes back as about 0.1000000015.
       Compare colours with a tolerance and not with ==. */
    double red;
    double green;
    double blue;
    /* Missing values are not treated alike: colours fall to 0 but alpha to 1. A list holding just
       0.5 therefore gives (0.5, 0, 0, 1), an opaque dark red and not a grey. */
    double alpha;
} t_jrgba;

/* A rectangle: x, y, width, height. */
typedef struct _rect {
    /* The far edges are not stored; they are x + width and y + height. With x 10 and width 20 the
       rectangle covers 10 up to 30, and a point at 30 already belongs to the neighbour on the
       right. */
    double x;
    double y;
    /* A plain double can be zero or negative, and jgraphics_rectintersectsrect asks for a positive
       size. An empty overlap comes back as (0, 0, 0, 0), so test the size and not the position: x
       0 and y 0 are also a valid corner. */
    double width;
    double height;
} t_rect;

typedef struct _pt {
    /* The hit tests take points by value and so cannot change the caller's copy;
       jgraphics_pt_round takes a pointer because it writes the rounded values back. */
    double x;
    double y;
} t_pt;

typedef struct _size {
    double width;
    double height;
} t_size;

/* How an area is painted: a plain colour, or a gradient from color1 at pt1
   to color2 at pt2 (proportions of the area) blending at proportion. */
typedef struct _fillspec {
    /* Decides which colour fields count: at 0 just color matters, otherwise color1, color2 and the
       points or angle do. Setting color alone does not change the look of a gradient fill. */
    char gradient;     /* 0: the plain colour */
    char points_given; /* 1 when pt1/pt2 were given, else they follow the angle */
    /* A proportion and not a coordinate, so the gradient follows the area when it is resized. In
       an area 200 wide that starts at x 50, a value of 0.25 lies at 50 + 0.25 * 200 = 100. */
    double pt1_x;
    double pt1_y;
    double pt2_x;
    double pt2_y;
    /* In degrees, while jgraphics_matrix_rotate takes radians: 90 here is about 1.5708 there. It
       matters when points_given is 0. */
    double angle; /* degrees */
    double proportion;
    t_jrgba color1;
    t_jrgba color2;
    /* The plain colour is stored after the two gradient colours, so an initialiser without field
       names must give color1 and color2 first. */
    t_jrgba color;
    double autogradient;
} t_fillspec;

/* Sets a colour attribute from four float atoms (red, green, blue, alpha). */
ZOV_API t_zov_err object_attr_setjrgba(void *x, t_symbol *s, const t_jrgba *c);
/* 0 and the colour read as four floats, or the get error (c untouched). */
ZOV_API t_zov_err object_attr_getjrgba(void *x, t_symbol *s, t_jrgba *c);

/* The setter of colour attributes: a theme colour name starts following it,
   an alias with a style sets its target, else up to four values are stored
   at the attribute's offset (missing red, green, blue 0, alpha 1). */
ZOV_API t_zov_err jgraphics_attr_setrgba(t_object *x, t_object *attr, long ac, t_atom *av);

/* The getter of colour attributes stored as four doubles: -1 without an
   object or a value offset; else 0 and four float atoms. */
ZOV_API t_zov_err jgraphics_attr_getrgba(t_object *x, t_object *attr, long *ac, t_atom **av);
/* The setter of older colour attributes given as 0..255 integers: red,
   green, blue (missing ones 0) and alpha 1, to the attribute named by its
   "stylealias" or else as jgraphics_attr_setrgba. */
ZOV_API t_zov_err jgraphics_attr_setrgb_alias(t_object *x, t_object *attr, long ac, t_atom *av);

/* The fill's colour at a position 0..1 along its gradient (plain fills give
   their colour; no fill gives opaque black). */
ZOV_API void fillspec_getfillcolor_atposition(const t_fillspec *spec, t_jrgba *c, double position);

/* The drawing interface. Contexts, surfaces, patterns and fonts are counted
   (they start at 1); paths are owned by whoever made them. */
typedef struct _jgraphics t_jgraphics;
/* Being incomplete, the type cannot be declared by value, copied or measured with sizeof by
   callers; its layout can change without touching them. */
typedef struct _jsurface t_jsurface;
typedef struct _jpattern t_jpattern;
/* There is no reference call for paths, unlike the counted handles. One holder must be in charge
   of the path and pass it to jgraphics_path_destroy once. */
typedef struct _jpath t_jpath;
/* A counted font is shared by its holders, so a setter such as jfont_set_font_size changes it for
   all of them. Make a separate font when just one user needs another size. */
typedef struct _jfont t_jfont;

/* (x, y) maps to (xx*x + xy*y + x0, yx*x + yy*y + y0). */
typedef struct _jmatrix {
    /* The fields run column by column: xx and yx weigh the incoming x, xy and yy the incoming y.
       jgraphics_matrix_init takes its numbers in the same order. With (2, 0, 0, 3, 10, 20) the
       point (1, 1) goes to (2 + 10, 3 + 20) = (12, 23). */
    double xx;
    double yx;
    /* Swapping xy and yx turns a rotation round. With yx 1, xy -1 and zeros in xx and yy, the
       point (1, 0) goes to (0, 1); with the two exchanged it goes to (0, -1). */
    double xy;
    double yy;
    /* Added after the weighing, so it is not scaled itself: with xx 2 and x0 10, x 3 becomes 16. A
       struct filled with zeros is not the identity; it sends all points to (0, 0) and has no
       inverse. */
    double x0;
    double y0;
} t_jmatrix;

typedef enum _jgraphics_format {
    JGRAPHICS_FORMAT_ARGB32 = 0,
    JGRAPHICS_FORMAT_RGB24 = 1,
    JGRAPHICS_FORMAT_A8 = 2
} t_jgraphics_format;

typedef enum _jgraphics_line_cap {
    JGRAPHICS_LINE_CAP_BUTT = 0,
    JGRAPHICS_LINE_CAP_ROUND = 1,
    JGRAPHICS_LINE_CAP_SQUARE = 2
} t_jgraphics_line_cap;

typedef enum _jgraphics_line_join {
    /* Mitred edges run on until they meet, so a sharp corner can reach well beyond half the line
       width. Allow for that when working out which area a stroke touches. */
    JGRAPHICS_LINE_JOIN_MITER = 0,
    JGRAPHICS_LINE_JOIN_ROUND = 1,
    JGRAPHICS_LINE_JOIN_BEVEL = 2
} t_jgraphics_line_join;

/* The rule matters where outlines overlap. For two nested circles drawn in the same direction the
   inner area is wound twice: winding fills it, since 2 is not zero, while even-odd leaves a hole,
   since 2 is even. */
typedef enum _jgraphics_fill_rule {
    JGRAPHICS_FILL_RULE_WINDING = 0,
    JGRAPHICS_FILL_RULE_EVEN_ODD = 1
} t_jgraphics_fill_rule;

/* The four kinds match the four create calls: rgba, for_surface, linear and radial. */
typedef enum _jgraphics_pattern_type {
    JGRAPHICS_PATTERN_TYPE_SOLID = 0,
    JGRAPHICS_PATTERN_TYPE_SURFACE = 1,
    JGRAPHICS_PATTERN_TYPE_LINEAR = 2,
    JGRAPHICS_PATTERN_TYPE_RADIAL = 3
} t_jgraphics_pattern_type;

/* Says what is painted outside the pattern's own range. For a linear gradient running from 0 to
   10, position 13 gets nothing with NONE, the colour at 3 with REPEAT, the colour at 7 with
   REFLECT and the colour at 10 with PAD. */
typedef enum _jgraphics_extend {
    JGRAPHICS_EXTEND_NONE = 0,
    JGRAPHICS_EXTEND_REPEAT = 1,
    JGRAPHICS_EXTEND_REFLECT = 2,
    JGRAPHICS_EXTEND_PAD = 3
} t_jgraphics_extend;

/* The kind decides how many points an element needs: a line one, a quadratic curve two, a cubic
   curve three and a close none. Test the kind before reading coordinates. */
typedef enum _jgraphics_path_type {
    JGRAPHICS_PATH_STARTNEWSUBPATH = 0,
    JGRAPHICS_PATH_LINETO = 1,
    JGRAPHICS_PATH_QUADRATICTO = 2,
    JGRAPHICS_PATH_CUBICTO = 3,
    JGRAPHICS_PATH_CLOSEPATH = 4
} t_jgraphics_path_type;

/* The numbers go round the body from top to left, bottom and right. This is not the top, left,
   right, bottom order in which jgraphics_line_intersects_rect tries the sides, so the two must not
   share an index. */
typedef enum _jgraphics_bubble_side {
    JGRAPHICS_BUBBLE_SIDE_TOP = 0,
    JGRAPHICS_BUBBLE_SIDE_LEFT = 1,
    JGRAPHICS_BUBBLE_SIDE_BOTTOM = 2,
    JGRAPHICS_BUBBLE_SIDE_RIGHT = 3
} t_jgraphics_bubble_side;

/* One element of a path as jgraphics_path_getpathelems hands it out. */
typedef struct _jgraphics_pathelem {
    /* Elements hold floats while the drawing calls take doubles, so a coordinate may not come back
       exactly as it was given. Whole numbers survive up to 16777216. */
    float x1;
    float y1;
    float x2;
    float y2;
    float x3;
    float y3;
    /* A plain int, so a compiler will not warn when a switch on it leaves out one of the path
       types. */
    int type; /* t_jgraphics_path_type */
} t_jgraphics_pathelem;

/* Contexts */
ZOV_API t_jgraphics *jgraphics_create(t_jsurface *target);
ZOV_API t_jgraphics *jgraphics_create_zoomed(t_jsurface *target, double zoom);
/* Adds a holder to the count. After create and one reference the count is 2; the first destroy
   brings it to 1 and the second ends the context. Each reference therefore needs a destroy of its
   own. */
ZOV_API t_jgraphics *jgraphics_reference(t_jgraphics *g);
ZOV_API void jgraphics_destroy(t_jgraphics *g);
ZOV_API t_jsurface *jgraphics_get_target(t_jgraphics *g);
/* Pair each save with a restore on every way out of the drawing code, early returns included, or
   changed settings stay in force for what is drawn next. */
ZOV_API void jgraphics_save(t_jgraphics *g);
ZOV_API void jgraphics_restore(t_jgraphics *g);
ZOV_API void jgraphics_translate(t_jgraphics *g, double tx, double ty);
ZOV_API void jgraphics_scale(t_jgraphics *g, double sx, double sy);
ZOV_API void jgraphics_rotate(t_jgraphics *g, double angle);
ZOV_API void jgraphics_transform(t_jgraphics *g, const t_jmatrix *matrix);
/* Replaces the transform, where jgraphics_transform combines with the one in place. To add an
   offset or a zoom to existing settings, use the combining calls. */
ZOV_API void jgraphics_set_matrix(t_jgraphics *g, const t_jmatrix *matrix);
ZOV_API void jgraphics_get_matrix(t_jgraphics *g, t_jmatrix *matrix);
ZOV_API void jgraphics_identity_matrix(t_jgraphics *g);
/* Both x and y are read and then overwritten. Copy them first if the user coordinates are needed
   afterwards. */
ZOV_API void jgraphics_user_to_device(t_jgraphics *g, double *x, double *y);
/* Needs the inverse of the current transform, which does not exist once a scale of 0 has been
   applied: all x values have then fallen together. */
ZOV_API void jgraphics_device_to_user(t_jgraphics *g, double *x, double *y);
/* Close the group with one of the three pop calls. They differ in what they yield: a pattern, a
   new source for the context, or a surface. */
ZOV_API void jgraphics_push_group(t_jgraphics *g);
ZOV_API t_jpattern *jgraphics_pop_group(t_jgraphics *g);
/* Hands nothing back, so the caller has no pattern to release, in contrast to jgraphics_pop_group. */
ZOV_API void jgraphics_pop_group_to_source(t_jgraphics *g);
ZOV_API t_jsurface *jgraphics_pop_group_surface(t_jgraphics *g);
ZOV_API t_jsurface *jgraphics_get_group_target(t_jgraphics *g);
ZOV_API void jgraphics_clip(t_jgraphics *g, double x, double y, double width, double height);
ZOV_API double jgraphics_getglobalzoomfactor(void);
/* Takes no context, so the value is not tied to one drawing; a caller changing it for a while
   should read the old one first and put it back. */
ZOV_API void jgraphics_setglobalzoomfactor(double zoom);
ZOV_API void jgraphics_setdebugrepaints(long value);
ZOV_API void jgraphics_setcoalescerepaintrectangles(long value);
ZOV_API void jgraphics_settriggerrepaintsfrommainthread(long value);
ZOV_API void jgraphics_setscrollmultiplier(double value);
ZOV_API void jgraphics_init(void);
ZOV_API void jgraphics_cleanup(void);
/* The whole area (workarea 0) or the work area of a display; zeros for an
   index outside the displays. */
ZOV_API void jmonitor_getdisplayrect(long workarea, long displayindex, t_rect *rect);

/* Plain image surfaces */
ZOV_API t_jsurface *jgraphics_image_surface_create(t_jgraphics_format format, int width, int height);
ZOV_API t_jsurface *jgraphics_surface_reference(t_jsurface *s);
ZOV_API void jgraphics_surface_destroy(t_jsurface *s);

/* Image surfaces: files, data and pixels. Formats for writing: 0 PNG, 1 JPEG. */
ZOV_API t_jsurface *jgraphics_image_surface_create_referenced(const char *filename, short path);
ZOV_API t_jsurface *jgraphics_image_surface_create_from_file(const char *filename, short path);
ZOV_API t_jsurface *jgraphics_image_surface_create_from_filedata(const void *data, unsigned long datalen);
ZOV_API t_jsurface *jgraphics_image_surface_create_from_resource(const void *resource_bundle,
                                                                 const char *resource_name);
ZOV_API long jgraphics_get_resource_data(const void *resource_bundle, const char *resource_name, long numtypes,
                                         t_atom *typesyms, void **data, unsigned long *datasize);
/* The bytes come from the caller, and freefun receives freearg, not data, so pass the block itself
   as freearg if that is what has to be freed. Freeing it elsewhere as well would free it twice.
   The stride is the step from row to row and may exceed the width times the pixel size. */
ZOV_API t_jsurface *jgraphics_image_surface_create_for_data(unsigned char *data, t_jgraphics_format format,
                                                            int width, int height, int stride,
                                                            void (*freefun)(void *), void *freearg);
/* Expects colours already multiplied by alpha. Pure red at alpha 128 is stored with red 128, not
   255. Handing straight colours to this call, or multiplied ones to the other, gives wrong
   brightness wherever alpha is below full. */
ZOV_API t_jsurface *jgraphics_image_surface_create_for_data_premult(unsigned char *data, t_jgraphics_format format,
                                                                    int width, int height, int stride,
                                                                    void (*freefun)(void *), void *freearg);
ZOV_API t_zov_err jgraphics_image_surface_writepng(t_jsurface *s, const char *filename, short path, long dpi);
ZOV_API t_zov_err jgraphics_image_surface_writejpeg(t_jsurface *s, const char *filename, short path);
/* The bytes of an image file can contain zeros, so size alone tells where the data ends; string
   functions would stop too early. */
ZOV_API void jgraphics_write_image_surface_to_filedata(t_jsurface *s, long format, void **data, long *size);
ZOV_API void jgraphics_getfiletypes(void *dummy, long *count, uint32_t **filetypes, char *alloc);
ZOV_API int jgraphics_image_surface_get_width(t_jsurface *s);
ZOV_API int jgraphics_image_surface_get_height(t_jsurface *s);
ZOV_API void jgraphics_image_surface_set_pixel(t_jsurface *s, int x, int y, t_jrgba color);
/* With eight bits per channel a colour may not return exactly as set: 0.5 is not a multiple of
   1/255, and its neighbours are 127/255 and 128/255. */
ZOV_API void jgraphics_image_surface_get_pixel(t_jsurface *s, int x, int y, t_jrgba *color);
ZOV_API void jgraphics_image_surface_clear(t_jsurface *s, int x, int y, int width, int height);
ZOV_API void jgraphics_image_surface_scroll(t_jsurface *s, int x, int y, int width, int height, int dx, int dy,
                                            t_jpath **invalid);
/* Step through rows with linestride and through pixels with pixelstride as returned, not with
   sizes worked out from the width: rows may be padded. Each lock has to be matched by
   jgraphics_image_surface_unlockpixels. */
ZOV_API unsigned char *jgraphics_image_surface_lockpixels(t_jsurface *s, int x, int y, int width, int height,
                                                          int *linestride, int *pixelstride);
/* Has an unlock call of its own; do not mix it with the writable pair, and do not write through
   the pointer although its type would allow it. */
ZOV_API unsigned char *jgraphics_image_surface_lockpixels_readonly(t_jsurface *s, int x, int y, int width,
                                                                   int height, int *linestride, int *pixelstride);
/* Give back the pointer that the lock returned. Code that walks the pixels should advance a copy. */
ZOV_API void jgraphics_image_surface_unlockpixels(t_jsurface *s, unsigned char *data);
ZOV_API void jgraphics_image_surface_unlockpixels_readonly(t_jsurface *s, unsigned char *data);
ZOV_API void jgraphics_surface_set_device_offset(t_jsurface *s, double x_offset, double y_offset);
ZOV_API void jgraphics_surface_get_device_offset(t_jsurface *s, double *x_offset, double *y_offset);
/* Source and target sizes are independent, so the call can scale: 50 by 50 drawn into 100 by 100
   doubles the image. */
ZOV_API void jgraphics_image_surface_draw(t_jgraphics *g, t_jsurface *s, t_rect srcRect, t_rect destRect);
ZOV_API void jgraphics_image_surface_draw_fast(t_jgraphics *g, t_jsurface *s);

/* Paths and shapes */
ZOV_API void jgraphics_new_path(t_jgraphics *g);
/* Not the same as a line back to the start: closing makes the last corner a join, where a line
   would leave two capped ends. */
ZOV_API void jgraphics_close_path(t_jgraphics *g);
ZOV_API void jgraphics_move_to(t_jgraphics *g, double x, double y);
ZOV_API void jgraphics_line_to(t_jgraphics *g, double x, double y);
/* The last pair is where the curve ends; the first two pairs pull it and in general do not lie on
   it. */
ZOV_API void jgraphics_curve_to(t_jgraphics *g, double x1, double y1, double x2, double y2, double x3, double y3);
ZOV_API void jgraphics_rel_move_to(t_jgraphics *g, double dx, double dy);
ZOV_API void jgraphics_rel_line_to(t_jgraphics *g, double dx, double dy);
ZOV_API void jgraphics_rel_curve_to(t_jgraphics *g, double dx1, double dy1, double dx2, double dy2, double dx3, double dy3);
ZOV_API void jgraphics_get_current_point(t_jgraphics *g, double *x, double *y);
ZOV_API void jgraphics_rectangle(t_jgraphics *g, double x, double y, double width, double height);
ZOV_API void jgraphics_rectangle_rounded(t_jgraphics *g, double x, double y, double width, double height,
                                         double ovalwidth, double ovalheight);
ZOV_API void jgraphics_ellipse(t_jgraphics *g, double x, double y, double width, double height);
ZOV_API void jgraphics_oval(t_jgraphics *g, double x, double y, double width, double height);
ZOV_API void jgraphics_triangle(t_jgraphics *g, double x1, double y1, double x2, double y2, double x3, double y3);
ZOV_API void jgraphics_arc(t_jgraphics *g, double xc, double yc, double radius, double angle1, double angle2);
/* Goes round the other way. Between the same two angles, a quarter turn apart, one call draws a
   quarter of the circle and the other the remaining three quarters. */
ZOV_API void jgraphics_arc_negative(t_jgraphics *g, double xc, double yc, double radius, double angle1, double angle2);
ZOV_API void jgraphics_ovalarc(t_jgraphics *g, double xc, double yc, double radiusx, double radiusy, double angle1,
                               double angle2);
ZOV_API void jgraphics_piesegment(t_jgraphics *g, double xc, double yc, double radius, double angle1, double angle2,
                                  double innercircleproportionalsize);
ZOV_API void jgraphics_bubble(t_jgraphics *g, double bodyx, double bodyy, double bodywidth, double bodyheight,
                              double cornersize, double arrowtipx, double arrowtipy, t_jgraphics_bubble_side whichside,
                              double arrowedgeprop, double arrowwidth);
ZOV_API void jgraphics_append_path(t_jgraphics *g, t_jpath *path);
ZOV_API void jgraphics_path_roundcorners(t_jgraphics *g, double cornerradius);

/* Path objects and queries */
ZOV_API t_jpath *jgraphics_copy_path(t_jgraphics *g);
/* The result is a path of its own beside p, so both have to be destroyed. It outlines the area a
   stroke would cover, which is why it is to be filled and not stroked again. */
ZOV_API t_jpath *jgraphics_path_createstroked(t_jpath *p, double thickness, t_jgraphics_line_join join,
                                              t_jgraphics_line_cap cap);
ZOV_API void jgraphics_path_destroy(t_jpath *path);
ZOV_API double jgraphics_path_getlength(t_jpath *path);
/* The distance is in the unit of jgraphics_path_getlength, not a proportion: for the middle of a
   path 80 long pass 40, not 0.5. */
ZOV_API void jgraphics_path_getpointalongpath(t_jpath *path, double distancefromstart, double *x, double *y);
ZOV_API double jgraphics_path_getnearestpoint(t_jpath *path, double x, double y, double *path_x, double *path_y);
/* The return value is the number of elements, and the elements themselves arrive through elems; do
   not read beyond that number. */
ZOV_API long jgraphics_path_getpathelems(t_jpath *path, t_jgraphics_pathelem **elems);
ZOV_API long jgraphics_path_intersectsline(t_jpath *path, double x1, double y1, double x2, double y2);
/* One underscore apart from jgraphics_path_intersectsline: this one asks about the path under
   construction in a context, the other about a path object. */
ZOV_API long jgraphics_path_intersects_line(t_jgraphics *g, double x1, double y1, double x2, double y2);
/* The answer depends on the fill rule: a point in the inner of two nested circles may be inside
   under one rule and outside under the other. */
ZOV_API int jgraphics_in_fill(t_jgraphics *g, double x, double y);
/* Gives two corners and not a size. Corners (10, 20) and (40, 60) make a t_rect of 10, 20, 30, 40. */
ZOV_API void jgraphics_fill_extents(t_jgraphics *g, double *x1, double *y1, double *x2, double *y2);

/* Drawing */
ZOV_API void jgraphics_fill(t_jgraphics *g);
/* Keeps the path, so the same outline can be stroked next. Fill first and stroke second: in the
   other order the fill covers the inner half of the line. */
ZOV_API void jgraphics_fill_preserve(t_jgraphics *g);
ZOV_API void jgraphics_fill_with_alpha(t_jgraphics *g, double alpha);
ZOV_API void jgraphics_fill_preserve_with_alpha(t_jgraphics *g, double alpha);
ZOV_API void jgraphics_paint(t_jgraphics *g);
ZOV_API void jgraphics_paint_with_alpha(t_jgraphics *g, double alpha);
ZOV_API void jgraphics_stroke(t_jgraphics *g);
ZOV_API void jgraphics_stroke_preserve(t_jgraphics *g);
ZOV_API void jgraphics_stroke_with_alpha(t_jgraphics *g, double alpha);
ZOV_API void jgraphics_stroke_preserve_with_alpha(t_jgraphics *g, double alpha);
/* Takes its geometry as arguments, so no path has to be built beforehand. */
ZOV_API void jgraphics_rectangle_fill_fast(t_jgraphics *g, double x, double y, double width, double height);
ZOV_API void jgraphics_rectangle_draw_fast(t_jgraphics *g, double x, double y, double width, double height,
                                           double linewidth);
ZOV_API void jgraphics_line_draw_fast(t_jgraphics *g, double x1, double y1, double x2, double y2, double linewidth);
ZOV_API void jgraphics_diagonal_line_fill(t_jgraphics *g, double linewidth, double x, double y, double width,
                                          double height);
/* The stroke is centred on the path: a width of 4 covers 2 on either side. To keep a border inside
   a rectangle, inset the path by half the width. */
ZOV_API void jgraphics_set_line_width(t_jgraphics *g, double width);
ZOV_API double jgraphics_get_line_width(t_jgraphics *g);
ZOV_API void jgraphics_set_line_cap(t_jgraphics *g, t_jgraphics_line_cap cap);
ZOV_API t_jgraphics_line_cap jgraphics_get_line_cap(t_jgraphics *g);
ZOV_API void jgraphics_set_line_join(t_jgraphics *g, t_jgraphics_line_join join);
ZOV_API t_jgraphics_line_join jgraphics_get_line_join(t_jgraphics *g);
ZOV_API void jgraphics_set_fill_rule(t_jgraphics *g, t_jgraphics_fill_rule rule);
ZOV_API t_jgraphics_fill_rule jgraphics_get_fill_rule(t_jgraphics *g);
/* Lengths alternate between drawn and skipped. With {6, 2} and offset 0, 6 are drawn and 2 left
   out, repeating after 8. numdashes must not exceed the array's length, which C cannot check. */
ZOV_API void jgraphics_set_dash(t_jgraphics *g, double *dashes, int numdashes, double offset);
/* The result is an int, so values beyond about 2147483647 in size do not fit. */
ZOV_API int jgraphics_round(double d);

/* Patterns and sources */
ZOV_API t_jpattern *jgraphics_pattern_create_rgba(double red, double green, double blue, double alpha);
ZOV_API t_jpattern *jgraphics_pattern_create_for_surface(t_jsurface *surface);
/* Sets just the line along which colours change; the colours come from stops added later. The
   points are coordinates, unlike the proportions of t_fillspec. */
ZOV_API t_jpattern *jgraphics_pattern_create_linear(double x0, double y0, double x1, double y1);
ZOV_API t_jpattern *jgraphics_pattern_create_radial(double x0, double y0, double radius0, double x1, double y1,
                                                    double radius1);
/* The offset is a proportion of the gradient's length: 0.25 on a line from x 0 to x 200 puts the
   colour at x 50. */
ZOV_API int jgraphics_pattern_add_color_stop_rgba(t_jpattern *pattern, double offset, double red, double green,
                                                  double blue, double alpha);
ZOV_API int jgraphics_pattern_add_color_for_proportion(t_jpattern *pattern, double proportion);
ZOV_API t_jpattern *jgraphics_pattern_reference(t_jpattern *pattern);
ZOV_API void jgraphics_pattern_destroy(t_jpattern *pattern);
ZOV_API t_jgraphics_pattern_type jgraphics_pattern_get_type(t_jpattern *pattern);
ZOV_API void jgraphics_pattern_set_extend(t_jpattern *pattern, t_jgraphics_extend extend);
ZOV_API t_jgraphics_extend jgraphics_pattern_get_extend(t_jpattern *pattern);
ZOV_API void jgraphics_pattern_set_matrix(t_jpattern *pattern, const t_jmatrix *matrix);
ZOV_API void jgraphics_pattern_get_matrix(t_jpattern *pattern, t_jmatrix *matrix);
ZOV_API void jgraphics_pattern_translate(t_jpattern *pattern, double tx, double ty);
ZOV_API void jgraphics_pattern_scale(t_jpattern *pattern, double sx, double sy);
ZOV_API void jgraphics_pattern_rotate(t_jpattern *pattern, double angle);
ZOV_API void jgraphics_pattern_identity_matrix(t_jpattern *pattern);
ZOV_API t_jsurface *jgraphics_pattern_get_surface(t_jpattern *pattern);
ZOV_API void jgraphics_initpatterns(void);
/* The source must be chosen before the fill, stroke or paint that is to use it. */
ZOV_API void jgraphics_set_source(t_jgraphics *g, t_jpattern *source);
ZOV_API void jgraphics_set_source_rgba(t_jgraphics *g, double red, double green, double blue, double alpha);
ZOV_API void jgraphics_set_source_jrgba(t_jgraphics *g, const t_jrgba *rgba);
ZOV_API void jgraphics_set_source_rgb(t_jgraphics *g, double red, double green, double blue);
ZOV_API void jgraphics_set_source_surface(t_jgraphics *g, t_jsurface *surface, double x, double y);
ZOV_API void jgraphics_set_source_shared(t_jgraphics *g);
/* Scaling multiplies, so a component of 0 stays 0 whatever the factor; lifting black needs the
   offsets of jgraphics_translate_source_rgba. Large factors can leave the range: 0.8 times 1.5 is
   1.2. */
ZOV_API void jgraphics_scale_source_rgba(t_jgraphics *g, double redscale, double greenscale, double bluescale,
                                         double alphascale);
ZOV_API void jgraphics_translate_source_rgba(t_jgraphics *g, double redoffset, double greenoffset, double blueoffset,
                                             double alphaoffset);

/* Fonts and text */
typedef struct _jtextlayout t_jtextlayout;
typedef struct _jstring t_jstring;

typedef struct _jgraphics_font_extents {
    /* Measured up from the baseline, as descent is measured down. To put the top of a line of text
       at y 10 with an ascent of 12, place the baseline at 22. */
    double ascent;
    double descent;
    double height;
    /* Of no use for sizing; take widths from the text measure calls. */
    double max_x_advance; /* always 0 */
    double max_y_advance; /* always 0 */
} t_jgraphics_font_extents;

typedef enum _jgraphics_font_slant {
    JGRAPHICS_FONT_SLANT_NORMAL = 0,
    JGRAPHICS_FONT_SLANT_ITALIC = 1
} t_jgraphics_font_slant;

typedef enum _jgraphics_font_weight {
    JGRAPHICS_FONT_WEIGHT_NORMAL = 0,
    JGRAPHICS_FONT_WEIGHT_BOLD = 1
} t_jgraphics_font_weight;

typedef enum _jgraphics_text_justification {
    /* Single choices are powers of two, so one horizontal value (1, 2, 4 or 64) can be joined with
       one vertical value (8, 16 or 32). Test with & and not ==, since a combined value equals
       neither part. */
    JGRAPHICS_TEXT_JUSTIFICATION_LEFT = 1,
    JGRAPHICS_TEXT_JUSTIFICATION_RIGHT = 2,
    JGRAPHICS_TEXT_JUSTIFICATION_HCENTERED = 4,
    JGRAPHICS_TEXT_JUSTIFICATION_TOP = 8,
    JGRAPHICS_TEXT_JUSTIFICATION_BOTTOM = 16,
    JGRAPHICS_TEXT_JUSTIFICATION_VCENTERED = 32,
    JGRAPHICS_TEXT_JUSTIFICATION_HJUSTIFIED = 64,
    /* The remaining names are ready-made sums: here 4 + 32 for centred both ways, 1 + 8 for top
       left, and 4 + 16 for centred at the bottom. */
    JGRAPHICS_TEXT_JUSTIFICATION_CENTERED = 36,
    JGRAPHICS_TEXT_JUSTIFICATION_TOPLEFT = 9,
    JGRAPHICS_TEXT_JUSTIFICATION_CENTEREDLEFT = 33,
    JGRAPHICS_TEXT_JUSTIFICATION_CENTEREDRIGHT = 34,
    JGRAPHICS_TEXT_JUSTIFICATION_CENTEREDTOP = 12,
    JGRAPHICS_TEXT_JUSTIFICATION_CENTEREDBOTTOM = 20
} t_jgraphics_text_justification;

typedef enum _jgraphics_textlayout_flags {
    JGRAPHICS_TEXTLAYOUT_NOWRAP = 1,
    /* Contains the NOWRAP bit: 3 is 1 + 2. A test of flags & 3 is also true for NOWRAP alone, so
       compare (flags & 3) == 3 to detect the ellipsis. */
    JGRAPHICS_TEXTLAYOUT_USEELLIPSIS = 3
} t_jgraphics_textlayout_flags;

/* Slant comes before weight. C converts between the two enums, so exchanged arguments compile, and
   since italic and bold are both 1 the font comes out italic instead of bold. */
ZOV_API t_jfont *jfont_create(const char *family, t_jgraphics_font_slant slant, t_jgraphics_font_weight weight,
                              double size);
ZOV_API t_jfont *jfont_create_from_zovfont(short number, short size);
ZOV_API t_jfont *jfont_reference(t_jfont *font);
ZOV_API void jfont_destroy(t_jfont *font);
ZOV_API long jfont_isequalto(t_jfont *a, t_jfont *b);
/* Takes a symbol, where jfont_create takes a C string; the two are not interchangeable. */
ZOV_API void jfont_set_family(t_jfont *font, t_symbol *family);
ZOV_API t_symbol *jfont_get_family(t_jfont *font);
ZOV_API void jfont_set_slant(t_jfont *font, t_jgraphics_font_slant slant);
ZOV_API t_jgraphics_font_slant jfont_get_slant(t_jfont *font);
ZOV_API void jfont_set_weight(t_jfont *font, t_jgraphics_font_weight weight);
ZOV_API t_jgraphics_font_weight jfont_get_weight(t_jfont *font);
ZOV_API void jfont_set_font_size(t_jfont *font, double size);
ZOV_API double jfont_get_font_size(t_jfont *font);
ZOV_API void jfont_set_underline(t_jfont *font, char underline);
ZOV_API char jfont_get_underline(t_jfont *font);
ZOV_API void jfont_extents(t_jfont *font, t_jgraphics_font_extents *extents);
ZOV_API void jfont_text_measure(t_jfont *font, const char *utf8, double *width, double *height);
ZOV_API void jfont_text_measuretext_wrapped(t_jfont *font, const char *utf8, double wrapwidth,
                                            long includewhitespace, double *width, double *height,
                                            long *numlines);
/* The text is shortened in place, so pass a writable buffer and never a string literal. buffersize
   is the room in the buffer, not the length of the text. */
ZOV_API void jfont_ellipsifytext(t_jfont *font, char *utf8, long buffersize, double width);
ZOV_API void jfont_get_em_dimensions(t_jfont *font, double *width, double *height);
ZOV_API double jfont_get_heighttocharheightratio(t_jfont *font);
ZOV_API t_zov_err jfont_getfontlist(long *count, t_symbol ***list);
ZOV_API void jfont_normalizefontname(t_symbol *name, t_symbol **family, t_symbol **style);
ZOV_API long jfont_isfixedwidth(const char *family);
ZOV_API const char *jfont_get_default_fixedwidth_name(void);
ZOV_API void jfont_copy_juce_platform_fontname(char *buffer, long size);
/* The outputs are longs although the values belong to enums. Pass the addresses of long variables:
   an enum variable may be smaller and would be overrun. */
ZOV_API void jbox_fontface_to_weight_slant(t_object *box, long *weight, long *slant);
ZOV_API t_jfont *jbox_createfont(t_object *box);

ZOV_API void jgraphics_select_font_face(t_jgraphics *g, const char *family, t_jgraphics_font_slant slant,
                                        t_jgraphics_font_weight weight);
ZOV_API void jgraphics_select_jfont(t_jgraphics *g, t_jfont *font);
ZOV_API void jgraphics_set_font_size(t_jgraphics *g, double size);
ZOV_API void jgraphics_set_underline(t_jgraphics *g, char underline);
ZOV_API void jgraphics_font_extents(t_jgraphics *g, t_jgraphics_font_extents *extents);
ZOV_API void jgraphics_text_measure(t_jgraphics *g, const char *utf8, double *width, double *height);
ZOV_API void jgraphics_text_measuretext_wrapped(t_jgraphics *g, const char *utf8, double wrapwidth,
                                                long includewhitespace, double *width, double *height,
                                                long *numlines);
ZOV_API void jgraphics_show_text(t_jgraphics *g, const char *utf8);
ZOV_API void jgraphics_text_path(t_jgraphics *g, const char *utf8);
ZOV_API long jgraphics_system_canantialiastexttotransparentbg(void);

ZOV_API t_jtextlayout *jtextlayout_create(void);
ZOV_API t_jtextlayout *jtextlayout_withbgcolor(t_jgraphics *g, const t_jrgba *bgcolor);
ZOV_API void jtextlayout_destroy(t_jtextlayout *layout);
/* Text, font, area and justification go in together and must be in place before jtextlayout_draw.
   The justification positions the text within the given width and height. */
ZOV_API void jtextlayout_set(t_jtextlayout *layout, const char *utf8, t_jfont *font, double x, double y,
                             double width, double height, t_jgraphics_text_justification justification,
                             t_jgraphics_textlayout_flags flags);
ZOV_API void jtextlayout_settext(t_jtextlayout *layout, const char *utf8, t_jfont *font);
ZOV_API void jtextlayout_settext_jstring(t_jtextlayout *layout, t_jstring *string);
ZOV_API void jtextlayout_settext_jstring_justified(t_jtextlayout *layout, t_jstring *string,
                                                   t_jgraphics_text_justification justification,
                                                   t_jgraphics_textlayout_flags flags, double x, double y,
                                                   double width, double height);
ZOV_API void jtextlayout_settextcolor(t_jtextlayout *layout, const t_jrgba *color);
/* The layout comes first and the context second, the reverse of most drawing calls here. */
ZOV_API void jtextlayout_draw(t_jtextlayout *layout, t_jgraphics *g);
ZOV_API void jtextlayout_measuretext(t_jtextlayout *layout, long startindex, long numchars,
                                     long includewhitespace, double *width, double *height, long *numlines);
ZOV_API long jtextlayout_getnumchars(t_jtextlayout *layout);
/* Characters are counted, not bytes: "aé" is two characters but three bytes in UTF-8, so an offset
   from strlen or a char pointer is not a valid index. */
ZOV_API t_zov_err jtextlayout_getcharbox(t_jtextlayout *layout, long index, t_rect *rect);
ZOV_API t_zov_err jtextlayout_getchar(t_jtextlayout *layout, long index, int64_t *character);
/* Makes a path, which has to go to jgraphics_path_destroy when done with. */
ZOV_API t_jpath *jtextlayout_createpath(t_jtextlayout *layout);

/* Fills of box attributes */
struct dictionary;
ZOV_API t_jpattern *jgraphics_attr_setfill(t_object *x, t_jgraphics *g, t_symbol *attrname, t_rect *area);
ZOV_API t_jpattern *jgraphics_attr_setfill_transformed(t_object *x, t_jgraphics *g, t_symbol *attrname,
                                                       t_rect *area, struct dictionary *transforms);
ZOV_API void jgraphics_attr_fillrect(t_object *x, t_jgraphics *g, t_symbol *attrname, t_rect *area);

/* SVG drawings */
typedef struct _jsvg t_jsvg;
ZOV_API t_jsvg *jsvg_create_from_file(const char *filename, short path);
ZOV_API t_jsvg *jsvg_create_from_xmlstring(const char *svgXML);
ZOV_API t_jsvg *jsvg_create_from_resource(const void *resource_bundle, const char *resource_name);
ZOV_API void jsvg_get_size(t_jsvg *svg, double *width, double *height);
/* The view box is in the drawing's own units and need not match its size. A view box 200 wide in a
   drawing 100 wide shows its contents at half scale. */
ZOV_API void jsvg_get_viewbox(t_jsvg *svg, t_rect *viewbox);
ZOV_API void jsvg_destroy(t_jsvg *svg);
ZOV_API void jsvg_render(t_jsvg *svg, t_jgraphics *g);
ZOV_API void jgraphics_draw_jsvg(t_jgraphics *g, t_jsvg *svg, t_rect *r, int flags, double opacity);
ZOV_API void jsvg_load_cached(t_symbol *name, t_jsvg **psvg);
/* Start of a fixed sequence: create the remap, add colours, perform it, then destroy it. The
   handle is a void pointer, so the compiler cannot notice a wrong object being passed. */
ZOV_API void *jsvg_remap_create(t_jsvg *svg);
ZOV_API void jsvg_remap_destroy(void *remap);
ZOV_API void jsvg_remap_addcolor(void *remap, const t_jrgba *src, const t_jrgba *dst);
ZOV_API void jsvg_remap_addsinglecolor(void *remap, const t_jrgba *color);
ZOV_API void jsvg_remap_perform(void *remap, t_jsvg **remapped);

/* Colour arithmetic */
ZOV_API void jgraphics_clip_rgba(t_jrgba *rgba);
/* The result comes before the inputs, as in the calls after it; with all of them t_jrgba pointers,
   a wrong order may be caught just by const. */
ZOV_API void jgraphics_jrgba_contrasting(t_jrgba *result, const t_jrgba *c, double amount);
ZOV_API void jgraphics_jrgba_contrastwith(t_jrgba *result, const t_jrgba *c1, const t_jrgba *c2);
ZOV_API void jgraphics_jrgba_darker(t_jrgba *result, const t_jrgba *c, double amount);
ZOV_API void jgraphics_jrgba_brighter(t_jrgba *result, const t_jrgba *c, double amount);
ZOV_API void jgraphics_jrgba_overlay(t_jrgba *result, const t_jrgba *base, const t_jrgba *overlay);
ZOV_API void jgraphics_jrgba_interpolate(t_jrgba *result, const t_jrgba *c1, const t_jrgba *c2, double proportion);
/* Gives no alpha, so keep it aside and hand it to jgraphics_jrgba_fromhsb. Greys have no hue of
   their own: a colour reduced to saturation 0 cannot recover its hue from the result. */
ZOV_API void jgraphics_jrgba_gethsb(const t_jrgba *c, double *h, double *s, double *b);
ZOV_API void jgraphics_jrgba_fromhsb(t_jrgba *c, double h, double s, double b, double a);
ZOV_API void jgraphics_jrgba_set_brightness(t_jrgba *c, double amount);
ZOV_API const char *jgraphics_jrgba_tohexstring(const t_jrgba *c, long withalpha);

/* Matrices */
ZOV_API void jgraphics_matrix_init(t_jmatrix *x, double xx, double yx, double xy, double yy, double x0, double y0);
/* Sets xx and yy to 1 and the rest to 0, which maps a point to itself; a good start before
   combining other steps. */
ZOV_API void jgraphics_matrix_init_identity(t_jmatrix *x);
ZOV_API void jgraphics_matrix_init_translate(t_jmatrix *x, double tx, double ty);
ZOV_API void jgraphics_matrix_init_scale(t_jmatrix *x, double sx, double sy);
ZOV_API void jgraphics_matrix_init_rotate(t_jmatrix *x, double radians);
ZOV_API void jgraphics_matrix_translate(t_jmatrix *x, double tx, double ty);
ZOV_API void jgraphics_matrix_scale(t_jmatrix *x, double sx, double sy);
ZOV_API void jgraphics_matrix_rotate(t_jmatrix *x, double radians);
/* Works in place, so copy the matrix if the original is still needed. An inverse exists when xx *
   yy - xy * yx is not 0; scaling by (2, 0) gives 0 and cannot be undone. */
ZOV_API void jgraphics_matrix_invert(t_jmatrix *x);
/* Order matters. Doubling and then moving by 10 takes 3 to 16; moving first and then doubling
   takes it to 26. Exchanging a and b gives a different matrix in general. */
ZOV_API void jgraphics_matrix_multiply(t_jmatrix *result, const t_jmatrix *a, const t_jmatrix *b);
ZOV_API void jgraphics_matrix_transform_point(const t_jmatrix *matrix, double *x, double *y);

/* Geometry in canvas coordinates. A rectangle covers x up to x + width
   and y up to y + height. The two rectangle-pair tests answer -1 for true. */
/* -1 when a and b overlap by more than a border and a has a positive size. */
ZOV_API long jgraphics_rectintersectsrect(const t_rect *a, const t_rect *b);
/* The overlap of a and b, or (0, 0, 0, 0) when it is empty. */
ZOV_API t_rect jgraphics_intersectrects(const t_rect *a, const t_rect *b);
/* -1 when inner lies in outer, borders included. */
ZOV_API long jgraphics_rectcontainsrect(const t_rect *outer, const t_rect *inner);
/* 1 when the point is in the rectangle: left and top borders in, right and
   bottom out. */
ZOV_API long jgraphics_ptinrect(t_pt pt, t_rect rect);
/* 1 when the point is in the rectangle with rounded corners. */
ZOV_API long jgraphics_ptinroundedrect(t_pt pt, double cornerwidth, double cornerheight, t_rect rect);
/* Round in place to whole numbers, halves away from zero. */
ZOV_API void jgraphics_pt_round(t_pt *pt);
/* Halves move away from zero, so a step of one unit across 0 can grow: 0.5 becomes 1 but -0.5
   becomes -1, two apart. Round a rectangle after placing it, not before each move. */
ZOV_API void jgraphics_rectangle_round(t_rect *rect);
/* 1 and the crossing in (ix, iy) when the segment crosses a side of the
   rectangle (top, left, right, bottom: the first crossed); else 0, with
   (ix, iy) as the bottom side's test left them. */
ZOV_API long jgraphics_line_intersects_rect(t_pt start, t_pt end, t_rect rect, double *ix, double *iy);
/* 1 when p and q lie strictly on the same side of the line through a and b. */
ZOV_API long jgraphics_points_on_same_side_of_line(t_pt p, t_pt q, t_pt a, t_pt b);

/* Closes the block opened at the top. New declarations belong above it, so that C and C++ callers
   agree on the linkage. */
ZOV_EXTERN_C_END

#endif
