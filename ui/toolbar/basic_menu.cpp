#include "ui/toolbar/basic_menu.h"
#include "ui/patcherview/patcherview.h"
#include "ui/text/system_font.h"

#include "app/ui/theme_colour.h"
#include "graphics/draw/draw_records.h"
#include "zov/dispatch.h"
#include "zov/jpopupmenu.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/systemfont.h"

void BasicMenu::addDisabledItem(const std::string &text)
{
    items.emplace_back(text, 0.0);
    items.back().disabled = true;
}

juce::Font BasicMenu::menuFont() const
{
    return juce::Font(zov_ui::system_font_face(), 13.0f, juce::Font::bold);
}

void BasicMenu::paintMenu(juce::Graphics &g, juce::Colour colour)
{
    if (!host)
        return;
    const auto font = menuFont();
    g.setFont(font);
    g.setColour(colour);
    const bool chosen = selected >= 0 && selected < static_cast<long>(items.size());
    const auto text = chosen ? juce::String::fromUTF8(items[static_cast<size_t>(selected)].name.c_str()) : label;
    const int w = host->getWidth(), h = host->getHeight();
    g.drawText(text, static_cast<int>(textX), 0, w - 12, h, juce::Justification::centredLeft, ellipsis);
    fontHeight = font.getHeight();

    const float x = arrowStyle == 1 ? static_cast<float>(textX) + font.getStringWidthFloat(text) + 8.0f
                                    : static_cast<float>(w - 8);
    const float y = h * 0.5f - 0.5f * fontHeight + 0.7f * fontHeight;
    juce::Path arrow;
    arrow.addTriangle(x, y, x - 3.0f, y - 5.0f, x + 3.0f, y - 5.0f);
    g.fillPath(arrow);
}

void BasicMenu::mouseDownMenu(const juce::MouseEvent &e, bool belowRect)
{
    if (e.mods.isPopupMenu() || e.mods.isCtrlDown() || !host)
        return;
    t_object *window = patcherview_window_of(view);
    auto *assoc = window ? static_cast<t_object *>(object_method(window, gensym("getassoc"))) : nullptr;

    t_jpopupmenu *menu = jpopupmenu_create();
    jpopupmenu_setstandardstyle(menu, 1, 0, 0);
    jpopupmenu_setheadercolor(menu, zov_draw::jrgba_from_colour(theme_colour("patcher_circle_fill")));
    for (size_t i = 0; i < items.size(); ++i) {
        const auto &item = items[i];
        if (item.separator)
            jpopupmenu_addseparator(menu);
        else if (item.header)
            jpopupmenu_addheader(menu, item.name.c_str());
        else
            jpopupmenu_additem(menu, static_cast<int>(i) + 1, item.name.c_str(), nullptr,
                               static_cast<long>(i) == selected, item.disabled, nullptr);
    }
    const auto origin = host->getScreenPosition();
    int result;
    if (belowRect) {
        const t_rect under{origin.x + 10.0, origin.y + host->getHeight() / 2.0 - 0.5 * fontHeight,
                           host->getWidth() - 10.0, fontHeight};
        result = jpopupmenu_popup_belowrect(menu, under, 0);
    } else {
        const t_rect whole{static_cast<double>(origin.x), static_cast<double>(origin.y),
                           static_cast<double>(host->getWidth()), static_cast<double>(host->getHeight())};
        result = jpopupmenu_popup_aboverect(menu, whole, 0);
    }
    jpopupmenu_destroy(menu);

    if (result < 1)
        return;
    if (target && assoc)
        object_attach_byptr(target, assoc);
    const auto index = static_cast<size_t>(result - 1);
    if (index < items.size()) {
        selected = static_cast<long>(index);
        itemSelected();
        host->repaint();
    } else {
        // The list changed while the menu was open.
        if (assoc)
            object_method(assoc, gensym("menu_fitinwindow"));
        selected = -1;
    }
}
