#include "ui/hypertext/hypertext_component.h"

namespace {

// Text that starts with one of these follows the previous run directly.
bool is_punctuation(juce::juce_wchar c)
{
    return juce::String(":;\"'.,)!?/><&=").containsChar(c);
}

}

HypertextComponent::HypertextComponent(juce::Viewport *v) : viewport(v)
{
    setName("hypertext");
    text.setWordWrap(juce::AttributedString::byWord);
    text.setLineSpacing(0.0f);
}

HypertextComponent::~HypertextComponent() = default;

juce::String HypertextComponent::spaced(const juce::String &t, const juce::Font &font, juce::Colour colour)
{
    const juce::String trimmed = t.trimCharactersAtStart(" ");
    juce::String appended;
    if (lastChar == 0 || juce::CharacterFunctions::isWhitespace(lastChar) ||
        (trimmed.isNotEmpty() && is_punctuation(trimmed[0]))) {
        appended = trimmed;
    } else {
        if (t.isEmpty() || (!juce::CharacterFunctions::isWhitespace(t[0]) && !is_punctuation(t[0]))) {
            text.append(" ", font, colour);
        }
        appended = t;
    }
    if (appended.isNotEmpty()) {
        text.append(appended, font, colour);
        lastChar = appended.getLastCharacter();
    }
    return appended;
}

juce::String HypertextComponent::appendText(const juce::String &t, const juce::Font &font, juce::Colour colour)
{
    return spaced(t, font, colour);
}

void HypertextComponent::appendLink(const juce::String &t, const juce::String &target, const juce::String &tooltip,
                                    const juce::Font &font, juce::Colour colour)
{
    const juce::String appended = spaced(t, font, colour);
    auto link = std::make_unique<Link>();
    link->text = appended;
    link->target = target;
    link->tooltip = tooltip;
    const int from = links.isEmpty() ? 0 : links.getLast()->last + 1;
    link->first = text.getText().indexOf(juce::jmax(0, from), appended);
    link->last = link->first + appended.length() - 1;
    links.add(link.release());
}

void HypertextComponent::clear()
{
    text.clear();
    links.clear();
    pressedLink = nullptr;
    lastChar = 0;
}

void HypertextComponent::setBorder(int x, int y)
{
    borderX = x;
    borderY = y;
    relayout();
}

void HypertextComponent::setJustification(juce::Justification j)
{
    if (j == justification)
        return;
    justification = j;
    relayout();
}

void HypertextComponent::relayout()
{
    const int width = viewport ? viewport->getWidth() : getWidth();
    text.setJustification(justification);
    layout.createLayout(text, static_cast<float>(width - 2 * borderX));
    if (viewport) {
        const int bar = viewport->getScrollBarThickness();
        if (2 * borderY + layout.getHeight() > static_cast<float>(viewport->getHeight())) {
            layout.createLayout(text, static_cast<float>(width - 2 * borderX - bar));
            setSize(viewport->getWidth() - bar, 2 * borderY + static_cast<int>(std::ceil(layout.getHeight())));
        } else {
            setSize(viewport->getWidth(), 2 * borderY + static_cast<int>(std::ceil(layout.getHeight())));
        }
    }
    repaint();
}

void HypertextComponent::addLinkListener(Listener *listener)
{
    if (listener)
        listeners.add(listener); // a listed one is not added twice
}

void HypertextComponent::removeLinkListener(Listener *listener)
{
    listeners.remove(listener);
}

const HypertextComponent::Link *HypertextComponent::linkAt(juce::Point<float> p) const
{
    for (int l = 0; l < layout.getNumLines(); ++l) {
        const juce::TextLayout::Line &line = layout.getLine(l);
        const juce::Rectangle<float> bounds = line.getLineBounds().translated(0, static_cast<float>(borderY));
        if (p.y < bounds.getY() || p.y >= bounds.getBottom())
            continue;
        for (const Link *link : links) {
            for (const juce::TextLayout::Run *run : line.runs) {
                // A run that ends after the link's first character and starts
                // at or before its last one holds some of it.
                const int start = run->stringRange.getStart();
                if (!(link->first < run->stringRange.getEnd() && start <= link->last))
                    continue;
                // Equal styles share a run: only the link's own glyphs count.
                // Spaces have no glyphs unless the run holds one per character.
                const juce::String chars = text.getText().substring(start, run->stringRange.getEnd());
                const bool every_char = run->glyphs.size() == chars.length();
                int g = 0;
                for (int c = 0; c < chars.length() && g < run->glyphs.size(); ++c) {
                    if (!every_char && juce::CharacterFunctions::isWhitespace(chars[c]))
                        continue;
                    const juce::TextLayout::Glyph &glyph = run->glyphs.getReference(g++);
                    if (start + c < link->first || start + c > link->last)
                        continue;
                    const float x = line.lineOrigin.x + static_cast<float>(borderX) + glyph.anchor.x;
                    if (p.x >= x && p.x < x + glyph.width)
                        return link;
                }
            }
        }
        return nullptr;
    }
    return nullptr;
}

void HypertextComponent::mouseMove(const juce::MouseEvent &e)
{
    if (const Link *link = linkAt(e.position)) {
        setMouseCursor(juce::MouseCursor::PointingHandCursor);
        setTooltip(link->tooltip);
    } else {
        setMouseCursor(juce::MouseCursor::NormalCursor);
        setTooltip({});
    }
}

void HypertextComponent::mouseDown(const juce::MouseEvent &e)
{
    if (const Link *link = linkAt(e.position)) {
        pressedLink = link;
        setMouseCursor(juce::MouseCursor::PointingHandCursor);
    }
    setTooltip({});
}

void HypertextComponent::mouseUp(const juce::MouseEvent &e)
{
    const Link *link = linkAt(e.position);
    if (link && link == pressedLink) {
        const juce::String target = link->target;
        juce::Component::BailOutChecker checker(this);
        listeners.callChecked(checker, [this, &target](Listener &l) { l.linkClicked(this, target); });
        if (checker.shouldBailOut())
            return;
    }
    pressedLink = nullptr;
}

void HypertextComponent::paint(juce::Graphics &g)
{
    layout.draw(g, {static_cast<float>(borderX), static_cast<float>(borderY), layout.getWidth(), layout.getHeight()});
}

void HypertextComponent::resized()
{
    relayout();
}
