// A drop-down text menu drawn into a host component: the selected entry's
// name (or a label) with an arrow, and a popup of the entries on a click.
#pragma once

#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

struct MenuItem {
    /** A plain enabled entry carrying a number for the menu's user. */
    MenuItem(const std::string &text, double value) : name(text), value(value) {}
    /** A header. */
    explicit MenuItem(const std::string &text) : name(text), header(true) {}

    std::string name;
    double value = 0.0;
    bool separator = false;
    bool header = false;
    bool disabled = false;
};

class BasicMenu {
public:
    virtual void itemSelected() {}
    virtual ~BasicMenu() = default;

    /** Draws the selected entry's name, or the label, and the arrow in colour. */
    void paintMenu(juce::Graphics &g, juce::Colour colour);
    /** Pops the entries up under the text (belowRect) or above the host. */
    void mouseDownMenu(const juce::MouseEvent &e, bool belowRect);
    void addDisabledItem(const std::string &text);

    std::vector<MenuItem> items;
    float fontHeight = 32.0f;
    juce::Component *host = nullptr;
    t_object *target = nullptr;
    t_object *view = nullptr;
    long selected = -1;
    juce::String label;
    int arrowStyle = 0;
    long textX = 8;
    bool ellipsis = true;

private:
    juce::Font menuFont() const;
};
