// The application object's messages of the file browser and the object
// category data, answered by their modules where the toolkit's library is
// linked.
#include "app/object/zov_handlers.h"

#include "browsers/categories/categoryowner.h"
#include "browsers/objects/objdata.h"

#pragma weak categoryowner_definemodule
#pragma weak objdata_addobjecttocategory
#pragma weak objdata_setcategorybadge

void zov_definemodule(t_object *, t_symbol *, long argc, t_atom *argv)
{
    if (categoryowner_definemodule)
        categoryowner_definemodule(argc, argv);
}

void zov_addobjecttocategory(t_object *, t_symbol *classname, t_symbol *category)
{
    if (objdata_addobjecttocategory)
        objdata_addobjecttocategory(classname, category);
}

void zov_setbadgeforcategory(t_object *, t_symbol *category, t_symbol *badge)
{
    if (objdata_setcategorybadge)
        objdata_setcategorybadge(category, badge);
}
