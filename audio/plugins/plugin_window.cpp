// The editor window: opened, re-floated and closed by the wrapper; its close
// button tells the wrapper first.
#include "audio/plugins/plugin_window.h"

#include "zov/atom.h"
#include "zov/dispatch.h"
#include "zov/attr.h"
#include "zov/registration.h"
#include "zov/symbol.h"

// The application's record of the active window; a program without the
// window services keeps none.
extern "C" void jwind_checkactive(struct _jwind *x);
#pragma weak jwind_checkactive

namespace {

void forget_active(t_jpluginwrapper *x)
{
    // The symbol is weak: its address is null in a program that does not define it, and calling it
    // untested would crash.
    if (jwind_checkactive)
        jwind_checkactive(reinterpret_cast<struct _jwind *>(x));
}

// Hides and deletes the window (and with it the editor).
void destroy_window(t_jpluginwrapper *x)
{
    // Callers make sure x->window is not null. The closing flag goes up before the window is
    // hidden, because hiding can change the active window and activeWindowStatusChanged would then
    // register the owner again. The editor pointer is cleared first since deleting the window
    // deletes the editor.
    forget_active(x);
    x->window->closing = true;
    x->window->setVisible(false);
    x->editor = nullptr;
    delete x->window;
    x->window = nullptr;
}

void open_window(t_jpluginwrapper *x, juce::AudioPluginInstance &instance, long left, long top, long floating,
                 long tofront)
{
    // An editor that is still alive is returned again rather than a new one made, so the previous
    // window must be gone before this runs. Null means the plug-in has no editor of its own, and a
    // generic one takes its place.
    juce::AudioProcessorEditor *editor = instance.createEditorIfNeeded();
    if (!editor) {
        auto *generic = new juce::GenericAudioProcessorEditor(instance);
        generic->setResizeLimits(200, 300, 1000, 10000);
        editor = generic;
    }
    editor->setBroughtToFrontOnMouseClick(false);
    x->editor = editor;
    x->window = new PluginWindow(editor, &x->ob, instance.getName(), floating != 0);
    // Zero for both means that no place was given: the window stays where its constructor put it
    // and tofront is not looked at. With left 0 and top 40 it does move.
    if (left == 0 && top == 0)
        return;
    if (tofront)
        x->window->toFront(true);
    x->window->setTopLeftPosition(static_cast<int>(left), static_cast<int>(top));
}

} // namespace

PluginWindow::PluginWindow(juce::AudioProcessorEditor *editor, t_object *owner, const juce::String &title,
                           bool floating)
    : DocumentWindow(title, juce::Colour(173, 216, 230), minimiseButton | closeButton, true), floating(floating),
      owner(owner), constrainer(*this)
{
    // The base constructor cannot reach this class's getDesktopWindowStyleFlags. Switching the
    // title bar rebuilds the native window, and that is when the floating bit gets in.
    setUsingNativeTitleBar(true);
    setBounds(100, 100, 400, 300);
    setBroughtToFrontOnMouseClick(true);
    // The second argument fits the window to the editor, so the 400 x 300 above holds only until
    // here.
    setContentOwned(editor, true);
    setResizable(editor->isResizable(), true);
    setConstrainer(&constrainer);
    // X11 has no floating window level: a floating editor stays on top.
    if (floating)
        setAlwaysOnTop(true);
    setVisible(true);
}

PluginWindow::~PluginWindow()
{
    // The editor is deleted while the window is still whole. The constrainer is a member and dies
    // before the base class does, so the base must let go of its pointer first.
    clearContentComponent();
    setConstrainer(nullptr);
}

void PluginWindow::activeWindowStatusChanged()
{
    DocumentWindow::activeWindowStatusChanged();
    // Losing the active state changes nothing: the owner stays registered until another window
    // takes over or forget_active is called.
    if (!isActiveWindow() || closing)
        return;
    if (auto *app = static_cast<t_object *>(gensym("zov")->s_thing)) {
        object_attr_setobj(app, gensym("activewindow"), owner);
        object_attr_setobj(app, gensym("activenonfloatingwindow"), owner);
    }
}

int PluginWindow::getDesktopWindowStyleFlags() const
{
    return DocumentWindow::getDesktopWindowStyleFlags() | (floating ? k_pluginwindow_floating : 0);
}

void PluginWindow::closeButtonPressed()
{
    // The owner must drop its pointers while the window still exists. After the delete no member
    // may be touched, so it comes last.
    object_method(owner, gensym("notifyclose"));
    delete this;
}

juce::ComponentBoundsConstrainer *PluginWindow::DecoratorConstrainer::getWrappedConstrainer() const
{
    auto *editor = dynamic_cast<juce::AudioProcessorEditor *>(window.getContentComponent());
    return editor ? editor->getConstrainer() : nullptr;
}

juce::BorderSize<int> PluginWindow::DecoratorConstrainer::getAdditionalBorder() const
{
    // Both borders add up: a content border of 2 at the top and a native frame of 30 give 32. The
    // frame is left out while there is no peer or its size is not known.
    juce::BorderSize<int> border = window.getContentComponentBorder();
    if (auto *peer = window.getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            border = juce::BorderSize<int>(border.getTop() + frame->getTop(), border.getLeft() + frame->getLeft(),
                                           border.getBottom() + frame->getBottom(),
                                           border.getRight() + frame->getRight());
    return border;
}

void PluginWindow::DecoratorConstrainer::checkBounds(juce::Rectangle<int> &bounds,
                                                     const juce::Rectangle<int> &previous,
                                                     const juce::Rectangle<int> &limits, bool top, bool left,
                                                     bool bottom, bool right)
{
    juce::ComponentBoundsConstrainer *wrapped = getWrappedConstrainer();
    if (!wrapped) {
        ComponentBoundsConstrainer::checkBounds(bounds, previous, limits, top, left, bottom, right);
        return;
    }
    // The editor's limits apply to the editor alone, so the borders come off before the check and
    // go back on after it. With 10 on each side, 420 x 320 is checked as 400 x 300; if the editor
    // asks for 500 x 300, the window becomes 520 x 320.
    const juce::BorderSize<int> border = getAdditionalBorder();
    juce::Rectangle<int> inner = border.subtractedFrom(bounds);
    wrapped->checkBounds(inner, border.subtractedFrom(previous), limits, top, left, bottom, right);
    bounds = border.addedTo(inner);
}

long jpluginwrapper_openeditor(t_jpluginwrapper *x, long, long left, long top, long floating, long tofront)
{
    juce::AudioPluginInstance *instance = jpluginwrapper_instance(x);
    if (!instance)
        return 0;
    // An open window is only raised and moved; floating is ignored here, and
    // jpluginwrapper_floateditor changes it. Just the low 32 bits of the position count, so
    // 0x100000000 is taken as 0.
    if (x->window) {
        x->window->toFront(true);
        if (static_cast<int32_t>(left) != 0 || static_cast<int32_t>(top) != 0)
            x->window->setTopLeftPosition(static_cast<int>(left), static_cast<int>(top));
        return 0;
    }
    open_window(x, *instance, left, top, floating, tofront);
    return 0;
}

void jpluginwrapper_floateditor(t_jpluginwrapper *x, long floating)
{
    juce::AudioPluginInstance *instance = jpluginwrapper_instance(x);
    if (!instance || !x->window)
        return;
    // The floating state is fixed when a window is built, so changing it means a new window and a
    // new editor. The corner has to be read before the old window is deleted. No "windowclosing"
    // is sent.
    const juce::Point<int> corner = x->window->getPosition();
    destroy_window(x);
    open_window(x, *instance, corner.x, corner.y, floating, 0);
}

void jpluginwrapper_closeeditor(t_jpluginwrapper *x)
{
    JUCE_AUTORELEASEPOOL
    {
        if (!x->window)
            return;
        object_notify(x, gensym("windowclosing"), nullptr);
        destroy_window(x);
    }
}

void jpluginwrapper_close(t_jpluginwrapper *x, t_symbol *, long, t_atom *)
{
    jpluginwrapper_closeeditor(x);
}

void jpluginwrapper_notifyclose(t_jpluginwrapper *x)
{
    // The window is deleting itself at this point, so the pointers are only cleared; a delete here
    // would free it twice.
    object_notify(x, gensym("windowclosing"), nullptr);
    x->window = nullptr;
    x->editor = nullptr;
}

long jpluginwrapper_canclose(t_jpluginwrapper *)
{
    return 1;
}

void jpluginwrapper_getcomponent(t_jpluginwrapper *x, juce::Component **component)
{
    if (component)
        *component = x->window ? x->editor : nullptr;
}

t_zov_err jpluginwrapper_attr_getwindowrect(t_jpluginwrapper *x, t_object *, long *ac, t_atom **av)
{
    if (!ac || !av || atom_alloc_array(4, ac, av, nullptr) != ERR_NONE)
        return -1;
    double r[4] = {0, 0, 500, 200};
    if (x->window) {
        const juce::Rectangle<int> b = x->window->getBounds();
        r[0] = b.getX();
        r[1] = b.getY();
        // A window of 1 x 1 or less counts as not yet sized: at 40, 50 it answers 40 50 500 200.
        // One side above 1 is enough for the real size.
        if (b.getWidth() > 1 || b.getHeight() > 1) {
            r[2] = b.getWidth();
            r[3] = b.getHeight();
        }
    }
    for (int i = 0; i < 4; ++i)
        atom_setfloat(*av + i, r[i]);
    return ERR_NONE;
}

t_zov_err jpluginwrapper_attr_setwindowrect(t_jpluginwrapper *, t_object *, long ac, t_atom *)
{
    // Four or more atoms are accepted, but the window is not moved.
    return ac < 4 ? -1 : 0;
}
