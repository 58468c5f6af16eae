// The colour cell: the client's colour, gradient fill or theme colour as a
// swatch; a click opens the colour popup over a hidden colour well, whose
// changes come back through a relay object as the cell's values. Colours
// drag out of the cell and drop onto it.
#pragma once

#include "ui/dataview/gui/cells/data_table_component.h"
#include "zov/jgraphics.h"

class ColorCustomComponent;

/** The relay between the colour well or popup and the cell. */
struct t_colorcomponentproxy {
    t_object ob;
    ColorCustomComponent *cell;
    juce::uint32 lastHide; // when the popup last hid
    char transaction;      // the colour well has a transaction open
    char popupGone;
};

class ColorCustomComponent : public DataTableComponent, public juce::DragAndDropTarget {
public:
    ColorCustomComponent(DataViewComponent *owner, long flags, t_symbol *options);
    ~ColorCustomComponent() override;

    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;
    void resized() override {}

    void setState() override;
    bool returnKeyPressed() override;
    void ownerClosing(bool closing) override;

    bool isInterestedInDragSource(const SourceDetails &details) override;
    void itemDragEnter(const SourceDetails &details) override;
    void itemDragExit(const SourceDetails &details) override;
    void itemDropped(const SourceDetails &details) override;

    void popUpColourSelector();
    juce::Image createColorBox() const;
    void handleColorChange(const t_jrgba &c, bool on, t_symbol *name);
    void handleGradientColorChange(const t_fillspec &f, bool transaction);
    void handleDynamicColorChangeNotification(t_symbol *name);
    /** The 12-atom form; answers the colour shown. */
    t_jrgba handleDynamicColorValue(const t_atom *argv);
    void endColorChange();
    /** Frees the popup (the view forgets this cell), the colour well and the click screen. */
    void closePopup();

    /** The colour shown and dragged. */
    t_jrgba shownColour() const;

    t_jrgba colour{0, 0, 0, 1};
    bool changeOpen = false;
    bool popupOpen = false;
    bool dragHover = false;
    bool fillMode = false;
    bool dynamicFillGradient = false;
    int colourMode = 0;
    bool dynamicOn = false;
    t_symbol *dynamicName;
    t_symbol *dynamicHumanName = nullptr;
    t_jrgba dynamicColour{0, 0, 0, 1};
    t_fillspec fill{};
    t_object *colourWell = nullptr;
    t_object *colourPopup = nullptr;
    t_colorcomponentproxy *proxy = nullptr;
    bool dragStarted = false;

private:
    void freePopup();
    void freeColourWell();
};
