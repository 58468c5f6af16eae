/*
 * Lays a dimming overlay over the tour window's frame, with a stop's patcher centred in it, and
 * lets presses through where the masks leave holes. A holder object wraps one TourHolderComponent;
 * setting its ownerview attribute puts the component into the owner's frame, shows the stop view
 * and starts the slide. Holes, colour and sliding side are read from the guide when they are
 * needed, so a holder without a guide draws no overlay and ignores presses.
 */
#include "ui/tours/tourholder.h"

#include "app/shell/zov_application.h"
#include "core/object/messages/dispatch.h"
#include "ui/toolbar/patcher_toolbar_item_component.h"
#include "ui/toolbar/toolbar_control_component.h"
#include "ui/window/patcher_frame_component.h"
#include "zov/atom.h"
#include "patcher/boxes/jbox_internal.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jpatcher_api.h"
#include "zov/obex.h"
#include "zov/symbol.h"

#include <cmath>

namespace {

t_class *s_class = nullptr;
constexpr int k_slide_ms = 600;

PatcherFrameComponent *frame_of(t_object *view)
{
    void *frame = nullptr;
    if (view)
        object_method(view, gensym("getframecomponent"), &frame);
    return static_cast<PatcherFrameComponent *>(frame);
}

// The drawer's width comes off the right: a frame 1000 wide with a drawer of 250 gives an area 750
// wide.
juce::Rectangle<int> frame_area(PatcherFrameComponent *frame)
{
    auto b = frame->getLocalBounds();
    return b.withWidth(b.getWidth() - frame->getDrawerWidth());
}

// Rounds outwards so a partly covered pixel belongs to the hole: x 10.4 with width 20.2 gives left
// 10, right 31 and width 21.
juce::Rectangle<int> hole(const t_rect &r)
{
    const int left = static_cast<int>(std::floor(r.x)), top = static_cast<int>(std::floor(r.y));
    const int right = static_cast<int>(std::ceil(r.x + r.width)), bottom = static_cast<int>(std::ceil(r.y + r.height));
    return {left, top, right - left, bottom - top};
}

}

TourHolderComponent::TourHolderComponent(t_object *stopView) : stopView(stopView)
{
    juce::Component *patcher = nullptr;
    object_method(stopView, gensym("patchercomponent"), &patcher);
    content = patcher;
    if (patcher)
        addAndMakeVisible(patcher);
    guide = tourguide_of(patcherview_get_patcher(stopView));
}

TourHolderComponent::~TourHolderComponent()
{
    // The patcher component is the view's to delete, so it is just taken off, and only if it still
    // exists and still sits here.
    if (content != nullptr && content->getParentComponent() == this)
        removeChildComponent(content.getComponent());
}

void TourHolderComponent::setOwnerView(t_object *view)
{
    if (!view)
        return;
    ownerView = view;
    PatcherFrameComponent *frame = frame_of(view);
    if (frame) {
        frame->addChildComponent(this);
        setBounds(frame_area(frame));
    }
    // setBounds calls resized only when the size changes, so the patcher is centred here for the
    // other cases, including a view without a frame.
    resized();
    object_method(view, gensym("makefrontmost"));
    patcherview_set_visible(stopView, 1);
    // Taken once the patcher is centred and before the slide: the slide starts one pixel wide, and
    // resized then moves the patcher along.
    rememberPatcherRect();
    animateVisible();
}

void TourHolderComponent::rememberPatcherRect()
{
    if (content != nullptr)
        patcherRect = content->getBounds();
}

void TourHolderComponent::resized()
{
    if (content != nullptr)
        content->setCentrePosition(getLocalBounds().getCentre());
}

void TourHolderComponent::paint(juce::Graphics &g)
{
    if (!guide)
        return;
    // The holes leave the clip before the fill, so the overlay doesn't dim them.
    for (const t_rect &r : *guide->maskRects)
        g.excludeClipRegion(hole(r));
    const t_jrgba &c = guide->overlaycolor;
    g.fillAll(juce::Colour::fromFloatRGBA(static_cast<float>(c.red), static_cast<float>(c.green),
                                          static_cast<float>(c.blue), static_cast<float>(c.alpha)));
}

bool TourHolderComponent::isToolbarControl(juce::Component *c)
{
    if (dynamic_cast<ToolbarControlComponent *>(c))
        return true;
    auto *entry = dynamic_cast<PatcherToolbarItemComponent *>(c);
    return entry && entry->getItem() && entry->getItem()->menu;
}

void TourHolderComponent::mouseDown(const juce::MouseEvent &e)
{
    if (!guide)
        return;
    // Masks may go while a press is handed on: walk a copy.
    const std::vector<t_rect> rects = *guide->maskRects;
    const std::vector<t_object *> masks = *guide->masks;
    const float x = e.position.x, y = e.position.y;
    // Both lengths bound the loop, so a rectangle without a mask is skipped. There is no break: a
    // press inside two overlapping holes is handed on for each.
    for (size_t i = 0; i < rects.size() && i < masks.size(); ++i) {
        const t_rect &r = rects[i];
        // Right and bottom edges are outside, so a press on the border of two adjoining holes
        // counts for one: with x 10 and width 20, 30 is out.
        if (x < r.x || x >= r.x + r.width || y < r.y || y >= r.y + r.height)
            continue;
        // The holder itself lies over the entry: look below it.
        setInterceptsMouseClicks(false, false);
        juce::Component *under =
            ZovApplication::findAcceptableComponentAt(e.getScreenPosition(), &TourHolderComponent::isToolbarControl);
        setInterceptsMouseClicks(true, true);
        if (under) {
            // Kept so the drag and the release go to the same control even when the pointer leaves
            // the hole.
            target = under;
            under->mouseDown(e.getEventRelativeTo(under));
        } else {
            t_pt at{x, y};
            object_method(masks[i], gensym("toolbarmousedown"), stopView, &at, 0);
        }
    }
}

void TourHolderComponent::mouseDrag(const juce::MouseEvent &e)
{
    if (target != nullptr)
        target->mouseDrag(e.getEventRelativeTo(target));
}

void TourHolderComponent::mouseUp(const juce::MouseEvent &e)
{
    if (target != nullptr)
        target->mouseUp(e.getEventRelativeTo(target));
    target = nullptr;
}

void TourHolderComponent::animateVisible()
{
    auto &animator = juce::Desktop::getInstance().getAnimator();
    // Showing the stop view shows its holder again while it slides in.
    if (animator.isAnimating(this))
        return;
    PatcherFrameComponent *frame = frame_of(ownerView);
    // The target is the frame's area, with the holder's own bounds as the fallback when it isn't
    // inside that frame.
    const auto full = frame && getParentComponent() == frame ? frame_area(frame) : getBounds();
    if (!guide || guide->direction == 0) {
        setVisible(true);
        return;
    }
    // Forward moves have a negative direction and grow from the right edge, backward ones from the
    // left. With an area from 0 to 800, stop 1 to 2 starts as a one-pixel strip at x 799.
    const int x = guide->direction < 0 ? full.getRight() - 1 : full.getX();
    setBounds(x, full.getY(), 1, full.getHeight());
    setVisible(true);
    animator.animateComponent(this, full, 1.0f, k_slide_ms, false, 3.0, 0.0);
}

namespace {

void *holder_new(t_symbol *, long argc, t_atom *argv)
{
    if (argc < 1 || !argv || atom_gettype(argv) != ATOM_OBJECT)
        return nullptr;
    auto *x = static_cast<t_tourholder *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->stopView = static_cast<t_object *>(atom_getobj(argv));
    x->component = new TourHolderComponent(x->stopView);
    // The component has to exist by now, because an ownerview attribute in the dictionary runs
    // setOwnerView on it.
    if (argc > 1 && atom_gettype(argv + 1) == ATOM_OBJECT)
        if (t_dictionary *d = object_dictionaryarg(argc - 1, argv + 1))
            attr_dictionary_process(x, d);
    return x;
}

void holder_free(t_tourholder *x)
{
    delete x->component;
    x->component = nullptr;
}

// As setrect this does nothing because the holder's size follows the frame, not its caller.
void holder_nothing(t_tourholder *) {}

void holder_vis(t_tourholder *x)
{
    if (x->inVis || !x->component)
        return;
    // Showing the stop view can call vis on this holder again; the flag ends that inner call at
    // once.
    x->inVis = 1;
    if (t_object *owner = x->component->getOwnerView())
        object_method(owner, gensym("makefrontmost"));
    patcherview_set_visible(x->stopView, 1);
    x->component->rememberPatcherRect();
    x->component->animateVisible();
    x->inVis = 0;
}

void holder_invis(t_tourholder *x)
{
    TourHolderComponent *c = x->component;
    if (!c)
        return;
    t_tourguide *guide = c->getGuide();
    // With no guide to give a direction, or one being freed, there is no slide.
    if (!guide || guide->freeing) {
        c->setVisible(false);
        return;
    }
    const auto b = c->getBounds();
    // Mirrors animateVisible: going forward, the old stop shrinks to the left edge while the new
    // one grows from the right. Direction 0 also goes left.
    const int left = guide->direction > 0 ? b.getRight() - 1 : b.getX();
    // The true asks JUCE to animate a snapshot, which is why the component itself can be hidden
    // right after.
    juce::Desktop::getInstance().getAnimator().animateComponent(c, {left, b.getY(), 1, b.getHeight()}, 1.0f,
                                                                k_slide_ms, true, 3.0, 0.0);
    c->setVisible(false);
}

void put_rect(t_rect *out, juce::Rectangle<int> b)
{
    if (out)
        *out = {double(b.getX()), double(b.getY()), double(b.getWidth()), double(b.getHeight())};
}

void holder_getrect(t_tourholder *x, t_rect *out)
{
    put_rect(out, x->component ? x->component->getBounds() : juce::Rectangle<int>());
}

// Gives the remembered rectangle, which stays steady while a slide resizes the holder and moves
// the patcher.
void holder_getpatcherrect(t_tourholder *x, t_rect *out)
{
    put_rect(out, x->component ? x->component->getPatcherRect() : juce::Rectangle<int>());
}

void holder_getdefaultfocuscomponent(t_tourholder *x, juce::Component **out)
{
    if (out)
        *out = x->component && x->component->getWantsKeyboardFocus() ? x->component : nullptr;
}

void holder_getcomponentpeer(t_tourholder *x, juce::ComponentPeer **out)
{
    if (out)
        *out = x->component ? x->component->getPeer() : nullptr;
}

long holder_paintsbackground(t_tourholder *) { return 1; }
long holder_helpok(t_tourholder *) { return 0; }

void holder_setguide(t_tourholder *x, t_tourguide *guide)
{
    if (x->component)
        x->component->setGuide(guide);
}

t_zov_err holder_ownerview_get(t_tourholder *x, void *, long *ac, t_atom **av)
{
    return jbox_answer_obj(ac, av, x->component ? x->component->getOwnerView() : nullptr);
}

// More than a setter: it places the holder in the view's frame and shows it. A null object is
// accepted but changes nothing.
t_zov_err holder_ownerview_set(t_tourholder *x, void *, long ac, t_atom *av)
{
    if (ac < 1 || !av || atom_gettype(av) != ATOM_OBJECT || !x->component)
        return ERR_FAILED;
    x->component->setOwnerView(static_cast<t_object *>(atom_getobj(av)));
    return ERR_NONE;
}

}

TourHolderComponent *tourholder_component(t_object *holder)
{
    if (!holder || object_classname(holder) != gensym("tourholder"))
        return nullptr;
    return reinterpret_cast<t_tourholder *>(holder)->component;
}

void tourholder_updaterect(t_object *holder)
{
    TourHolderComponent *c = tourholder_component(holder);
    PatcherFrameComponent *frame = c ? frame_of(c->getOwnerView()) : nullptr;
    if (!frame)
        return;
    c->setBounds(frame_area(frame));
    // Asked for explicitly because the holes may have moved while the bounds stayed the same.
    c->repaint();
}

void tourholder_repaint(t_object *holder)
{
    if (TourHolderComponent *c = tourholder_component(holder))
        c->repaint();
}

extern "C" void tourholder_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("tourholder", fn_cast<method>(holder_new), fn_cast<method>(holder_free),
                           sizeof(t_tourholder), nullptr, ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(holder_nothing), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(holder_vis), "vis", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(holder_invis), "invis", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(holder_getrect), "getrect", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(holder_getpatcherrect), "getpatcherrect", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(holder_nothing), "setrect", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(holder_getdefaultfocuscomponent), "getdefaultfocuscomponent", ATOM_PRIVATE,
                    0);
    class_addmethod(c, fn_cast<method>(holder_getcomponentpeer), "getcomponentpeer", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(holder_paintsbackground), "paintsbackground", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(holder_helpok), "helpok", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(holder_setguide), "setguide", ATOM_PRIVATE, 0);
    // Two names for one value: setting either runs setOwnerView.
    for (const char *name : {"ownerview", "assoc"})
        class_addattr(c, attribute_new(name, _sym_object, 0, fn_cast<method>(holder_ownerview_get),
                                       fn_cast<method>(holder_ownerview_set)));
    class_register(_sym_nobox, c);
    s_class = c;
}
