// Mouse moves, drags and wheel motion anywhere on the screen, polled every
// 20 ms for the registered listeners while any is registered. A poll that
// finds nothing changed sends nothing.
#include "core/object/messages/dispatch.h"
#include "zov/dispatch.h"
#include "zov/jinput.h"
#include "zov/symbol.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace {

constexpr int k_poll_ms = 20;

// Wheel events of the whole desktop, added up between polls; the toolkit's
// dispatch writes them.
struct MouseWheelState : juce::MouseListener {
    std::mutex lock;
    bool moved = false;
    float dx = 0, dy = 0;
    bool smooth = false, inertial = false;

    void mouseWheelMove(const juce::MouseEvent &, const juce::MouseWheelDetails &w) override
    {
        std::lock_guard<std::mutex> hold(lock);
        dx += w.deltaX;
        dy += w.deltaY;
        smooth = w.isSmooth;
        inertial = w.isInertial;
        moved = true;
    }
};

// A listener's cell: cleared when it unregisters, so that a walk in
// progress skips it.
struct listener_cell {
    t_object *object;
};

struct GlobalMouse : juce::Timer {
    std::vector<std::shared_ptr<listener_cell>> listeners;
    juce::Point<float> last{-1, -1};
    int lastModifiers = 0;
    MouseWheelState wheel;
    bool polling = false;

    GlobalMouse() { juce::Desktop::getInstance().addGlobalMouseListener(&wheel); }

    ~GlobalMouse() override
    {
        stopTimer();
        juce::Desktop::getInstance().removeGlobalMouseListener(&wheel);
    }

    void timerCallback() override
    {
        const auto position = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
        const int mods = juce::ModifierKeys::getCurrentModifiersRealtime().getRawFlags();
        bool moved;
        {
            std::lock_guard<std::mutex> hold(wheel.lock);
            moved = wheel.moved;
            wheel.moved = false;
        }
        if (!moved && position == last && mods == lastModifiers)
            return;
        poll(position);
    }

    void poll(juce::Point<float> position)
    {
        if (listeners.empty())
            return;
        last = position;
        startTimer(k_poll_ms);
        const auto realtime = juce::ModifierKeys::getCurrentModifiersRealtime();
        lastModifiers = realtime.getRawFlags();
        double dx, dy;
        long smooth, inertial;
        {
            std::lock_guard<std::mutex> hold(wheel.lock);
            dx = wheel.dx;
            dy = wheel.dy;
            smooth = wheel.smooth;
            inertial = wheel.inertial;
        }
        const auto walk = listeners; // listeners added meanwhile wait for the next poll
        const juce::ScopedValueSetter<bool> inside(polling, true);
        for (const auto &cell : walk)
            if (cell->object)
                if (method m = zgetfn(cell->object, gensym("mousewheelmove")))
                    fn_cast<void (*)(t_object *, long, long, double, double)>(m)(cell->object, smooth, inertial, dx,
                                                                                 dy);
        {
            std::lock_guard<std::mutex> hold(wheel.lock);
            wheel.dx = wheel.dy = 0;
            wheel.smooth = wheel.inertial = false;
        }
        t_symbol *what = gensym(realtime.isAnyMouseButtonDown() ? "mousedrag" : "mousemove");
        const long bits = zov_modifiers_from_juce_modifier_keys(lastModifiers, 0);
        for (const auto &cell : walk)
            if (cell->object)
                if (method m = zgetfn(cell->object, what))
                    fn_cast<void (*)(t_object *, t_object *, double, double, long)>(m)(
                        cell->object, nullptr, position.x, position.y, bits);
    }
};

std::unique_ptr<GlobalMouse> s_globalmouse;

} // namespace

extern "C" {

void globalmouse_addlistener(t_object *x)
{
    if (!x)
        return;
    if (!s_globalmouse)
        s_globalmouse = std::make_unique<GlobalMouse>();
    auto &list = s_globalmouse->listeners;
    if (std::any_of(list.begin(), list.end(), [x](const auto &c) { return c->object == x; }))
        return;
    list.push_back(std::make_shared<listener_cell>(listener_cell{x}));
    s_globalmouse->poll(juce::Desktop::getInstance().getMainMouseSource().getScreenPosition());
}

void globalmouse_removelistener(t_object *x)
{
    if (!s_globalmouse)
        return;
    auto &list = s_globalmouse->listeners;
    for (auto it = list.begin(); it != list.end();) {
        if ((*it)->object == x) {
            (*it)->object = nullptr;
            it = list.erase(it);
        } else {
            ++it;
        }
    }
    if (!list.empty())
        return;
    // Not from inside a poll's walk: the service goes once the walk ended.
    if (!s_globalmouse->polling)
        s_globalmouse.reset();
    else
        juce::MessageManager::callAsync([] {
            if (s_globalmouse && s_globalmouse->listeners.empty())
                s_globalmouse.reset();
        });
}

}
