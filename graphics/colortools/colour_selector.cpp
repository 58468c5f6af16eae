/*
 * Builds the picker from the parts its flags ask for and keeps them in step with one current
 * colour. The field and the strip hand their choice to take_hsv(), the sliders and swatches to
 * take_colour(); both store it and call update(), which moves sliders and markers, repaints the
 * preview and tells the listeners. The colour is held twice, as bytes and as h, s and v, because
 * bytes alone lose the hue of a grey. Swatches come from virtual methods: the base class has none,
 * and the derived class reads and writes the shared set.
 */
#include "graphics/colortools/colour_selector.h"

#include "core/object/interfaces/dialog_interface.h"
#include "graphics/colortools/swatches.h"
#include "graphics/draw/jgraphics_juce.h"
#include "ui/dragdrop/jdrag.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <algorithm>
#include <cmath>

namespace {

// Four characters packed with the first in the highest byte: 0x4A534F4E. Both file dialogs get it
// as their one accepted type.
constexpr uint32_t k_json_type = ('J' << 24) | ('S' << 16) | ('O' << 8) | 'N';

juce::Colour theme_colour(const char *name)
{
    juce::Colour on, off;
    jcolor_getjucecolors(gensym(name), on, off);
    return on;
}

float limit01(float x)
{
    return std::clamp(x, 0.0f, 1.0f);
}

// The ring that marks the chosen point. A dark and a light circle side by side keep it visible on
// dark and bright colours, and it lets clicks through, so that a press on it reaches the field
// below.
class JColourSpaceMarker : public juce::Component {
public:
    JColourSpaceMarker() { setInterceptsMouseClicks(false, false); }
    void paint(juce::Graphics &g) override
    {
        auto b = getLocalBounds().toFloat();
        g.setColour(juce::Colour::greyLevel(0.1f));
        g.drawEllipse(b.reduced(1), 1);
        g.setColour(juce::Colour::greyLevel(0.9f));
        g.drawEllipse(b.reduced(2), 1);
    }
};

// Two triangles pointing inwards at the middle of the height, where the chosen hue lies. In a
// marker 20 wide their tips are at x 6 and 14, which leaves the hue between them in view.
class JHueSelectorMarker : public juce::Component {
public:
    JHueSelectorMarker() { setInterceptsMouseClicks(false, false); }
    void paint(juce::Graphics &g) override
    {
        float w = static_cast<float>(getWidth()), hh = static_cast<float>(getHeight());
        juce::Path p;
        p.addTriangle(1, 1, 0.3f * w, 0.5f * hh, 1, hh - 1);
        p.addTriangle(w - 1, 1, 0.7f * w, 0.5f * hh, w - 1, hh - 1);
        g.setColour(juce::Colours::white.withAlpha(0.75f));
        g.fillPath(p);
        g.setColour(juce::Colours::black.withAlpha(0.75f));
        g.strokePath(p, juce::PathStrokeType(1.2f));
    }
};

// The saturation and brightness field. The gap around it is half a marker wide, so the marker
// stays inside the component even at the extremes. painted_hue remembers the hue last drawn, since
// the field's picture depends on that alone and not on s or v.
class JColourSpaceView : public juce::Component {
public:
    JColourSpaceView(JColourSelector &o, int gap) : owner(o), gap(gap), painted_hue(o.h)
    {
        addAndMakeVisible(marker);
        setMouseCursor(juce::MouseCursor::CrosshairCursor);
    }
    void paint(juce::Graphics &g) override
    {
        zov_colortools::colour_field_paint(g, getWidth(), getHeight(), gap, painted_hue, g.getClipBounds());
    }
    void mouseDown(const juce::MouseEvent &e) override { pick(e); }
    void mouseDrag(const juce::MouseEvent &e) override { pick(e); }
    void resized() override
    {
        int span_w = getWidth() - 2 * gap, span_h = getHeight() - 2 * gap;
        // The marker's corner goes where its centre should be, less the gap. With width 220, gap
        // 10 and s 0.5 the corner is at 100 and the centre at 110, and pick() turns 110 back into
        // 0.5. Brightness is turned over because the top is brightest.
        marker.setBounds(static_cast<int>(std::lround(span_w * owner.s)),
                         static_cast<int>(std::lround((1 - owner.v) * span_h)), 2 * gap, 2 * gap);
    }
    void hue_changed()
    {
        // update() calls this for changes of any kind; the test saves redrawing the whole field
        // when the marker alone moves.
        if (painted_hue != owner.h) {
            painted_hue = owner.h;
            repaint();
        }
    }

private:
    void pick(const juce::MouseEvent &e)
    {
        // A drag can run on outside the component, so positions are held to 0..1. Along an edge
        // the result then stays the same, and the test below keeps such moves from being
        // broadcast.
        float ns = limit01(static_cast<float>(e.x - gap) / static_cast<float>(getWidth() - 2 * gap));
        float nv = 1 - limit01(static_cast<float>(e.y - gap) / static_cast<float>(getHeight() - 2 * gap));
        if (ns != owner.s || nv != owner.v)
            owner.take_hsv(owner.h, ns, nv);
    }
    JColourSelector &owner;
    int gap;
    float painted_hue;
    JColourSpaceMarker marker;
};

// The hue strip, with hue 0 at the top and 1 at the bottom. Its marker and pick() use the same gap
// arithmetic as the field: with height 210, gap 5 and h 0.25 the marker starts at 50, and its
// centre at 55 picks 0.25 again. The sideways position of the mouse plays no part.
class JHueSelectorComp : public juce::Component {
public:
    JHueSelectorComp(JColourSelector &o, int gap) : owner(o), gap(gap) { addAndMakeVisible(marker); }
    void paint(juce::Graphics &g) override
    {
        auto clip = g.getClipBounds();
        int span = getHeight() - 2 * gap;
        for (int y = std::max(gap, clip.getY()); y < std::min(getHeight() - gap, clip.getBottom()); ++y) {
            g.setColour(juce::Colour::fromHSV(static_cast<float>(y - gap) / static_cast<float>(span), 1, 1, 1));
            g.fillRect(gap, y, getWidth() - 2 * gap, 1);
        }
    }
    void mouseDown(const juce::MouseEvent &e) override { pick(e); }
    void mouseDrag(const juce::MouseEvent &e) override { pick(e); }
    void resized() override
    {
        marker.setBounds(0, static_cast<int>(std::lround((getHeight() - 2 * gap) * owner.h)), getWidth(), 2 * gap);
    }

private:
    void pick(const juce::MouseEvent &e)
    {
        float nh = limit01(static_cast<float>(e.y - gap) / static_cast<float>(getHeight() - 2 * gap));
        if (nh != owner.h)
            owner.take_hsv(nh, owner.s, owner.v);
    }
    JColourSelector &owner;
    int gap;
    JHueSelectorMarker marker;
};

class ColourDisplayComp : public juce::Component {
public:
    explicit ColourDisplayComp(JColourSelector &o) : owner(o) {}
    void paint(juce::Graphics &g) override
    {
        juce::Colour c = owner.opaque_unless_alpha(owner.colour);
        // Both kinds of square are covered with the colour: an opaque one hides the pattern, a
        // translucent one lets it show through.
        g.fillCheckerBoard(getLocalBounds().toFloat(), 10, 10, juce::Colour(0xffdddddd).overlaidWith(c),
                           juce::Colours::white.overlaidWith(c));
    }
    // The preview is dragged as its colour, onto a box or another window.
    void mouseDrag(const juce::MouseEvent &e) override
    {
        auto *container = juce::DragAndDropContainer::findParentDragContainerFor(this);
        if (!container || container->isDragAndDropActive())
            return;
        const juce::Colour c = owner.opaque_unless_alpha(owner.colour);
        const char *description = jdrag_color_tostring(gensym(""), 0, gensym(""), 0, c.getFloatRed(),
                                                       c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha());
        juce::Image image(juce::Image::ARGB, 16, 16, true);
        {
            juce::Graphics g(image);
            g.fillAll(c);
            g.setColour(juce::Colours::black);
            g.drawRect(image.getBounds(), 1);
        }
        image.multiplyAllAlphas(0.9f);
        const juce::Point<int> offset(-e.x, -e.y);
        container->startDragging(juce::String::fromUTF8(description), this, juce::ScaledImage(image, 1.0), true,
                                 &offset);
    }

private:
    JColourSelector &owner;
};

// One swatch, which holds an index and no colour. It asks the picker each time it paints, so a
// repaint is enough after its colour was stored or loaded.
class SwatchComponent : public juce::Component {
public:
    SwatchComponent(JColourSelector &o, int index) : owner(o), index(index) {}
    void paint(juce::Graphics &g) override
    {
        juce::Colour c = owner.getSwatchColour(index);
        auto area = getLocalBounds();
        // While the picker waits for a place to store to, a black frame with a small inset marks
        // the swatch that a click would overwrite.
        if (owner.storing && hovered) {
            g.setColour(juce::Colours::black);
            g.drawRect(area, 1);
            area = area.reduced(2);
        }
        g.fillCheckerBoard(area.toFloat(), 6, 6, juce::Colour(0xffdddddd).overlaidWith(c),
                           juce::Colours::white.overlaidWith(c));
        if (hovered) {
            g.setColour(c.contrasting());
            g.setFont(juce::Font(10.0f, juce::Font::bold));
            g.drawText(juce::String(index + 1), 3, 0, getWidth() - 3, 18, juce::Justification::centredLeft);
        }
    }
    void mouseEnter(const juce::MouseEvent &) override
    {
        hovered = true;
        repaint();
    }
    void mouseExit(const juce::MouseEvent &) override
    {
        hovered = false;
        repaint();
    }
    void mouseDown(const juce::MouseEvent &) override { owner.swatch_clicked(index); }

private:
    JColourSelector &owner;
    int index;
    bool hovered = false;
};

}

namespace zov_colortools {

// Byte 128 reads "128" in format 1, "0.50" in format 2 and "80" in format 3. Another format gives
// an empty text. The hex case raises negative values to 0, which would otherwise wrap to a huge
// unsigned number.
juce::String colour_byte_to_text(int format, double value)
{
    char text[32];
    switch (format) {
    case 1:
        snprintf(text, sizeof text, "%d", static_cast<int>(value));
        return text;
    case 3:
        snprintf(text, sizeof text, "%X", static_cast<unsigned>(std::max(0, static_cast<int>(value))));
        return text;
    case 2:
        snprintf(text, sizeof text, "%.2f", value / 255.0);
        return text;
    default:
        return {};
    }
}

// Input out of range is clamped, so "300" gives 255, and text without a number gives 0. In format
// 2 "0.5" gives 127.5, which the slider's step of 1 then rounds to a whole byte.
double colour_text_to_byte(int format, const juce::String &text)
{
    switch (format) {
    case 1:
        return std::clamp(text.trim().getLargeIntValue(), juce::int64(0), juce::int64(255));
    case 3:
        return std::clamp(text.trim().getHexValue64(), juce::int64(0), juce::int64(255));
    case 2:
        return std::clamp(text.trim().getDoubleValue(), 0.0, 1.0) * 255.0;
    default:
        return 0;
    }
}

void colour_field_paint(juce::Graphics &g, int width, int height, int gap, float hue, juce::Rectangle<int> clip)
{
    auto area = juce::Rectangle<int>(gap, gap, width - 2 * gap, height - 2 * gap).getIntersection(clip);
    // Nothing of the field needs painting; going on would ask for an image without pixels.
    if (area.isEmpty())
        return;
    // Blocks start at even coordinates; the pixels go into one image drawn
    // once, far cheaper than a fill per block.
    const int x0 = area.getX() & ~1, y0 = area.getY() & ~1;
    // Rounding the origin down to even keeps blocks on the same grid whatever the clip is, so a
    // partial repaint matches its surroundings. An area starting at x 7 gives an image from x 6;
    // the clip set before drawing hides the extra column.
    juce::Image blocks(juce::Image::RGB, area.getRight() - x0, area.getBottom() - y0, false);
    {
        juce::Image::BitmapData pixels(blocks, juce::Image::BitmapData::writeOnly);
        const float span_w = static_cast<float>(width - 2 * gap), span_h = static_cast<float>(height - 2 * gap);
        for (int y = y0; y < area.getBottom(); y += 2) {
            // With an odd gap the first block starts one pixel before the field, where the
            // quotient is negative; the limit makes it 0.
            const float bright = 1 - limit01(static_cast<float>(y - gap) / span_h);
            // The last block may be half outside: with the area's bottom at 101, the block at y
            // 100 has one row.
            const int rows = std::min(2, area.getBottom() - y);
            for (int x = x0; x < area.getRight(); x += 2) {
                const juce::Colour c =
                    juce::Colour::fromHSV(hue, limit01(static_cast<float>(x - gap) / span_w), bright, 1.0f);
                const int cols = std::min(2, area.getRight() - x);
                const juce::PixelARGB argb = c.getPixelARGB();
                for (int dy = 0; dy < rows; ++dy) {
                    // Asked for again in each row, as rows in memory may be longer than the image
                    // is wide.
                    auto *p = reinterpret_cast<juce::PixelRGB *>(pixels.getPixelPointer(x - x0, y - y0 + dy));
                    for (int dx = 0; dx < cols; ++dx)
                        p[dx].set(argb);
                }
            }
        }
    }
    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(area);
    g.drawImageAt(blocks, x0, y0);
}

}

JColourComponentSlider::JColourComponentSlider(JColourSelector &o, const juce::String &name)
    : juce::Slider(name), owner(o)
{
    // The slider holds whole bytes in every number format; the two text methods below change what
    // is shown and typed, not the value.
    setRange(0, 255, 1);
}

double JColourComponentSlider::getValueFromText(const juce::String &text)
{
    return zov_colortools::colour_text_to_byte(owner.numberformat, text);
}

juce::String JColourComponentSlider::getTextFromValue(double value)
{
    return zov_colortools::colour_byte_to_text(owner.numberformat, value);
}

ColourTextButton::ColourTextButton(const juce::String &text, int id) : juce::TextButton(text), id(id) {}

// Parts that the flags leave out stay null in their slots, so later code must test the flag or the
// pointer first. numberformat is set in the initialiser list, before the sliders exist, because
// their text depends on it.
JColourSelector::JColourSelector(int flags, int edgegap, int fieldgap)
    : flags(flags), edgegap(edgegap), fieldgap(fieldgap), numberformat(zov_colortools::swatches_getnumberformat())
{
    // Must come before the field is made, which copies h as its painted hue.
    recompute_hsv();
    if (flags & sliders) {
        const char *names[] = {"red", "green", "blue", "alpha"};
        for (int i = 0; i < 4; ++i) {
            auto slider = std::make_unique<JColourComponentSlider>(*this, juce::String::fromUTF8(str_tr(names[i])));
            slider->addListener(this);
            addChildComponent(*slider);
            // The alpha slider is made even when it isn't wanted, and just stays hidden, so
            // update() and sliderValueChanged() can handle four sliders without a special case.
            slider->setVisible(i < 3 || (flags & alpha));
            parts[static_cast<size_t>(i)] = std::move(slider);
        }
    }
    if (flags & field) {
        parts[colour_field] = std::make_unique<JColourSpaceView>(*this, fieldgap);
        parts[hue_strip] = std::make_unique<JHueSelectorComp>(*this, fieldgap);
        addAndMakeVisible(*parts[colour_field]);
        addAndMakeVisible(*parts[hue_strip]);
    }
    if (flags & buttons) {
        juce::String texts[] = {"0-255", "0-1", "hex", juce::String::fromUTF8(str_tr("store")), juce::String::fromUTF8(str_tr("load")),
                                juce::String::fromUTF8(str_tr("save"))};
        for (int i = 0; i < 6; ++i) {
            auto button = std::make_unique<ColourTextButton>(texts[i], i + 1);
            // The three formats and "store" stay pressed; "load" and "save" act once per click.
            button->setClickingTogglesState(i < 4);
            button->addListener(this);
            addAndMakeVisible(*button);
            parts[static_cast<size_t>(format_button + i)] = std::move(button);
        }
        // Formats 1 to 3 sit in parts 4 to 6. The notification runs buttonClicked(), which reaches
        // for the other two format buttons, so this has to follow the loop.
        if (auto *b = dynamic_cast<juce::Button *>(part(format_button + numberformat - 1)))
            b->setToggleState(true, juce::sendNotification);
    }
    if (flags & preview) {
        parts[colour_preview] = std::make_unique<ColourDisplayComp>(*this);
        addAndMakeVisible(*parts[colour_preview]);
    }
    update();
}

JColourSelector::~JColourSelector()
{
    // A change message still waiting is delivered now, while the picker is whole. The parts are
    // then destroyed by hand, before the members they refer to.
    dispatchPendingMessages();
    swatches.clear();
    for (auto &p : parts)
        p.reset();
}

juce::Colour JColourSelector::opaque_unless_alpha(juce::Colour c) const
{
    return (flags & alpha) ? c : c.withAlpha(static_cast<juce::uint8>(255));
}

void JColourSelector::recompute_hsv()
{
    colour.getHSB(h, s, v);
}

void JColourSelector::setCurrentColour(juce::Colour c)
{
    c = opaque_unless_alpha(c);
    if (c == colour)
        return;
    colour = c;
    recompute_hsv();
    // Makes the update() that follows skip its message, once. The slider callbacks that arrive
    // later find the colour unchanged and send none either.
    quiet = true;
    update();
}

void JColourSelector::take_colour(juce::Colour c)
{
    c = opaque_unless_alpha(c);
    if (c == colour)
        return;
    colour = c;
    recompute_hsv();
    quiet = false;
    update();
}

// Stores h, s and v as given instead of deriving them from the bytes. Black or grey has no hue in
// its bytes, so going through recompute_hsv() would throw the hue marker back to 0 as soon as a
// drag reached the field's edge. Alpha is carried over from the current colour.
void JColourSelector::take_hsv(float hue, float sat, float bright)
{
    h = hue;
    s = sat;
    v = bright;
    colour = juce::Colour::fromHSV(h, s, v, colour.getFloatAlpha());
    quiet = false;
    update();
}

void JColourSelector::update()
{
    if (flags & sliders) {
        // The notifications are asynchronous so that all four sliders hold the new bytes before
        // sliderValueChanged() reads them; a direct callback after the first would mix new red
        // with old green and blue. When they come, take_colour() sees the same colour and returns,
        // which ends the loop and leaves h, s and v alone.
        juce::uint8 bytes[] = {colour.getRed(), colour.getGreen(), colour.getBlue(), colour.getAlpha()};
        for (int i = 0; i < 4; ++i)
            static_cast<juce::Slider *>(part(i))->setValue(bytes[i], juce::sendNotificationAsync);
    }
    // The field and the strip are made together, so one test covers both. Calling resized() moves
    // their markers; the sizes don't change.
    if (auto *f = static_cast<JColourSpaceView *>(part(colour_field))) {
        f->hue_changed();
        f->resized();
        part(hue_strip)->resized();
    }
    if (flags & preview)
        repaint(0, edgegap, getWidth(), topheight);
    if (quiet)
        quiet = false;
    else
        sendChangeMessage();
}

void JColourSelector::mouseDown(const juce::MouseEvent &)
{
    dragstart = getPosition();
}

void JColourSelector::mouseDrag(const juce::MouseEvent &e)
{
    // Without a host around it, the picker is moved by its background. The whole offset is added
    // to the position at the press: from (100, 50), an offset of (20, -10) gives (120, 40).
    if (!embedded)
        setTopLeftPosition(dragstart + e.getOffsetFromDragStart());
}

void JColourSelector::mouseUp(const juce::MouseEvent &) {}

void JColourSelector::paint(juce::Graphics &g)
{
    g.fillAll(theme_colour("toolbar_background_active"));
    if (flags & sliders) {
        g.setColour(theme_colour("zovwindow_posttext"));
        g.setFont(juce::Font(11.0f));
        // The labels are not components: each is the slider's translated name, drawn to its left
        // and ending 8 pixels before it.
        for (int i = 0; i < 4; ++i) {
            auto *sl = part(i);
            if (sl->isVisible())
                g.drawText(sl->getName() + ":", 0, sl->getY(), sl->getX() - 8, sl->getHeight(),
                           juce::Justification::centredRight);
        }
    }
    if (!embedded) {
        g.setColour(juce::Colours::black);
        g.drawRect(getLocalBounds(), 1);
    }
}

// Lays the parts out from top to bottom; the field gets the height that the others leave. With 300
// x 420, edge gap 4, all flags and 56 swatches: SW 162, SL 92, BR 24 and topheight 38 leave 100
// for the field. The sliders then start at 138, the buttons at 234 and the swatches at 262, whose
// seven rows of 22 and the last gap end at 420.
void JColourSelector::resized()
{
    const int W = getWidth(), H = getHeight(), e = edgegap, n = getNumSwatches();
    const int k = (flags & alpha) ? 4 : 3;
    // Rounded up to full rows of eight: 9 swatches take two rows, so 44 plus both gaps.
    const int SW = n < 1 ? 0 : (n + 7) / 8 * 22 + 2 * e;
    const int SL = (flags & sliders) ? std::min(static_cast<int>(0.3 * H), e + 22 * k) : 0;
    const int BR = (flags & buttons) ? e + 20 : 0;
    topheight = (flags & preview) ? std::min(static_cast<int>(0.2 * H), 2 * e + 30) : e;
    int y = topheight;
    if (flags & field) {
        int fw = W - std::min(static_cast<int>(0.15 * W), 50) - e - 4;
        int fh = H - SW - BR - SL - e - topheight;
        part(colour_field)->setBounds(e, topheight, fw, fh);
        part(hue_strip)->setBounds(e + fw + 4, topheight, W - e - (e + fw + 4), fh);
        y = topheight + fh;
    }
    if (flags & sliders) {
        int p = SL / k;
        // The lower bound keeps sliders 2 pixels high in a very low picker, as p - 2 is their
        // height.
        if (p < 5)
            p = 4;
        for (int i = 0; i < k; ++i)
            part(i)->setBounds(static_cast<int>(0.2 * W), y + i * p, static_cast<int>(0.72 * W), p - 2);
        y += k * p;
    }
    if (flags & buttons) {
        y += e;
        const int R = W - 2 * e;
        part(format_button)->setBounds(2 * e, y, 47, 20);
        part(format_button + 1)->setBounds(2 * e + 50, y, 37, 20);
        part(format_button + 2)->setBounds(2 * e + 90, y, 37, 20);
        part(store_button)->setBounds(R - 150, y, 47, 20);
        part(load_button)->setBounds(R - 100, y, 47, 20);
        part(save_button)->setBounds(R - 50, y, 47, 20);
        y += e + 20;
    }
    if (flags & preview)
        part(colour_preview)->setBounds(2 * e, 2 * e, W - 4 * e, topheight - 4 * e);
    if (n >= 1) {
        // Swatches are made here and not in the constructor, where the virtual getNumSwatches()
        // would still be the base class's and return 0. They are rebuilt when the count changes,
        // otherwise just moved.
        if (swatch_count() != n) {
            swatches.clear();
            for (int i = 0; i < n; ++i) {
                swatches.push_back(std::make_unique<SwatchComponent>(*this, i));
                addAndMakeVisible(*swatches.back());
            }
        }
        const int c = (W - 16) / 8;
        y += e;
        for (int i = 0; i < n; ++i)
            swatch(i)->setBounds(8 + (i % 8) * c + 2, y + (i / 8) * 22 + 2, c - 4, 18);
    }
}

void JColourSelector::swatch_clicked(int index)
{
    if (storing) {
        // Storing lasts for one swatch. The notification below runs buttonClicked(), which sets
        // the flag from the button's state and so agrees with this.
        storing = false;
        if (auto *b = dynamic_cast<juce::Button *>(part(store_button)))
            b->setToggleState(false, juce::sendNotification);
        setSwatchColour(index, opaque_unless_alpha(colour));
        swatch(index)->repaint();
        return;
    }
    take_colour(getSwatchColour(index));
}

void JColourSelector::buttonClicked(juce::Button *b)
{
    auto *button = dynamic_cast<ColourTextButton *>(b);
    if (!button)
        return;
    const int id = button->id;
    if (id >= 1 && id <= 3) {
        // The button has toggled before this runs, so a click on the lit format has just switched
        // it off. It is switched on again, silently to avoid a second call here, and one format
        // always stays chosen.
        if (!button->getToggleState()) {
            button->setToggleState(true, juce::dontSendNotification);
            return;
        }
        for (int other = 1; other <= 3; ++other)
            if (other != id)
                static_cast<juce::Button *>(part(format_button + other - 1))
                    ->setToggleState(false, juce::dontSendNotification);
        numberformat = id;
        zov_colortools::swatches_setnumberformat(id);
        // The values are the same, but their text has to be written again in the new format.
        for (int i = 0; i < 4; ++i)
            if (auto *sl = static_cast<juce::Slider *>(part(i)); sl && sl->isVisible())
                sl->updateText();
    } else if (id == 4) {
        // A second click on "store" calls it off, and the repaint removes the frame from a swatch.
        storing = button->getToggleState();
        if (!storing)
            repaint();
    } else if (id == 5) {
        char name[2048] = "";
        short path = 0;
        uint32_t type = 0;
        // Zero means success for both calls. A cancelled dialog stops before the read, and a
        // failed read leaves the picker's display as it is.
        if (interface_open_dialog(name, &path, &type, &k_json_type, 1) == 0 && !swatches_read(name, path)) {
            zov_colortools::swatches_setdirty();
            update();
            repaint();
        }
    } else if (id == 6) {
        char name[2048] = "untitled.zovswatches";
        short path = 0;
        uint32_t type = k_json_type;
        if (interface_saveasdialog_extended(name, &path, &type, &k_json_type, 1) == 0)
            swatches_write(name, path);
    }
}

void JColourSelector::sliderValueChanged(juce::Slider *)
{
    if (!(flags & sliders))
        return;
    // The callback doesn't say which component moved, so the colour is built from all four
    // sliders; take_colour() makes it opaque when the picker has no alpha.
    auto byte = [this](int i) {
        return static_cast<juce::uint8>(static_cast<juce::Slider *>(part(i))->getValue());
    };
    take_colour(juce::Colour(byte(0), byte(1), byte(2), byte(3)));
}

ColourSelectorWithSwatches::ColourSelectorWithSwatches(int flags, int edgegap, int fieldgap)
    : JColourSelector(flags, edgegap, fieldgap)
{
    setOpaque(true);
    setWantsKeyboardFocus(true);
    setBroughtToFrontOnMouseClick(true);
    setMouseClickGrabsKeyboardFocus(true);
    setName("Colour");
    // Comes last because it runs resized(), which creates the swatches. Inside this constructor
    // the virtual calls already reach this class's versions.
    setSize(300, 420);
}

int ColourSelectorWithSwatches::getNumSwatches() const
{
    return zov_colortools::swatches_getcount();
}

// The three overrides hold no colours: they pass on to the shared set and convert between its
// colour type and the toolkit's, so pickers of this class show the same swatches.
juce::Colour ColourSelectorWithSwatches::getSwatchColour(int index) const
{
    t_jrgba c = zov_colortools::swatches_getcolor(index);
    return juce_color_from_jrgba(&c);
}

void ColourSelectorWithSwatches::setSwatchColour(int index, juce::Colour c)
{
    t_jrgba rgba;
    jrgba_from_juce_color(c, &rgba);
    zov_colortools::swatches_setcolor(index, rgba);
}
