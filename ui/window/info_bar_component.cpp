/*
 * Shows a title and description, as a pill in the toolbar or as the content of the clue bar, and
 * takes them away again after a delay. New text goes through activate, which stores and measures
 * it, attaches the component to its parent and lays it out. clear starts the timer whose callback
 * hides the pill or empties the bar. Painting rebuilds the styled text from the stored strings,
 * and a click on the title runs the object menu. The menu flag, the hover flag and the timer
 * together decide whether the text stays.
 */
#include "ui/window/info_bar_component.h"
#include "ui/text/system_font.h"

#include "app/prefs/preferences.h"
#include "app/ui/theme_colour.h"
#include "database/docs/tabmenu.h"
#include "database/docs/topics.h"
#include "graphics/draw/draw_records.h"
#include "ui/window/patcher_frame_component.h"

#include "zov/attr.h"
#include "zov/jpatcher_api.h"
#include "zov/jpopupmenu.h"
#include "zov/linklist.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/refpage.h"
#include "zov/symbol.h"
#include "zov/systemfont.h"
#include "zov/utils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// The topics and the object menu come with the application library, which
// some programs leave out.
#pragma weak topics_getmoreassistance
#pragma weak tabmenu_makeobjectmenu
#pragma weak tabmenu_result

namespace {

constexpr int kLingerMs = 1500;
constexpr int kLongLingerMs = 3000;
// Left of the text, and the title's clickable margin.
constexpr int kTextInset = 15;
// The caret that marks the title as a menu; the interface font lacks it.
const char *const kCaret = "\xe2\x8c\x83";
const char *const kCaretFace = "DejaVu Sans";
const char *const kEllipsis = "\xe2\x80\xa6";

juce::String face()
{
    return zov_ui::system_font_face();
}

juce::Font font(float size, int style)
{
    return juce::Font(face(), size, style);
}

// Rounded up, so a text of 80.2 pixels is given 81 and not cut at its end.
int width_of(const juce::Font &f, const juce::String &s)
{
    return static_cast<int>(std::ceil(f.getStringWidthFloat(s)));
}

// Without a preferences class the mode is 1, so the pill is shown and stays under the mouse.
long clue_mode()
{
    return preferences_class() ? static_cast<long>(preferences_getlong("toolbarcluemode")) : 1;
}

// buildText subtracts 5 from these kinds to index its three colour names, so the range and that
// table must change together.
bool is_assistance(long kind)
{
    return kind == 5 || kind == 6 || kind == 7;
}

// The extra assistance text of an inlet or outlet from the topics, when
// the program has them.
juce::String more_assistance(const juce::String &classname, long outlet, long index)
{
    // A weak function that was not linked has a null address, so this test has to come before the
    // call.
    if (!topics_getmoreassistance || classname.isEmpty())
        return {};
    const char *text = topics_getmoreassistance(nullptr, gensym(classname.toRawUTF8()), outlet, index);
    return text ? juce::String::fromUTF8(text) : juce::String();
}

juce::Colour themed(const char *name)
{
    juce::Colour c(0x00000000);
    jcolor_getjucecolor(gensym(name), c);
    return c;
}

juce::Colour readable_on_background(juce::Colour c)
{
    return zov_draw::readable_on(c, themed("toolbar_overlay_background"));
}

} // namespace

PatcherFrameInfoComponent::PatcherFrameInfoComponent(PatcherFrameComponent &f) : frame(f), parent(&f)
{
}

PatcherFrameInfoComponent::~PatcherFrameInfoComponent()
{
    // The parent would otherwise keep a pointer to a destroyed listener.
    stopTimer();
    listenTo(nullptr);
}

void PatcherFrameInfoComponent::listenTo(juce::Component *c)
{
    // At most one component is listened to at a time. The safe pointer gives null if the old one
    // is already gone, and then there is nothing to unregister from.
    if (juce::Component *old = listened.getComponent())
        old->removeComponentListener(this);
    listened = c;
    if (c)
        c->addComponentListener(this);
}

bool PatcherFrameInfoComponent::clueBarShown() const
{
    return frame.isClueBarVisible();
}

void PatcherFrameInfoComponent::activate(long k, long i, const juce::String &t, const juce::String &d)
{
    // A clear still pending from the previous text would otherwise wipe the new one when its time
    // runs out.
    stopTimer();
    // Mode 0 turns off the pill only; a visible clue bar still gets its text.
    if (clue_mode() == 0 && !clueBarShown())
        return;
    assign(k, i, t, d);
    juce::Component *p = parent.getComponent();
    // A pill that timerCallback has hidden is attached and listened to again here, while one
    // already showing in its parent just gets new text.
    if (p && (!isVisible() || getParentComponent() != p)) {
        setAlpha(1.0f);
        p->addAndMakeVisible(this);
        listenTo(p);
    }
    // The toolbar layout uses the widths that assign has just measured, so it has to follow it.
    layout();
    repaint();
}

void PatcherFrameInfoComponent::assign(long k, long i, const juce::String &t, const juce::String &d)
{
    title = t;
    description = d;
    // A title that holds its own description wins over the one passed in. For "metro: Send bangs"
    // the split is at 5, so the title becomes "metro" and the description, taken from 7, "Send
    // bangs".
    if (const int split = t.indexOf(": "); split >= 0) {
        title = t.substring(0, split);
        description = t.substring(split + 2);
    }
    juce::String more;
    if (is_assistance(k))
        more = more_assistance(title, k == 7 ? 1 : 0, i);
    if (title.isNotEmpty() || description.isNotEmpty()) {
        const juce::Font bold = font(14.0f, juce::Font::bold);
        // The colon and three spaces stand for what buildText draws around the title: two spaces
        // after the caret, then the colon and one space. onTitle uses this width as the clickable
        // area.
        titleWidth = width_of(bold, title + ":   ") + width_of(juce::Font(kCaretFace, 14.0f, juce::Font::bold),
                                                              juce::String::fromUTF8(kCaret));
        const juce::Font plain = font(14.0f, juce::Font::plain);
        descriptionWidth = width_of(plain, description);
        if (more.isNotEmpty())
            descriptionWidth += width_of(plain, juce::String::fromUTF8(kEllipsis) + " (More)");
    }
    kind = k;
    index = i;
}

void PatcherFrameInfoComponent::clear(long k, bool immediately)
{
    // While the menu is open, requests to clear are dropped; showMenu clears the text itself once
    // the menu has closed.
    if (menuOpen)
        return;
    if (immediately)
        timerCallback();
    else
        startTimer(k == 2 || k == 8 ? kLongLingerMs : kLingerMs);
}

void PatcherFrameInfoComponent::timerCallback()
{
    stopTimer();
    // The clue bar stays in place and only loses its texts. The pill is hidden but keeps its
    // strings, and it stops following its parent until activate shows it again.
    if (clueBarShown()) {
        title.clear();
        description.clear();
        repaint();
        return;
    }
    setVisible(false);
    listenTo(nullptr);
}

void PatcherFrameInfoComponent::setParent(juce::Component *p, bool toolbar)
{
    // Stored before the early return, so the mode can change while the parent stays the same.
    inToolbar = toolbar;
    if (p == parent.getComponent())
        return;
    // The component is only removed if it still sits in the old parent.
    if (juce::Component *old = parent.getComponent(); old && getParentComponent() == old)
        old->removeChildComponent(this);
    listenTo(nullptr);
    parent = p;
    if (p) {
        p->addAndMakeVisible(this);
        listenTo(p);
        layout();
    }
}

// Outside the toolbar the component fills its parent. In the toolbar it ends at the left edge of
// the transport entry and grows to the left as far as the text needs, but not past the edit entry.
// With edit ending at 200, transport at 800 and widths of 100 and 250, 383 pixels are needed and x
// is 417. If 700 were needed, x would stop at 215.
void PatcherFrameInfoComponent::layout()
{
    juce::Component *p = parent.getComponent();
    if (!inToolbar) {
        if (p)
            setBounds(p->getLocalBounds());
        return;
    }
    juce::Component *transport = frame.getToolbarItemForCommand(gensym("transport"));
    juce::Component *edit = frame.getToolbarItemForCommand(gensym("edit"));
    // With either entry absent there is nothing to measure against, so the old bounds stay.
    if (!transport || !edit)
        return;
    const juce::Rectangle<int> t = transport->getScreenBounds();
    const juce::Rectangle<int> e = edit->getScreenBounds();
    const int leftLimit = e.getRight() + kTextInset;
    const int needed = titleWidth + descriptionWidth + 33;
    const int x = std::max(leftLimit, t.getX() - needed);
    const juce::Rectangle<int> screen(x, t.getY(), std::max(0, t.getX() - x), t.getHeight());
    // Both entries were measured on the screen, as they need not share a parent with the pill; the
    // result is turned into frame coordinates.
    setBounds(frame.getLocalArea(nullptr, screen));
}

bool PatcherFrameInfoComponent::onTitle(const juce::MouseEvent &e) const
{
    return e.x < titleWidth + kTextInset;
}

void PatcherFrameInfoComponent::mouseEnter(const juce::MouseEvent &e)
{
    // In mode 2 the pill gives way as soon as the mouse reaches it. Otherwise the mouse holds the
    // text by stopping the timer, and mouseExit starts it again.
    if (clue_mode() != 2 || clueBarShown()) {
        titleHovered = onTitle(e);
        repaint();
        stopTimer();
    } else if (!menuOpen) {
        timerCallback();
    }
}

void PatcherFrameInfoComponent::mouseMove(const juce::MouseEvent &e)
{
    const bool over = onTitle(e);
    // Repaints only when the title is entered or left, not for each movement.
    if (over != titleHovered) {
        titleHovered = over;
        repaint();
    }
}

void PatcherFrameInfoComponent::mouseExit(const juce::MouseEvent &)
{
    titleHovered = false;
    if (!menuOpen)
        startTimer(kLingerMs);
    repaint();
}

void PatcherFrameInfoComponent::mouseDown(const juce::MouseEvent &e)
{
    if (onTitle(e) && title.isNotEmpty())
        showMenu();
}

void PatcherFrameInfoComponent::showMenu()
{
    // A copy, because the menu code gets a raw pointer into this string and activate may replace
    // the title while the menu is up.
    const juce::String className = title;
    // Set before the menu runs, so that clear and mouseExit leave the text alone and the title
    // keeps its hover colour.
    menuOpen = true;
    stopTimer();
    repaint();
    t_object *view = frame.getActivePatcherview();
    t_object *patcher = view ? patcherview_get_patcher(view) : nullptr;
    t_symbol *ns = patcher ? object_attr_getsym(patcher, gensym("classnamespace")) : nullptr;
    // A patcher without a namespace, or with an empty one, falls back to "box".
    objectPopup(ns && ns->s_name[0] ? ns->s_name : "box", className.toRawUTF8());
    startTimer(kLingerMs);
    menuOpen = false;
    timerCallback();
}

void PatcherFrameInfoComponent::objectPopup(const char *nameSpace, const char *className)
{
    if (!tabmenu_makeobjectmenu || !tabmenu_result)
        return;
    // An object being annotated names its own pages; otherwise the class does.
    char refpage[512], help[512];
    // Both names start as the class name, so they are usable when no object is being annotated.
    std::snprintf(refpage, sizeof refpage, "%s", className);
    std::snprintf(help, sizeof help, "%s", className);
    t_object *view = frame.getActivePatcherview();
    t_object *annotated = nullptr;
    if (view && object_obex_lookup(view, gensym("##annotating##"), &annotated) == ERR_NONE && annotated) {
        object_getrefpagefilename(annotated, refpage, sizeof refpage);
        object_gethelpfilename(annotated, help, sizeof help);
    }
    t_jpopupmenu *menu = nullptr;
    linklist *related = nullptr;
    tabmenu_makeobjectmenu(gensym(nameSpace), className, gensym(refpage), 1, &menu, &related);
    if (menu) {
        const juce::Rectangle<int> r = getScreenBounds();
        const t_rect above{static_cast<double>(r.getX()), static_cast<double>(r.getY()),
                           static_cast<double>(r.getWidth()), static_cast<double>(r.getHeight())};
        // Zero means that nothing was chosen. The menu and the related list are both handed to
        // tabmenu_result, so they are released only after it.
        if (const int chosen = jpopupmenu_popup_aboverect(menu, above, -1))
            tabmenu_result(menu, gensym(className), gensym(help), gensym(refpage), chosen, related);
        jpopupmenu_destroy(menu);
    }
    if (related)
        object_free(related);
}

// Builds the styled text with at most the given number of description characters. getDrawnText
// calls it repeatedly with different lengths, so it must not change any state.
juce::AttributedString PatcherFrameInfoComponent::buildText(int descriptionChars, bool cut) const
{
    juce::AttributedString text;
    text.setJustification(juce::Justification::centredLeft);
    const juce::Colour textColour = themed("toolbar_enabled_off");
    // The hover colour is the theme's circle fill, white by default: on the
    // light bubble it is kept readable as the port colours are.
    const juce::Colour titleColour =
        titleHovered || menuOpen ? readable_on_background(themed("patcher_circle_fill")) : textColour;
    const juce::Font plain14 = font(14.0f, juce::Font::plain);
    const juce::Font bold14 = font(14.0f, juce::Font::bold);
    const juce::Font underlined14 = font(14.0f, juce::Font::underlined);
    if (title.isNotEmpty()) {
        text.append(juce::String::fromUTF8(kCaret), juce::Font(kCaretFace, 12.0f, juce::Font::plain), titleColour);
        text.append("  ", font(12.0f, juce::Font::plain), titleColour);
        text.append(title + ": ", bold14, titleColour);
    }
    juce::Colour descriptionColour = textColour;
    // While the title is hovered or its menu is open, the description drops its assistance colour
    // and only the title stands out.
    if (is_assistance(kind) && !titleHovered && !menuOpen) {
        const char *names[] = {"patcher_hot_inlet", "patcher_cool_inlet", "patcher_outlet"};
        descriptionColour = readable_on_background(themed(names[kind - 5]));
    }
    if (description.isNotEmpty()) {
        juce::String shown = description.substring(0, descriptionChars);
        if (cut)
            shown = shown.trimEnd() + juce::String::fromUTF8(kEllipsis);
        text.append(shown, plain14, descriptionColour);
    }
    if (const juce::String more = more_assistance(title, kind == 7 ? 1 : 0, index);
        is_assistance(kind) && more.isNotEmpty()) {
        text.append(" (", plain14, descriptionColour);
        text.append(String_tr("More"), underlined14, descriptionColour);
        text.append(juce::String::fromUTF8(kEllipsis), underlined14, descriptionColour);
        text.append(")", plain14, descriptionColour);
    }
    return text;
}

juce::AttributedString PatcherFrameInfoComponent::getDrawnText() const
{
    const float width = static_cast<float>(getWidth() - 2 * kTextInset);
    const int length = description.length();
    juce::AttributedString text = buildText(length, false);
    juce::TextLayout layout;
    layout.createLayout(text, width);
    if (layout.getNumLines() <= 2)
        return text;
    // Too long: the longest description that still fits two lines, ending with an ellipsis.
    int fits = 0, over = length;
    // Halves the range between a length taken to fit and one known to be too long. For 100
    // characters of which 37 fit, the middles are 50, 25, 37, 43, 40 and 38, and the search stops
    // with fits at 37. The "More" part is in each trial text, so its room is counted.
    while (over - fits > 1) {
        const int mid = (fits + over) / 2;
        layout.createLayout(buildText(mid, true), width);
        (layout.getNumLines() <= 2 ? fits : over) = mid;
    }
    text = buildText(fits, true);
    // Top alignment also tells paint that the text was cut to two lines.
    text.setJustification(juce::Justification::topLeft);
    return text;
}

void PatcherFrameInfoComponent::paint(juce::Graphics &g)
{
    g.setColour(themed("toolbar_overlay_background"));
    const juce::Rectangle<float> area = getLocalBounds().toFloat();
    if (clueBarShown())
        g.fillAll();
    else
        g.fillRoundedRectangle(area, area.getHeight() * 0.5f);
    if (title.isEmpty() && description.isEmpty())
        return;
    if (const juce::String more = more_assistance(title, kind == 7 ? 1 : 0, index); is_assistance(kind))
        moreLink = more;
    const juce::AttributedString text = getDrawnText();
    juce::TextLayout layout;
    layout.createLayout(text, static_cast<float>(getWidth() - 2 * kTextInset));
    // A text that was not cut is centred in the full height, even if it wraps to a second line.
    const bool twoLines = text.getJustification().testFlags(juce::Justification::top);
    const int y = twoLines ? 2 : 0;
    const int height = twoLines ? static_cast<int>(std::ceil(2 * font(14.0f, juce::Font::plain).getHeight()))
                                : getHeight();
    const juce::Rectangle<int> box(kTextInset, y, getWidth() - kTextInset, height);
    // Clips to two lines' height when the text was cut, and keeps the text out of the left inset.
    g.reduceClipRegion(box);
    layout.draw(g, box.toFloat());
}

void PatcherFrameInfoComponent::componentMovedOrResized(juce::Component &, bool, bool)
{
    // The followed parent has moved or changed size, so the bounds derived from it are worked out
    // again.
    layout();
}
