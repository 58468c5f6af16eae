#include "app/dialogs/gui/alert_window.h"

#include "app/toolkit/toolkit.h"
#include "zov/sysmem.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>

namespace {

void (*s_onshow)(juce::AlertWindow &) = nullptr;

// Escape ends the alert as closing does, buttons or not; the caller decides
// which button that stands for.
class zov_alert_window : public juce::AlertWindow {
public:
    using juce::AlertWindow::AlertWindow;
    bool keyPressed(const juce::KeyPress &key) override
    {
        if (key == juce::KeyPress::escapeKey) {
            exitModalState(0);
            return true;
        }
        return juce::AlertWindow::keyPressed(key);
    }
};

// The alert window's buttons are its children, in the order they were added.
juce::TextButton *last_button(juce::AlertWindow &w)
{
    juce::TextButton *last = nullptr;
    for (juce::Component *child : w.getChildren())
        if (auto *b = dynamic_cast<juce::TextButton *>(child))
            last = b;
    return last;
}

// Return presses the first button even when there are several: the alert
// window takes Return by itself only with one.
void add_buttons(juce::AlertWindow &w, const char *const *labels, const bool *enabled, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!labels[i])
            continue;
        w.addButton(juce::String::fromUTF8(labels[i]), i + 1,
                    i == 0 ? juce::KeyPress(juce::KeyPress::returnKey) : juce::KeyPress());
        if (juce::TextButton *b = last_button(w))
            b->setEnabled(enabled[i]);
    }
}

// Over the window of the view when there is one, as a sheet would be; a
// handle no window of ours has any more shows the alert on its own.
int run(juce::AlertWindow &w, void *view)
{
    if (juce::Component *owner = alert_window_owner(view))
        w.centreAroundComponent(owner, w.getWidth(), w.getHeight());
    w.setAlwaysOnTop(true);
    w.enterModalState(true);
    // Showing gives the focus to the first button; a name is typed into the
    // field. Only a shown component can take it.
    if (juce::TextEditor *e = w.getTextEditor("text"))
        e->grabKeyboardFocus();
    if (s_onshow)
        s_onshow(w);
    return w.runModalLoop();
}

}

juce::Component *alert_window_owner(void *view)
{
    if (!view)
        return nullptr;
    for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
        if (juce::ComponentPeer *peer = juce::ComponentPeer::getPeer(i); peer->getNativeHandle() == view)
            return &peer->getComponent();
    return nullptr;
}

void alert_window_setonshow(void (*fn)(juce::AlertWindow &window))
{
    s_onshow = fn;
}

int alert_window_show(const alert_request &r)
{
    if (!patcherview_jucerunning())
        return kAlertNotShown;
    zov_alert_window w(juce::String::fromUTF8(r.message), juce::String::fromUTF8(r.explanation),
                        juce::MessageBoxIconType::NoIcon);
    add_buttons(w, r.labels, r.enabled, 3);
    // 0 is Escape or closing.
    return run(w, r.view) - 1;
}

text_answer alert_window_showtext(const text_request &r)
{
    text_answer answer;
    if (!patcherview_jucerunning())
        return answer;
    zov_alert_window w(juce::String::fromUTF8(r.title), r.field ? juce::String() : juce::String::fromUTF8(r.text),
                        juce::MessageBoxIconType::NoIcon);
    if (r.field) {
        w.addTextEditor("text", juce::String::fromUTF8(r.text), {}, r.password);
        if (juce::TextEditor *e = w.getTextEditor("text")) {
            e->setSize(200, 24);
            // Typing replaces the text.
            e->selectAll();
        }
    }
    juce::ToggleButton check(r.checklabel ? juce::String::fromUTF8(r.checklabel) : juce::String("Do not show again"));
    if (r.checkbox) {
        check.setToggleState(r.checked, juce::dontSendNotification);
        check.setSize(260, 24);
        w.addCustomComponent(&check);
    }
    const char *labels[3] = {r.yes, r.no, r.cancel};
    const bool enabled[3] = {true, true, true};
    add_buttons(w, labels, enabled, 3);
    const int result = run(w, nullptr);
    answer.button = result - 1;
    answer.checked = check.getToggleState();
    if (answer.button == 0 && r.field) {
        const juce::String text = w.getTextEditorContents("text");
        const size_t size = text.getNumBytesAsUTF8();
        answer.text = static_cast<char *>(sysmem_newptr(static_cast<long>(size + 1)));
        if (answer.text)
            std::memcpy(answer.text, text.toRawUTF8(), size + 1);
    }
    if (r.checkbox)
        w.removeCustomComponent(0);
    return answer;
}

namespace {

// The program shows its alerts here once the toolkit library is in.
const bool s_installed = (alerts_setpresenters(alert_window_show, alert_window_showtext), true);

}
