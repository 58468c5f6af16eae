/*
 * Builds a small desktop bubble about one lesson and hides it after a delay. The constructor takes
 * the texts and the state's colour out of the lesson, so painting never goes back to the lesson.
 * lessonbubble_show then puts the bubble on the desktop, places it, shows it and starts the timer;
 * the object itself lives on until the caller hands it to lessonbubble_free.
 */
#include "projects/lessons/lessonbubble.h"

#include "projects/lessons/lessonbrowser_rows.h"

#include "app/ui/theme_colour.h"
#include "zov/systemfont.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

namespace {

constexpr int k_hidems = 2500;

juce::Font system_font(float size, bool bold)
{
    t_symbol *s = systemfontsym();
    return juce::Font(juce::String::fromUTF8(s ? s->s_name : ""), size, bold ? juce::Font::bold : juce::Font::plain);
}

class LessonBubble final : public juce::BubbleComponent, private juce::Timer {
public:
    explicit LessonBubble(t_lesson *x)
    {
        const t_lessonrow row = lessonlist_row(x);
        status_ = juce::String::fromUTF8(row.status.c_str());
        title_ = juce::String::fromUTF8(row.title.c_str());
        // An estimate of 0 leaves minutes_ empty, and paintContent then leaves out the third line.
        if (x->estimatedtime != 0)
            minutes_ = juce::String(x->estimatedtime) + " minutes";
        t_jrgba c{0.5, 0.5, 0.5, 1};
        lesson_colorforstate(row.state, &c);
        statecolour_ = juce::Colour::fromFloatRGBA(static_cast<float>(c.red), static_cast<float>(c.green),
                                                   static_cast<float>(c.blue), static_cast<float>(c.alpha));
        // Only the title sets the width: a title 100 wide gives 115, which is raised to 130, while
        // one 200 wide gives 215.
        width_ = std::max(130, static_cast<int>(system_font(14, true).getStringWidthFloat(title_)) + 15);
        setColour(juce::BubbleComponent::backgroundColourId, theme_colour("toolbar_background_inactive"));
        setAllowedPlacement(juce::BubbleComponent::below);
    }

    void getContentSize(int &w, int &h) override
    {
        w = width_;
        h = 78;
    }

    void paintContent(juce::Graphics &g, int w, int) override
    {
        const juce::Colour text = theme_colour("patcherbrowser_results_textcolor");
        g.setColour(statecolour_);
        g.setFont(system_font(13, false));
        g.drawText(status_, 5, 3, w - 3, 15, juce::Justification::centredLeft, true);
        g.setColour(text);
        g.setFont(system_font(14, true));
        g.drawText(title_, 5, 20, w - 3, 18, juce::Justification::centredLeft, true);
        if (minutes_.isNotEmpty()) {
            g.setFont(system_font(13, false));
            g.drawText(minutes_, 5, 45, w - 3, 15, juce::Justification::centredLeft, true);
        }
    }

    void start() { startTimer(k_hidems); }

private:
    // A juce timer repeats until stopped, so it is stopped on its first tick. The bubble is hidden
    // and not deleted, because the caller still holds the pointer.
    void timerCallback() override
    {
        stopTimer();
        setVisible(false);
    }

    juce::String status_, title_, minutes_;
    juce::Colour statecolour_;
    int width_ = 130;
};

} // namespace

juce::Component *lessonbubble_show(t_lesson *x, int screenx, int screeny)
{
    if (!x)
        return nullptr;
    auto *b = new LessonBubble(x);
    b->addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses);
    b->setPosition(juce::Point<int>(screenx, screeny), 10);
    b->setVisible(true);
    b->start();
    return b;
}

void lessonbubble_free(juce::Component *bubble)
{
    delete bubble;
}
