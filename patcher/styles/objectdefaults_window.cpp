// What the object-defaults registry answers the window that edits it.
#include "patcher/styles/objectdefaults.h"

#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/jgraphics.h"
#include "zov/symbol.h"

namespace {

// Answers the "inspector_..." messages that the defaults class receives. The answering methods
// write through an out pointer and leave a null one alone, while the customizing one sets an
// attribute on the inspector it is handed. They are reached by message name through the table in
// defaults_addinspectormethods, so a method without a row there is never called.
void title(t_object *, t_symbol **out)
{
    if (out)
        *out = gensym("Object Defaults");
}

void colour(t_object *, t_jrgba *out)
{
    if (out)
        *out = {0.9, 0.9, 0.9, 1.0};
}

// The position stays as the window keeps it.
void rect(t_object *, double *, double *, double *width, double *height)
{
    if (width)
        *width = 500;
    if (height)
        *height = 400;
}

void clueclass(t_object *, t_symbol **out)
{
    if (out)
        *out = gensym("defaults");
}

void tabheight(t_object *, double *out)
{
    if (out)
        *out = 30;
}

void tabextras(t_object *, t_symbol **out)
{
    if (out)
        *out = gensym("@scrollmode 1 @tabcolor 0.9 0.9 0.9 1.");
}

void toolbarid(t_object *, t_symbol **out)
{
    if (out)
        *out = gensym("defaultswindow");
}

void customize(t_object *, t_object *inspector)
{
    if (inspector)
        object_attr_setlong(inspector, gensym("name_width"), 240);
}

void commontabname(t_object *, t_symbol **out)
{
    if (out)
        *out = gensym("Patcher");
}

}

extern "C" long defaults_commontab_filter(t_object *, t_object *attr)
{
    // gensym gives one symbol per spelling, so comparing pointers compares the names. A null
    // attribute is filtered out with 0.
    return attr && object_attr_getsym(attr, gensym("category")) == gensym("Patcher");
}

namespace {

void commontabfilter(t_object *, method *out)
{
    // Hands back the filter's address, not a result; whoever calls it must pass an object and an
    // attribute, in that order.
    if (out)
        *out = fn_cast<method>(defaults_commontab_filter);
}

}

void defaults_addinspectormethods(t_class *c)
{
    // The strings are the message names and must stay spelled as the sender spells them, since
    // nothing else ties a method to its message.
    const struct {
        method m;
        const char *name;
    } methods[] = {
        {fn_cast<method>(title), "inspector_title"},
        {fn_cast<method>(colour), "inspector_color"},
        {fn_cast<method>(rect), "inspector_rect"},
        {fn_cast<method>(clueclass), "inspector_clueclass"},
        {fn_cast<method>(tabheight), "inspector_tabheight"},
        {fn_cast<method>(tabextras), "inspector_tabextras"},
        {fn_cast<method>(toolbarid), "inspector_toolbarid"},
        {fn_cast<method>(customize), "inspector_customize"},
        {fn_cast<method>(commontabname), "inspector_getcommontabname"},
        {fn_cast<method>(commontabfilter), "inspector_getcommontabfiltermethod"},
    };
    for (const auto &m : methods)
        class_addmethod(c, m.m, m.name, ATOM_PRIVATE, 0);
}
