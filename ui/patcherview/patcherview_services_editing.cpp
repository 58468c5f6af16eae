// The patcher view's services for scrolling, box progress, text editing of
// boxes, popup menus, tracing, the look of the view and the file drags its
// owner may take.
#include "ui/patcherview/patcherview_internal.h"

#include "app/interface/jmenu_records.h"
#include "core/object/messages/dispatch.h"
#include "patcher/documents/patcher_hierarchy.h"
#include "patcher/record/jpatcher.h"
#include "ui/text/textfield_component.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/object.h"

namespace patcherview_detail {

namespace {

// Serves the requests that reach a patcher view as messages: scrolling, progress, box editing,
// menus and file drags. The handlers are thin: they look up the view's component, owner or
// patcher, drop the request when that target is missing, and otherwise pass it on. Box editing
// opens through begin_edit and closes through endeditbox, while highlight and caret messages go to
// the editor that running_editor finds. Drags go through pass_drag to hooks the owner may have.
// patcherview_addeditingservices binds the functions to their message names.
BoxComponent *box_component(view *x, t_object *box)
{
    PatcherComponent *c = component(x);
    return c && box ? c->getBoxComponent(box) : nullptr;
}

void scrollto(view *x, t_pt *pt, long animate)
{
    if (PatcherComponent *c = component(x); c && pt)
        c->scrollViewportTo({pt->x, pt->y}, animate != 0);
}

void scrollviewtoshow(view *x, t_rect *r, long animate)
{
    if (PatcherComponent *c = component(x); c && r)
        c->scrollViewportToShow({r->x, r->y, r->width, r->height}, animate != 0);
}

void scrollselectedobjectsintoview(view *x, long animate)
{
    if (PatcherComponent *c = component(x))
        c->scrollSelectedObjectsIntoView(animate != 0);
}

void dragactive(view *x, long state)
{
    PatcherComponent *c = component(x);
    if (!c)
        return;
    const bool on = state != 0;
    // Both sides are compared as plain true or false, and a property that was never set reads as
    // false. So a first state of 0 repaints nothing, and 1 followed by 5 repaints once.
    if (static_cast<bool>(c->getProperties()["dragactive"]) != on) {
        c->getProperties().set("dragactive", on);
        if (juce::Component *content = c->getContentComponent())
            content->repaint();
    }
    // Runs whether or not the flag flipped, so a repeated state still closes slideouts opened in
    // between.
    patcherview_hideslideouts(x, 1);
}

void startprogress(view *x, t_object *box, double *progress)
{
    if (BoxComponent *b = box_component(x, box))
        b->startProgress(progress);
}

void stopprogress(view *x, t_object *box)
{
    if (BoxComponent *b = box_component(x, box))
        b->stopProgress();
}

void updatelookandfeel(view *x)
{
    if (x->owner)
        object_method(x->owner, S("updatelookandfeel"));
}

void refreshscrollbarmode(view *x)
{
    if (PatcherComponent *c = component(x); c && c->getViewport())
        c->getViewport()->lookAndFeelChanged();
}

void enabletracing(view *x, long on)
{
    if (x->patcher)
        jpatcher_enabletracing(x->patcher, on);
}

// The box opens for editing its text, with the text typed in when given.
void begin_edit(view *x, t_object *box, const char *text)
{
    // A box for which this component holds no BoxComponent is ignored, so beginEditBox is not
    // asked to open something the view does not display.
    PatcherComponent *c = component(x);
    if (!c || !box_component(x, box))
        return;
    // The box tells the view as its editing begins.
    c->beginEditBox(box, text);
}

void begineditbox(view *x, t_symbol *, long ac, t_atom *av)
{
    // The first atom identifies the box within the view's own patcher. A null from the lookup is
    // turned away in begin_edit, and the null text means that nothing was typed.
    if (ac >= 1 && av && x->patcher)
        begin_edit(x, jpatcher_boxfromatom(x->patcher, av), nullptr);
}

void insertboxtext(view *x, t_object *box, const char *text)
{
    begin_edit(x, box, text ? text : "");
}

void endeditbox(view *x, t_symbol *, long, t_atom *)
{
    PatcherComponent *c = component(x);
    // Remembered before endEditBox so that it can be compared afterwards: the edit box is cleared
    // if it is still this one, but another box that took its place meanwhile is kept.
    t_object *box = c ? c->getEditBox() : nullptr;
    if (!box)
        return;
    c->endEditBox();
    // A box that shows a patcher view keeps no editor to end.
    if (c->getEditBox() == box)
        c->setEditBox(nullptr);
    // Comes last so that listeners reading the attribute find the edit box already settled. With
    // no box in editing they hear nothing.
    object_attr_touch(&x->ob, S("editbox"));
}

// The editor running in the outermost component's edit box, or null.
TextfieldTextEditor *running_editor(view *x)
{
    // Edit box and BoxComponent are both taken from the outermost component, not from
    // component(x), so the two belong together. A null at one step carries through the rest to the
    // null result.
    PatcherComponent *outer = outermost_component(x);
    t_object *box = outer ? outer->getEditBox() : nullptr;
    BoxComponent *b = box ? outer->getBoxComponent(box) : nullptr;
    TextfieldComponent *t = b ? b->getTextField() : nullptr;
    return t ? t->getEditor() : nullptr;
}

void seteditboxhighlightedregion(view *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 2 || !av)
        return;
    // Range::between takes its ends in either order: atoms 8 and 3 select from 3 to 8.
    if (TextfieldTextEditor *e = running_editor(x))
        e->setHighlightedRegion(juce::Range<int>::between(static_cast<int>(atom_getlong(av)),
                                                          static_cast<int>(atom_getlong(av + 1))));
}

void seteditboxcaretposition(view *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return;
    if (TextfieldTextEditor *e = running_editor(x))
        e->setCaretPosition(static_cast<int>(atom_getlong(av)));
}

// A menu of the interface definition: the chosen item's command runs for
// the view's window.
void popupmenu(view *x, t_jmenu *menu, int px, int py)
{
    if (menu)
        jmenu_popup(menu, view_window(x), px, py, nullptr);
}

/* File drags: the owner's hooks decide; without one the answer is 0. */

using drag_hook = void *(*)(t_object *, t_object *, t_pt, long, t_atom *);

// The hook is called through a cast pointer with the point passed by value, so an owner's hook
// must have exactly the signature of drag_hook. It gets the owner first and this view second, and
// its return value is the answer.
void *pass_drag(view *x, const char *name, t_pt pt, long ac, t_atom *av)
{
    method m = x->owner ? zgetfn(x->owner, S(name)) : nullptr;
    return m ? fn_cast<drag_hook>(m)(x->owner, &x->ob, pt, ac, av) : nullptr;
}

void *isinterestedinfiledrag(view *x, t_pt pt, long ac, t_atom *av)
{
    if (!x->owner)
        return nullptr;
    // An owner that has this hook decides for itself, even if its answer is 0. Otherwise having a
    // dropfiles method counts as interest and gives 1.
    if (zgetfn(x->owner, S("isinterestedinfiledrag")))
        return pass_drag(x, "isinterestedinfiledrag", pt, ac, av);
    return reinterpret_cast<void *>(zgetfn(x->owner, S("dropfiles")) ? 1 : 0);
}

void *dragenter(view *x, t_pt pt, long ac, t_atom *av)
{
    return pass_drag(x, "dragenter", pt, ac, av);
}

void *dragmove(view *x, t_pt pt, long ac, t_atom *av)
{
    return pass_drag(x, "dragmove", pt, ac, av);
}

void *dragexit(view *x, t_pt pt, long ac, t_atom *av)
{
    return pass_drag(x, "dragexit", pt, ac, av);
}

void *dropfiles(view *x, t_pt pt, long ac, t_atom *av)
{
    return pass_drag(x, "dropfiles", pt, ac, av);
}

}

void patcherview_addeditingservices(t_class *c)
{
    // The type must fit the function's signature: entries with ATOM_VARARGS take a symbol, a count
    // and atoms, while ATOM_PRIVATE ones take plain C arguments. The cast to method hides a
    // mismatch from the compiler, so change both together.
    struct {
        const char *name;
        method fn;
        long type;
    } methods[] = {
        {"scrollto", fn_cast<method>(scrollto), ATOM_PRIVATE},
        {"scrollviewtoshow", fn_cast<method>(scrollviewtoshow), ATOM_PRIVATE},
        {"scrollselectedobjectsintoview", fn_cast<method>(scrollselectedobjectsintoview), ATOM_PRIVATE},
        {"dragactive", fn_cast<method>(dragactive), ATOM_PRIVATE},
        {"startprogress", fn_cast<method>(startprogress), ATOM_PRIVATE},
        {"stopprogress", fn_cast<method>(stopprogress), ATOM_PRIVATE},
        {"updatelookandfeel", fn_cast<method>(updatelookandfeel), ATOM_PRIVATE},
        {"refreshscrollbarmode", fn_cast<method>(refreshscrollbarmode), ATOM_PRIVATE},
        {"enabletracing", fn_cast<method>(enabletracing), ATOM_PRIVATE},
        {"begineditbox", fn_cast<method>(begineditbox), ATOM_VARARGS},
        {"insertboxtext", fn_cast<method>(insertboxtext), ATOM_PRIVATE},
        {"endeditbox", fn_cast<method>(endeditbox), ATOM_VARARGS},
        {"seteditboxhighlightedregion", fn_cast<method>(seteditboxhighlightedregion), ATOM_VARARGS},
        {"seteditboxcaretposition", fn_cast<method>(seteditboxcaretposition), ATOM_VARARGS},
        {"popupmenu", fn_cast<method>(popupmenu), ATOM_PRIVATE},
        {"isinterestedinfiledrag", fn_cast<method>(isinterestedinfiledrag), ATOM_PRIVATE},
        {"dragenter", fn_cast<method>(dragenter), ATOM_PRIVATE},
        {"dragmove", fn_cast<method>(dragmove), ATOM_PRIVATE},
        {"dragexit", fn_cast<method>(dragexit), ATOM_PRIVATE},
        {"dropfiles", fn_cast<method>(dropfiles), ATOM_PRIVATE},
    };
    for (const auto &m : methods)
        class_addmethod(c, m.fn, m.name, m.type, 0);
}

}
