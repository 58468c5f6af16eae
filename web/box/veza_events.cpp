// What the web-view box makes of its page's reports.
#include "web/box/veza_events.h"

#include "zov/attr.h"
#include "zov/jpatcher_api.h"
#include "zov/outlet.h"
#include "zov/symbol.h"

#include <cstring>

t_symbol *cweb_address(const char *address)
{
    std::string text = address ? address : "";
    if (!text.empty() && text.back() == '/')
        text.pop_back();
    return gensym(text.c_str());
}

void cweb_do_v8_outlet(void *outlet, long ac, t_atom *av)
{
    if (!outlet || ac <= 0 || !av)
        return;
    if (ac > 1) {
        outlet_list(outlet, gensym("list"), static_cast<short>(ac), av);
        return;
    }
    switch (atom_gettype(av)) {
    case ATOM_LONG:
        outlet_int(outlet, atom_getlong(av));
        break;
    case ATOM_FLOAT:
        outlet_float(outlet, atom_getfloat(av));
        break;
    case ATOM_SYMBOL:
        outlet_anything(outlet, atom_getsym(av), 0, nullptr);
        break;
    default:
        break;
    }
}

std::string cweb_patcher_title_text(t_symbol *prefix, t_symbol *title)
{
    const std::string t = title ? title->s_name : "";
    if (!prefix || !prefix->s_name[0])
        return t;
    return std::string(prefix->s_name) + ": " + t;
}

void cweb_patcher_settitle(t_object *patcher, t_symbol *prefix, t_symbol *title)
{
    t_object *view = patcher ? jpatcher_get_firstview(patcher) : nullptr;
    if (!view)
        return;
    t_symbol *text = gensym(cweb_patcher_title_text(prefix, title).c_str());
    jpatcher_set_title(patcher, text);
    object_attr_setsym(view, gensym("title"), text);
}
