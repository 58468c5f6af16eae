/* Mouse, display and keyboard services: the pointer and its cursor, the
   geometry and scale of each display, the program's modifier bits, and
   listeners told of mouse moves anywhere on the screen. Coordinates are
   screen coordinates in logical pixels. Valid C. */
#ifndef ZOV_JINPUT_H
#define ZOV_JINPUT_H

#include "zov/jgraphics.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* Program modifier bits. */
enum {
    eCommandKey = 1,
    eShiftKey = 2,
    eControlKey = 4,
    eAltKey = 8,
    eLeftButton = 16,
    eRightButton = 32,
    eMiddleButton = 64,
    ePopupMenu = 128,
    eCapsLock = 256,
    eAutoRepeat = 512
};

/* Cursor kinds (kind k is the toolkit's standard cursor k + 1). */
typedef enum _jmouse_cursortype {
    JMOUSE_CURSOR_NONE,
    JMOUSE_CURSOR_ARROW,
    JMOUSE_CURSOR_WAIT,
    JMOUSE_CURSOR_IBEAM,
    JMOUSE_CURSOR_CROSSHAIR,
    JMOUSE_CURSOR_COPYING,
    JMOUSE_CURSOR_POINTINGHAND,
    JMOUSE_CURSOR_DRAGGINGHAND,
    JMOUSE_CURSOR_RESIZE_LEFTRIGHT,
    JMOUSE_CURSOR_RESIZE_UPDOWN,
    JMOUSE_CURSOR_RESIZE_FOURWAY,
    JMOUSE_CURSOR_RESIZE_TOPEDGE,
    JMOUSE_CURSOR_RESIZE_BOTTOMEDGE,
    JMOUSE_CURSOR_RESIZE_LEFTEDGE,
    JMOUSE_CURSOR_RESIZE_RIGHTEDGE,
    JMOUSE_CURSOR_RESIZE_TOPLEFTCORNER,
    JMOUSE_CURSOR_RESIZE_TOPRIGHTCORNER,
    JMOUSE_CURSOR_RESIZE_BOTTOMLEFTCORNER,
    JMOUSE_CURSOR_RESIZE_BOTTOMRIGHTCORNER
} t_jmouse_cursortype;

ZOV_API void jmouse_getposition_global(int *x, int *y);
ZOV_API void jmouse_setposition_global(int x, int y);
ZOV_API void jmouse_setposition_view(t_object *patcherview, double cx, double cy);
ZOV_API void jmouse_setposition_box(t_object *patcherview, t_object *box, double bx, double by);
/* The box under the pointer, else the patcher whose content is there. */
ZOV_API t_object *jmouse_getobject(void);
ZOV_API void jmouse_setcursor(t_object *patcherview, t_object *box, t_jmouse_cursortype type);
ZOV_API void jmouse_setcursor_surface(t_object *patcherview, t_object *box, struct _jsurface *surface, int xhot,
                                      int yhot);

ZOV_API int jmonitor_getnumdisplays(void);
ZOV_API void jmonitor_getdisplayrect_foralldisplays(long workarea, t_rect *rect);
ZOV_API void jmonitor_getdisplayrect_forpoint(long workarea, t_rect *rect, double x, double y);
ZOV_API double jmonitor_getdisplayscalefactor(long displayindex);
ZOV_API double jmonitor_getdisplayscalefactor_forpoint(double x, double y);
ZOV_API t_pt jmonitor_scale_pt(double x, double y);
ZOV_API t_pt jmonitor_unscale_pt(double x, double y);

/* The record of a multitouch mouse message ("mt_mousedown" and the rest):
   source type 1 mouse, 2 touch, 3 other; points in box coordinates; the
   contact area all 0 unless the toolkit reports one. */
typedef struct _mouseevent_ext {
    int32_t type;
    int64_t index;
    t_pt position;
    int32_t modifiers;
    double pressure, orientation, rotation, tiltx, tilty;
    double screenx, screeny;
    double contactx, contacty, contactwidth, contactheight;
    int64_t reserved;
} t_mouseevent_ext;

/* The toolkit's current modifiers as program bits (never eAutoRepeat). */
ZOV_API long jkeyboard_getcurrentmodifiers(void);
ZOV_API long zov_modifiers_from_juce_modifier_keys(long jucemodifiers, long repeat);
ZOV_API long juce_modifiers_from_zov_modifiers(long modifiers);
ZOV_API long zov_keycode_from_juce_keycode(long code);
ZOV_API long juce_keycode_from_zov_keycode(long code);
/* 0 for the program characters that carry no text, else the character. */
ZOV_API long juce_textcharacter_from_zov_character(long c);

/* Listeners are sent "mousewheelmove" and "mousemove" or "mousedrag". */
ZOV_API void globalmouse_addlistener(t_object *x);
ZOV_API void globalmouse_removelistener(t_object *x);

ZOV_EXTERN_C_END

#endif
