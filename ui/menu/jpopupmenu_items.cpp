// Filling and styling popup menus.
#include "ui/menu/jpopupmenu_records.h"

#include "graphics/draw/draw_records.h"
#include "graphics/draw/jgraphics_juce.h"
#include "zov/dispatch.h"
#include "zov/jcolor.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/systemfont.h"

#include <algorithm>
#include <cmath>

namespace {

// Looks the system font up by name and falls back to JUCE's default typeface at the same size and
// weight when that gives nothing. The font is copied out before the record is destroyed.
juce::Font interface_font(double size, bool bold)
{
    t_jfont *f = jfont_create(systemfontsym()->s_name, JGRAPHICS_FONT_SLANT_NORMAL,
                              bold ? JGRAPHICS_FONT_WEIGHT_BOLD : JGRAPHICS_FONT_WEIGHT_NORMAL, size);
    juce::Font font = f ? f->font : juce::Font(float(size), bold ? juce::Font::bold : juce::Font::plain);
    jfont_destroy(f);
    return font;
}

// Copied submenus draw with the menu's look, not that of the menu they
// were copied from, which may go first.
void adopt(juce::PopupMenu &menu, juce::LookAndFeel *look)
{
    menu.setLookAndFeel(look);
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (auto &sub = const_cast<juce::PopupMenu::Item &>(it.getItem()).subMenu)
            adopt(*sub, look);
}

// True when the table has the name. Callers pass in a zeroed colour, so a failed lookup can be
// told by the result or by alpha 0.
bool theme_colour(const char *name, t_jrgba &out)
{
    t_jrgba off{};
    return jcolor_getcolor(gensym(name), &out, &off) == 0;
}

} // namespace

JPopupMenuCallback &JPopupMenuCallback::instance()
{
    // Made on first use and never freed: option sets of open menus point at it.
    static auto *callback = new JPopupMenuCallback();
    return *callback;
}

void JPopupMenuCallback::mouseOverMenuItem(const juce::String &text, int itemID, bool isEnabled, bool isTicked,
                                           bool isSeparator, juce::PopupMenu::CustomComponent *)
{
    // The text pointer belongs to the string passed in, so a function that keeps the text must
    // copy it.
    if (function)
        function(data, text.toRawUTF8(), itemID, isEnabled, isTicked, isSeparator);
}

JPopupMenuLookAndFeel::JPopupMenuLookAndFeel() : menuFont(interface_font(14, true)) {}

void JPopupMenuLookAndFeel::getIdealPopupMenuItemSize(const juce::String &text, bool isSeparator,
                                                      int standardMenuItemHeight, int &idealWidth, int &idealHeight)
{
    if (isSeparator) {
        ZovLookAndFeel::getIdealPopupMenuItemSize(text, true, standardMenuItemHeight, idealWidth, idealHeight);
    } else {
        // Without a standard height the font decides: a font height of 15 with a factor of 1.4
        // gives 21. With no indent set, that height is also the inset on each side, so a text 60
        // wide asks for 60 + 2 * 21 = 102.
        idealHeight = standardMenuItemHeight > 0
                          ? standardMenuItemHeight
                          : static_cast<int>(std::lround(menuFont.getHeight() * popupMenuItemHeightFactor));
        const int inset = popupMenuItemIndent > 0 ? popupMenuItemIndent : idealHeight;
        idealWidth = menuFont.getStringWidth(text) + 2 * inset;
    }
    // Acts as a minimum, for separators too: 102 becomes 150 under a fixed width of 150, while 180
    // stays 180.
    if (fixedWidth != 0)
        idealWidth = std::max(idealWidth, fixedWidth);
}

void JPopupMenuLookAndFeel::drawPopupMenuSectionHeader(juce::Graphics &g, const juce::Rectangle<int> &area,
                                                       const juce::String &sectionName)
{
    // Headers are often given a theme colour meant for something else (the
    // circle menu's white fill), which would vanish on a light menu.
    g.setFont(getPopupMenuFont().boldened());
    g.setColour(zov_draw::readable_on(findColour(juce::PopupMenu::headerTextColourId),
                                      findColour(popupMenuFillColourId)));
    // The text sits at the bottom of the upper four fifths: in a header 20 high the box is 16,
    // which leaves 4 below it. The width loses 12 on the left and 4 on the right.
    g.drawFittedText(sectionName, area.getX() + 12, area.getY(), area.getWidth() - 16,
                     static_cast<int>(static_cast<float>(area.getHeight()) * 0.8f), juce::Justification::bottomLeft, 1);
}

_jpopupmenu::_jpopupmenu()
{
    setLookAndFeel(&look);
}

// The items' submenu copies hold the look too: they go before it.
_jpopupmenu::~_jpopupmenu()
{
    // The PopupMenu base is destroyed after the members, so its items and its pointer to the look
    // must be cleared here, while the look still exists.
    ownedSubmenus.clear();
    clear();
    setLookAndFeel(nullptr);
}

DarkStylePopupMenu::DarkStylePopupMenu(double fontSize, const t_jrgba *headerColour)
    : look(std::make_unique<JPopupMenuLookAndFeel>())
{
    // A name missing from the table reuses the colour found last.
    juce::Colour last(0x00000000);
    // The order of the calls below matters, because each one may fall back on the one before: if
    // "menu_text" is missing, the text takes the background's colour. A first name that is missing
    // gives transparent black.
    auto from_table = [&last](const char *name) {
        t_jrgba c{};
        if (theme_colour(name, c))
            last = juce::Colour(juce::uint8(c.red * 255), juce::uint8(c.green * 255), juce::uint8(c.blue * 255),
                                float(c.alpha));
        return last;
    };
    look->setColour(ZovLookAndFeel::popupMenuFillColourId, from_table("menu_background"));
    look->setColour(juce::PopupMenu::textColourId, from_table("menu_text"));
    look->setColour(juce::PopupMenu::headerTextColourId,
                    headerColour ? juce_color_from_jrgba(headerColour) : from_table("menu_headertext"));
    look->setColour(juce::PopupMenu::highlightedBackgroundColourId, from_table("menu_highlighted_background"));
    look->setColour(juce::PopupMenu::highlightedTextColourId, from_table("menu_highlighted_text"));
    // Size 0 selects the default of 10.5.
    look->menuFont = interface_font(fontSize == 0 ? 10.5 : fontSize, true);
    setLookAndFeel(look.get());
}

DarkStylePopupMenu &DarkStylePopupMenu::operator=(const juce::PopupMenu &other)
{
    // The base assignment also brings over the other menu's look, so this menu's own is set again
    // afterwards.
    juce::PopupMenu::operator=(other);
    setLookAndFeel(look.get());
    return *this;
}

extern "C" {

t_jpopupmenu *jpopupmenu_create(void)
{
    return new _jpopupmenu();
}

void jpopupmenu_destroy(t_jpopupmenu *menu)
{
    delete menu;
}

// Removes the items and sets the menu's own look again. Submenus handed over through
// jpopupmenu_addsubmenu_owned stay owned until the menu is destroyed.
void jpopupmenu_clear(t_jpopupmenu *menu)
{
    if (menu) {
        menu->clear();
        menu->setLookAndFeel(&menu->look);
    }
}

void jpopupmenu_additem(t_jpopupmenu *menu, int itemid, const char *utf8Text, t_jrgba *textColor, int checked,
                        int disabled, t_jsurface *icon)
{
    jpopupmenu_additemwithshortcut(menu, itemid, utf8Text, textColor, checked, disabled, icon, nullptr, nullptr);
}

void jpopupmenu_additemwithshortcut(t_jpopupmenu *menu, int itemid, const char *utf8Text, t_jrgba *textColor,
                                    int checked, int disabled, t_jsurface *icon, void *drawable,
                                    const char *shortcut)
{
    if (!menu)
        return;
    // Null text becomes an empty string, and carriage returns become spaces so the item stays on
    // one line.
    juce::PopupMenu::Item item(juce::String::fromUTF8(utf8Text ? utf8Text : "").replaceCharacter('\r', ' '));
    if (textColor)
        item.setColour(juce_color_from_jrgba(textColor));
    // An icon takes precedence over a drawable, even when its image is not valid; the item then
    // has no picture. The drawable is copied and stays the caller's.
    if (icon) {
        if (icon->image.isValid()) {
            auto image = std::make_unique<juce::DrawableImage>();
            image->setImage(icon->image);
            item.setImage(std::move(image));
        }
    } else if (drawable) {
        item.setImage(static_cast<juce::Drawable *>(drawable)->createCopy());
    }
    item.setEnabled(disabled == 0);
    item.setTicked(checked != 0);
    // Only the last character counts: "Ctrl+K" is described as K with the command modifier. This
    // sets the text shown beside the item and nothing else.
    if (shortcut && *shortcut) {
        const juce::String text = juce::String::fromUTF8(shortcut);
        const juce::KeyPress key(static_cast<int>(text.getLastCharacter()), juce::ModifierKeys::commandModifier, 0);
        item.shortcutKeyDescription = "shortcut: " + key.getTextDescription();
    }
    item.setID(itemid);
    menu->addItem(std::move(item));
}

void jpopupmenu_addsubmenu(t_jpopupmenu *menu, const char *utf8Name, t_jpopupmenu *submenu, int disabled)
{
    if (!menu || !submenu)
        return;
    // The parent holds a copy, so later changes to the submenu do not show in it, and the caller
    // may destroy the original right after the call.
    juce::PopupMenu copy(*submenu);
    adopt(copy, &menu->look);
    menu->addSubMenu(juce::String::fromUTF8(utf8Name ? utf8Name : ""), copy, disabled == 0);
}

void jpopupmenu_addsubmenu_owned(t_jpopupmenu *menu, const char *utf8Name, t_jpopupmenu *submenu, int disabled)
{
    if (!menu || !submenu)
        return;
    jpopupmenu_addsubmenu(menu, utf8Name, submenu, disabled);
    // From here the menu frees the submenu: the caller must not destroy it or hand it over a
    // second time. With a null menu or submenu nothing is taken over.
    menu->ownedSubmenus.emplace_back(submenu);
}

void jpopupmenu_addseparator(t_jpopupmenu *menu)
{
    if (menu)
        menu->addSeparator();
}

void jpopupmenu_addseperator(t_jpopupmenu *menu)
{
    jpopupmenu_addseparator(menu);
}

void jpopupmenu_addheader(t_jpopupmenu *menu, const char *utf8Text)
{
    if (menu)
        menu->addSectionHeader(juce::String::fromUTF8(utf8Text ? utf8Text : ""));
}

void jpopupmenu_addownerdrawitem(t_jpopupmenu *menu, int itemid, t_object *owner)
{
    if (!menu || !owner)
        return;
    juce::PopupMenu::CustomComponent *component = nullptr;
    char unused = 0;
    // The owner supplies the component through the output pointer. If it leaves that null, no item
    // is added.
    object_method(owner, gensym("createitemcomponent"), menu, &component, &unused);
    if (!component)
        return;
    // Holds the component until the item takes it over through release.
    std::unique_ptr<juce::PopupMenu::CustomComponent> owned(component);
    const char *title = nullptr;
    object_method(owner, gensym("gettitle"), &title);
    juce::PopupMenu::Item item(juce::String::fromUTF8(title ? title : "ugh"));
    item.setID(itemid);
    item.setCustomComponent(owned.release());
    menu->addItem(std::move(item));
}

void jpopupmenu_setstandardstyle(t_jpopupmenu *menu, long style, long inset, double fontsize)
{
    if (!menu)
        return;
    // An unknown style gives a warning and leaves the menu as it was.
    if (style != 1 && style != 2) {
        object_warn(nullptr, "no menu style %ld defined", style);
        return;
    }
    auto &look = menu->look;
    if (style == 1) {
        look.menuFont = interface_font(fontsize == 0 ? 10.5 : fontsize, true);
        // Zeroed on purpose: a colour still at alpha 0 is skipped by jpopupmenu_setcolors, so the
        // look keeps the one it had.
        t_jrgba text{}, bg{}, htext{}, hbg{};
        theme_colour("menu_text", text);
        theme_colour("menu_background", bg);
        theme_colour("menu_highlighted_text", htext);
        theme_colour("menu_highlighted_background", hbg);
        jpopupmenu_setcolors(menu, text, bg, htext, hbg);
    } else {
        t_jfont *f = jfont_create("Kelmara Sans Medium", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL,
                                  fontsize == 0 ? 9.5 : fontsize);
        // If the font cannot be made, the previous one stays. This style changes no colours.
        if (f)
            look.menuFont = f->font;
        jfont_destroy(f);
    }
    look.popupMenuStyle = int(style);
    // An inset of 0 keeps the present factor and indent. An inset of 8 makes a text 60 wide ask
    // for 60 + 2 * 8 = 76.
    if (inset != 0) {
        look.popupMenuItemHeightFactor = 1.4;
        look.popupMenuItemIndent = int(inset);
    }
}

long jpopupmenu_standardstyle_fontheight(double fontsize)
{
    // Uses the same font and default size as style 1, so the two agree. The fraction is cut off:
    // 15.7 gives 15.
    return static_cast<long>(interface_font(fontsize == 0 ? 10.5 : fontsize, true).getHeight());
}

void jpopupmenu_setcolors(t_jpopupmenu *menu, t_jrgba text, t_jrgba bg, t_jrgba highlightedtext,
                          t_jrgba highlightedbg)
{
    if (!menu)
        return;
    const std::pair<int, const t_jrgba *> colours[] = {
        {juce::PopupMenu::textColourId, &text},
        {ZovLookAndFeel::popupMenuFillColourId, &bg},
        {juce::PopupMenu::highlightedTextColourId, &highlightedtext},
        {juce::PopupMenu::highlightedBackgroundColourId, &highlightedbg},
    };
    // Alpha 0 means leave this colour alone, so a fully transparent colour cannot be set this way.
    for (const auto &[id, c] : colours)
        if (c->alpha != 0)
            menu->look.setColour(id, juce_color_from_jrgba(c));
}

void jpopupmenu_setfont(t_jpopupmenu *menu, t_jfont *font)
{
    if (menu && font)
        menu->look.menuFont = font->font;
}

void jpopupmenu_setheadercolor(t_jpopupmenu *menu, t_jrgba hc)
{
    // Applied whatever its alpha, unlike the colours in jpopupmenu_setcolors.
    if (menu)
        menu->look.setColour(juce::PopupMenu::headerTextColourId, juce_color_from_jrgba(&hc));
}

// A width of 0 turns the minimum off.
void jpopupmenu_setfixedwidth(t_jpopupmenu *menu, long width)
{
    if (menu)
        menu->look.fixedWidth = int(width);
}

// The font goes back too: a copy the caller frees with jfont_destroy.
void jpopupmenu_getdrawinfo(t_jpopupmenu *menu, const char *text, long *width, long *height, t_jfont **font)
{
    if (!menu)
        return;
    int w = 0, h = 0;
    // Measured as a normal item with no standard height, so the height comes from the menu's font.
    // Each output may be null and is then skipped; with a null menu none is written.
    menu->look.getIdealPopupMenuItemSize(juce::String::fromUTF8(text ? text : ""), false, 0, w, h);
    if (width)
        *width = w;
    if (height)
        *height = h;
    if (font) {
        *font = new _jfont();
        (*font)->font = menu->look.menuFont;
    }
}

void jpopupmenu_paintitem(t_jpopupmenu *menu, void *graphics, t_rect rect, const char *text, long highlighted,
                          long ticked)
{
    if (!menu || !graphics)
        return;
    // The toolkit draws in whole pixels, so the rectangle is rounded to the nearest ones. The item
    // is drawn as enabled, with no submenu arrow, shortcut or icon.
    const auto area = juce::Rectangle<double>(rect.x, rect.y, rect.width, rect.height).toNearestInt();
    menu->look.drawPopupMenuItem(*static_cast<juce::Graphics *>(graphics), area, false, true, highlighted != 0,
                                 ticked != 0, false, juce::String::fromUTF8(text ? text : ""), {}, nullptr, nullptr);
}

void jpopupmenu_setitemcallback(t_jpopupmenu_itemcallback fn, void *data)
{
    // There is one callback for the whole process: a new function replaces the old one for every
    // menu, open ones included, and null switches it off. The data pointer is passed back as
    // given, so it must stay valid while the function is installed.
    auto &callback = JPopupMenuCallback::instance();
    callback.function = fn;
    callback.data = data;
}

}
