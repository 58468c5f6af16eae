/*
 * Draws a tree whose content and behaviour come from other objects through named messages.
 * DataTreeComponent holds the tree object and its owner; an item finds that owner through the view
 * it sits in, asks it for text and triangle style while painting, and sends it openness, selection
 * and click events. Outside such a view there is no owner, and the handlers do without it.
 */
#include "ui/datatree/data_tree_component.h"
#include "ui/text/system_font.h"

#include "graphics/draw/jgraphics_juce.h"
#include "zov/dispatch.h"
#include "zov/jcolor.h"
#include "zov/symbol.h"
#include "zov/systemfont.h"

namespace {

juce::Colour theme_colour(const char *name)
{
    // Opaque black stands if the lookup writes no colour.
    t_jrgba c{0, 0, 0, 1};
    jcolor_getcolor(gensym(name), &c, nullptr);
    return juce_color_from_jrgba(&c);
}

}

DataTreeComponent::DataTreeComponent(t_object *t, t_object *o) : tree(t), owner(o)
{
    // JUCE adds no indent by depth; paintItem places the text itself.
    setIndentSize(0);
    setDefaultOpenness(true);
    // The tree object sets its own openness and root visibility before its root.
    setRootItemVisible(false);
    setMultiSelectEnabled(false);
}

DataTreeComponent::~DataTreeComponent()
{
    // Deleting the root deletes the whole item tree.
    juce::TreeViewItem *root = getRootItem();
    // A TreeView does not own its root, so it is detached before the delete and never points at a
    // deleted item.
    setRootItem(nullptr);
    if (root)
        root->clearSubItems();
    delete root;
}

DataTreeItemComponent::DataTreeItemComponent(t_object *i, t_symbol *n, void *a) : item(i), name(n), assoc(a)
{
    itemLines = i && object_method(i, gensym("showitemlines")) != nullptr;
    setLinesDrawnForSubItems(itemLines);
    setDrawsInLeftMargin(false);
}

DataTreeItemComponent::~DataTreeItemComponent()
{
    // Sub-items go first, while this item still answers for them.
    clearSubItems();
    if (item)
        object_method(item, gensym("free_cb"));
}

t_object *DataTreeItemComponent::owner() const
{
    // Null while the item is in no view, so callers test the result.
    auto *view = dynamic_cast<DataTreeComponent *>(getOwnerView());
    return view ? view->getOwner() : nullptr;
}

void DataTreeItemComponent::paintItem(juce::Graphics &g, int width, int height)
{
    // The item's own name is the fallback; the owner may replace it through the pointer.
    const char *text = name ? name->s_name : "";
    if (t_object *o = owner())
        object_method(o, gensym("getitemtext"), item, &text);
    g.setColour(theme_colour(isSelected() ? "toolbar_active_unique" : "patcherbrowser_results_textcolor"));
    g.setFont(juce::Font(zov_ui::system_font_face(), 13.0f, juce::Font::plain));
    // Items right under the root start nearer the edge.
    juce::TreeViewItem *parent = getParentItem();
    const int x = parent && parent->getParentItem() ? 30 : 22;
    g.drawText(juce::String::fromUTF8(text ? text : ""), x, 0, width - 22, height, juce::Justification::centredLeft,
               true);
}

void DataTreeItemComponent::paintOpenCloseButton(juce::Graphics &g, const juce::Rectangle<float> &area,
                                                 juce::Colour, bool)
{
    t_object *o = owner();
    const bool filled = o && object_method(o, gensym("getdisclosurestyle")) != nullptr;
    // The triangle is built around the middle of the area and moved down by its top afterwards: a
    // height of 20 gives m = 10 and corners from 7 to 13.
    const float m = 0.5f * area.getHeight();
    juce::Path triangle;
    if (isOpen())
        triangle.addTriangle(10.5f, m - 3, 13.5f, m + 3, 16.5f, m - 3);
    else
        triangle.addTriangle(11.0f, m - 3, 15.5f, m, 11.0f, m + 3);
    triangle.applyTransform(juce::AffineTransform::translation(0, area.getY()));
    g.setColour(theme_colour("patcherbrowser_results_textcolor"));
    if (filled)
        g.fillPath(triangle);
    else
        g.strokePath(triangle, juce::PathStrokeType(1.0f));
}

void DataTreeItemComponent::itemOpennessChanged(bool isNowOpen)
{
    if (t_object *o = owner())
        object_method(o, gensym("onopenclose"), item, reinterpret_cast<void *>(static_cast<t_atom_long>(isNowOpen)));
}

void DataTreeItemComponent::itemSelectionChanged(bool isNowSelected)
{
    if (t_object *o = owner())
        object_method(o, gensym("onselect"), item,
                      reinterpret_cast<void *>(static_cast<t_atom_long>(isNowSelected)));
}

void DataTreeItemComponent::itemClicked(const juce::MouseEvent &e)
{
    // The strip left of the text, which starts at 22 or 30, works the triangle. A click at 21
    // toggles the item, sending "onopenclose" first, and then still reports "onclick"; one at 22
    // only reports.
    if (e.x <= 21)
        setOpen(!isOpen());
    if (t_object *o = owner())
        object_method(o, gensym("onclick"), item, reinterpret_cast<void *>(static_cast<t_atom_long>(e.x)),
                      reinterpret_cast<void *>(static_cast<t_atom_long>(e.y)));
}

void DataTreeItemComponent::itemDoubleClicked(const juce::MouseEvent &e)
{
    // Replaces JUCE's default, which toggles the item on a double click.
    if (t_object *o = owner())
        object_method(o, gensym("ondblclick"), item, reinterpret_cast<void *>(static_cast<t_atom_long>(e.x)),
                      reinterpret_cast<void *>(static_cast<t_atom_long>(e.y)));
}
