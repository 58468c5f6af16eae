/*
 * Puts rows with a small delete cross into a popup menu. deleteableitem_new makes a plain object
 * that holds the row's title, id, tick and data symbol; when createitemcomponent is called, that
 * object builds a JUCE component from copies of those values and remembers the menu. The component
 * draws the row through the menu's own painter, tracks whether the pointer is on the cross, and on
 * release either reports itemdeleted to the owner or simply triggers the row.
 */
#include "graphics/formatpalette/deleteableitem.h"

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jcolor.h"
#include "zov/jpopupmenu.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/zstring.h"

namespace {

t_class *s_class = nullptr;

const char *title_text(t_deleteableitem *x)
{
    const char *text = x->title ? string_getptr(reinterpret_cast<t_string *>(x->title)) : nullptr;
    return text ? text : "";
}

void deleteableitem_free(t_deleteableitem *x)
{
    if (x->title)
        object_free(x->title);
}

void deleteableitem_createitemcomponent(t_deleteableitem *x, _jpopupmenu *menu,
                                        juce::PopupMenu::CustomComponent **component, char *flag)
{
    // The menu is stored even when no component is asked for, and the title goes into a
    // juce::String, so the component does not read the item's string object later.
    x->menu = menu;
    if (component)
        *component = new DeleteableItemComponent(x->owner, menu, static_cast<long>(x->id),
                                                 juce::String::fromUTF8(title_text(x)), x->data, x->ticked != 0);
    if (flag)
        *flag = 0;
}

void deleteableitem_gettitle(t_deleteableitem *x, const char **text)
{
    if (text)
        *text = title_text(x);
}

// The alpha argument replaces the theme colour's own alpha. The colour starts as opaque black,
// which is what remains if the lookup writes nothing.
juce::Colour theme(const char *name, float alpha)
{
    t_jrgba c{0, 0, 0, 1};
    jcolor_getcolor(gensym(name), &c, nullptr);
    return juce::Colour::fromFloatRGBA(static_cast<float>(c.red), static_cast<float>(c.green),
                                       static_cast<float>(c.blue), alpha);
}

}

// Passing false turns off JUCE's automatic triggering on click, so mouseUp has to call
// triggerMenuItem itself or the row would never close the menu.
DeleteableItemComponent::DeleteableItemComponent(t_object *o, _jpopupmenu *m, long i, const juce::String &t,
                                                 t_symbol *d, bool tick)
    : juce::PopupMenu::CustomComponent(false), owner(o), menu(m), id(i), title(t), data(d), ticked(tick)
{
}

// The hit area is 13 by 13 pixels around a 7 pixel cross. In a row 100 wide and 20 high crossTop
// gives 6, so x from 83 to 95 and y from 3 to 15 count as the cross. Keep it in step with the
// lines drawn in paint.
bool DeleteableItemComponent::onCross(int w, int h, juce::Point<int> p) noexcept
{
    const int m = crossTop(h);
    return p.x >= w - 17 && p.x < w - 4 && p.y >= m - 3 && p.y < m + 10;
}

void DeleteableItemComponent::update(const juce::MouseEvent &e)
{
    const bool over = onCross(getWidth(), getHeight(), e.getPosition());
    if (over != overdelete) {
        overdelete = over;
        repaint();
    }
}

void DeleteableItemComponent::mouseMove(const juce::MouseEvent &e)
{
    update(e);
}

void DeleteableItemComponent::mouseEnter(const juce::MouseEvent &e)
{
    update(e);
}

void DeleteableItemComponent::mouseExit(const juce::MouseEvent &e)
{
    update(e);
}

void DeleteableItemComponent::mouseUp(const juce::MouseEvent &e)
{
    // The flag is refreshed first so that the release point decides, not the last move.
    update(e);
    if (overdelete) {
        // The owner hears of the deletion before the row is triggered, so it already knows about
        // it when the menu reacts.
        if (owner)
            object_method(owner, gensym("itemdeleted"), reinterpret_cast<void *>(static_cast<t_ptr_int>(id)),
                          title.toRawUTF8(), data);
        triggerMenuItem();
    } else if (isItemHighlighted()) {
        triggerMenuItem();
    }
}

void DeleteableItemComponent::paint(juce::Graphics &g)
{
    const int w = getWidth(), h = getHeight();
    t_rect bounds{0, 0, static_cast<double>(w), static_cast<double>(h)};
    jpopupmenu_paintitem(menu, &g, bounds, title.toRawUTF8(), isItemHighlighted() ? 1 : 0, ticked ? 1 : 0);
    g.setColour(overdelete ? theme("toolbar_enabled_on", 1.0f) : theme("menu_text", isItemHighlighted() ? 1.0f : 0.9f));
    const float m = static_cast<float>(crossTop(h));
    g.drawLine(static_cast<float>(w - 14), m + 7, static_cast<float>(w - 7), m);
    g.drawLine(static_cast<float>(w - 14), m, static_cast<float>(w - 7), m + 7);
}

void DeleteableItemComponent::getIdealSize(int &width, int &height)
{
    long w = 0, hgt = 0;
    jpopupmenu_getdrawinfo(menu, title.toRawUTF8(), &w, &hgt, nullptr);
    // The extra 14 pixels make room for the cross, whose lines start 14 from the right edge.
    width = static_cast<int>(w) + 14;
    height = static_cast<int>(hgt);
}

extern "C" {

void deleteableitem_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("deleteableitem", nullptr, fn_cast<method>(deleteableitem_free), sizeof(t_deleteableitem),
                           nullptr, 0, 0);
    class_addmethod(c, fn_cast<method>(deleteableitem_createitemcomponent), "createitemcomponent", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(deleteableitem_gettitle), "gettitle", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_class = c;
}

t_deleteableitem *deleteableitem_new(t_object *owner, const char *title, long id, long ticked, t_symbol *data)
{
    deleteableitem_initclass();
    auto *x = static_cast<t_deleteableitem *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->owner = owner;
    x->id = id;
    x->ticked = ticked;
    x->title = reinterpret_cast<t_object *>(string_new(title ? title : ""));
    x->menu = nullptr;
    x->data = data;
    return x;
}

}
