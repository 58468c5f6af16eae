/* Popup menus: items with colours, check marks, icons and shortcut text,
   submenus, headers, separators and owner-drawn items, two styles, and
   modal shows at a point, a rectangle or a box. Every show returns the
   chosen item's id, 0 when nothing was chosen. Valid C. */
#ifndef ZOV_JPOPUPMENU_H
#define ZOV_JPOPUPMENU_H

#include "zov/jgraphics.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

typedef struct _jpopupmenu t_jpopupmenu;

/* Low 32 bits flags (bit 0: scale with the view's zoom), high 32 bits the
   default item (-1 none). */
typedef int64_t t_jpopupmenu_showoptions;

typedef void (*t_jpopupmenu_itemcallback)(void *data, const char *text, long id, long enabled, long ticked,
                                          long separator);

ZOV_API t_jpopupmenu *jpopupmenu_create(void);
ZOV_API void jpopupmenu_destroy(t_jpopupmenu *menu);
ZOV_API void jpopupmenu_clear(t_jpopupmenu *menu);
ZOV_API void jpopupmenu_additem(t_jpopupmenu *menu, int itemid, const char *utf8Text, t_jrgba *textColor,
                                int checked, int disabled, struct _jsurface *icon);
ZOV_API void jpopupmenu_additemwithshortcut(t_jpopupmenu *menu, int itemid, const char *utf8Text,
                                            t_jrgba *textColor, int checked, int disabled, struct _jsurface *icon,
                                            void *drawable, const char *shortcut);
ZOV_API void jpopupmenu_addsubmenu(t_jpopupmenu *menu, const char *utf8Name, t_jpopupmenu *submenu, int disabled);
ZOV_API void jpopupmenu_addsubmenu_owned(t_jpopupmenu *menu, const char *utf8Name, t_jpopupmenu *submenu,
                                         int disabled);
ZOV_API void jpopupmenu_addseparator(t_jpopupmenu *menu);
ZOV_API void jpopupmenu_addseperator(t_jpopupmenu *menu);
ZOV_API void jpopupmenu_addheader(t_jpopupmenu *menu, const char *utf8Text);
ZOV_API void jpopupmenu_addownerdrawitem(t_jpopupmenu *menu, int itemid, t_object *owner);

ZOV_API void jpopupmenu_setstandardstyle(t_jpopupmenu *menu, long style, long inset, double fontsize);
ZOV_API long jpopupmenu_standardstyle_fontheight(double fontsize);
ZOV_API void jpopupmenu_setcolors(t_jpopupmenu *menu, t_jrgba text, t_jrgba bg, t_jrgba highlightedtext,
                                  t_jrgba highlightedbg);
ZOV_API void jpopupmenu_setfont(t_jpopupmenu *menu, t_jfont *font);
ZOV_API void jpopupmenu_setheadercolor(t_jpopupmenu *menu, t_jrgba hc);
ZOV_API void jpopupmenu_setfixedwidth(t_jpopupmenu *menu, long width);
ZOV_API void jpopupmenu_getdrawinfo(t_jpopupmenu *menu, const char *text, long *width, long *height,
                                    t_jfont **font);
ZOV_API void jpopupmenu_setitemcallback(t_jpopupmenu_itemcallback fn, void *data);
/* Draws one enabled item (no arrow, shortcut or icon) into the toolkit
   graphics given, in the menu's look and default text colour. */
ZOV_API void jpopupmenu_paintitem(t_jpopupmenu *menu, void *graphics, t_rect rect, const char *text,
                                  long highlighted, long ticked);

ZOV_API int jpopupmenu_popup(t_jpopupmenu *menu, t_pt screen, int defitemid);
ZOV_API int jpopupmenu_popup_belowrect(t_jpopupmenu *menu, t_rect screen, int defitemid);
ZOV_API int jpopupmenu_popup_centered(t_jpopupmenu *menu, t_pt screen, int defitemid);
ZOV_API int jpopupmenu_popup_leftofpt(t_jpopupmenu *menu, t_pt pt, int defitemid, int largeritems);
ZOV_API int jpopupmenu_popup_nearbox(t_jpopupmenu *menu, t_object *box, t_object *view, int defitemid);
ZOV_API int jpopupmenu_popup_nearbox_with_options(t_jpopupmenu *menu, t_object *box, t_object *view,
                                                  t_jpopupmenu_showoptions options);
ZOV_API int jpopupmenu_popup_abovebox(t_jpopupmenu *menu, t_object *box, t_object *view, int offset,
                                      int defitemid);
ZOV_API int jpopupmenu_popup_aboverect(t_jpopupmenu *menu, t_rect screen, int defitemid);
ZOV_API t_jpopupmenu_showoptions jpopupmenu_default_options(void);
ZOV_API long jpopupmenu_closeall(void);

/* Menus from the application's menu definitions: ids are the items'
   command ids, or their 1-based positions in the native menu. */
struct _jmenu;
struct _jmenuitem;
ZOV_API t_jpopupmenu *jpopupmenu_makefromjmenu_idbased(struct _jmenu *menu, t_jrgba *textcolor,
                                                       t_jrgba *headercolor);
ZOV_API void jpopupmenu_addjmenuitem_idbased(struct _jmenuitem *item, t_jpopupmenu *menu);
ZOV_API void jpopupmenu_addjmenuitem(struct _jmenuitem *item, t_jpopupmenu *menu);

ZOV_EXTERN_C_END

#endif
