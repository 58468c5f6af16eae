// The editor view over a viewport that owns its editor.
#include "audio/plugins/plugin_editorview.h"

#include "core/object/messages/dispatch.h"

#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/symbol.h"

#include <cstddef>

// Wraps a JUCE component in an object whose viewport owns it, so freeing the object deletes both.
// The scroll-bar attributes store their flag and then push both flags to the viewport together. A
// host fetches the viewport through "patchercomponent" and scrolls by moving the viewed component
// with "updateoffset". The class must be registered before the first view is made.
t_class *s_jpluginwrapper_editorview_class = nullptr;

namespace {

// The toolkit takes its first argument as the vertical bar, its second as
// the horizontal one: the arguments go in the attributes' order all the same.
void show_bars(t_jpluginwrapper_editorview *x)
{
    // The last two arguments refuse scrolling in a direction whose bar is hidden.
    if (x->viewport)
        x->viewport->setScrollBarsShown(x->enablehscroll != 0, x->enablevscroll != 0, false, false);
}

} // namespace

t_jpluginwrapper_editorview *jpluginwrapper_editorview_new(juce::Component *editor)
{
    auto *x = static_cast<t_jpluginwrapper_editorview *>(object_alloc(s_jpluginwrapper_editorview_class));
    if (!x)
        return nullptr;
    x->enablehscroll = 0;
    x->enablevscroll = 0;
    x->viewport = new juce::Viewport(juce::String());
    // true hands the editor to the viewport, which deletes it; the caller must not.
    x->viewport->setViewedComponent(editor, true);
    return x;
}

void jpluginwrapper_editorview_free(t_jpluginwrapper_editorview *x)
{
    // A null viewport means it is already gone, so a repeated call does nothing.
    if (!x->viewport)
        return;
    if (auto *parent = x->viewport->getParentComponent())
        parent->removeChildComponent(x->viewport);
    // Deletes the viewed editor along with the viewport.
    delete x->viewport;
    x->viewport = nullptr;
}

void jpluginwrapper_editorview_component(t_jpluginwrapper_editorview *x, juce::Component **component)
{
    // The pointer is lent: the view keeps ownership, and the pointer is dead once the view is
    // freed. If either argument is null, nothing is written.
    if (x && component)
        *component = x->viewport;
}

void jpluginwrapper_editorview_updateoffset(t_jpluginwrapper_editorview *x, double left, double top)
{
    if (!x->viewport)
        return;
    // Moving the component up or left scrolls forward: a top of -40 shows the content from 40
    // pixels down. The casts cut toward zero, so -3.9 becomes -3.
    if (auto *viewed = x->viewport->getViewedComponent())
        viewed->setTopLeftPosition(static_cast<int>(left), static_cast<int>(top));
}

t_zov_err jpluginwrapper_editorview_attrsetenablehscroll(t_jpluginwrapper_editorview *x, t_object *, long ac,
                                                        t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_NONE;
    // Any nonzero value is stored as 1, so 256 means on instead of being cut to 0 in a char.
    x->enablehscroll = atom_getlong(av) != 0 ? 1 : 0;
    show_bars(x);
    return ERR_NONE;
}

t_zov_err jpluginwrapper_editorview_attrsetenablevscroll(t_jpluginwrapper_editorview *x, t_object *, long ac,
                                                        t_atom *av)
{
    // An empty list leaves the flag and the bars as they were and is no error.
    if (ac < 1 || !av)
        return ERR_NONE;
    x->enablevscroll = atom_getlong(av) != 0 ? 1 : 0;
    show_bars(x);
    return ERR_NONE;
}

void jpluginwrapper_editorview_initclass(void)
{
    if (s_jpluginwrapper_editorview_class)
        return;
    t_class *c = class_new("jpluginwrapper_editorview", fn_cast<method>(jpluginwrapper_editorview_new),
                           fn_cast<method>(jpluginwrapper_editorview_free), sizeof(t_jpluginwrapper_editorview),
                           nullptr, ATOM_PRIVATE, 0);
    // The custom setters take the place of a plain store at the offset, which would change the
    // flag without telling the viewport. Reads need no getter and use the offset.
    class_addattr(c, attr_offset_new("enablehscroll", gensym("char"), 0, nullptr,
                                     fn_cast<method>(jpluginwrapper_editorview_attrsetenablehscroll),
                                     offsetof(t_jpluginwrapper_editorview, enablehscroll)));
    class_addattr(c, attr_offset_new("enablevscroll", gensym("char"), 0, nullptr,
                                     fn_cast<method>(jpluginwrapper_editorview_attrsetenablevscroll),
                                     offsetof(t_jpluginwrapper_editorview, enablevscroll)));
    class_addmethod(c, fn_cast<method>(jpluginwrapper_editorview_component), "patchercomponent", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpluginwrapper_editorview_updateoffset), "updateoffset", ATOM_PRIVATE, 0);
    class_register(gensym("nobox"), c);
    s_jpluginwrapper_editorview_class = c;
}
