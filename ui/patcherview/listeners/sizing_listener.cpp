// Snapping while boxes are moved or sized: first the straight continuation
// of a cord, then a neighbour's centre or edges, then a spacing margin from a
// neighbour, each within 3 units (0 for arrow keys, which only show exact
// alignments and never move the boxes), then the grid on an axis nothing
// else took; guides mark what snapped.
#include "ui/patcherview/listeners/sizing_listener.h"

#include "app/prefs/preferences.h"
#include "app/ui/bubble_component.h"
#include "patcher/record/jpatcher_traverse.h"
#include "ui/clue/jclue.h"
#include "ui/patcherview/component/alignment_guide_component.h"
#include "ui/patcherview/component/patcher_component.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/jbox.h"
#include "zov/jgraphics.h"
#include "zov/jpatcher_api.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Carries a move or size gesture from its start to the fading of its guides. The begin call drops
// old guides, stores whether the mouse drives the gesture and may put up a bubble. Each step picks
// one reference box, lets snapBoxes apply that box's offsets to the whole selection, then reads
// the rectangle back so that the text shows the snapped geometry. The stored mouse flag sets the
// snap distance, decides whether rectangles are written and how the guides fade, so begin must run
// before the first step. Sizing the opening window shares only the text output.
t_symbol *S(const char *s)
{
    return gensym(s);
}

bool layout_bubbles()
{
    return preferences_class() && preferences_getlong("layoutbubbles") != 0;
}

t_symbol *rect_name(PatcherComponent *pc)
{
    return pc->getPresentation() ? S("presentation_rect") : S("patching_rect");
}

t_rect rect_of(t_object *box, t_symbol *name)
{
    t_rect r{};
    jbox_get_rect_for_sym(box, name, &r);
    return r;
}

// The edges each sizing handle moves: 0 top-left, clockwise to 7 left.
long sizing_flags(int mode)
{
    static const long table[8] = {3, 2, 6, 4, 12, 8, 9, 1};
    // A mode outside 0 to 7 gives no flags, and snapBoxes then leaves each edge where it was.
    return mode >= 0 && mode < 8 ? table[mode] : 0;
}

std::vector<t_atom> atoms_of(const std::vector<BoxComponent *> &views)
{
    std::vector<t_atom> out(views.size());
    for (size_t i = 0; i < views.size(); ++i)
        atom_setobj(&out[i], views[i]->box);
    return out;
}

// Truncates toward zero, so a drag from 100 to 112.6 reads as 12 and one of -0.9 as 0.
int whole(double v)
{
    return static_cast<int>(v);
}

const char *description_of(t_object *box)
{
    t_symbol *d = object_attr_getsym(box, S("description"));
    return d ? d->s_name : "";
}

// The gesture's start value kept on the view. Callers pass the current value as the fallback, so a
// view without the property reports a change of 0.
double start_property(BoxComponent *view, const char *name, double otherwise)
{
    const juce::var *v = view->getProperties().getVarPointer(name);
    return v ? static_cast<double>(*v) : otherwise;
}

}

SizingPatcherComponentListener::~SizingPatcherComponentListener()
{
    stopTimer();
    // Deleted outright, without a fade. A bubble that deleteBubble already left to fade is no
    // longer held here and ends by itself.
    delete bubble.getComponent();
}

MyBubbleMessageComponent *SizingPatcherComponentListener::getBubble() const
{
    return dynamic_cast<MyBubbleMessageComponent *>(bubble.getComponent());
}

void SizingPatcherComponentListener::deleteBubble()
{
    if (MyBubbleMessageComponent *b = getBubble()) {
        if (b->fadeOutMs > 0)
            b->fadeOutAndDelete();
        else
            delete b;
    }
    // A fading bubble outlives this call, so the pointer is cleared at once and later text cannot
    // reach it.
    bubble = nullptr;
}

void SizingPatcherComponentListener::makeAssistanceComponent()
{
    deleteBubble();
    auto *b = new MyBubbleMessageComponent();
    bubble = b;
    b->setFadeTimes(0, b->fadeOutMs);
    // The bubble takes neither clicks nor key presses, so it cannot interrupt the gesture it
    // describes.
    b->addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks |
                    juce::ComponentPeer::windowIgnoresKeyPresses);
}

void SizingPatcherComponentListener::showAt(PatcherComponent *pc, const t_rect &r, const juce::String &text)
{
    MyBubbleMessageComponent *b = getBubble();
    if (!b || !pc)
        return;
    int ax = 0, ay = 0, bx = 0, by = 0;
    // Both corners are converted and the size is taken from their difference, so the screen
    // rectangle follows the canvas zoom.
    pc->canvasToScreen(r.x, r.y, ax, ay);
    pc->canvasToScreen(r.x + r.width, r.y + r.height, bx, by);
    b->showAt(juce::Rectangle<int>(ax, ay, bx - ax, by - ay).expanded(10), text);
}

void SizingPatcherComponentListener::fadeGuides()
{
    for (auto *guide : {&verticalGuide, &horizontalGuide})
        if (*guide) {
            if ((*guide)->isShowing())
                juce::Desktop::getInstance().getAnimator().fadeOut(guide->get(), PatcherComponent::s_boxfadetime);
            guide->reset();
        }
}

void SizingPatcherComponentListener::begin(PatcherComponent *, bool mouse)
{
    // A new nudge can start while the guides of the last one still linger; without this the old
    // timer would fire during the new gesture and fade its guides.
    stopTimer();
    verticalGuide.reset();
    horizontalGuide.reset();
    byMouse = mouse;
    if (layout_bubbles())
        makeAssistanceComponent();
}

void SizingPatcherComponentListener::end()
{
    // The geometry goes with the gesture, not after the bar's linger.
    if (layout_bubbles())
        deleteBubble();
    else
        jclue_clear(0, 1);
    if (byMouse)
        fadeGuides();
    else
        startTimer(delayMs);
}

void SizingPatcherComponentListener::timerCallback()
{
    // A juce::Timer repeats until it is stopped, and one fade is enough.
    stopTimer();
    fadeGuides();
}

void SizingPatcherComponentListener::sizeOpenRectBegin(PatcherComponent *)
{
    if (layout_bubbles())
        makeAssistanceComponent();
}

void SizingPatcherComponentListener::sizeOpenRectEnd(PatcherComponent *)
{
    if (!layout_bubbles())
        jclue_clear(0, 1);
    else
        deleteBubble();
}

void SizingPatcherComponentListener::tell(PatcherComponent *pc, const t_rect &span, const char *headline,
                                          const juce::String &text)
{
    // The preference is read on each call, so the bubble must exist as well: if the preference was
    // switched on during the gesture there is none, and the text goes to the clue.
    if (layout_bubbles() && getBubble())
        showAt(pc, span, text);
    else
        jclue_writetext(0, nullptr, str_tr(headline), text.toRawUTF8());
}

void SizingPatcherComponentListener::addGuide(std::unique_ptr<AlignmentGuideComponent> &guide, double x1, double y1,
                                              double x2, double y2)
{
    // Replaces the previous guide. Without a tools layer the guide is still held but not shown,
    // and fadeGuides then drops it without animation.
    guide = std::make_unique<AlignmentGuideComponent>(owner->getZoomController(), x1, y1, x2, y2);
    if (juce::Component *layer = owner->getToolsLayer()) {
        layer->addAndMakeVisible(*guide);
        guide->updateComponentBounds();
    }
}

// Fetches all boxes and narrows that list in place to those meeting the grown rectangle; a box
// from x 100 to 150 searches 90 to 160. The caller owns the atoms and has to free them, as
// snapBoxes does at its end.
void SizingPatcherComponentListener::getNearBoxes(t_object *patcher, bool presentation, t_object *box, long &count,
                                                  t_atom *&atoms)
{
    count = 0;
    atoms = nullptr;
    t_symbol *name = presentation ? S("presentation_rect") : S("patching_rect");
    t_rect r = rect_of(box, name);
    r = {r.x - 10, r.y - 10, r.width + 20, r.height + 20};
    if (jpatcher_getboxes(patcher, &count, &atoms) != 0) {
        count = 0;
        return;
    }
    jpatcher_rectintersectsboxrect(patcher, &r, name, &count, atoms);
}

void SizingPatcherComponentListener::movedBox(PatcherComponent *pc)
{
    const std::vector<BoxComponent *> views = pc ? pc->getMovedBoxComponents() : std::vector<BoxComponent *>{};
    if (!pc || !pc->movingBoxes || views.empty())
        return;
    std::vector<t_atom> atoms = atoms_of(views);
    const long n = static_cast<long>(atoms.size());
    t_rect span{};
    jpatcher_boxspan(pc->patcher, pc->patcherView, n, atoms.data(), &span);
    BoxComponent *ref = nullptr;
    // With the mouse, the reference is the box under the pointer if it is selected and part of the
    // move, else the box nearest to the top left of the selection's span. Arrow keys skip this and
    // use the fallback below.
    if (byMouse) {
        auto *under = dynamic_cast<BoxComponent *>(pc->getNearComponent());
        if (!under)
            under = pc->getHoveredBox();
        if (under && under->isSelected() && std::find(views.begin(), views.end(), under) != views.end())
            ref = under;
        t_object *nearest = nullptr;
        if (!ref && jpatcher_nearestbox(pc->patcher, pc->patcherView, n, atoms.data(), &nearest, span.x, span.y) == 0)
            ref = pc->getBoxComponent(nearest);
    }
    if (!ref)
        ref = views.back(); // the first of the boxes moved
    // 19 is 16 + 2 + 1: move as a whole, led by the left and top edges.
    snapBoxes(pc, n, atoms.data(), ref->box, 19);
    // Read after the snap, because snapBoxes may just have changed the rectangle.
    const t_rect r = rect_of(ref->box, rect_name(pc));
    const int dx = whole(r.x - start_property(ref, PatcherComponent::PROP_START_X, r.x));
    const int dy = whole(r.y - start_property(ref, PatcherComponent::PROP_START_Y, r.y));
    char text[512];
    if (n == 1)
        std::snprintf(text, sizeof text, "%s \xce\x94x: %d \xce\x94y: %d, x: %d y: %d", description_of(ref->box), dx, dy,
                      whole(r.x), whole(r.y));
    else
        std::snprintf(text, sizeof text, "\xce\x94x: %d \xce\x94y: %d", dx, dy);
    if (byMouse)
        tell(pc, span, n == 1 ? "Move Object" : "Move Objects", juce::String::fromUTF8(text));
}

void SizingPatcherComponentListener::sizedBox(PatcherComponent *pc)
{
    const std::vector<BoxComponent *> views = pc ? pc->getMovedBoxComponents() : std::vector<BoxComponent *>{};
    if (!pc || views.empty())
        return;
    std::vector<t_atom> atoms = atoms_of(views);
    const long n = static_cast<long>(atoms.size());
    t_rect span{};
    jpatcher_boxspan(pc->patcher, pc->patcherView, n, atoms.data(), &span);
    auto *ref = dynamic_cast<BoxComponent *>(pc->getNearComponent());
    // The near component counts only if it is one of the boxes being sized; otherwise the offsets
    // would come from a box outside the gesture.
    if (!ref || std::find(views.begin(), views.end(), ref) == views.end())
        ref = views.back();
    snapBoxes(pc, n, atoms.data(), ref->box, sizing_flags(pc->getSizingMode()));
    const t_rect r = rect_of(ref->box, rect_name(pc));
    const int dw = whole(r.width - start_property(ref, PatcherComponent::PROP_START_WIDTH, r.width));
    const int dh = whole(r.height - start_property(ref, PatcherComponent::PROP_START_HEIGHT, r.height));
    char text[512];
    // The change in height is named only for a single box that grows freely both ways; other
    // single boxes show just the change in width beside their full size.
    if (n == 1 && jbox_get_growboth(ref->box))
        std::snprintf(text, sizeof text, "%s\n\xce\x94w: %d \xce\x94h: %d, w: %d h: %d", description_of(ref->box), dw, dh,
                      whole(r.width), whole(r.height));
    else if (n == 1)
        std::snprintf(text, sizeof text, "%s \xce\x94w: %d, w: %d h: %d", description_of(ref->box), dw,
                      whole(r.width), whole(r.height));
    else
        std::snprintf(text, sizeof text, "\xce\x94w: %d \xce\x94h: %d", dw, dh);
    tell(pc, span, n == 1 ? "Size Object" : "Size Objects", juce::String::fromUTF8(text));
}

void SizingPatcherComponentListener::sizedOpenRect(PatcherComponent *pc)
{
    if (!pc || !pc->patcher)
        return;
    bool sizingWidth = false, sizingHeight = false, device = false;
    t_rect start{};
    double startDevice = 0;
    pc->getOpenRectSizing(sizingWidth, sizingHeight, device, start, startDevice);
    t_rect open{};
    long ac = 0;
    t_atom *av = nullptr;
    // The attribute call allocates the atoms, hence the free below. With fewer than four values
    // the rectangle stays all zero.
    if (object_attr_getvalueof(pc->patcher, S("openrect"), &ac, &av) == ERR_NONE && ac >= 4)
        open = {atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
    sysmem_freeptr(av);
    double w = open.width, h = open.height;
    // For a device the width comes from its own attribute and is compared with its own start
    // value; the height still comes from the opening rectangle.
    if (device)
        w = object_attr_getfloat(pc->patcher, S("devicewidth"));
    const int dw = whole(w - (device ? startDevice : start.width)), dh = whole(h - start.height);
    char text[512];
    if (sizingWidth && sizingHeight)
        std::snprintf(text, sizeof text, "\xce\x94w: %d \xce\x94h: %d, w: %d h: %d", dw, dh, whole(w), whole(h));
    else if (sizingWidth && device)
        std::snprintf(text, sizeof text, "\xce\x94w: %d, w: %d", dw, whole(w));
    else if (sizingWidth)
        std::snprintf(text, sizeof text, "\xce\x94w: %d, w: %d h: %d", dw, whole(w), whole(h));
    else
        std::snprintf(text, sizeof text, "\xce\x94h: %d, w: %d h: %d", dh, whole(w), whole(h));
    // The corner being dragged: its last 100 units on each axis.
    const t_rect corner{w > 100 ? w - 100 : 0, h > 100 ? h - 100 : 0, w > 100 ? 100 : w, h > 100 ? 100 : h};
    // A window of 640 by 480 gives a corner at 540, 380 of 100 by 100; one only 60 wide gives a
    // corner starting at x 0 and 60 wide.
    tell(pc, corner, "Initial Window Size", juce::String::fromUTF8(text));
}

// Works on copies of the reference box's four edges (L, T, R, B), turns their shifts into offsets,
// and only at the end adds those to each box. Each axis keeps the first match it finds: hBox or io
// marks the horizontal axis as taken, vBox the vertical one.
void SizingPatcherComponentListener::snapBoxes(PatcherComponent *pc, long count, t_atom *atoms, t_object *reference,
                                               long flags)
{
    if (count == 0 || !pc || !reference)
        return;
    const double d = byMouse ? 3 : 0;
    const double m = static_cast<double>(PatcherComponent::s_boxsnapmargin);
    // Dropped before the settings are checked, so guides from the previous step do not stay when
    // snapping is switched off during a drag.
    verticalGuide.reset();
    horizontalGuide.reset();
    bool grid = false, objects = false;
    pc->getEffectiveSnapSettings(grid, objects);
    if (!grid && !objects)
        return;
    t_object *patcher = pc->patcher, *view = pc->patcherView;
    const bool presentation = pc->getPresentation();
    t_symbol *name = rect_name(pc);
    const bool moving = flags & 16;
    const t_rect r = rect_of(reference, name);
    const double x = r.x, y = r.y, w = r.width, h = r.height;
    double L = x, T = y, R = x + w, B = y + h;
    const double cx = x + w / 2, cy = y + h / 2;
    long io = -1, atInlet = 0;
    double ownX = 0, ownY = 0, otherX = 0, otherY = 0;
    t_object *hBox = nullptr, *vBox = nullptr;
    double guideX = 0, guideY = 0;
    long nearCount = 0;
    t_atom *nearAtoms = nullptr;
    bool nearCollected = false;
    // The point comes in by value, so the search can overwrite it without touching L, T, R or B;
    // the caller gets the found coordinate through out. Kinds 2, 4 and 5 give a y, the others an
    // x.
    auto snap = [&](double px, double py, long candidates, t_atom *cand, long kind, double &out) -> t_object * {
        t_object *found = jpatcher_snappointtoobject(patcher, view, &px, &py, candidates, cand, d, count, atoms, kind);
        out = (kind == 2 || kind == 4 || kind == 5) ? py : px;
        return found;
    };
    auto collect = [&] {
        // Runs at most once and only when the plain alignments failed. The flag is needed because
        // an empty result looks the same as a list not yet fetched.
        if (!nearCollected)
            getNearBoxes(patcher, presentation, reference, nearCount, nearAtoms);
        nearCollected = true;
    };
    double v = 0;
    if (objects) {
        // Cords are tried in the patching view only; in presentation io stays -1 and the search
        // goes straight to the neighbours.
        if (!presentation) {
            jpatcher_snapobjecttoconnection(patcher, reference, count, atoms, (flags & 4) ? 3 : 1, moving ? 1 : 0, d,
                                            &io, &ownX, &ownY, &atInlet, &otherX, &otherY);
            if (io >= 0) {
                const double delta = otherX - ownX;
                const long k = atInlet ? jbox_numinlets(reinterpret_cast<t_jbox *>(reference))
                                       : jbox_numoutlets(reinterpret_cast<t_jbox *>(reference));
                // Moving shifts the box by the whole gap. When an edge is sized, an inlet or
                // outlet travels only part of the way, so the edge has to go further: with 3
                // inlets, the middle one (io 1) and a gap of 2, the right edge moves 2 * 2 / 1 =
                // 4. The one at the fixed end does not travel at all, and the tests for 0 leave it
                // out and avoid dividing by zero.
                if (moving)
                    L += delta;
                else if ((flags & 4) && io != 0)
                    R += delta * static_cast<double>(k - 1) / static_cast<double>(io);
                else if (!(flags & 4) && (k - 1) - io != 0)
                    L += delta * static_cast<double>(k - 1) / static_cast<double>((k - 1) - io);
            }
        }
        // A straightened cord settles the horizontal axis, so another x alignment cannot bend it
        // again; the vertical search below still runs.
        if (io < 0) {
            if (flags & 1) {
                if ((hBox = snap(cx, cy, 0, nullptr, 6, v))) {
                    // The edge takes the centre's shift: a box at 98 that is 40 wide has its
                    // centre at 118, and a match at 120 moves L to 100.
                    L += v - cx;
                    guideX = v;
                } else if ((hBox = snap(L, T, 0, nullptr, 1, v))) {
                    L = v;
                    guideX = v;
                }
            }
            if (!hBox && (hBox = snap(R, B, 0, nullptr, 3, v))) {
                guideX = v;
                // While moving, L carries the shift for the whole box, even when the right edge
                // made the match; while sizing, the right edge goes to the match itself.
                if (moving)
                    L += v - R;
                else
                    R = v;
            }
            if (!hBox) {
                collect();
                if (nearCount > 0 && (hBox = snap(L, T, nearCount, nearAtoms, 3, v))) {
                    // The guide marks the neighbour's right edge, while the box stops one margin
                    // to the right of it.
                    guideX = v;
                    L = v + m;
                }
            }
            if (!hBox && (hBox = snap(R, B, nearCount, nearAtoms, 1, v))) {
                guideX = v;
                if (moving) {
                    // With a match at 200, the right edge at 198 and a margin of 5, L shifts by -3
                    // and the right edge ends at 195.
                    L += v - R - m;
                    R -= m;
                } else {
                    R = v - m;
                }
            }
        }
        // The same order for the vertical axis: centre, top, bottom, then the margins. Cords play
        // no part here.
        if (flags & 2) {
            if ((vBox = snap(cx, cy, 0, nullptr, 5, v))) {
                T += v - cy;
                guideY = v;
            } else if ((vBox = snap(L, T, 0, nullptr, 2, v))) {
                T = v;
                guideY = v;
            }
        }
        if (!vBox && (vBox = snap(R, B, 0, nullptr, 4, v))) {
            guideY = v;
            if (moving)
                T += v - B;
            else
                B = v;
        }
        if (!vBox) {
            collect();
            if (nearCount > 0 && (vBox = snap(L, T, nearCount, nearAtoms, 4, v))) {
                guideY = v;
                T = v + m;
            }
        }
        if (!vBox && (vBox = snap(R, B, nearCount, nearAtoms, 2, v))) {
            guideY = v;
            if (moving) {
                T += v - B - m;
                B -= m;
            } else {
                B = v - m;
            }
        }
    }
    // The grid gets only an axis without a match; rounding a matched edge would pull it off the
    // line its guide shows.
    if (grid) {
        if (io < 0 && !hBox) {
            jpatcher_snappointtogrid(patcher, &L, nullptr);
            jpatcher_snappointtogrid(patcher, &R, nullptr);
        }
        if (!vBox) {
            jpatcher_snappointtogrid(patcher, nullptr, &T);
            jpatcher_snappointtogrid(patcher, nullptr, &B);
        }
    }
    // Edges not named in flags give 0, whatever the searches did to their copies, so a handle
    // moves only its own edges.
    double dx = ((flags & 1) ? L : x) - x, dy = ((flags & 2) ? T : y) - y;
    double dr = ((flags & 4) ? R : x + w) - (x + w), db = ((flags & 8) ? B : y + h) - (y + h);
    if (moving) {
        // A move comes with flags 19, which lacks the right and bottom bits, so dr and db are 0
        // here and dx and dy win. Giving both ends the same offset keeps the size.
        const double ax = dr < std::abs(dx) ? dx : dr, ay = db < std::abs(dy) ? dy : db;
        dx = dr = ax;
        dy = db = ay;
    }

    if (io >= 0) {
        const double apart = std::abs(ownY - otherY);
        // The gap at each end shrinks for short cords: 10 units apart gives 2, and at 14 the
        // formula reaches the fixed 4. Up to 6 apart it is 0.
        const double g = apart < 14 ? std::max(0.0, (apart - 6) / 2) : 4.0;
        const double from = atInlet ? otherY + g : ownY + dy + g, to = atInlet ? ownY + dy - g : otherY - g;
        // Nothing is drawn when the lower end is not below the upper one.
        if (to > from)
            addGuide(verticalGuide, otherX + 4, from, otherX + 4, to);
    }
    if (hBox) {
        const t_rect s = rect_of(hBox, name);
        addGuide(verticalGuide, guideX, std::min(y + dy, s.y), guideX, std::max(s.y + s.height, y + dy + h + db));
    }
    if (vBox) {
        const t_rect s = rect_of(vBox, name);
        addGuide(horizontalGuide, std::min(x + dx, s.x), guideY, std::max(s.x + s.width, x + dx + w + dr), guideY);
    }

    // Total shifts of half a unit or less are not written.
    if (byMouse && std::abs(dx) + std::abs(dy) + std::abs(dr) + std::abs(db) > 0.5) {
        // Width change is right shift minus left shift: dragging the left edge by 3 gives 0 - 3 =
        // -3, so the right edge stays in place. A move gives 0.
        const double dw = dr - dx, dh = db - dy;
        const bool integers = object_attr_getlong(patcher, S("integercoordinates")) != 0;
        for (long i = 0; i < count; ++i) {
            t_object *box = static_cast<t_object *>(atom_getobj(atoms + i));
            t_rect b = rect_of(box, name);
            b.x += dx;
            b.y += dy;
            // The first matching growth rule decides; a box that matches none changes only in
            // width.
            if (jbox_get_nogrow(box)) {
            } else if (jbox_get_growboth(box)) {
                b.width += dw;
                b.height += dh;
            } else if (jbox_get_growy(box)) {
                // Keeps the proportions, led by the larger change: 100 by 50 with dw 4 and dh 2
                // becomes 104 by 52. The ratio is taken before either side changes; a zero height
                // counts as ratio 1, and a zero ratio leaves the height alone instead of dividing
                // by it.
                const double ratio = b.height != 0 ? b.width / b.height : 1;
                if (std::abs(dw) <= std::abs(dh)) {
                    b.height += dh;
                    b.width = b.height * ratio;
                } else {
                    b.width += dw;
                    b.height = ratio != 0 ? b.width / ratio : b.height;
                }
            } else {
                b.width += dw;
            }
            if (integers)
                jgraphics_rectangle_round(&b);
            BoxComponent *bv = pc->getBoxComponent(box);
            // A start font size on the view selects the setter that scales the font along with the
            // rectangle.
            if (bv && bv->getProperties().contains(PatcherComponent::PROP_START_FONTSIZE))
                jbox_setrect_scalefontsize(reinterpret_cast<t_jbox *>(box), name, &b);
            else
                jbox_set_rect_for_sym(box, name, &b);
        }
    }
    // Freed after the last search that uses it; the early returns above come before anything is
    // collected.
    sysmem_freeptr(nearAtoms);
}
