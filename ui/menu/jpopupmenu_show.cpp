// Showing popup menus: each show runs the toolkit's modal menu loop and
// returns the chosen id, 0 when the menu was dismissed.
#include "ui/menu/jpopupmenu_records.h"

#include "zov/jbox.h"
#include "zov/jpatcher_api.h"

#include <cmath>

namespace {

// Places a popup menu on screen and blocks until an item is picked or the menu is dismissed. The
// exported functions turn a point, a rectangle or a box in a patcher view into a target area in
// screen coordinates, build the toolkit's options from it and end in one shared call that runs the
// menu. Placing a menu above something is done through the shape of the target area, not through
// an upward direction. A null menu, or a box whose rectangle cannot be read, gives 0, which a
// caller cannot tell from a dismissal.
int nearest(double v)
{
    return static_cast<int>(std::lround(v));
}

int show(t_jpopupmenu *menu, const juce::PopupMenu::Options &options)
{
    if (!menu)
        return 0;
    return menu->showMenu(options);
}

// The box's top-left corner in screen coordinates and its size in canvas units.
bool box_screen_area(t_object *box, t_object *view, juce::Point<int> &corner, juce::Point<double> &size)
{
    t_rect r{};
    if (!box || !view || jbox_get_rect_for_view(box, view, &r) != 0)
        return false;
    long sx = 0, sy = 0;
    patcherview_canvas_to_screen(view, r.x, r.y, &sx, &sy);
    corner = {int(sx), int(sy)};
    size = {r.width, r.height};
    return true;
}

} // namespace

juce::PopupMenu::Options jpopupmenu_juceoptions(juce::Rectangle<int> area, int visibleItem, int direction)
{
    using Direction = juce::PopupMenu::Options::PopupDirection;
    // Any value other than 0 and 2 falls through to downwards, so an unknown direction still shows
    // the menu.
    const Direction d = direction == 0 ? Direction::upwards : direction == 2 ? Direction::centred : Direction::downwards;
    auto options = juce::PopupMenu::Options()
                       .withTargetScreenArea(area)
                       .withPreferredPopupDirection(d)
                       .withHoverCallback(&JPopupMenuCallback::instance());
    // Zero and negative ids mean that no item is asked for; the default show options rely on this
    // with their id of -1.
    if (visibleItem > 0)
        options = options.withItemThatMustBeVisible(visibleItem);
    return options;
}

// Takes the widest item and the sum of the heights, then adds the border on both sides: items of
// 120x20 and 150x20 with a border of 2 give 154x44. Submenu contents are not walked.
juce::Point<int> jpopupmenu_measure(t_jpopupmenu *menu)
{
    int width = 0, height = 0;
    for (juce::PopupMenu::MenuItemIterator it(*menu); it.next();) {
        const auto &item = it.getItem();
        int w = 0, h = 0;
        if (item.customComponent) {
            item.customComponent->getIdealSize(w, h);
        } else {
            menu->look.getIdealPopupMenuItemSize(item.text, item.isSeparator, -1, w, h);
            w += menu->look.getPopupMenuFont().getStringWidth(item.shortcutKeyDescription);
        }
        width = std::max(width, w);
        height += h;
    }
    const int border = menu->look.getPopupMenuBorderSize();
    return {width + 2 * border, height + 2 * border};
}

extern "C" {

int jpopupmenu_popup(t_jpopupmenu *menu, t_pt screen, int defitemid)
{
    return show(menu, jpopupmenu_juceoptions({nearest(screen.x), nearest(screen.y), 1, 1}, defitemid, 1));
}

int jpopupmenu_popup_belowrect(t_jpopupmenu *menu, t_rect screen, int defitemid)
{
    return show(menu, jpopupmenu_juceoptions(juce::Rectangle<double>(screen.x, screen.y, screen.width,
                                                                     screen.height)
                                                 .toNearestInt(),
                                             defitemid, 1));
}

int jpopupmenu_popup_centered(t_jpopupmenu *menu, t_pt screen, int defitemid)
{
    return show(menu, jpopupmenu_juceoptions({nearest(screen.x), nearest(screen.y), 1, 1}, defitemid, 2));
}

int jpopupmenu_popup_leftofpt(t_jpopupmenu *menu, t_pt pt, int defitemid, int largeritems)
{
    if (!menu)
        return 0;
    if (largeritems) {
        // Set before measuring, because the measuring asks this same look for its sizes. The
        // values stay on the menu after it closes.
        menu->look.popupMenuItemHeightFactor = 1.3;
        menu->look.popupMenuItemIndent = 5;
    }
    const auto size = jpopupmenu_measure(menu);
    // The strip is 15 high and ends half a menu height above the point, so a menu opening below it
    // is centred on the point vertically. For a 200x100 menu at (500, 300) the strip starts at
    // (300, 235) and its bottom edge is at 250.
    const t_rect r{pt.x - size.x, pt.y - size.y / 2.0 - 15, double(size.x / 2), 15};
    return jpopupmenu_popup_belowrect(menu, r, defitemid);
}

int jpopupmenu_popup_nearbox(t_jpopupmenu *menu, t_object *box, t_object *view, int defitemid)
{
    juce::Point<int> corner;
    juce::Point<double> size;
    if (!menu || !box_screen_area(box, view, corner, size))
        return 0;
    auto options = jpopupmenu_juceoptions({corner.x, corner.y, int(size.x), int(size.y)}, defitemid, 1);
    if (menu->look.popupMenuStyle == 2 && defitemid > 0)
        options = options.withInitiallySelectedItem(defitemid);
    return show(menu, options);
}

int jpopupmenu_popup_nearbox_with_options(t_jpopupmenu *menu, t_object *box, t_object *view,
                                          t_jpopupmenu_showoptions options)
{
    juce::Point<int> corner;
    juce::Point<double> size;
    if (!menu || !box_screen_area(box, view, corner, size))
        return 0;
    // The low 32 bits hold flags and the high 32 bits the item id; bit 0 of the flags asks for the
    // view's zoom.
    const auto flags = static_cast<uint32_t>(options & 0xffffffff);
    const int item = static_cast<int>(options >> 32);
    const double zoom = (flags & 1) && view ? patcherview_get_zoomfactor(view) : 1.0;
    // The size is cut to whole units before scaling and again after it: a width of 101.7 at zoom
    // 1.5 becomes 101, then 151.
    auto o = jpopupmenu_juceoptions(
                 {corner.x, corner.y, int(double(int(size.x)) * zoom), int(double(int(size.y)) * zoom)}, item, 1)
                 .withZoomFactor(static_cast<float>(zoom));
    if (menu->look.popupMenuStyle == 2 && item > 0)
        o = o.withInitiallySelectedItem(item);
    return show(menu, o);
}

int jpopupmenu_popup_abovebox(t_jpopupmenu *menu, t_object *box, t_object *view, int offset, int defitemid)
{
    t_rect r{};
    if (!menu || !box || !view || jbox_get_rect_for_view(box, view, &r) != 0)
        return 0;
    long sx = 0, sy = 0;
    patcherview_canvas_to_screen(view, r.x + offset, r.y, &sx, &sy);
    return jpopupmenu_popup_aboverect(menu, {double(sx), double(sy), 1, 1}, defitemid);
}

int jpopupmenu_popup_aboverect(t_jpopupmenu *menu, t_rect screen, int defitemid)
{
    if (!menu)
        return 0;
    const juce::Point<int> corner(static_cast<int>(screen.x), static_cast<int>(screen.y));
    const auto *display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(corner);
    const int bottom = display ? display->userArea.getBottom() : corner.y + 1;
    // The area reaches down to the end of the display's usable space, which leaves no room for the
    // menu underneath. With y at 700 and the bottom at 1040 it is 340 high; the lower limit of 1
    // covers a y at or past the bottom.
    const juce::Rectangle<int> area(nearest(screen.x), nearest(screen.y), nearest(screen.width),
                                    std::max(1, bottom - nearest(screen.y)));
    return show(menu, jpopupmenu_juceoptions(area, defitemid, 1));
}

t_jpopupmenu_showoptions jpopupmenu_default_options(void)
{
    // Reads back as item -1 with no flags, so nothing is preselected and the zoom stays 1.
    return static_cast<t_jpopupmenu_showoptions>(static_cast<uint64_t>(0xffffffffu) << 32);
}

long jpopupmenu_closeall(void)
{
    return juce::PopupMenu::dismissAllActiveMenus() ? 1 : 0;
}

}
