// The box-view table of the core-to-application interface: the attributes
// of a box that shows a contained view. Until the application registers a
// table no box can show one.
#pragma once

#include "zov/types.h"

struct dictionary;
struct _jbox;

// Operations only; the slot order is shared with the application and fixed.
class interface_jboxview {
public:
    virtual void jboxview_cachejboxviewattributes(_jbox *box, dictionary *d) = 0;
    virtual bool jboxview_can_display_containingview(_jbox *box) = 0;
    virtual long jboxview_restorejboxviewattributes(_jbox *box) = 0;
    virtual void jboxview_updatescrollbars(_jbox *box) = 0;
    virtual void jboxview_notifybgcolor(_jbox *box) = 0;
    virtual void jboxview_dictionary_appendattributes(_jbox *box, dictionary *d) = 0;

protected:
    // Tables are static objects of the application, never deleted through here.
    ~interface_jboxview() = default;
};

extern "C" {

// Registers a table; null puts the built-in one back.
ZOV_API void set_jboxview_interface(interface_jboxview *table);
// The registered table, or the built-in one; never null.
ZOV_API interface_jboxview *get_jboxview_interface(void);
// The kernel's own answers, for a table that has no better one yet.
ZOV_API interface_jboxview *jboxview_builtin_interface(void);

ZOV_API void interface_jboxview_cachejboxviewattributes(_jbox *box, dictionary *d);
ZOV_API bool interface_jboxview_can_display_containingview(_jbox *box);
ZOV_API long interface_jboxview_restorejboxviewattributes(_jbox *box);
ZOV_API void interface_jboxview_updatescrollbars(_jbox *box);
ZOV_API void interface_jboxview_notifybgcolor(_jbox *box);
ZOV_API void interface_jboxview_dictionary_appendattributes(_jbox *box, dictionary *d);

}
