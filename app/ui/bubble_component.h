// Help bubbles: small borderless desktop windows with a rounded body and an
// optional arrow pointing at something on screen.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Computes a bubble's shape, chooses where it goes and paints its frame;
    subclasses give the content's size and paint it. */
class MyBubbleComponent : public juce::Component {
public:
    MyBubbleComponent();

    void setMargins(int x, int y, int extra);
    void setMinimumWidth(int width) { minimumWidth = width; }
    void setRound(double radius) { cornerSize = static_cast<float>(radius); }
    void setColours(juce::Colour top, juce::Colour bottom, juce::Colour outline);
    void setShowArrow(bool show) { showArrow = show; }

    /** Rectangle placement next to a screen area. */
    void setPosition(juce::Rectangle<int> area);
    /** Point placement at a screen point, keeping clear of an area. */
    void setPosition(int x, int y, juce::Rectangle<int> avoid);

    virtual void getContentSize(int &width, int &height) = 0;
    virtual void paintContent(juce::Graphics &g, int width, int height) = 0;
    void paint(juce::Graphics &g) override;

    float cornerSize = 3.0f;
    int marginX = 16, marginY = 16;
    int arrowDistance = 10;
    bool markerEnabled = false;
    float markerRadius = 0.0f;
    juce::Colour markerColour = juce::Colours::red.withAlpha(0.3f);
    float frameMargin = 3.0f;
    int extraHeight = 0;
    int minimumWidth = 0;
    bool drawEnabled = true;
    int horizontalPreference = 0;
    bool showArrow = false;
    juce::Colour fillTop, fillBottom, outlineColour;
    bool useCustomFill = false;
    bool centreOnArea = false;
    int pointX = -1, pointY = -1;
    int preferredSide = -1;

    /** Internal, readable for tests: shape and content in component
        coordinates, the last area placed at in screen coordinates. */
    const juce::Path &getBubblePath() const { return bubblePath; }
    juce::Rectangle<int> getContentBounds() const { return contentBounds; }
    juce::Rectangle<int> getTargetArea() const { return targetArea; }

private:
    void contentSize(int &width, int &height);
    void placeShape(juce::Rectangle<int> body, juce::Point<int> tip);

    juce::Path bubblePath;
    juce::Rectangle<int> contentBounds, targetArea;
};

/** A bubble that fades, hides itself after a delay and follows a target. */
class MyBubbleContentComponent : public MyBubbleComponent, public juce::ComponentListener, public juce::Timer {
public:
    ~MyBubbleContentComponent() override;

    void setFadeTimes(int in, int out);
    /** Places the bubble at the target and shows it when the target can be
        seen; false when it was not shown anew. */
    bool showContentAt(juce::Component *target);
    /** Starts the fade-out and deletes the bubble at once. */
    void fadeOutAndDelete();

    void mouseEnter(const juce::MouseEvent &) override;
    void mouseExit(const juce::MouseEvent &) override;
    void timerCallback() override;
    void componentMovedOrResized(juce::Component &, bool, bool) override;
    void componentBeingDeleted(juce::Component &) override;
    void componentVisibilityChanged(juce::Component &) override;
    void componentParentHierarchyChanged(juce::Component &) override;

    int fadeInMs = 0, fadeOutMs = 0;
    int hideDelayMs = 0;
    bool mouseIsOver = false;

protected:
    void appear();
    void unwatch();

    juce::Component *target = nullptr;
};

/** Blinks a small dot whenever a bubble's text changes. */
class ActivityIndicator : public juce::Timer {
public:
    ActivityIndicator(juce::Component &owner, juce::Colour on, juce::Colour off) : owner(owner), onColour(on), offColour(off)
    {
    }

    void blink();
    void timerCallback() override;
    void paint(juce::Graphics &g, int width, int height);

    juce::Component &owner;
    juce::Colour onColour, offColour;
    int active = 0;
    bool ringStyle = false;
};

/** A bubble showing a text, wrapped to balanced lines when it is long. */
class MyBubbleMessageComponent : public MyBubbleContentComponent {
public:
    MyBubbleMessageComponent();

    void showAt(int x, int y, juce::Rectangle<int> avoid, const juce::String &text);
    void showAt(juce::Rectangle<int> area, const juce::String &text);
    void showAt(juce::Component *target, const juce::String &text);
    void setText(const juce::String &text);

    void getContentSize(int &width, int &height) override;
    void paintContent(juce::Graphics &g, int width, int height) override;

    juce::Colour textColour;
    juce::Font font;
    juce::String singleLineText;
    float singleLineWidth = 0;
    std::unique_ptr<ActivityIndicator> activityIndicator;
    juce::TextLayout layout;

    /** Texts this wide or wider wrap. */
    static constexpr float wrapWidth = 251.0f;

private:
    void updateText(const juce::String &text);
    void blink();
    bool wraps() const { return singleLineWidth >= wrapWidth; }
};
