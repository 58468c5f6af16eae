// The thumbnail grid in one patcher view: a viewport holding the tiles'
// content, and the tiles. Tiles that show a file are kept in a process-wide
// cache by full path and move between grids; placeholders belong to their grid.
#pragma once

#include "browsers/window/photogrid.h"
#include "browsers/window/photogrid_layout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

class Photo2Component;

class PhotoGrid2ContentComponent : public juce::Component
{
public:
    PhotoGrid2ContentComponent(t_photogrid2 *owner, t_object *view) noexcept : owner(owner), view(view) {}
    ~PhotoGrid2ContentComponent() override;

    void paint(juce::Graphics &g) override;
    void resized() override;

    /** Takes the tile as the next one (index = the number of tiles). */
    void appendTile(Photo2Component *tile);
    /** A new tile for the file (0x7fff: a placeholder), laid out. */
    Photo2Component *addItem(const std::string &name, short pathid);
    /** Removes every tile: cached ones stay in the cache, the others go. */
    void removeAllTiles();
    void repaintTile(int index);
    /** The tile is still this grid's: a cached tile another grid has taken since is left alone. */
    bool holds(const Photo2Component *tile) const;

    t_photogrid2 *owner;
    t_object *view;
    int columns = 1;
    int cellsize = 100;
    std::vector<Photo2Component *> tiles;
    zov_browsers::photogrid_selection selection;
    int previewindex = -1;
    bool multiselect = true;
};

class PhotoGrid2Component : public juce::Viewport
{
public:
    PhotoGrid2Component(t_photogrid2 *owner, t_object *view);
    ~PhotoGrid2Component() override;

    /** Lays the content out for the viewport's width and the box's item size. */
    void resized() override;

    t_photogrid2 *owner;
    PhotoGrid2ContentComponent content;
};

class Photo2Component : public juce::Component, private juce::Timer
{
public:
    Photo2Component(PhotoGrid2ContentComponent *content, int index, const std::string &path, short pathid);

    void paint(juce::Graphics &g) override;
    void mouseEnter(const juce::MouseEvent &) override;
    void mouseExit(const juce::MouseEvent &) override;
    void mouseMove(const juce::MouseEvent &) override;
    void mouseDown(const juce::MouseEvent &) override;
    void mouseUp(const juce::MouseEvent &) override;
    void mouseDrag(const juce::MouseEvent &) override;

    /** The picture for the tile at w × h, rescaled; invalid when there is none. */
    juce::Image getImage(int w, int h, double *progress);
    /** The tile painted into a square image of its height, without hover or outline. */
    juce::Image getDragImage();
    /** The drag of the selected tiles' sources; empty for a placeholder or none. */
    juce::String getDragSourceDescription();
    /** Starts (true) or stops the tile's preview through the supplier. */
    void playPreview(bool start);

    std::string path;
    PhotoGrid2ContentComponent *content;
    int index;
    bool dragging = false;
    short pathid;
    juce::Image thumbnail;
    bool placeholder = false;
    bool isvector = false;
    bool hover = false;
    bool previewactive = false;
    bool playing = false;
    bool canpreview = false;
    float overlayalpha = 0;
    float fadestep = 0;
    std::unique_ptr<juce::Drawable> drawing;
    bool cached = false;    // the cache owns it
    bool dragtried = false; // a drag was asked for during this press
    bool drawoutline = true;
    bool overcircle = false; // the pointer was inside the play square
    double progress = 0;

private:
    void timerCallback() override;
    void drawTitle(juce::Graphics &g);
    void drawPlayCircle(juce::Graphics &g);
};

namespace zov_browsers {

// The tile cached under the full path, or none.
Photo2Component *photogrid_cached(t_symbol *fullpath);
// Stores the tile under the full path; a different tile stored there goes first.
void photogrid_cache(t_symbol *fullpath, Photo2Component *tile);
// Rescales a picture into an s × s image by the box's crop or fit rules.
juce::Image photogrid_rescale(t_photogrid2 *box, const juce::Image &source, int s);

}
