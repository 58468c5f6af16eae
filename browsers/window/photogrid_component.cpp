/*
 * Draws a scrolling grid of square picture tiles and turns mouse input on them into messages to
 * the owning box. The viewport works out cell size and column count, the content places tiles by
 * their position in its list, and a tile fetches its picture when first painted. Clicks, previews
 * and drags go through state the tiles share in the content: the selection and the preview index.
 * Tiles can also sit in a process-wide cache keyed by full path and move from one grid to another.
 * A tile's content pointer therefore names the grid that shows it now, and lists are checked
 * against it before a tile is used.
 */
#include "browsers/window/photogrid_component.h"
#include "browsers/window/results_component.h"

#include "app/ui/theme_colour.h"
#include "graphics/draw/jgraphics_juce.h"
#include "ui/dragdrop/jdrag.h"
#include "ui/editing/gui/snippet_picture.h"
#include "ui/menu/jpopupmenu_records.h"

#include "zov/atom.h"
#include "zov/object.h"
#include "zov/dispatch.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <unordered_map>

using namespace zov_browsers;

namespace {

// Must equal the constant the box passes to addItem for a result without a file.
constexpr short k_placeholder = 0x7fff;

// The process-wide tiles by full path; it owns them until shutdown.
class Photo2ComponentCache : public juce::DeletedAtShutdown
{
public:
    ~Photo2ComponentCache() override
    {
        for (auto &[key, tile] : tiles) {
            // A tile may still be shown in a grid at shutdown, so it leaves its parent before it
            // is deleted.
            if (auto *parent = tile->getParentComponent())
                parent->removeChildComponent(tile);
            delete tile;
        }
        // JUCE requires this in the destructor of such a singleton, so that the static pointer
        // doesn't keep pointing at the deleted cache.
        clearSingletonInstance();
    }
    // Symbols are unique per string, so the pointer works as a key for the path text.
    std::unordered_map<t_symbol *, Photo2Component *> tiles;
    JUCE_DECLARE_SINGLETON(Photo2ComponentCache, false)
};

JUCE_IMPLEMENT_SINGLETON(Photo2ComponentCache)

t_object *box_object(t_photogrid2 *x)
{
    return &x->box.b_ob;
}

// Passes three pointer-sized arguments, zero where the caller gives none. The box's method takes
// as many as it declares.
void *box_send(t_photogrid2 *x, const char *message, long a = 0, long b = 0, long c = 0)
{
    return object_method(box_object(x), gensym(message), reinterpret_cast<void *>(a), reinterpret_cast<void *>(b),
                         reinterpret_cast<void *>(c));
}

juce::Rectangle<int> rect_of(const grid_rect &r)
{
    return {r.x, r.y, r.width, r.height};
}

}

// ----- the content -----

PhotoGrid2ContentComponent::~PhotoGrid2ContentComponent()
{
    // Cached tiles live on after this content, so they must be detached and lose their pointer to
    // it first.
    removeAllTiles();
}

void PhotoGrid2ContentComponent::paint(juce::Graphics &g)
{
    if (owner)
        g.fillAll(juce_color_from_jrgba(&owner->bgcolor));
}

void PhotoGrid2ContentComponent::resized()
{
    // Bounds follow the place in the list. A tile that another grid has taken over is skipped, and
    // its cell stays empty.
    for (size_t i = 0; i < tiles.size(); ++i)
        if (holds(tiles[i]))
            tiles[i]->setBounds(rect_of(photogrid_tilebounds(static_cast<int>(i), columns, cellsize)));
    // Tells the supplier the current cell size, so it can supply pictures that fit.
    if (!tiles.empty() && owner && owner->imagesupplier)
        object_method(owner->imagesupplier, gensym("imagedimensions"), reinterpret_cast<void *>(static_cast<long>(cellsize)),
                      reinterpret_cast<void *>(static_cast<long>(cellsize)));
}

// Claims the tile for this grid. A cached tile may come from another one: JUCE moves the child
// over, and the changed content pointer makes holds() false for the old grid, whose list still has
// the tile.
void PhotoGrid2ContentComponent::appendTile(Photo2Component *tile)
{
    tile->index = static_cast<int>(tiles.size());
    tile->content = this;
    tiles.push_back(tile);
    addAndMakeVisible(tile);
}

Photo2Component *PhotoGrid2ContentComponent::addItem(const std::string &name, short pathid)
{
    auto *tile = new Photo2Component(this, static_cast<int>(tiles.size()), name, pathid);
    appendTile(tile);
    // The new tile has no bounds until the viewport has counted it and laid out the cells.
    if (auto *grid = findParentComponentOfClass<PhotoGrid2Component>())
        grid->resized();
    repaint();
    return tile;
}

void PhotoGrid2ContentComponent::removeAllTiles()
{
    for (Photo2Component *tile : tiles) {
        // The tile now belongs to another grid, so only this list's pointer to it is dropped.
        if (!holds(tile))
            continue;
        removeChildComponent(tile);
        // A cached tile without content does nothing on clicks and loads no picture until
        // appendTile claims it again.
        tile->content = nullptr;
        if (!tile->cached)
            delete tile;
    }
    tiles.clear();
}

void PhotoGrid2ContentComponent::repaintTile(int index)
{
    // Accepts any index, including the -1 that means no preview.
    if (index >= 0 && index < static_cast<int>(tiles.size()) && holds(tiles[static_cast<size_t>(index)]))
        tiles[static_cast<size_t>(index)]->repaint();
}

bool PhotoGrid2ContentComponent::holds(const Photo2Component *tile) const
{
    return tile && tile->content == this;
}

// ----- the viewport -----

PhotoGrid2Component::PhotoGrid2Component(t_photogrid2 *x, t_object *view) : owner(x), content(x, view)
{
    // False keeps the viewport from deleting the content, which is a member of this object.
    setViewedComponent(&content, false);
    setScrollBarsShown(true, false);
}

PhotoGrid2Component::~PhotoGrid2Component()
{
    // The owner is null if the box was freed first. A newer view may have put its own component in
    // the box, and that pointer must stay.
    if (owner && owner->component == this)
        owner->component = nullptr;
    // The content is destroyed before the viewport base class, so the viewport has to let go of it
    // here.
    setViewedComponent(nullptr, false);
}

void PhotoGrid2Component::resized()
{
    juce::Viewport::resized();
    const int s = photogrid_cellsize(owner ? owner->itemsize : 0);
    const int width = getMaximumVisibleWidth();
    // Cell size and columns come before setSize, because setSize can call the content's resized(),
    // which reads both.
    content.cellsize = s;
    content.columns = photogrid_columns(width, s);
    content.setSize(width, photogrid_contentheight(static_cast<int>(content.tiles.size()), content.columns, s));
    // setSize does nothing when the size is unchanged, for example when a tile is added to a row
    // that isn't full, so the layout is also run directly.
    content.resized();
}

// ----- one tile -----

Photo2Component::Photo2Component(PhotoGrid2ContentComponent *c, int i, const std::string &p, short id)
    : path(p), content(c), index(i), pathid(id)
{
    placeholder = pathid == k_placeholder;
    canpreview = c && c->owner && c->owner->canpreview;
    // Needs at least one character before the extension: "a.svg" has 5 and passes, ".svg" has 4
    // and doesn't. The comparison is case sensitive.
    if (!placeholder && path.size() > 4 && path.compare(path.size() - 4, 4, ".svg") == 0) {
        isvector = true;
        char full[MAX_PATH_CHARS] = "";
        if (path_toabsolutesystempath(pathid, path.c_str(), full) == 0)
            drawing = juce::Drawable::createFromImageFile(juce::File(juce::String::fromUTF8(full)));
    }
}

// Returns a square picture with the longer of w and h as its side, or an invalid image if none is
// available. The supplier may write its progress to out, which is null when the caller has no use
// for it.
juce::Image Photo2Component::getImage(int w, int h, double *out)
{
    t_photogrid2 *x = content ? content->owner : nullptr;
    if (!x)
        return {};
    t_jsurface *surface = nullptr;
    // A supplier takes precedence, and the box's kind only matters without one.
    if (x->imagesupplier) {
        object_method(x->imagesupplier, gensym("supplyimage"), reinterpret_cast<void *>(static_cast<long>(index)),
                      const_cast<char *>(path.c_str()), reinterpret_cast<void *>(static_cast<long>(pathid)), &surface,
                      out);
    } else if (x->kind == gensym("imagefile")) {
        surface = jgraphics_image_surface_create_from_file(path.c_str(), pathid);
    } else if (x->kind == gensym("snippetfile")) {
        surface = snippet_getimage(path.c_str(), pathid);
    }
    if (!surface)
        return {};
    juce::Image image;
    if (juce::Image *source = jgraphics_image_from_surface(surface))
        image = photogrid_rescale(x, *source, std::max(w, h));
    // photogrid_rescale has drawn into an image of its own by now, so the surface can go.
    jgraphics_surface_destroy(surface);
    return image;
}

void Photo2Component::paint(juce::Graphics &g)
{
    const int w = getWidth(), h = getHeight();
    if (isvector && !placeholder && drawing) {
        // Vector drawings can be transparent, so a chequerboard of 5 pixel squares goes
        // underneath. The square at 0,0 is grey and the one at 5,0 is white, since (1 + 0) % 2 is
        // 1.
        for (int yy = 0; yy < h; yy += 5)
            for (int xx = 0; xx < w; xx += 5)
                g.setColour(((xx / 5 + yy / 5) % 2) ? juce::Colours::white : juce::Colour(221, 221, 221)),
                    g.fillRect(xx, yy, 5, 5);
        drawing->drawWithin(g, juce::Rectangle<float>(0, 0, static_cast<float>(w), static_cast<float>(h)),
                            juce::RectanglePlacement::centred, 1.0f);
    } else if (!thumbnail.isValid() && !placeholder) {
        // Loaded once at 200 by 200 and kept. Later paints scale this image to the tile's size.
        thumbnail = getImage(200, 200, nullptr);
    }
    // A failed load turns the tile into a placeholder, which also stops later paints from trying
    // the file again.
    if (!thumbnail.isValid() && !(isvector && drawing))
        placeholder = true;
    if (placeholder) {
        std::unique_ptr<juce::Drawable> no;
        juce::Drawable *picture = nullptr;
        jsvg_load_drawable(gensym("no.svg"), &picture);
        if (picture) {
            // The recolouring is done on a copy, which leaves the loaded drawing as it was.
            no = picture->createCopy();
            no->replaceColour(juce::Colours::black, theme_colour("zovwindow_posttext"));
            no->drawWithin(g, juce::Rectangle<float>(0.2f * w, 0.2f * h, 0.6f * w, 0.6f * h),
                           juce::RectanglePlacement::centred, 1.0f);
        }
        // A placeholder shows its title without hover, and the return skips the overlay, the play
        // circle and the outline.
        drawTitle(g);
        return;
    }
    if (!isvector) {
        juce::Image frame = thumbnail;
        if (canpreview && previewactive) {
            // While a preview is active, each paint asks for a current frame and updates the
            // progress. If none comes the thumbnail is drawn, and playing ends unless the box has
            // readpending set.
            juce::Image live = getImage(w, h, &progress);
            if (live.isValid())
                frame = live;
            else if (!(content && content->owner && content->owner->readpending))
                playing = false;
        }
        g.drawImage(frame, 0, 0, w, h, 0, 0, frame.getWidth(), frame.getHeight());
    }
    if (overlayalpha > 0) {
        g.setColour(juce::Colour(40, 40, 40).withAlpha(overlayalpha));
        g.fillRect(0, 0, w, h);
        if (hover && w >= 80)
            drawTitle(g);
    }
    if (hover && canpreview)
        drawPlayCircle(g);
    // getDragImage switches drawoutline off so the outline doesn't appear in the dragged picture.
    if (drawoutline && content && content->selection.selected.count(index)) {
        g.setColour(theme_colour("patcher_box_selection"));
        g.drawRect(0, 0, w, h, 3);
    }
}

void Photo2Component::drawTitle(juce::Graphics &g)
{
    t_photogrid2 *x = content ? content->owner : nullptr;
    char *title = nullptr, *info = nullptr;
    if (x)
        object_method(box_object(x), gensym("gettext"), reinterpret_cast<void *>(static_cast<long>(index)), &title,
                      &info);
    // Each text line gets half of the tile inside a 1 pixel margin: a tile of 102 by 102 gives W =
    // 100 and H = 50. A title without info goes in the lower half.
    const int W = getWidth() - 2, H = (getHeight() - 2) / 2;
    g.setColour(juce::Colours::white);
    g.setFont(juce::Font("Arial", 14.0f, juce::Font::bold));
    const juce::String t = juce::String::fromUTF8(title ? title : "");
    if (info && *info) {
        g.drawText(t, 1, 1, W, H, juce::Justification::centred, true);
        g.setFont(juce::Font("Arial", 12.0f, juce::Font::plain));
        g.drawText(juce::String::fromUTF8(info), 1, H, W, H, juce::Justification::centred, true);
    } else {
        g.drawText(t, 1, H, W, H, juce::Justification::centred, true);
    }
}

void Photo2Component::drawPlayCircle(juce::Graphics &g)
{
    const grid_rect sq = photogrid_playsquare(getWidth());
    const juce::Rectangle<float> r(static_cast<float>(sq.x), static_cast<float>(sq.y), static_cast<float>(sq.width),
                                   static_cast<float>(sq.height));
    g.setColour(juce::Colours::white.withAlpha(0.5f));
    g.drawEllipse(r, 3.0f);
    g.setColour(juce::Colours::white);
    juce::Path arc;
    constexpr float two_pi = 6.2831853f;
    // A full circle unless a preview is partly through: progress 0.25 gives a quarter turn, about
    // 1.57 radians.
    const float sweep =
        previewactive && progress > 0 && progress < 1 ? static_cast<float>(progress) * two_pi : two_pi;
    arc.addCentredArc(r.getCentreX(), r.getCentreY(), r.getWidth() / 2, r.getHeight() / 2, 0, 0, sweep, true);
    g.strokePath(arc, juce::PathStrokeType(3.0f));
    // The symbol sits inside the circle. A square of 100 gives inset 27 and s = 46, so the pause
    // bars are 18.4 wide with a gap of 9.2.
    const float inset = 0.27f * sq.width;
    const float s = std::max(0.0f, sq.width - 2 * inset);
    const float x = r.getX() + inset, y = r.getY() + inset;
    if (playing) {
        g.fillRect(x, y, 0.4f * s, s);
        g.fillRect(x + 0.6f * s, y, 0.4f * s, s);
    } else {
        juce::Path t;
        t.addTriangle(x + 0.1f * s, y, x + s, y + s / 2, x + 0.1f * s, y + s);
        g.fillPath(t);
    }
}

void Photo2Component::mouseEnter(const juce::MouseEvent &)
{
    if (content && content->owner && !content->tiles.empty())
        box_send(content->owner, "mousetrack", index);
    hover = true;
    // The overlay appears at 0.2 at once, and the first timer tick takes it to 0.4. Mouse exit
    // runs the same steps downwards.
    overlayalpha = 0.2f;
    fadestep = 0.2f;
    startTimer(100);
    repaint();
}

void Photo2Component::mouseExit(const juce::MouseEvent &)
{
    hover = false;
    fadestep = -0.2f;
    startTimer(100);
    repaint();
}

void Photo2Component::mouseMove(const juce::MouseEvent &e)
{
    const bool inside = rect_of(photogrid_playsquare(getWidth())).contains(e.getPosition());
    // Repaints only when the pointer crosses the edge of the play square, not on each move.
    if (inside != overcircle) {
        overcircle = inside;
        repaint();
    }
}

void Photo2Component::timerCallback()
{
    // The small tolerance absorbs float rounding in the repeated 0.2 steps. After a fade-out the
    // value is set to exactly 0, so paint() skips the overlay.
    if (fadestep > 0 ? overlayalpha >= 0.4f - 1e-6f : overlayalpha <= 1e-6f) {
        if (fadestep <= 0)
            overlayalpha = 0;
        stopTimer();
        return;
    }
    overlayalpha += fadestep;
    repaint();
}

void Photo2Component::playPreview(bool start)
{
    if (!content)
        return;
    // One content has one preview at a time, so the tile that had it before gives up its live
    // frames and its pause symbol.
    if (content->previewindex != index && content->previewindex >= 0 &&
        content->previewindex < static_cast<int>(content->tiles.size())) {
        Photo2Component *other = content->tiles[static_cast<size_t>(content->previewindex)];
        if (content->holds(other)) {
            other->previewactive = false;
            other->playing = false;
            other->repaint();
        }
    }
    // Set before the supplier is called, so a "refreshpreview" sent during that call already
    // repaints this tile.
    content->previewindex = index;
    if (t_photogrid2 *x = content->owner; x && x->imagesupplier)
        object_method(x->imagesupplier, gensym("playpreview"), x, reinterpret_cast<void *>(static_cast<long>(index)),
                      const_cast<char *>(path.c_str()), reinterpret_cast<void *>(static_cast<long>(pathid)),
                      reinterpret_cast<void *>(static_cast<long>(start)));
}

void Photo2Component::mouseDown(const juce::MouseEvent &e)
{
    // Each press allows one new drag attempt.
    dragtried = false;
    t_photogrid2 *x = content ? content->owner : nullptr;
    if (!x)
        return;
    if (e.mods.isPopupMenu()) {
        long count = 0;
        t_symbol **labels = nullptr;
        object_method(box_object(x), gensym("getcontextmenu"), reinterpret_cast<void *>(static_cast<long>(index)),
                      &count, &labels);
        // A result of 0 means nothing was chosen and entries count from 1, so entry 1 is sent to
        // the box as 0.
        if (const int chosen = browser_popupmenu(count, labels))
            box_send(x, "contextmenu", index, chosen - 1);
        if (labels)
            sysmem_freeptr(labels);
        return;
    }
    // A press on the play square only toggles the preview and leaves the selection alone.
    // previewactive stays set on a pause, so the tile goes on asking for live frames.
    if (canpreview && rect_of(photogrid_playsquare(getWidth())).contains(e.getPosition())) {
        if (playing) {
            playing = false;
            playPreview(false);
        } else {
            previewactive = true;
            playing = true;
            playPreview(true);
        }
        repaint();
        return;
    }
    if (!content->tiles.empty()) {
        // The selection changes before the box hears of the press, so a controller that reads
        // "selected" in response gets the new state.
        content->selection.click(index, static_cast<int>(content->tiles.size()), content->multiselect,
                                 e.mods.isCommandDown(), e.mods.isShiftDown());
        // A click can also deselect other tiles, and repainting the content redraws its children
        // too.
        content->repaint();
        box_send(x, "mouse", index, e.getNumberOfClicks(), 1);
    }
    repaint();
}

// Asks the box for one drag source per selected tile. An empty text, as for a placeholder, makes
// mouseDrag give up.
juce::String Photo2Component::getDragSourceDescription()
{
    t_photogrid2 *x = content ? content->owner : nullptr;
    if (placeholder || !x)
        return {};
    std::vector<t_object *> sources;
    for (int i : content->selection.selected) {
        t_object *source = nullptr;
        object_method(box_object(x), gensym("getdrag"), reinterpret_cast<void *>(static_cast<long>(i)), &source);
        sources.push_back(source);
    }
    return browser_dragtext(sources);
}

// Paints the tile as it looks without title, play circle and outline, then restores the flags for
// normal painting.
juce::Image Photo2Component::getDragImage()
{
    const int side = std::max(1, getHeight());
    juce::Image image(juce::Image::ARGB, side, side, true);
    const bool washover = hover;
    hover = false;
    drawoutline = false;
    {
        juce::Graphics g(image);
        paint(g);
    }
    hover = washover;
    drawoutline = true;
    return image;
}

void Photo2Component::mouseDrag(const juce::MouseEvent &e)
{
    if (dragtried || !e.mouseWasDraggedSinceMouseDown() || !content)
        return;
    // Set before the checks below, so a drag that can't start isn't tried again on each further
    // move.
    dragtried = true;
    const juce::String description = getDragSourceDescription();
    if (description.isEmpty())
        return;
    dragging = true;
    auto *container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    if (!container)
        return;
    const int columns = std::max(1, content->columns);
    // The cell pitch in pixels: a width of 320 with 4 columns gives 80.
    const int p = std::max(1, content->getWidth() / columns);
    // Positions are taken relative to the first selected row and column. With 4 columns, a pitch
    // of 80 and a span starting at column 1, row 1, tile 6 (column 2, row 1) is drawn at 80,0.
    const photogrid_dragspan span = photogrid_dragcells(content->selection.selected, columns);
    juce::Image image(juce::Image::ARGB, std::max(1, span.columns * p), std::max(1, span.rows * p), true);
    {
        juce::Graphics g(image);
        for (int i : content->selection.selected)
            if (i >= 0 && i < static_cast<int>(content->tiles.size()) &&
                content->holds(content->tiles[static_cast<size_t>(i)]))
                g.drawImageAt(content->tiles[static_cast<size_t>(i)]->getDragImage(), (i % columns - span.firstcolumn) * p,
                              (i / columns - span.firstrow) * p);
    }
    image.multiplyAllAlphas(0.6f);
    const juce::Point<int> grab((index % columns - span.firstcolumn) * p, (index / columns - span.firstrow) * p);
    // Keeps the pressed point under the mouse. A press at 10,20 in a tile drawn at 80,0 gives the
    // offset -90,-20.
    const juce::Point<int> offset = -(grab + e.getMouseDownPosition());
    box_send(content->owner, "dragstart");
    container->startDragging(description, this, juce::ScaledImage(image), true, &offset);
}

void Photo2Component::mouseUp(const juce::MouseEvent &)
{
    if (content && content->owner) {
        if (!content->tiles.empty())
            box_send(content->owner, "mouse", index, 0, 0);
        // Sent after a plain click as well, so the box can't take it as proof that a drag took
        // place.
        box_send(content->owner, "dragend");
    }
    dragging = false;
    repaint();
}

namespace zov_browsers {

Photo2Component *photogrid_cached(t_symbol *fullpath)
{
    auto &tiles = Photo2ComponentCache::getInstance()->tiles;
    const auto found = tiles.find(fullpath);
    return found == tiles.end() ? nullptr : found->second;
}

// Hands ownership of the tile to the cache. A different tile already stored under the path is
// deleted, while storing the same one again changes nothing.
void photogrid_cache(t_symbol *fullpath, Photo2Component *tile)
{
    auto &tiles = Photo2ComponentCache::getInstance()->tiles;
    const auto found = tiles.find(fullpath);
    if (found != tiles.end() && found->second != tile) {
        Photo2Component *old = found->second;
        if (old->content) {
            auto &list = old->content->tiles;
            // The old tile must leave its grid's list before it is deleted, or the list would keep
            // a dangling pointer.
            list.erase(std::remove(list.begin(), list.end(), old), list.end());
        }
        if (auto *parent = old->getParentComponent())
            parent->removeChildComponent(old);
        delete old;
    }
    // From here on removeAllTiles only detaches the tile, because the cache will delete it.
    tile->cached = true;
    tiles[fullpath] = tile;
}

juce::Image photogrid_rescale(t_photogrid2 *x, const juce::Image &source, int s)
{
    // An RGB source stays RGB, and other formats become ARGB. A side below 1 is raised to 1 to
    // keep the image valid.
    juce::Image out(source.getFormat() == juce::Image::RGB ? juce::Image::RGB : juce::Image::ARGB, std::max(1, s),
                    std::max(1, s), true);
    juce::Graphics g(out);
    // Shows through transparent pixels and in the area that a fitted picture leaves free.
    g.fillAll(juce_color_from_jrgba(&x->imagebgcolor));
    g.setImageResamplingQuality(juce::Graphics::mediumResamplingQuality);
    const int iw = source.getWidth(), ih = source.getHeight();
    // Scaling mode 0 crops the source and fills the whole square, with centeringmode passed on to
    // choose the crop. Other modes draw the entire picture from the top left corner at its fitted
    // size.
    if (!x->scalingmode) {
        const grid_rect src = photogrid_cropsource(iw, ih, x->centeringmode != 0);
        g.drawImage(source, 0, 0, s, s, src.x, src.y, src.width, src.height);
    } else {
        const grid_rect fit = photogrid_fitsize(iw, ih, s);
        g.drawImage(source, 0, 0, fit.width, fit.height, 0, 0, iw, ih);
    }
    return out;
}

}
