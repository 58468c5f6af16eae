// The messages single-key commands run in an unlocked view: inserting boxes
// at the pointer or in the middle of the view, zoom steps, highlighting what
// lies under the pointer, cords under boxes and keys handed to the
// application.
#include "ui/patcherview/viewcommands/view_commands.h"

#include "core/object/messages/dispatch.h"
#include "ui/editing/hittest.h"
#include "ui/window/info_bar_component.h"
#include "ui/window/patcher_frame_component.h"
#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/jdrag.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/utils.h"

#include <cmath>
#include <vector>

namespace patcherview_detail {

namespace {

// Carries out key commands on a view, taking the command's arguments and, where it matters, the
// pointer's place on the canvas. Insertions go on to shared insert functions, either at that place
// or at the free spot patcherview_centerinsertpoint finds mid-view. Zooming, highlighting and cord
// order act on the view's component, and delegate passes the key on to the application's clients.
// The messages are only added to the class when editor_target says so.
void insertobj(view *x, long ac, t_atom *av, t_pt pt)
{
    patcherview_insertobj_withdictionary(x, ac, av, pt, nullptr);
}

void insertobjdict(view *x, long ac, t_atom *av, t_pt pt)
{
    // The second argument must be a symbol whose text is a dictionary; otherwise nothing is
    // inserted.
    if (ac < 2 || atom_gettype(av + 1) != ATOM_SYMBOL)
        return;
    t_dictionary *extra = dictionary_fromtext(atom_getsym(av + 1)->s_name);
    // Only the first argument goes on as the box, since the second has become the dictionary. A
    // null dictionary still inserts the box.
    patcherview_insertobj_withdictionary(x, 1, av, pt, extra);
    // The dictionary is owned here and freed once the insertion has returned.
    if (extra)
        object_free(extra);
}

void inserttextobj(view *x, long ac, t_atom *av, t_pt pt)
{
    patcherview_inserttextobj_autocomplete(x, ac, av, pt, 1);
}

void insertincenter(view *x, long ac, t_atom *av)
{
    patcherview_insertobjectat(x, ac, av, patcherview_centerinsertpoint(x));
}

void dragincenter(view *x, t_object *drag)
{
    if (!x->patcher || !drag)
        return;
    // The patcher is asked first, and the drop is only processed if it accepts this drag for this
    // view.
    if (!object_method(x->patcher, S("acceptsdrag"), drag, &x->ob))
        return;
    const t_pt pt = patcherview_centerinsertpoint(x);
    jdrag_process_drop(drag, x->patcher, &x->ob, S("dropaction"), nullptr, pt.x, pt.y);
}

// The application's clients hear the key message in a list of its own:
// count, patcher, selector, the arguments, then the point.
void delegate(view *x, long ac, t_atom *av, t_pt pt)
{
    if (ac < 1 || !av) {
        object_error(&x->ob, "badly defined delegate key message -- must have a message name");
        return;
    }
    // Five atoms surround the arguments. With two arguments the list has seven: count, patcher and
    // selector in 0 to 2, the arguments in 3 and 4, the point in 5 and 6.
    std::vector<t_atom> list(static_cast<size_t>(ac) + 5);
    atom_setlong(&list[0], ac);
    atom_setobj(&list[1], x->patcher);
    atom_setsym(&list[2], S("delegate"));
    for (long i = 0; i < ac; ++i)
        list[static_cast<size_t>(i) + 3] = av[i];
    atom_setfloat(&list[static_cast<size_t>(ac) + 3], pt.x);
    atom_setfloat(&list[static_cast<size_t>(ac) + 4], pt.y);
    // The receiver is whatever object the symbol is bound to, and none means no message. The list
    // dies with this function, so a client that needs it later has to copy it.
    if (t_object *app = static_cast<t_object *>(S("zov")->s_thing))
        object_notify(app, S("keymessage"), list.data());
}

void zoomkey(view *x, long ac, t_atom *av, t_pt pt)
{
    if (!editor_target())
        return;
    PatcherComponent *c = component(x);
    if (c && ac > 0) {
        // The step table is in whole percent, so a factor of 1.25 is looked up as 125 and divided
        // by 100 again for ZoomTo.
        const long z = std::lround(patcherview_get_zoomfactor(&x->ob) * 100);
        // Only the sign of the argument counts: a negative one steps down, zero or more steps up.
        const long step = patcherview_zoomstep(z, atom_getlong(av) < 0 ? -1 : 1);
        if (step != z)
            c->ZoomTo(static_cast<double>(step) / 100, {pt.x, pt.y});
    }
    patcherview_commandupdate(x);
}

void hilitekey(view *x, long ac, t_atom *av, t_pt pt)
{
    PatcherComponent *c = component(x);
    if (!c || !x->patcher)
        return;
    _HitTestResult hit = HITTEST_NONE;
    t_object *box = nullptr;
    long index = 0;
    jpatcher_hittest(x->patcher, &x->ob, &hit, &box, &index, pt.x, pt.y);
    if (hit != HITTEST_NONE && box) {
        c->structuredTinge(static_cast<int>(hit), box, index);
        return;
    }
    // With nothing hit, a square centred on the point is tinged. For the point 300, 200 a nonzero
    // argument gives a side of 200 starting at 200, 100; otherwise the side is 100, starting at
    // 250, 150.
    const double side = ac > 0 && atom_getlong(av) ? 200 : 100;
    c->tinge({pt.x - side / 2, pt.y - side / 2, side, side}, false, false, false, false);
}

void connectionsunderneathboxeskey(view *x)
{
    PatcherComponent *c = component(x);
    if (!c)
        return;
    c->setCordsUnderBoxes(!c->getCordsUnderBoxes());
    c->updateVisibilityOfContent(false, false);
    patcherview_commandupdate(x);
}

// The info bar of the root view's window opens the menu of what it describes.
void moreinfo(view *x)
{
    PatcherFrameComponent *f = frame(root_view(x));
    PatcherFrameInfoComponent *info = f ? f->getInfoBar() : nullptr;
    if (info && info->isVisible())
        info->showMenu();
}

}

// Finds the nearest table step beyond z in the given direction and relies on the table rising. If
// the steps were 50, 100 and 200, then 110 would go up to 200 or down to 100, and 200 going up
// would stay. An empty table returns z.
long patcherview_zoomstep(long z, long direction)
{
    long count = 0;
    const long *steps = nullptr;
    patcherview_get_zoomtable(nullptr, &count, &steps);
    if (!count)
        return z;
    if (direction > 0) {
        for (long i = 0; i < count; ++i)
            if (steps[i] > z)
                return steps[i];
        return steps[count - 1];
    }
    for (long i = count - 1; i >= 0; --i)
        if (steps[i] < z)
            return steps[i];
    return steps[0];
}

t_pt patcherview_centerinsertpoint(view *x)
{
    PatcherComponent *c = component(x);
    if (!c)
        return {0, 0};
    const juce::Rectangle<double> visible = c->getVisibleCanvasRect();
    t_pt pt{visible.getCentreX(), visible.getCentreY()};
    // Shifts the point until no box has its top left corner exactly there. Each shift restarts the
    // scan, because the new point may meet a box already passed: with boxes at 400, 300 and 420,
    // 320, a centre of 400, 300 ends at 440, 340.
    for (bool moved = true; moved && x->patcher;) {
        moved = false;
        for (t_object *b = jpatcher_get_firstobject(x->patcher); b; b = jbox_get_nextobject(b)) {
            t_rect r{};
            jbox_get_rect_for_view(b, &x->ob, &r);
            if (r.x == pt.x && r.y == pt.y) {
                pt.x += 20;
                pt.y += 20;
                moved = true;
                break;
            }
        }
    }
    return pt;
}

void patcherview_addkeycommands(t_class *c)
{
    if (!editor_target())
        return;
    struct {
        const char *name;
        method fn;
    } keys[] = {
        {"insertobj", fn_cast<method>(insertobj)},
        {"insertobjdict", fn_cast<method>(insertobjdict)},
        {"inserttextobj", fn_cast<method>(inserttextobj)},
        {"insertincenter", fn_cast<method>(insertincenter)},
        {"dragincenter", fn_cast<method>(dragincenter)},
        {"delegate", fn_cast<method>(delegate)},
        {"zoomkey", fn_cast<method>(zoomkey)},
        {"hilitekey", fn_cast<method>(hilitekey)},
        {"connectionsunderneathboxeskey", fn_cast<method>(connectionsunderneathboxeskey)},
        {"moreinfo", fn_cast<method>(moreinfo)},
    };
    for (const auto &k : keys)
        class_addmethod(c, k.fn, k.name, ATOM_PRIVATE, 0);
}

}
