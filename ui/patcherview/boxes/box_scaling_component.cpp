/*
 * Shows a frame with eight handles around a set of boxes and turns dragging it into moving or
 * scaling them. mouseDown fixes the mode and the starting span, the first real mouseDrag records
 * the boxes' starting rectangles, and every later step computes from those starting values, so
 * rounding does not build up. After each step the span is measured again and the component's
 * bounds follow it. In the moveBelowRight mode the frame instead selects the boxes below and to
 * the right of a point and moves them. mouseUp ends the gesture and drops the recorded state.
 */
#include "ui/patcherview/boxes/box_scaling_component.h"

#include "ui/patcherview/component/patcher_component.h"

#include "app/prefs/preferences.h"
#include "app/ui/bubble_component.h"
#include "graphics/draw/jgraphics_juce.h"
#include "ui/clue/jclue.h"
#include "patcher/record/jpatcher_views.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/jpatchline.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Handle modes run clockwise from the top left: 0 top left, 1 top, 2 top right, 3 right, 4 bottom
// right, 5 bottom, 6 bottom left, 7 left. Mode 8 moves the frame and 9 is a miss. These four tests
// tell which edges follow the mouse; a corner passes two of them.
bool moves_left(int m)
{
    return m == 0 || m == 6 || m == 7;
}
bool moves_right(int m)
{
    return m == 2 || m == 3 || m == 4;
}
bool moves_top(int m)
{
    return m == 0 || m == 1 || m == 2;
}
bool moves_bottom(int m)
{
    return m == 4 || m == 5 || m == 6;
}

// Opposite handles share a cursor, as both resize along the same line.
juce::MouseCursor cursor_for(int mode)
{
    switch (mode) {
    case 0:
    case 4:
        return juce::MouseCursor::TopLeftCornerResizeCursor;
    case 1:
    case 5:
        return juce::MouseCursor::UpDownResizeCursor;
    case 2:
    case 6:
        return juce::MouseCursor::TopRightCornerResizeCursor;
    case 3:
    case 7:
        return juce::MouseCursor::LeftRightResizeCursor;
    case 8:
        return juce::MouseCursor::DraggingHandCursor;
    default:
        return juce::MouseCursor::NormalCursor;
    }
}

// Copies the attribute's numbers and releases the atom array handed out by the getter. The result
// is empty when the attribute cannot be read.
std::vector<double> numbers_of(t_object *o, t_symbol *attr)
{
    long ac = 0;
    t_atom *av = nullptr;
    std::vector<double> out;
    if (object_attr_getvalueof(o, attr, &ac, &av) == ERR_NONE)
        for (long i = 0; i < ac; ++i)
            out.push_back(atom_getfloat(av + i));
    sysmem_freeptr(av);
    return out;
}

}

// Builds the frame for the given boxes, or for the current selection when none are given. With add
// false the caller has to place the component itself.
BoxScalingComponent::BoxScalingComponent(PatcherComponent *o, int mode, std::vector<t_object *> framed, bool add)
    : ZoomableComponent(o ? o->getZoomController() : nullptr), owner(o), scaleMode(mode)
{
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
    juce::Component *layer = nullptr;
    if (scaleMode == moveBelowRight) {
        if (owner) {
            // The moveBelowRight frame starts as a 20 by 20 square at the point where the mouse
            // went down. span must be set before the selection, which tests the boxes against its
            // corner.
            const juce::Point<double> at = owner->contentToCanvas(owner->mouseDownPosition.toDouble());
            span = {at.x, at.y, 20, 20};
            selectObjectsBelowAndToTheRight();
            layer = owner->getPatchingToolsLayer();
        }
    } else {
        if (framed.empty() && owner)
            framed = owner->getSelectedBoxObjects();
        updateBoxes(framed);
        layer = owner ? owner->getHideWhenDraggingLayer() : nullptr;
    }
    // The bounds depend on the span, so the layout is updated first. updateBoxes skipped the
    // bounds because the component had no parent yet.
    if (add && layer) {
        layer->addAndMakeVisible(this);
        updateLayout();
        updateComponentBounds();
    }
}

BoxScalingComponent::~BoxScalingComponent()
{
    dropBubble();
}

// Picks the boxes for the moveBelowRight mode and makes them the owner's selection, replacing the
// previous one even if nothing was found.
void BoxScalingComponent::selectObjectsBelowAndToTheRight()
{
    boxes.clear();
    cords.clear();
    if (!owner || !owner->patcher)
        return;
    t_symbol *attr = owner->getPresentation() ? S("presentation_rect") : S("patching_rect");
    std::vector<t_atom> picked;
    for (t_object *b = jpatcher_get_firstobject(owner->patcher); b; b = jbox_get_nextobject(b)) {
        t_rect r{};
        jbox_get_rect_for_sym(b, attr, &r);
        // A box counts when the point 66% across and down it is not left of or above the frame's
        // corner. A box at x = 100 with width 50 has that point at 133, so a corner at 130 takes
        // it and one at 140 does not.
        if (span.x <= r.x + 0.66 * r.width && span.y <= r.y + 0.66 * r.height) {
            boxes.push_back(b);
            picked.emplace_back();
            atom_setobj(&picked.back(), b);
        }
    }
    owner->setSelectedBoxes(static_cast<long>(picked.size()), picked.data());
}

// Replaces the framed boxes and gathers their cords. The moveBelowRight mode ignores it, having
// chosen its own boxes in the constructor.
void BoxScalingComponent::updateBoxes(std::vector<t_object *> framed)
{
    if (scaleMode == moveBelowRight)
        return;
    boxes = std::move(framed);
    cords.clear();
    t_object *patcher = owner ? owner->patcher : nullptr;
    for (t_object *l = patcher ? jpatcher_get_firstline(patcher) : nullptr; l; l = jpatchline_get_nextline(l)) {
        const auto in = [&](t_object *b) { return std::find(boxes.begin(), boxes.end(), b) != boxes.end(); };
        // A cord's midpoints are scaled only if both of its ends are in the frame.
        if (in(jpatchline_get_box1(l)) && in(jpatchline_get_box2(l)))
            cords.push_back(l);
    }
    updateLayout();
    if (getParentComponent())
        updateComponentBounds();
}

// Measures the frame again from the boxes' present rectangles, so it shows where they really ended
// up after rounding. During a drag the feedback is refreshed too.
void BoxScalingComponent::updateLayout()
{
    // The frame below and to the right is where the user drags it, not the boxes' span.
    if (scaleMode != moveBelowRight) {
        span = {};
        if (owner && !boxes.empty()) {
            std::vector<t_atom> av(boxes.size());
            for (size_t i = 0; i < boxes.size(); ++i)
                atom_setobj(&av[i], boxes[i]);
            jpatcher_boxspan(owner->patcher, owner->patcherView, static_cast<long>(av.size()), av.data(), &span);
        }
    }
    if (dragging)
        tellFeedback(commandAtDrag);
}

// Shows the offset for a move, or the size as a percentage of the span at mouse down: from 160 to
// 200 wide reads 125.0%. It goes to a bubble or to the clue text, depending on the preference.
void BoxScalingComponent::tellFeedback(bool command)
{
    const bool moving = activeMode == 8 || scaleMode == moveBelowRight;
    const t_rect &s = spanAtMouseDown;
    char text[256];
    if (activeMode == 8)
        std::snprintf(text, sizeof text, "\u0394x=%.0f \u0394y=%.0f", span.x - s.x, span.y - s.y);
    else
        std::snprintf(text, sizeof text, "%s=%.1f%% %s=%.1f%%", str_tr("width"),
                      s.width != 0 ? span.width * 100 / s.width : 100.0, str_tr("height"),
                      s.height != 0 ? span.height * 100 / s.height : 100.0);
    // Both the delta sign and the translated words can be non-ASCII, so the buffer is read as
    // UTF-8.
    feedbackText = juce::String::fromUTF8(text);
    const bool sizes = scalesSizes(command);
    if (preferences_class() && preferences_getlong("layoutbubbles") != 0) {
        const char *word = moving ? "move" : sizes ? "scale" : "scale spacing";
        if (!bubble)
            makeScaleAssistanceComponent();
        showScaleAssistanceComponentAt(span, juce::String::fromUTF8(str_tr(word)) + ": " + feedbackText);
    } else {
        const char *title = moving ? "Move Objects" : sizes ? "Scale Objects" : "Scale Object Spacing";
        jclue_writetext(0, nullptr, str_tr(title), text);
    }
}

// Any earlier bubble is dropped first, so there is one at a time. The new one is a desktop window
// of its own that ignores clicks and keys and so does not disturb the drag; dropBubble has to get
// rid of it.
void BoxScalingComponent::makeScaleAssistanceComponent()
{
    dropBubble();
    auto *b = new MyBubbleMessageComponent();
    bubble = b;
    b->setFadeTimes(0, 0);
    b->addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks |
                    juce::ComponentPeer::windowIgnoresKeyPresses);
}

void BoxScalingComponent::showScaleAssistanceComponentAt(const t_rect &r, const juce::String &text)
{
    auto *b = dynamic_cast<MyBubbleMessageComponent *>(bubble.getComponent());
    if (!b || !owner)
        return;
    int ax = 0, ay = 0, bx = 0, by = 0;
    owner->canvasToScreen(r.x, r.y, ax, ay);
    owner->canvasToScreen(r.x + r.width, r.y + r.height, bx, by);
    // The lower limit of -20 cancels against the 10 units that expanded adds on each side, so the
    // rectangle's size never falls below zero.
    b->showAt(juce::Rectangle<int>(ax, ay, std::max(bx - ax, -20), std::max(by - ay, -20)).expanded(10), text);
}

// A bubble with a fade time deletes itself after fading; otherwise it is deleted at once. The
// pointer is cleared either way.
void BoxScalingComponent::dropBubble()
{
    if (auto *b = dynamic_cast<MyBubbleMessageComponent *>(bubble.getComponent())) {
        if (b->fadeOutMs > 0)
            b->fadeOutAndDelete();
        else
            delete b;
    }
    bubble = nullptr;
}

// The component is larger than the span by inset on each side, which makes room for the handles
// that straddle the frame.
juce::Rectangle<double> BoxScalingComponent::getTargetBoundsCanvasRelative() const
{
    return juce::Rectangle<double>(span.x, span.y, span.width, span.height).expanded(inset);
}

// Tells which handle lies under a point given in component coordinates, else 8 within a movable
// frame, else 9. The point is first converted to canvas units from the span's top left corner.
int BoxScalingComponent::sizingModeForPosition(float x, float y) const
{
    const double z = controller ? controller->getZoom() : 1.0;
    const double px = x / z - inset, py = y / z - inset;
    const double s = handleSize, h = s / 2;
    const double W = static_cast<float>(span.width), H = static_cast<float>(span.height);
    const auto in = [&](double left, double top) { return px >= left && px < left + s && py >= top && py < top + s; };
    // Indexed by mode: xs[m], ys[m] is the top left of handle m, centred on its corner or edge.
    // paint has the same tables, and the two must agree or clicks will miss the handles drawn.
    const double xs[] = {-h, W / 2 - h, W - h, W - h, W - h, std::round(W / 2) - h, -h, -h};
    const double ys[] = {-h, -h, -h, std::round(H / 2) - h, H - h, H - h, H - h, H / 2 - h};
    // The first match wins, so on a frame small enough for handles to overlap the lower mode is
    // taken.
    for (int m = 0; wantsRectangles && m < 8; ++m)
        if (in(xs[m], ys[m]))
            return m;
    return allowMove && getLocalBounds().contains(juce::roundToInt(x), juce::roundToInt(y)) ? 8 : 9;
}

void BoxScalingComponent::setWantsRectangles(bool on)
{
    if (on == wantsRectangles)
        return;
    wantsRectangles = on;
    repaint();
}

bool BoxScalingComponent::hitTest(int x, int y)
{
    // Mode 9 lets the mouse through to whatever lies beneath.
    return sizingModeForPosition(static_cast<float>(x), static_cast<float>(y)) != 9;
}

void BoxScalingComponent::mouseMove(const juce::MouseEvent &e)
{
    setMouseCursor(cursor_for(sizingModeForPosition(e.position.x, e.position.y)));
}

void BoxScalingComponent::mouseExit(const juce::MouseEvent &)
{
    setMouseCursor(juce::MouseCursor::NormalCursor);
}

// Fixes the mode for the whole drag. The span is measured again before it is stored, as the boxes
// may have changed since the last layout.
void BoxScalingComponent::mouseDown(const juce::MouseEvent &e)
{
    activeMode = sizingModeForPosition(e.position.x, e.position.y);
    updateLayout();
    spanAtMouseDown = span;
}

void BoxScalingComponent::mouseDrag(const juce::MouseEvent &e)
{
    // A click without movement stops here, so it neither opens a move nor changes a box.
    if (!owner || activeMode == 9 || !e.mouseWasDraggedSinceMouseDown())
        return;
    const double z = controller ? controller->getZoom() : 1.0;
    // Kept in a member because updateLayout needs it for the feedback.
    commandAtDrag = e.mods.isCommandDown();
    // Runs once per drag. startRects is filled in the order of boxes, and scaleTo pairs the two by
    // index.
    if (!dragging) {
        owner->beginMoveBoxes(boxes, scaleMode == moveBelowRight ? "Move" : "Scale", true);
        dragging = true;
        startRects.clear();
        t_symbol *attr = owner->getPresentation() ? S("presentation_rect") : S("patching_rect");
        for (t_object *b : boxes) {
            t_rect r{};
            jbox_get_rect_for_sym(b, attr, &r);
            startRects.push_back(r);
        }
        repaint();
    }
    // The offset runs from the start of the drag and is in screen units: 30 at zoom 1.5 is 20 on
    // the canvas.
    const juce::Point<float> d = e.getOffsetFromDragStart().toFloat();
    const double dx = d.x / z, dy = d.y / z;
    if (activeMode == 8 || scaleMode == moveBelowRight) {
        owner->moveBoxes(dx, dy);
        // The boxes move whichever handle is held. The frame itself moves in mode 8 and otherwise
        // changes its width and height, computed each time from the span at mouse down.
        if (scaleMode == moveBelowRight) {
            span = spanAtMouseDown;
            if (activeMode == 8) {
                span.x += dx;
                span.y += dy;
            } else {
                span.width += dx;
                span.height += dy;
            }
        }
    } else {
        const t_rect &s = spanAtMouseDown;
        // Edges that the active handle does not move keep their starting place, so the opposite
        // side stays fixed.
        double L = s.x, T = s.y, R = s.x + s.width, B = s.y + s.height;
        if (moves_left(activeMode))
            L += dx;
        if (moves_right(activeMode))
            R += dx;
        if (moves_top(activeMode))
            T += dy;
        if (moves_bottom(activeMode))
            B += dy;
        if (e.mods.isShiftDown())
            PatcherComponent::constrainAspectRatio(activeMode, L, T, R, B, spanAtMouseDown);
        scaleTo(L, T, R, B, commandAtDrag);
    }
    // The span must be current before the bounds are derived from it.
    updateLayout();
    updateComponentBounds();
}

// Maps every box and cord from the starting span to the rectangle L, T, R, B. With a start at x =
// 100 and width 200, dragging R from 300 to 400 gives sx = 1.5, and a box at x = 200 goes to 100 +
// 100 * 1.5 = 250.
void BoxScalingComponent::scaleTo(double L, double T, double R, double B, bool command)
{
    // An empty span would mean dividing by zero below. The return has to come before the bulk
    // update begins, since that must be finished again.
    const t_rect &s = spanAtMouseDown;
    if (s.width <= 0 || s.height <= 0)
        return;
    const double x0 = s.x, y0 = s.y, w0 = s.width, h0 = s.height;
    const double sx = (R - L) / w0, sy = (B - T) / h0;
    t_symbol *attr = owner->getPresentation() ? S("presentation_rect") : S("patching_rect");
    jpatcher_beginbulkupdate(owner->patcher);
    for (size_t i = 0; i < boxes.size() && i < startRects.size(); ++i) {
        t_object *b = boxes[i];
        if (!owner->getBoxComponent(b))
            continue;
        const t_rect &r = startRects[i];
        const bool sizes = !jbox_get_nogrow(b) && scalesSizes(command);
        const bool plain = !jbox_get_growy(b) && !jbox_get_growboth(b);
        t_atom a;
        atom_setobj(&a, b);
        // The font follows the width of a plain box; the first scaling step
        // keeps its size for undo, and a step without scaling puts it back.
        juce::NamedValueSet &props = owner->getBoxComponent(b)->getProperties();
        double F = props.contains(PatcherComponent::PROP_START_FONTSIZE)
                       ? static_cast<double>(props[PatcherComponent::PROP_START_FONTSIZE])
                       : 0.0;
        // The old size is saved for undo before the box is resized, and the stored property keeps
        // this from happening twice in a drag.
        if (sizes && plain) {
            if (F == 0) {
                F = jbox_get_fontsize(b);
                jpatchercontroller_saveattr(owner->controller, 0, 1, &a, S("fontsize"));
                props.set(PatcherComponent::PROP_START_FONTSIZE, F);
            }
        } else if (F > 0) {
            jbox_set_fontsize(b, F);
        }
        double px = L + (r.x - x0) * sx, py = T + (r.y - y0) * sy;
        double w = r.width, h = r.height;
        if (sizes) {
            // The width comes from mapping the right edge, which equals r.width * sx. The height
            // is mapped the same way for a box that grows both ways, equals the width for one that
            // grows in y, and otherwise keeps the proportions: 60 by 20 at sx = 1.5 becomes 90 by
            // 30.
            w = L + (r.x + r.width - x0) * sx - px;
            if (jbox_get_growboth(b))
                h = T + (r.y + r.height - y0) * sy - py;
            else if (jbox_get_growy(b))
                h = w;
            else if (r.width != 0)
                h = r.height * w / r.width;
        }
        owner->quantizeCanvasPositionForCurrentZoomFactor(px, py);
        owner->quantizeCanvasPositionForCurrentZoomFactor(w, h);
        t_rect to{px, py, w, h};
        jpatchercontroller_setboxrect(owner->controller, sizes ? 3 : 1, &a, attr, &to);
    }
    // Read once per drag, before any midpoint is rewritten, so later steps scale the original
    // points and not ones already scaled. mouseUp clears the flag.
    if (!midpointsTaken) {
        midpoints.clear();
        for (t_object *c : cords)
            midpoints.push_back(numbers_of(c, S("midpoints")));
        midpointsTaken = true;
    }
    for (size_t i = 0; i < cords.size() && i < midpoints.size(); ++i) {
        const std::vector<double> &m = midpoints[i];
        // A cord without midpoints follows its boxes and needs no change.
        if (m.size() < 2)
            continue;
        std::vector<t_atom> moved(m.size());
        // Midpoints are stored as x, y pairs, so even entries scale with sx and odd ones with sy.
        for (size_t k = 0; k + 1 < m.size(); k += 2) {
            atom_setfloat(&moved[k], L + (m[k] - x0) * sx);
            atom_setfloat(&moved[k + 1], T + (m[k + 1] - y0) * sy);
        }
        t_atom cord;
        atom_setobj(&cord, cords[i]);
        jpatchercontroller_setattr(owner->controller, 1, &cord, S("midpoints"), -1, static_cast<long>(moved.size()),
                                   moved.data());
    }
    jpatcher_finishbulkupdate(owner->patcher);
}

// Closes the move if one was begun, then clears the starting state so the next drag records its
// own.
void BoxScalingComponent::mouseUp(const juce::MouseEvent &)
{
    if (dragging && owner)
        owner->endMoveBoxes(false);
    dragging = false;
    dropBubble();
    midpoints.clear();
    midpointsTaken = false;
    startRects.clear();
    repaint();
}

void BoxScalingComponent::paint(juce::Graphics &g, const juce::AffineTransform &t)
{
    const double z = controller ? controller->getZoom() : 1.0;
    t_jrgba bg{1, 1, 1, 1};
    if (owner && owner->patcher)
        jpatcher_get_editing_bgcolor(owner->patcher, &bg);
    // Without a custom colour, the frame takes a translucent one that contrasts with the patcher's
    // editing background, or with white when there is no patcher.
    g.setColour(customColour ? *customColour : juce_color_from_jrgba(&bg).contrasting(0.75f).withAlpha(0.75f));
    const float o = static_cast<float>(inset - 0.5);
    const float W = static_cast<float>(span.width), H = static_cast<float>(span.height), h = handleSize / 2;
    // While dragging in the owner's hide-when-dragging layer, the outline and the handles not in
    // use disappear. The moveBelowRight frame sits in another layer.
    const bool hidden = dragging && getParentComponent() == (owner ? owner->getHideWhenDraggingLayer() : nullptr);
    const float xs[] = {-h, W / 2 - h, W - h, W - h, W - h, std::round(W / 2) - h, -h, -h};
    const float ys[] = {-h, -h, -h, std::round(H / 2) - h, H - h, H - h, H - h, H / 2 - h};
    juce::Path path;
    for (int m = 0; wantsRectangles && m < 8; ++m)
        if (!hidden || m == activeMode)
            path.addRectangle(o + xs[m], o + ys[m], handleSize, handleSize);
    if (!hidden)
        path.addRectangle(o, o, W, H);
    // The path is built in canvas units and transformed before stroking, so the line width has to
    // be multiplied by the zoom separately.
    path.applyTransform(t);
    g.strokePath(path, juce::PathStrokeType(static_cast<float>(z)));
}
