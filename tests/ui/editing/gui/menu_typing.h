// Shows a modal menu while a timer takes its picture and types keys into
// it; a window of the program holds the focus so the menu stays open.
#pragma once

#include "support/message_loop_wait.h"
#include "tests/ui/ui_services_fixture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace zov_test {

inline juce::Component *&menu_focus_window()
{
    static juce::Component *holder = nullptr;
    return holder;
}

// Call from the suite's tear-down, before the toolkit goes.
inline void menu_focus_holder_free()
{
    delete menu_focus_window();
    menu_focus_window() = nullptr;
}

inline void menu_focus_holder()
{
    juce::Component *&holder = menu_focus_window();
    if (!holder) {
        holder = new juce::Component;
        holder->setBounds(10, 10, 40, 40);
        holder->addToDesktop(0);
        holder->setVisible(true);
    }
    if (!holder->getPeer()->isFocused()) {
        holder->getPeer()->grabFocus();
        pump_until([] { return menu_focus_window()->getPeer()->isFocused(); }, 5000);
        pump_for(300);
    }
}

// Runs `show` (which returns when the menu closes); the picture is the
// menu as it first appeared.
inline juce::Image typing_into_menu(const std::function<void()> &show, std::vector<int> keys)
{
    struct typist : juce::Timer {
        std::vector<int> keys;
        juce::Image shown;
        void timerCallback() override
        {
            auto *modal = juce::Component::getCurrentlyModalComponent();
            if (!modal)
                return;
            if (shown.isNull())
                shown = modal->createComponentSnapshot(modal->getLocalBounds());
            if (keys.empty()) {
                stopTimer();
                return;
            }
            if (auto *peer = modal->getPeer())
                peer->handleKeyPress(juce::KeyPress(keys.front()));
            keys.erase(keys.begin());
        }
    } t;
    t.keys = std::move(keys);
    menu_focus_holder();
    t.startTimer(80);
    show();
    t.stopTimer();
    return t.shown;
}

}
