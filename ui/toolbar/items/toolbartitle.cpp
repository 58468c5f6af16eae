/*
 * Draws the active view's title in two weights and keeps it current. The object attaches to the
 * view's patcher when the component is created, and a changed title attribute then triggers a
 * repaint. No text is cached: each paint reads the title and the focus state from the active view
 * again.
 */
#include "ui/toolbar/items/toolbartitle.h"

#include "core/object/messages/dispatch.h"
#include "ui/toolbar/patcher_toolbar_item_component.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/systemfont.h"

namespace {

t_class *s_class = nullptr;

// Holds one attachment at most, detaching the old patcher before taking the new one; null only
// lets go.
void watch_patcher(t_toolbartitle *x, t_object *patcher)
{
    if (x->patcher)
        object_detach_byptr(x, x->patcher);
    x->patcher = patcher;
    if (patcher)
        object_attach_byptr_register(x, patcher, _sym_nobox);
}

void *toolbartitle_new(PatcherToolbarItemComponent *owner, t_jcontrol *control)
{
    auto *x = static_cast<t_toolbartitle *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->owner = owner;
    x->control = control;
    x->component = nullptr;
    x->patcher = nullptr;
    return x;
}

// The holder deletes the component before freeing the object.
void toolbartitle_free(t_toolbartitle *x)
{
    watch_patcher(x, nullptr);
}

// With no active view the component is still made, but no patcher is watched.
void toolbartitle_createcomponent(t_toolbartitle *x, juce::Component **out)
{
    x->component = new ToolbarTitleComponent(x->owner, &x->ob, x->control);
    t_object *view = x->owner ? x->owner->getActivePatcherview() : nullptr;
    watch_patcher(x, view ? patcherview_get_patcher(view) : nullptr);
    *out = x->component;
}

void toolbartitle_notify(t_toolbartitle *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    if (sender != x->patcher || !x->patcher)
        return;
    // The patcher is going away, so the pointer is cleared and a later watch_patcher won't detach
    // from it.
    if (msg == _sym_free) {
        x->patcher = nullptr;
        return;
    }
    t_symbol *attr = data ? static_cast<t_symbol *>(object_method(data, _sym_getname)) : nullptr;
    if (msg == _sym_attr_modified && attr == _sym_title && x->component)
        x->component->repaint();
}

}

// Works by swapping the word "Regular" in the system font's name: "Sans Regular" with "Bold"
// becomes "Sans Bold". A name without that word stays as it is, and both styles then look the
// same.
juce::Font ToolbarTitleComponent::face(const char *style)
{
    return juce::Font(juce::String::fromUTF8(systemfontsym()->s_name).replace("Regular", style), 16.0f, juce::Font::plain);
}

// "My Big Patch" has its last space at index 6, so the result is "My Big " with the space kept; a
// single word comes back whole.
juce::String ToolbarTitleComponent::head(const juce::String &title)
{
    const int space = title.lastIndexOfChar(' ');
    return space < 0 ? title : title.substring(0, space + 1);
}

void ToolbarTitleComponent::paint(juce::Graphics &g)
{
    t_object *view = item ? item->getActivePatcherview() : nullptr;
    if (!view)
        return;
    juce::Colour on, off;
    getEnabledColors(on, off);
    g.setColour(object_method(view, gensym("hasfocus")) ? on : off);
    t_symbol *name = object_attr_getsym(view, _sym_title);
    const juce::String title = juce::String::fromUTF8(name ? name->s_name : "");
    const juce::String bold = head(title);
    const juce::Font boldFace = face("Bold");
    g.setFont(boldFace);
    g.drawText(bold, 4, 0, getWidth() - 4, getHeight(), juce::Justification::centredLeft, true);
    // The light part starts where the bold text ends, plus the same margin of 4: bold text 60 wide
    // puts it at 64.
    const int x = juce::roundToInt(boldFace.getStringWidthFloat(bold)) + 4;
    // Skipped when 5 pixels or fewer remain, or when the bold part is already the whole title.
    if (x < getWidth() - 5 && bold.length() < title.length()) {
        g.setFont(face("Light"));
        g.drawText(title.substring(bold.length()), x, 0, getWidth() - x, getHeight(), juce::Justification::centredLeft,
                   true);
    }
}

extern "C" void toolbartitle_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("toolbartitle", fn_cast<method>(toolbartitle_new), fn_cast<method>(toolbartitle_free),
                           sizeof(t_toolbartitle), nullptr, ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(toolbartitle_createcomponent), "createcomponent", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(toolbartitle_notify), "notify", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_class = c;
}
