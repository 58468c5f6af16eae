// The rows of one console that pass its viewer box's filters, with their
// measures and line counts. Colours and user actions go to the box.
#pragma once

#include "ui/console/postrow.h"
#include "ui/console/viewer/event_viewer_model.h"

#include "zov/types.h"
#include "zov/zovpcre.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct zovwindow;

/** One row's measure: its badge, device and name with their separators, and its text. */
struct PRCache {
    float titleWidth = 0;
    int textWidth = 0;
};

class ZovWindowEventViewerModel : public EventViewerModel {
public:
    /** The font is the box's "fontname" at its "fontsize" (Arial 12 without a box). */
    ZovWindowEventViewerModel(zovwindow *console, t_object *box);
    ~ZovWindowEventViewerModel() override;

    void getNumRows(int &count) override;
    int getCachedNumRows() override { return cachedRowCount; }
    void getDataForRow(int row, juce::String &devicename, juce::String &classname, juce::String &text) override;
    void getBadgeForRow(int row, long &badge) override;
    int getLinesForRow(int row) override;
    void getBackgroundRowColor(int row, juce::Colour &colour) override;
    void getSelectedBackgroundRowColor(int row, juce::Colour &colour) override;
    void getBackgroundColor(juce::Colour &colour) override;
    void getTextRowColor(int row, juce::Colour &colour) override;
    void getObjectTextColor(int row, bool hovered, juce::Colour &colour) override;
    void updateData() override;
    juce::Font getFont() override { return font; }
    void setFont(juce::Font f) override;
    void setDestinationWidth(int width) override;
    void selectionChanged() override;
    void rowClicked(int row, const juce::MouseEvent &e) override;
    void rowDoubleClicked(int row) override;
    void mouseIsOverRow(int row) override;
    void openFiles(const juce::StringArray &paths) override;
    bool getShowTimes() override { return showTimes; }
    float getTimeStampWidth() override { return timeStampWidth; }
    juce::String getTimeStampForRow(int row) override;
    void recalculateLastRow() override;

    /** The age text of a row made at `made` when it is `now` (milliseconds). */
    static juce::String timeStampText(double made, double now);

    /** True when the row passes every filter. */
    bool performFilter(const Postrow *row) const;
    /** Stores the text and its expression, and rebuilds when it changed. */
    void setTextFilter(const juce::String &text);
    /** -1 all kinds, 1 errors only; true when it changed (the caller rebuilds). */
    bool setKindFilter(int kind);
    int getKindFilter() const noexcept { return kindFilter; }
    /** Offers the console rows that arrived since the last sync to the filters. */
    void syncNewRows();
    /** Appends a row that passed, measuring it unless its measure is kept. */
    void add(Postrow *row);
    /** Remeasures every shown row and the names (the font changed). */
    void fontChanged();
    /** Rebuilds the line counts from the kept measures (the width changed). */
    void widthChanged();
    /** True when it changed (then the line counts are rebuilt). */
    bool setShowTimes(bool on);

    Postrow *shownRow(int index) const;
    int shownCount() const noexcept { return static_cast<int>(shown.size()); }
    const std::vector<Postrow *> &shownRows() const noexcept { return shown; }
    int destinationWidth() const noexcept { return destWidth; }
    zovwindow *getConsole() const noexcept { return console; }

    std::vector<t_object *> patchers;
    std::vector<t_symbol *> classes;
    std::vector<t_object *> objects;
    std::vector<t_object *> devices;
    t_object *currentPatcher = nullptr;

private:
    PRCache measure(const Postrow *row);
    PRCache measureFixedWidth(const Postrow *row) const;
    int calculateRowLines(const Postrow *row, const PRCache &m, bool measuring) const;
    bool textMatches(const char *text) const;
    PRCache cachedMeasure(Postrow *row);

    zovwindow *console;
    t_object *box;
    std::vector<Postrow *> shown;
    std::vector<int> lineCounts;
    // The shown rows' measures in their order, so that a new width needs no lookups.
    std::vector<PRCache> shownMeasures;
    std::unordered_map<uint64_t, PRCache> rowMeasures;
    std::unordered_map<t_symbol *, float> nameWidths;
    juce::Font font;
    juce::Font bold;
    float separatorWidth = 0; // of " • " in bold
    bool fixedWidth = false;
    float mWidth = 0;
    long syncedCount = 0;
    juce::String textFilter;
    std::string textFilterUtf8;
    int kindFilter = -1;
    int cachedRowCount = 0;
    int destWidth = 0;
    t_zovpcre *expression = nullptr;
    // Whether a name matches the text filter, found once per name.
    mutable std::unordered_map<t_symbol *, bool> nameMatches;
    bool showTimes = false;
    float timeStampWidth = 0;
};
