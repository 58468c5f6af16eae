// What the patcher component's commands tell about and do with the
// selection: its summary and colour, the selection's change, the menus and
// reference pages of the selected boxes, the view's offset, and lifting a
// box out from between its cords.
#include "ui/patcherview/component/patcher_component.h"
#include "graphics/colortools/colorpanel.h"
#include "ui/patcherview/patcherview.h"

#include "core/object/messages/dispatch.h"
#include "patcher/cords/jpatchline.h"
#include "patcher/record/jpatcher.h"
#include "patcher/styles/style_hooks.h"
#include "patcher/styles/style_inheritab.h"
#include "patcher/styles/style_attr.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jgraphics.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/jpatchline.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cmath>
#include <vector>

namespace zov_commands {
// Defined in edit_commands.cpp; the two signatures must stay the same.
void *send_objects(t_object *controller, const char *name, const std::vector<t_object *> &objects);
}

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Each namespace has its own class name for a subpatcher. A namespace other than box and pexo is
// tested against tarn.
bool is_subpatcher_box(t_object *box, t_symbol *ns)
{
    t_symbol *c = jbox_get_zovclass(box);
    if (ns == S("box"))
        return c == S("jpatcher");
    if (ns == S("pexo"))
        return c == S("p");
    return c == S("tarn");
}

struct cords_of {
    std::vector<t_object *> in, out;
};

// Walks all cords of the patcher, in list order. The two tests are independent, so a cord from a
// box back to itself lands in both lists.
cords_of cords_of_box(t_object *patcher, t_object *box)
{
    cords_of c;
    for (t_object *l = jpatcher_get_firstline(patcher); l; l = jpatchline_get_nextline(l)) {
        if (jpatchline_get_box2(l) == box)
            c.in.push_back(l);
        if (jpatchline_get_box1(l) == box)
            c.out.push_back(l);
    }
    return c;
}

// The atoms are copied before the attribute's memory is freed, so the caller owns the result. A
// failed read gives an empty list.
std::vector<t_atom> midpoints_of(t_object *cord)
{
    long ac = 0;
    t_atom *av = nullptr;
    std::vector<t_atom> out;
    if (object_attr_getvalueof(cord, S("midpoints"), &ac, &av) == ERR_NONE)
        out.assign(av, av + ac);
    sysmem_freeptr(av);
    return out;
}

// All four ends must match, since two boxes may be joined by several cords through different
// outlets and inlets.
t_object *cord_between(t_object *patcher, t_object *from, long outlet, t_object *to, long inlet)
{
    for (t_object *l = jpatcher_get_firstline(patcher); l; l = jpatchline_get_nextline(l))
        if (jpatchline_get_box1(l) == from && jpatchline_get_outletnum(l) == outlet && jpatchline_get_box2(l) == to &&
            jpatchline_get_inletnum(l) == inlet)
            return l;
    return nullptr;
}

}

void PatcherComponent::notifySelectionChanged(t_symbol *kind)
{
    // Another selection ends the run of repeated duplicates. menu_dup therefore stores its span
    // after the copies have been selected.
    lastDuplicateSpan = {};
    if (dragInProgress)
        selectionChangedDuringDrag = true;
    // The scaling component was made for the boxes selected at that time and doesn't follow a new
    // selection.
    boxScaling.reset();
    if (kind == S("patchline"))
        for (SelectableComponent *c : cordSelection.getItemArray())
            if (auto *line = dynamic_cast<PatchlineComponent *>(c))
                line->updateBadge();
    colorpanel_notify_selection_changed(this);
}

void PatcherComponent::handle_scale_menu(int mode)
{
    if (viewLong("ismappingenabled"))
        return;
    // Choosing the active mode again switches scaling off; another mode replaces it.
    if (boxScaling && boxScaling->getScaleMode() == mode) {
        boxScaling.reset();
        return;
    }
    updateSelectedBoxesForView();
    // The old component goes before the new one is made, and with no boxes selected none takes its
    // place.
    boxScaling.reset();
    if (boxSelection.getNumSelected() > 0)
        boxScaling = std::make_unique<BoxScalingComponent>(this, mode, getSelectedBoxObjects(), true);
}

// Adds to what is already selected. Atoms that lead to no box, or to a box without a component
// here, are skipped, and a null list counts as empty.
void PatcherComponent::addBoxesToSelection(long count, t_atom *boxes)
{
    const bool presentation = getPresentation();
    for (long i = 0; boxes && i < count; ++i) {
        t_object *box = patcher ? jpatcher_boxfromatom(patcher, boxes + i) : nullptr;
        // In presentation, boxes that aren't part of it are passed over.
        if (BoxComponent *b = box ? getBoxComponent(box) : nullptr)
            if (!presentation || jbox_get_presentation(box))
                boxSelection.addToSelection(b);
    }
}

namespace {

// The view gets only the first selected box, however many there are. With no selected box, or a
// view lacking the message, the menu stays as it was.
void view_lists(PatcherComponent &c, const char *message, t_object *menu, t_symbol *command)
{
    const std::vector<t_object *> boxes = c.getSelectedBoxObjects();
    if (boxes.empty() || !c.patcherView)
        return;
    if (method m = zgetfn(c.patcherView, S(message)))
        fn_cast<void (*)(t_object *, t_object *, t_object *, t_symbol *)>(m)(c.patcherView, boxes.front(), menu,
                                                                             command);
}

}

void PatcherComponent::menu_listprototypes(t_object *menu, t_symbol *command)
{
    if (!viewLong("ismappingenabled"))
        view_lists(*this, "listboxprototype", menu, command);
}

void PatcherComponent::menu_listtransforms(t_object *menu, t_symbol *command)
{
    if (!viewLong("ismappingenabled"))
        view_lists(*this, "listboxtransform", menu, command);
}

void PatcherComponent::menu_listgeneralhelp(t_object *menu, t_symbol *command)
{
    if (!viewLong("ismappingenabled"))
        view_lists(*this, "listboxgeneralhelp", menu, command);
}

void PatcherComponent::menu_listboxcontextitems(t_object *menu, t_symbol *command)
{
    if (!viewLong("ismappingenabled"))
        view_lists(*this, "boxcontextitems", menu, command);
}

void PatcherComponent::menu_reference()
{
    if (viewLong("ismappingenabled"))
        return;
    const std::vector<t_object *> boxes = getSelectedBoxObjects();
    // Each selected box with a reference method opens its own page; the others are passed over
    // silently.
    for (t_object *b : boxes)
        if (zgetfn(b, S("reference")))
            object_method(b, S("reference"));
    // The application's last page is the fallback for when nothing is selected or edited. A
    // selected box without a reference doesn't lead to it.
    if (!boxes.empty() || getEditBox())
        return;
    // The application object is whatever is bound to the symbol zov, and that may be null.
    auto *app = static_cast<t_object *>(S("zov")->s_thing);
    if (app && zgetfn(app, S("showlastrefpage")))
        object_method(app, S("showlastrefpage"));
}

void PatcherComponent::menu_selectioninfo(t_pvselinfo *info)
{
    if (!info)
        return;
    // Filled in a mapping mode too: its commands count the selected boxes.
    *info = {};
    // The slots are filled by fixed index, so their numbers must agree with the code that reads
    // them. Slot 0 counts boxes and slot 1 cords; most others count those that pass one test, each
    // comparison adding 0 or 1.
    long *n = info->counts;
    for (SelectableComponent *c : cordSelection.getItemArray()) {
        auto *cord = reinterpret_cast<t_jpatchline *>(c->getObject());
        ++n[1];
        n[3] += cord->l_hidden != 0;
        // The flags count only for cords with a wiretap. Flags of 3 raise slots 14, 15 and 16 by
        // one each; flags of 2 raise only 15 and 16.
        if (cord->l_wiretap) {
            ++n[13];
            n[14] += (cord->l_wiretapflags & 1) != 0;
            n[15] += (cord->l_wiretapflags & 2) != 0;
            n[16] += cord->l_wiretapflags != 0;
        }
        n[19] += jpatchline_get_nummidpoints(&cord->l_ob) > 0;
        n[20] += cord->l_disabled != 0;
        t_symbol *type = object_attr_getsym(&cord->l_ob, S("type"));
        n[21] += type == S("signal");
    }
    t_symbol *ns = patcher ? object_attr_getsym(patcher, S("classnamespace")) : nullptr;
    t_symbol *firstClass = nullptr;
    bool sameClass = true;
    for (SelectableComponent *c : boxSelection.getItemArray()) {
        t_object *box = c->getObject();
        t_object *o = jbox_get_object(box);
        ++n[0];
        n[2] += jbox_get_hidden(box) != 0;
        // A box that ignores clicks counts in slot 5 only if the user may change that, so slots 4
        // and 5 together can come to less than the number of boxes.
        if (jbox_get_ignoreclick(box))
            n[5] += object_attr_usercanset(box, S("ignoreclick")) != 0;
        else
            ++n[4];
        n[6] += jbox_get_background(box) != 0;
        t_jrgba colour;
        // A box has a colour if the attribute can be read or if the style map names another
        // attribute for it.
        n[7] += object_attr_getjrgba(box, S("color"), &colour) == ERR_NONE ||
                object_attr_attrname_forstylemap(box, S("color")) != nullptr;
        n[9] += o && zgetfn(o, S("info")) != nullptr;
        n[10] += o && zgetfn(o, S("bfixwidth")) != nullptr;
        // Without a patcher, or without a namespace on it, the boxes are judged as in the box
        // namespace.
        n[11] += is_subpatcher_box(box, ns ? ns : S("box"));
        n[12] += jbox_get_presentation(box) != 0;
        n[22] += o && zgetfn(o, S("dblclick")) != nullptr;
        t_symbol *cls = jbox_get_zovclass(box);
        if (!firstClass)
            firstClass = cls;
        else if (cls != firstClass)
            sameClass = false;
    }
    // Boxes decide first: one box, or several of one class, give 1, and mixed classes give 0.
    // Cords matter only when no box is selected, and then give 1. An empty selection gives 0.
    n[17] = n[0] ? sameClass : n[1] ? 1 : 0;
    PatcherComponent *outer = this;
    for (juce::Component *p = getParentComponent(); p; p = p->getParentComponent())
        if (auto *pc = dynamic_cast<PatcherComponent *>(p))
            outer = pc;
    // The edit box is kept by the outermost patcher component, so typing in an enclosing patcher
    // shows here too.
    n[18] = outer->getEditBox() != nullptr;
}

// The offset is the negative of the canvas point that should come to the top left: dx of -100 puts
// canvas x 100 at the left edge.
void PatcherComponent::updateOffset(double dx, double dy)
{
    if (!patcherView || viewLong("ismappingenabled"))
        return;
    const double zoom = getZoomFactor();
    t_atom span[4];
    atom_setfloat(span, -dx);
    atom_setfloat(span + 1, -dy);
    // Component pixels become canvas units: 800 pixels at a zoom of 2 span 400 units.
    atom_setfloat(span + 2, getWidth() / zoom);
    atom_setfloat(span + 3, getHeight() / zoom);
    object_attr_setvalueof(patcherView, S("minimumviewspan"), 4, span);
    // Done before scrolling, because a viewport limits its position to the size of its content.
    doUpdateBounds(false, true);
    if (viewport) {
        const juce::Point<double> at = canvasToContent({-dx, -dy});
        viewport->setViewPosition(juce::roundToInt(at.x), juce::roundToInt(at.y));
    }
}

// True only if each source feeding the box can be joined directly to each destination it feeds, so
// that extractBox can replace the box by plain cords.
bool PatcherComponent::canBoxBeExtracted(t_object *patcher, t_object *box)
{
    auto *record = reinterpret_cast<t_jbox *>(box);
    if (!patcher || !box || jbox_numinlets(record) < 1 || jbox_numoutlets(record) < 1)
        return false;
    const cords_of c = cords_of_box(patcher, box);
    // A box with cords on one side only has nothing to join.
    if (c.in.empty() || c.out.empty())
        return false;
    // Only the first inlet and the first outlet may be in use; a cord at a higher number rules the
    // box out.
    for (t_object *l : c.in)
        if (jpatchline_get_inletnum(l) != 0)
            return false;
    for (t_object *l : c.out)
        if (jpatchline_get_outletnum(l) != 0)
            return false;
    // Every pair is tested, as extractBox will make them all: two cords in and three out mean six
    // checks, and one refusal is enough to say no.
    for (t_object *in : c.in)
        for (t_object *out : c.out)
            if (!jbox_outletcanconnecttoinlet(reinterpret_cast<t_jbox *>(jpatchline_get_box2(out)),
                                              reinterpret_cast<t_jbox *>(jpatchline_get_box1(in)),
                                              jpatchline_get_outletnum(in), jpatchline_get_inletnum(out)))
                return false;
    return true;
}

// Joins the sources to the destinations and removes the old cords, but leaves the box itself to
// the caller, as well as the transaction around it all.
void PatcherComponent::extractBox(t_object *patcher, t_object *box)
{
    t_object *controller = patcher ? jpatcher_get_controller(patcher) : nullptr;
    method connect = controller ? zgetfn(controller, S("connectobjects")) : nullptr;
    if (!controller || !box)
        return;
    // Taken as a copy before anything is connected, so the loops aren't disturbed by the cords
    // they add.
    const cords_of c = cords_of_box(patcher, box);
    for (t_object *in : c.in)
        for (t_object *out : c.out) {
            t_object *from = jpatchline_get_box1(in), *to = jpatchline_get_box2(out);
            const long outlet = jpatchline_get_outletnum(in), inlet = jpatchline_get_inletnum(out);
            if (connect)
                fn_cast<void *(*)(t_object *, t_object *, long, t_object *, long, t_symbol *)>(connect)(
                    controller, from, outlet, to, inlet, nullptr);
            // The cord is looked up by its ends, not taken from the call's result. This also finds
            // one that already joined the same outlet and inlet.
            t_object *made = cord_between(patcher, from, outlet, to, inlet);
            if (!made)
                continue; // refused: the other pairs go on
            t_atom target;
            atom_setobj(&target, made);
            t_jrgba colour{};
            // The new cord takes the incoming cord's colour, along with whether that colour was
            // inherited. If it can't be read, the new cord keeps its own.
            if (object_attr_getjrgba(in, S("patchlinecolor"), &colour) == ERR_NONE)
                jpatchercontroller_setcolorattr(controller, 1, &target, S("patchlinecolor"),
                                                object_attr_getinherited(in, S("patchlinecolor")), &colour);
            // The corners run from source to destination: two atoms from the incoming cord
            // followed by four from the outgoing one give six.
            std::vector<t_atom> corners = midpoints_of(in);
            const std::vector<t_atom> after = midpoints_of(out);
            corners.insert(corners.end(), after.begin(), after.end());
            if (!corners.empty())
                jpatchercontroller_setattr(controller, 1, &target, S("midpoints"), -1,
                                           static_cast<long>(corners.size()), corners.data());
        }
    // The old cords go last, since their ends, colour and corners are read throughout the loops
    // above.
    std::vector<t_object *> old = c.in;
    old.insert(old.end(), c.out.begin(), c.out.end());
    zov_commands::send_objects(controller, "removelines", old);
}
