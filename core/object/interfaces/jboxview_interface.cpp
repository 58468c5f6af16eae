/*
 * Passes box-view calls to the current table, looked up again for each call. The built-in table
 * ignores the box and dictionary it is given, so both come back unchanged and neither pointer is
 * followed.
 */
#include "core/object/interfaces/jboxview_interface.h"

#include "core/object/interfaces/interface_table.h"

namespace {

// Without an application no box shows a contained view: nothing is kept.
class jboxview_builtin final : public interface_jboxview {
public:
    void jboxview_cachejboxviewattributes(_jbox *, dictionary *) override {}
    // False agrees with the empty methods around it: a caller that asks first has no reason to
    // cache or restore anything.
    bool jboxview_can_display_containingview(_jbox *) override { return false; }
    // Nothing was cached, so nothing is restored and the box keeps the attributes it has.
    long jboxview_restorejboxviewattributes(_jbox *) override { return 0; }
    void jboxview_updatescrollbars(_jbox *) override {}
    void jboxview_notifybgcolor(_jbox *) override {}
    void jboxview_dictionary_appendattributes(_jbox *, dictionary *) override {}
};

// Defined ahead of s_table, which keeps its address as the fallback for as long as the process
// runs.
jboxview_builtin s_builtin;
interface_table<interface_jboxview> s_table{&s_builtin};

interface_jboxview *table()
{
    return s_table.get();
}

}

extern "C" {

void set_jboxview_interface(interface_jboxview *t) { s_table.set(t); }
interface_jboxview *get_jboxview_interface(void) { return table(); }
interface_jboxview *jboxview_builtin_interface(void) { return s_table.builtin(); }

void interface_jboxview_cachejboxviewattributes(_jbox *box, dictionary *d)
{
    table()->jboxview_cachejboxviewattributes(box, d);
}
bool interface_jboxview_can_display_containingview(_jbox *box)
{
    return table()->jboxview_can_display_containingview(box);
}
long interface_jboxview_restorejboxviewattributes(_jbox *box) { return table()->jboxview_restorejboxviewattributes(box); }
void interface_jboxview_updatescrollbars(_jbox *box) { table()->jboxview_updatescrollbars(box); }
void interface_jboxview_notifybgcolor(_jbox *box) { table()->jboxview_notifybgcolor(box); }
void interface_jboxview_dictionary_appendattributes(_jbox *box, dictionary *d)
{
    table()->jboxview_dictionary_appendattributes(box, d);
}

}
