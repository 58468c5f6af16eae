// Pictures of the content: the selection and its highlights taken away
// for the capture, limited to the selected boxes when asked, as an image
// or a PDF page.
#include "ui/patcherview/component/patcher_component.h"

#include "graphics/pdf/pdf_core_graphics_context.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchline.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/sysmem.h"

#include <cmath>
#include <set>

namespace {

// Selection highlights come back whatever the capture hid.
struct saved_selection {
    // The counts and atom arrays are filled by getSelectedBoxes and getSelectedLines. The flag
    // stays false unless both succeed, which keeps a refused read from being restored as an empty
    // selection.
    long boxCount = 0, cordCount = 0;
    t_atom *boxes = nullptr, *cords = nullptr;
    bool saved = false;
};

}

// Works in a fixed order: hide what is not wanted, save and clear the selection, settle the area,
// capture, then undo it all. The returned image is null when a PDF name is given or the area is
// empty.
juce::Image PatcherComponent::createPatcherSnapshot(const t_rect *rect, bool selectedOnly, bool noFade,
                                                    const char *pdfName, short pdfPath)
{
    const int fadetime = s_boxfadetime;
    // Despite their names, hiddenBoxes and hiddenCords hold what was already invisible before the
    // capture, so that the end of the method does not show it by mistake.
    std::set<t_object *> selected, hiddenBoxes, hiddenCords;
    if (selectedOnly) {
        for (BoxComponent *b : getBoxComponents()) {
            // The selected state has to be read here, before deselectAll further down; later steps
            // rely on this set instead.
            if (b->isSelected())
                selected.insert(b->getObject());
            else if (b->isVisible())
                b->setVisible(false);
            else
                hiddenBoxes.insert(b->getObject());
        }
        for (PatchlineComponent *c : getPatchlineComponents()) {
            t_object *cord = c->getObject();
            // A cord stays when both its ends are selected. With A and B selected and C not, the
            // cord from A to B is kept and the one from B to C is hidden.
            if (selected.count(jpatchline_get_box1(cord)) && selected.count(jpatchline_get_box2(cord)))
                continue;
            if (c->isVisible())
                c->setVisible(false);
            else
                hiddenCords.insert(cord);
        }
    }
    saved_selection keep;
    if (getSelectedBoxes(keep.boxCount, keep.boxes, 0, 0) >= 0 && getSelectedLines(keep.cordCount, keep.cords) >= 0)
        keep.saved = true;
    deselectAll(selectionBoxes);
    // setSelectedLines does nothing in presentation, so a cord selection cleared there could not
    // be put back.
    if (!getPresentation())
        deselectAll(selectionCords);

    t_rect canvas{0, 0, 0, 0};
    // A rectangle with a positive size wins, then the span of the selected boxes. If neither gives
    // one, canvas keeps its zero size and the whole content is captured.
    if (rect && rect->width > 0 && rect->height > 0)
        canvas = *rect;
    else if (selectedOnly && !selected.empty() && patcher) {
        std::vector<t_atom> atoms(selected.size());
        size_t i = 0;
        for (t_object *box : selected)
            atom_setobj(&atoms[i++], box);
        t_rect span{0, 0, 0, 0};
        // The span gets a margin of 10 on each side: 100, 50 with size 80 by 20 becomes 90, 40
        // with size 100 by 40.
        if (jpatcher_boxspan(patcher, patcherView, static_cast<long>(atoms.size()), atoms.data(), &span) == 0)
            canvas = {span.x - 10, span.y - 10, span.width + 20, span.height + 20};
    }
    juce::Rectangle<int> area = content->getLocalBounds();
    if (canvas.width != 0 && canvas.height != 0) {
        const juce::Point<double> a = canvasToContent({canvas.x, canvas.y});
        const juce::Point<double> b = canvasToContent({canvas.x + canvas.width, canvas.y + canvas.height});
        // The edges are rounded outwards so that no partly covered pixel is cut off: from 10.4 to
        // 30.2 gives left 10, right 31 and a width of 21.
        const double left = std::floor(std::min(a.x, b.x)), top = std::floor(std::min(a.y, b.y));
        const double right = std::ceil(std::max(a.x, b.x)), bottom = std::ceil(std::max(a.y, b.y));
        area = {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                static_cast<int>(bottom - top)};
    }

    // The fade time is shared static state, so it is changed just for the capture and put back
    // right after it.
    if (noFade)
        s_boxfadetime = 0;
    // While a snapshot is being rendered the content's getDeviceArea answers an empty rectangle,
    // which keeps the device outline and shading out of the picture.
    renderingSnapshot = true;
    juce::Image image;
    if (pdfName && *pdfName)
        renderPDF(pdfName, pdfPath, area);
    else if (!area.isEmpty())
        image = content->createComponentSnapshot(area, true, 1.0f);
    renderingSnapshot = false;
    if (noFade)
        s_boxfadetime = fadetime;

    if (keep.saved) {
        setSelectedBoxes(keep.boxCount, keep.boxes);
        setSelectedLines(keep.cordCount, keep.cords);
    }
    // The arrays belong to this method and are freed only after the setters have read them.
    sysmem_freeptr(keep.boxes);
    sysmem_freeptr(keep.cords);

    if (selectedOnly) {
        for (BoxComponent *b : getBoxComponents())
            if (!hiddenBoxes.count(b->getObject()))
                b->setVisible(true);
        for (PatchlineComponent *c : getPatchlineComponents()) {
            t_object *cord = c->getObject();
            // This must be the same test that hid the cords, made on the saved set, so that just
            // the cords hidden above are shown again.
            const bool between = selected.count(jpatchline_get_box1(cord)) && selected.count(jpatchline_get_box2(cord));
            if (!between && !hiddenCords.count(cord))
                c->setVisible(true);
        }
    }
    return image;
}

void PatcherComponent::renderPDF(const char *name, short path, juce::Rectangle<int> area)
{
    char full[MAX_PATH_CHARS], conformed[MAX_PATH_CHARS];
    // The order matters, as the second call conforms the path the first one wrote. If either fails
    // the error is posted and nothing is drawn.
    if (path_topotentialname(path, name, full, 0) != 0 || path_nameconform(full, conformed, 3, 3) != 0) {
        object_error(nullptr, "%s: error saving file", name);
        return;
    }
    PDFCoreGraphicsContext context(juce::String::fromUTF8(conformed), area.getWidth(), area.getHeight());
    {
        // The inner block ends the Graphics before the PDF context it draws into is destroyed.
        juce::Graphics g(context);
        // The origin moves back by the area's position, so an area starting at 90, 40 lands at the
        // page's top left corner.
        g.setOrigin(-area.getPosition());
        content->paintEntireComponent(g, true);
    }
}
