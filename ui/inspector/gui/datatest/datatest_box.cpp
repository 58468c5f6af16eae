/*
 * Holds what the two grid boxes share: making a box, switching its patcher listening on or off,
 * and finding its grid by asking each class in turn until one knows the box.
 */
#include "ui/inspector/gui/datatest/datatest.h"

#include "patcher/record/jpatcher_views.h"
#include "platform/uiboxes/uiboxes.h"
#include "zov/dictionary.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"

namespace zov_datatest {

t_jbox *box_make(t_class *c, long flags, long argc, t_atom *argv)
{
    return static_cast<t_jbox *>(zov_uiboxes::box_alloc(c, flags, argc, argv));
}

void box_listen(t_jbox *b, bool on)
{
    t_object *patcher = nullptr;
    // "#P" holds the patcher; without one, both switching on and switching off do nothing.
    if (object_obex_lookup(b, gensym("#P"), &patcher) != 0 || !patcher)
        return;
    if (on)
        jpatcher_addboxlistener(patcher, &b->b_ob);
    else
        jpatcher_removeboxlistener(patcher, &b->b_ob);
}

}

namespace zov_datatest {

t_jdataview *jdatatest_grid_of(t_object *box);
t_jdataview *fcb_grid_of(t_object *box);

t_jdataview *datatest_grid(t_object *box)
{
    if (t_jdataview *dv = jdatatest_grid_of(box))
        return dv;
    return fcb_grid_of(box);
}

}
