/*
 * Logs the attached displays, records them in the support-info dictionary and tells listeners when
 * a screen change alters them. A RandR descriptor in JUCE's event loop wakes the watch, which
 * refreshes JUCE's display list and broadcasts only if it differs from a copy taken before. The
 * listeners share one watch: the first one added creates it and the last one removed destroys it.
 */
#include "app/toolkit/displays_listener.h"

#include "app/toolkit/randr_watch.h"
#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/logging.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <memory>
#include <vector>

namespace {

// Refreshes the toolkit's displays after a screen change and tells the
// listeners when they differ.
class DisplaysWatch : public juce::ChangeBroadcaster {
public:
    DisplaysWatch()
    {
        // With a negative descriptor there is nothing to watch: listeners can still be added but
        // are not called, and registered_ stays false so the destructor unregisters nothing.
        if (randr_.fd() < 0)
            return;
        juce::LinuxEventLoop::registerFdCallback(randr_.fd(), [this](int) { screensMayHaveChanged(); });
        registered_ = true;
    }
    ~DisplaysWatch() override
    {
        if (registered_)
            juce::LinuxEventLoop::unregisterFdCallback(randr_.fd());
    }

private:
    // Displays are compared by position, so the same screens in another order count as a change.
    static bool same(const juce::Array<juce::Displays::Display> &a, const juce::Array<juce::Displays::Display> &b)
    {
        if (a.size() != b.size())
            return false;
        for (int i = 0; i < a.size(); ++i) {
            const auto &x = a.getReference(i);
            const auto &y = b.getReference(i);
            if (x.isMain != y.isMain || x.totalArea != y.totalArea || x.userArea != y.userArea || x.scale != y.scale
                || x.dpi != y.dpi)
                return false;
        }
        return true;
    }

    void screensMayHaveChanged()
    {
        if (!randr_.readEvents())
            return;
        auto &displays = const_cast<juce::Displays &>(juce::Desktop::getInstance().getDisplays());
        // This has to be a copy, because refresh() rewrites the same array in place.
        const juce::Array<juce::Displays::Display> before = displays.displays;
        displays.refresh();
        // The message is asynchronous: listeners run later from the message loop and read the
        // display list as it is by then.
        if (!same(before, displays.displays))
            sendChangeMessage();
    }

    RandrWatch randr_;
    bool registered_ = false;
};

// Exists while it has listeners.
std::unique_ptr<DisplaysWatch> s_watch;
// Kept beside the watch's own listeners to refuse duplicates and to show when the last one has
// gone.
juce::Array<juce::ChangeListener *> s_listeners;

// The dictionary is found through the symbol's binding. The class name is checked before the cast,
// and null means there is nowhere to record, so the displays are only logged.
t_dictionary *support_info()
{
    auto *thing = static_cast<t_object *>(gensym("#zov:supportinfo")->s_thing);
    return thing && object_classname(thing) == gensym("dictionary") ? reinterpret_cast<t_dictionary *>(thing)
                                                                    : nullptr;
}

} // namespace

ZovDisplaysChangeListener::~ZovDisplaysChangeListener()
{
    // Removing a listener that was not added does nothing, so this holds for unregistered objects
    // too.
    displays_removeChangeListener(this);
}

void ZovDisplaysChangeListener::updateDisplayInfo()
{
    updateDisplayInfo(juce::Desktop::getInstance().getDisplays().displays);
}

void ZovDisplaysChangeListener::updateDisplayInfo(const juce::Array<juce::Displays::Display> &displays)
{
    const size_t count = static_cast<size_t>(displays.size());
    zovlogger_log(nullptr, ZOVLOG_LEVEL_INFO, "Displays: %zu display%s attached", count, count > 1 ? "s" : "");
    for (const auto &display : displays)
        zovlogger_log(nullptr, ZOVLOG_LEVEL_INFO, "  %s %s scale=%f",
                      display.isMain ? "primary display:" : "secondary display:",
                      display.totalArea.toString().toRawUTF8(), display.scale);

    t_dictionary *info = support_info();
    if (!info)
        return;
    std::vector<t_atom> entries(count);
    for (size_t i = 0; i < count; ++i) {
        const auto &display = displays.getReference(static_cast<int>(i));
        t_dictionary *d = dictionary_new();
        dictionary_appendsym(d, gensym("rect"), gensym(display.totalArea.toString().toRawUTF8()));
        dictionary_appendlong(d, gensym("primary"), display.isMain ? 1 : 0);
        dictionary_appendfloat(d, gensym("scale"), display.scale);
        atom_setobj(&entries[i], d);
    }
    // The old entry goes first, so the list describes the present displays only.
    dictionary_deleteentry(info, gensym("displays"));
    dictionary_appendatoms(info, gensym("displays"), static_cast<long>(count), entries.data());
}

void ZovDisplaysChangeListener::changeListenerCallback(juce::ChangeBroadcaster *)
{
    zovlogger_log(nullptr, ZOVLOG_LEVEL_INFO, "Displays changed");
    updateDisplayInfo();
}

void displays_addChangeListener(juce::ChangeListener *listener)
{
    if (!listener || s_listeners.contains(listener))
        return;
    if (!s_watch)
        s_watch = std::make_unique<DisplaysWatch>();
    s_watch->addChangeListener(listener);
    s_listeners.add(listener);
}

void displays_removeChangeListener(juce::ChangeListener *listener)
{
    // Past this test s_watch exists, since it lives as long as the list has an entry.
    if (!s_listeners.contains(listener))
        return;
    s_listeners.removeFirstMatchingValue(listener);
    s_watch->removeChangeListener(listener);
    if (s_listeners.isEmpty())
        s_watch.reset();
}
