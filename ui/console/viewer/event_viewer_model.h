// What the console's row list asks of the rows it shows; the list knows
// its rows only through this.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class EventViewerModel {
public:
    virtual ~EventViewerModel() = default;

    /** The number of shown rows, also kept for getCachedNumRows. */
    virtual void getNumRows(int &count) = 0;
    virtual int getCachedNumRows() = 0;
    /** Empty strings for absent names. */
    virtual void getDataForRow(int row, juce::String &devicename, juce::String &classname, juce::String &text) = 0;
    virtual void getBadgeForRow(int row, long &badge) = 0;
    /** 0 past the end. */
    virtual int getLinesForRow(int row) = 0;
    virtual void getBackgroundRowColor(int row, juce::Colour &colour) = 0;
    virtual void getSelectedBackgroundRowColor(int row, juce::Colour &colour) = 0;
    virtual void getBackgroundColor(juce::Colour &colour) = 0;
    virtual void getTextRowColor(int row, juce::Colour &colour) = 0;
    virtual void getObjectTextColor(int row, bool hovered, juce::Colour &colour) = 0;
    virtual void updateData() = 0;
    virtual juce::Font getFont() = 0;
    virtual void setFont(juce::Font font) = 0;
    virtual void setDestinationWidth(int width) = 0;
    virtual void selectionChanged() = 0;
    virtual void rowClicked(int row, const juce::MouseEvent &e) = 0;
    virtual void rowDoubleClicked(int row) = 0;
    virtual void mouseIsOverRow(int row) = 0;
    virtual void openFiles(const juce::StringArray &paths) = 0;
    virtual bool getShowTimes() = 0;
    virtual float getTimeStampWidth() = 0;
    virtual juce::String getTimeStampForRow(int row) = 0;
    virtual void recalculateLastRow() = 0;
};
