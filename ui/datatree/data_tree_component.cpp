#include "ui/datatree/data_tree_component.h"

#include "zov/dispatch.h"
#include "zov/symbol.h"

DataTreeComponent::DataTreeComponent(t_object *t, t_object *o) : tree(t), owner(o)
{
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
    setRootItem(nullptr);
    if (root)
        root->clearSubItems();
    delete root;
}

DataTreeItemComponent::DataTreeItemComponent(t_object *i, t_symbol *n, void *a) : item(i), name(n), assoc(a)
{
    itemLines = i && object_method(i, gensym("showitemlines")) != nullptr;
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
    auto *view = dynamic_cast<DataTreeComponent *>(getOwnerView());
    return view ? view->getOwner() : nullptr;
}

void DataTreeItemComponent::paintItem(juce::Graphics &g, int width, int height)
{
    const char *text = name ? name->s_name : "";
    if (t_object *o = owner())
        object_method(o, gensym("getitemtext"), item, &text);
    if (isSelected())
        g.fillAll(juce::Colours::lightblue);
    g.setColour(juce::Colours::black);
    g.drawText(juce::String::fromUTF8(text ? text : ""), 4, 0, width - 4, height, juce::Justification::centredLeft,
               true);
    if (itemLines && getNumSubItems() > 0) {
        g.setColour(juce::Colours::grey);
        g.drawHorizontalLine(height - 1, 0.0f, static_cast<float>(width));
    }
}

void DataTreeItemComponent::paintOpenCloseButton(juce::Graphics &g, const juce::Rectangle<float> &area,
                                                 juce::Colour, bool)
{
    t_object *o = owner();
    const bool filled = o && object_method(o, gensym("getdisclosurestyle")) != nullptr;
    juce::Path triangle;
    const auto r = area.reduced(area.getWidth() * 0.3f);
    if (isOpen())
        triangle.addTriangle(r.getTopLeft(), r.getTopRight(), {r.getCentreX(), r.getBottom()});
    else
        triangle.addTriangle(r.getTopLeft(), r.getBottomLeft(), {r.getRight(), r.getCentreY()});
    g.setColour(juce::Colours::darkgrey);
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
    if (e.x <= 21)
        setOpen(!isOpen());
    if (t_object *o = owner())
        object_method(o, gensym("onclick"), item, reinterpret_cast<void *>(static_cast<t_atom_long>(e.x)),
                      reinterpret_cast<void *>(static_cast<t_atom_long>(e.y)));
}

void DataTreeItemComponent::itemDoubleClicked(const juce::MouseEvent &e)
{
    if (t_object *o = owner())
        object_method(o, gensym("ondblclick"), item, reinterpret_cast<void *>(static_cast<t_atom_long>(e.x)),
                      reinterpret_cast<void *>(static_cast<t_atom_long>(e.y)));
}
