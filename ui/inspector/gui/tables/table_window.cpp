#include "ui/inspector/gui/tables/table_window.h"

#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstdio>
#include <cstring>

namespace table_window {

std::string word(const char *s)
{
    return std::strpbrk(s, " \t\";,\\") ? "\"" + std::string(s) + "\"" : std::string(s);
}

t_object *make_patcher(const t_rect &r, const char *title, const char *toolbarid)
{
    char text[1024];
    std::snprintf(text, sizeof text,
                  "@defrect %.6f %.6f %.6f %.6f @title %s @bgcolor %.6f %.6f %.6f %.6f @presentation 0 @noedit 1 "
                  "@toolbarid %s",
                  r.x, r.y, r.width, r.height, word(title).c_str(), 1.0, 1.0, 1.0, 1.0, toolbarid);
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, text);
    auto *p = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    if (p) {
        attr_args_process(p, ac, av);
        jpatcher_set_locked(p, 1);
        object_attr_setlong(p, gensym("enablehscroll"), 0);
        object_attr_setlong(p, gensym("enablevscroll"), 0);
    }
    sysmem_freeptr(av);
    return p;
}

void attach(t_object *x, t_object *o)
{
    if (object_attach_byptr(x, o) == ERR_NONE)
        return;
    object_register(_sym_nobox, symbol_unique(), o);
    object_attach_byptr(x, o);
}

void link_theme(t_jdataview *dv)
{
    const char *links[][2] = {{"inspector_selectedrow", "selectcolor"},
                              {"inspector_background", "rowcolor1"},
                              {"refbar_stripe2", "rowcolor2"},
                              {"zovwindow_posttext", "headertextcolor"},
                              {"inspector_header_background", "headerbgcolor"},
                              {"inspector_headerline", "headerlinecolor"}};
    for (const auto &l : links)
        jcolor_linkcolor(reinterpret_cast<t_object *>(dv), gensym(l[0]), gensym(l[1]));
}

t_jdataview *new_grid(t_object *box, double rowheight)
{
    t_jdataview *dv = jdataview_new();
    if (!dv)
        return nullptr;
    jdataview_setclient(dv, box);
    jdataview_setautosizeright(dv, 1);
    jdataview_setautosizebottom(dv, 1);
    jdataview_setheight(dv, static_cast<long>(rowheight));
    if (t_symbol *font = jbox_get_fontname(box))
        jdataview_setfontname(dv, font);
    jdataview_setfontsize(dv, jbox_get_fontsize(box));
    jdataview_setdragenabled(dv, 0);
    link_theme(dv);
    return dv;
}

}
