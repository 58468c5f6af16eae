// The colour well box ("colorwell"): one colour or fill attribute that the
// colour popup and the colour panel feed, told to its observers.
#pragma once

#include "graphics/colortools/colorpanel.h"
#include "zov/jbox.h"
#include "zov/jgraphics.h"

typedef struct _colorwell {
    t_jbox box;
    void *component; // the view's component, while a view shows the box
    t_object *view;
    t_symbol *colorattrname;
    t_colorproxy *panelproxy;
    t_atom_long popupoffset;
    t_symbol *preview;
    t_jrgba bgcolor;
    t_jrgba pickercolor;
    t_fillspec fill;
    t_symbol *dragrole;
    char draggable;
    char isfillattr;
    t_symbol *captiontext;
    t_object *caption;
    t_object *captionview;
    t_object *popup;
    t_symbol *stylemapname;
    double popupclosetime;
    t_rect lastviewrect;
    char enable;
    char dynamiccolor_enable;
    t_symbol *dynamiccolor;
    char dynamiccolor_on;
    char dynamiccolor_fillgradient;
} t_colorwell;

extern "C" {

ZOV_API void colorwell_initclass(void);
// The flags a well hands its popup: 3, + 8 fill, + 16 theme colours, + 32
// theme colours for gradients.
ZOV_API long colorwell_popupflags(const t_colorwell *x);

}
