// Answers a modal menu by keys: a timer hands each key to the open menu's
// peer while the shower runs. Menus close when the application loses the
// focus, so a window of the test holds it (a bare server gives it to nobody).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace zov_test {

inline void type_into_menu(std::vector<int> keys, const std::function<void()> &shower)
{
    struct typist : juce::Timer {
        std::vector<int> keys;
        void timerCallback() override
        {
            auto *modal = juce::Component::getCurrentlyModalComponent();
            if (!modal)
                return;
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
    t.startTimer(50);
    shower();
}

// One focused window for a suite; the server's late notices about a new
// window would close a menu, so they are let in once.
class menu_focus_holder {
public:
    void hold()
    {
        if (window)
            return;
        window = std::make_unique<juce::Component>();
        window->setBounds(10, 10, 40, 40);
        window->addToDesktop(0);
        window->setVisible(true);
        window->getPeer()->grabFocus();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(500);
    }
    void release() { window.reset(); }

private:
    std::unique_ptr<juce::Component> window;
};

}
