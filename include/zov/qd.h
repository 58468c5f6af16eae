/* The older pen-and-rectangle drawing calls, kept for external objects
   written against them: a small pen state around a drawing context. The
   calls check nothing: the caller passes valid records, contexts, surfaces,
   rectangles and paths. Valid C. */
#ifndef ZOV_QD_H
#define ZOV_QD_H

#include "zov/jgraphics.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* The old integer rectangle: top, left, bottom, right. */
typedef struct Rect {
    short top;
    short left;
    short bottom;
    short right;
} Rect;

/* The old colour: components 0 to 65,535. */
typedef struct RGBColor {
    unsigned short red;
    unsigned short green;
    unsigned short blue;
} RGBColor;

/* The pen state. The context is borrowed: the record never frees it. */
typedef struct _qd {
    t_object ob;
    double pen_h;
    double pen_v;
    t_jgraphics *g;
    t_jrgba forecolor;
    t_jrgba backcolor;
    double pen_width;  /* stroke width and inset of framed shapes */
    double pen_height; /* stored only */
    short recording;   /* 0 none, 1 polygon, 2 region */
    /* Carried for callers; these calls never read them. */
    int64_t kept[2];
    int64_t poly; /* cleared by qd_ClosePoly, never copied */
    short flags[3];
    int64_t extra[4];
} t_qd;

ZOV_API void qd_initclass(void);

/* State */
ZOV_API t_qd *qd_new(t_jgraphics *g);
ZOV_API void qd_initialize(t_qd *x, t_jgraphics *g);
ZOV_API void qd_copystate(t_qd *dst, const t_qd *src);

/* Pen and lines */
ZOV_API void qd_PenNormal(t_qd *x);
ZOV_API void qd_PenSize(t_qd *x, double width, double height);
ZOV_API void qd_GetPenLoc(t_qd *x, double *h, double *v);
ZOV_API void qd_MoveTo(t_qd *x, double h, double v);
ZOV_API void qd_Move(t_qd *x, double dh, double dv);
ZOV_API void qd_LineTo(t_qd *x, double h, double v);
ZOV_API void qd_Line(t_qd *x, double dh, double dv);
ZOV_API void qd_LineSegment(t_qd *x, double start_h, double start_v, double end_h, double end_v);

/* Colours */
ZOV_API void qd_SetForeJColor(t_qd *x, const t_jrgba *c);
ZOV_API void qd_SetBackJColor(t_qd *x, const t_jrgba *c);
ZOV_API void qd_GetForeJColor(t_qd *x, t_jrgba *c);
ZOV_API void qd_GetBackJColor(t_qd *x, t_jrgba *c);
ZOV_API void qd_RGBForeColor(t_qd *x, const RGBColor *c);
ZOV_API void qd_RGBBackColor(t_qd *x, const RGBColor *c);
ZOV_API void qd_GetForeColor(t_qd *x, RGBColor *c);
ZOV_API void qd_GetBackColor(t_qd *x, RGBColor *c);
ZOV_API void qd_RGBColorToJRGBA(const RGBColor *in, t_jrgba *out);
ZOV_API void qd_JRGBAToRGBColor(const t_jrgba *in, RGBColor *out);
ZOV_API void qd_BoxcolorIndexForeColor(t_qd *x, int index);
ZOV_API void qd_Black(t_qd *x);
ZOV_API void qd_White(t_qd *x);

/* Pixels of an image surface */
ZOV_API void qd_SetCPixel(t_jsurface *s, int x, int y, const RGBColor *c);
ZOV_API void qd_GetCPixel(t_jsurface *s, double x, double y, RGBColor *c);

/* Rectangles */
ZOV_API void qd_SetRect(Rect *r, short left, short top, short right, short bottom);
ZOV_API void qd_InsetRect(Rect *r, short dh, short dv);
ZOV_API void qd_OffsetRect(Rect *r, short dh, short dv);
ZOV_API void qd_InsetTRect(t_rect *r, double dx, double dy);
ZOV_API void qd_OffsetTRect(t_rect *r, double dx, double dy);
ZOV_API long qd_EqualTRect(const t_rect *a, const t_rect *b);
ZOV_API long qd_TPtInTRect(const t_rect *r, double x, double y);
ZOV_API void qd_TRectToRect(const t_rect *in, Rect *out);
ZOV_API void qd_RectToTRect(const Rect *in, t_rect *out);
ZOV_API void qd_TRectToRectZero(const t_rect *in, Rect *out);

/* Shapes, in the record's context with its current source */
ZOV_API void qd_PaintTRect(t_qd *x, const t_rect *r);
ZOV_API void qd_PaintRect(t_qd *x, const Rect *r);
ZOV_API void qd_EraseRect(t_qd *x, const Rect *r);
ZOV_API void qd_FrameRect(t_qd *x, const Rect *r);
ZOV_API void qd_PaintOval(t_qd *x, const Rect *r);
ZOV_API void qd_FrameOval(t_qd *x, const Rect *r);
/* Angles in degrees, clockwise from twelve o'clock. */
ZOV_API void qd_PaintArc(t_qd *x, const Rect *r, double start_angle, double arc_angle);
ZOV_API void qd_FrameArc(t_qd *x, const Rect *r, double start_angle, double arc_angle);
ZOV_API void qd_PaintRoundRect(t_qd *x, const Rect *r, int oval_width, int oval_height);
ZOV_API void qd_FrameRoundRect(t_qd *x, const Rect *r, int oval_width, int oval_height);

/* Polygons and regions: the close calls hand out a path the caller owns. */
ZOV_API void qd_OpenPoly(t_qd *x);
ZOV_API t_jpath *qd_ClosePoly(t_qd *x);
ZOV_API void qd_OpenRgn(t_qd *x);
ZOV_API t_jpath *qd_CloseRgn(t_qd *x);
ZOV_API void qd_PaintPoly(t_qd *x, t_jpath *poly);
ZOV_API void qd_PaintRgn(t_qd *x, t_jpath *rgn);
ZOV_API void qd_FramePoly(t_qd *x, t_jpath *poly);
ZOV_API void qd_FrameRgn(t_qd *x, t_jpath *rgn);
ZOV_API void qd_KillPoly(t_qd *x, t_jpath *poly);
ZOV_API void qd_DisposeRgn(t_qd *x, t_jpath *rgn);

ZOV_EXTERN_C_END

#endif
