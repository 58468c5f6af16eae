// The pointer: its position, what lies under it, and the cursor shown over
// boxes and patcher views.
#include "ui/input/jmouse_object.h"

#include "graphics/draw/draw_records.h"
#include "ui/patcherview/boxes/box_component.h"
#include "ui/patcherview/component/patcher_component.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jinput.h"
#include "zov/jpatcher_api.h"
#include "zov/symbol.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace {

juce::MouseCursor cursor_of_kind(long kind)
{
    using C = juce::MouseCursor::StandardCursorType;
    // A kind outside the known range shows the normal arrow instead of being cast to a cursor that
    // does not exist.
    if (kind < 0 || kind > JMOUSE_CURSOR_RESIZE_BOTTOMRIGHTCORNER)
        return juce::MouseCursor(C::NormalCursor);
    // The toolkit's list begins with ParentCursor at 0, which the program's kinds leave out, so
    // kind 0 becomes toolkit value 1.
    return juce::MouseCursor(static_cast<C>(kind + 1));
}

// Asks an object for its component by message. The answer comes back through the pointer, so c
// stays null if nothing is written. The view is passed only when there is one, since the messages
// used below differ in their arguments: "boxcomponent" takes a view, "patchercontentcomponent"
// just the pointer.
juce::Component *component_answer(t_object *x, const char *message, t_object *view)
{
    juce::Component *c = nullptr;
    if (view)
        object_method(x, gensym(message), view, &c);
    else
        object_method(x, gensym(message), &c);
    return c;
}

// The target depends on what is given: a box and a view mean the box in that view, a box alone
// means the box in all views of its patcher, a view alone means the view's content. With neither,
// nothing happens.
void apply_cursor(t_object *view, t_object *box, const juce::MouseCursor &cursor)
{
    if (box && view) {
        if (auto *c = component_answer(box, "boxcomponent", view))
            c->setMouseCursor(cursor);
    } else if (box) {
        t_object *patcher = jbox_get_patcher(box);
        // A box without a patcher starts the loop at null, so no cursor is set.
        for (t_object *v = patcher ? jpatcher_get_firstview(patcher) : nullptr; v; v = patcherview_get_nextview(v))
            if (auto *c = component_answer(box, "boxcomponent", v))
                c->setMouseCursor(cursor);
    } else if (view) {
        if (auto *c = component_answer(view, "patchercontentcomponent", nullptr)) {
            c->setMouseCursor(cursor);
            // Has the toolkit refresh the shown cursor now, without waiting for the pointer to
            // move.
            c->updateMouseCursor();
        }
    }
}

juce::Point<float> main_mouse_position()
{
    return juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
}

} // namespace

namespace zov_input {

// The first box component or patcher component from the component outwards:
// a box's own children (its text field, its layers) count as the box.
t_object *object_of_component(juce::Component *c)
{
    // A box component lies inside a patcher component, so walking outwards meets the box first.
    // Null for c ends the loop at once and gives null.
    for (; c; c = c->getParentComponent()) {
        if (auto *box = dynamic_cast<BoxComponent *>(c))
            return box->getObject();
        if (auto *patcher = dynamic_cast<PatcherComponent *>(c))
            return patcher->getPatcher();
    }
    return nullptr;
}

} // namespace zov_input

extern "C" {

void jmouse_getposition_global(int *x, int *y)
{
    const auto p = main_mouse_position().roundToInt();
    // Either pointer may be null when the caller wants one coordinate.
    if (x)
        *x = p.x;
    if (y)
        *y = p.y;
}

void jmouse_setposition_global(int x, int y)
{
    juce::Desktop::getInstance().getMainMouseSource().setScreenPosition(juce::Point<float>(float(x), float(y)));
}

void jmouse_setposition_view(t_object *patcherview, double cx, double cy)
{
    if (!patcherview)
        return;
    long sx = 0, sy = 0;
    // The view turns canvas coordinates into screen coordinates, so its own scroll and zoom are
    // left to it.
    patcherview_canvas_to_screen(patcherview, cx, cy, &sx, &sy);
    jmouse_setposition_global(int(sx), int(sy));
}

void jmouse_setposition_box(t_object *patcherview, t_object *box, double bx, double by)
{
    t_rect r{};
    // A nonzero answer means the box has no rectangle for this view; the pointer then stays where
    // it is.
    if (!patcherview || !box || jbox_get_rect_for_view(box, patcherview, &r) != 0)
        return;
    // The offset counts from the box's corner: 5, 5 in a box at 100, 50 is canvas point 105, 55.
    jmouse_setposition_view(patcherview, r.x + bx, r.y + by);
}

t_object *jmouse_getobject(void)
{
    // Over no component of the program the search gives null, and so does this function.
    return zov_input::object_of_component(
        juce::Desktop::getInstance().findComponentAt(main_mouse_position().roundToInt()));
}

void jmouse_setcursor(t_object *patcherview, t_object *box, t_jmouse_cursortype type)
{
    apply_cursor(patcherview, box, cursor_of_kind(type));
}

void jmouse_setcursor_surface(t_object *patcherview, t_object *box, t_jsurface *surface, int xhot, int yhot)
{
    // Without a valid image the present cursor is kept.
    if (!surface || !surface->image.isValid())
        return;
    apply_cursor(patcherview, box, juce::MouseCursor(surface->image, xhot, yhot));
}

}
