// "jpluginwrapper_editorview": a generic parameter editor in a viewport,
// which its holder places inside its own component.
#pragma once

#include "zov/object.h"

#include <juce_gui_basics/juce_gui_basics.h>

struct t_jpluginwrapper_editorview {
    t_object ob;
    juce::Viewport *viewport; // owned; owns the editor it shows
    char enablehscroll;
    char enablevscroll;
};

extern "C" {
// Registers the class in "nobox"; later calls do nothing.
void jpluginwrapper_editorview_initclass(void);
t_jpluginwrapper_editorview *jpluginwrapper_editorview_new(juce::Component *editor);
void jpluginwrapper_editorview_free(t_jpluginwrapper_editorview *x);
void jpluginwrapper_editorview_component(t_jpluginwrapper_editorview *x, juce::Component **component);
void jpluginwrapper_editorview_updateoffset(t_jpluginwrapper_editorview *x, double left, double top);
t_zov_err jpluginwrapper_editorview_attrsetenablehscroll(t_jpluginwrapper_editorview *x, t_object *attr, long ac,
                                                        t_atom *av);
t_zov_err jpluginwrapper_editorview_attrsetenablevscroll(t_jpluginwrapper_editorview *x, t_object *attr, long ac,
                                                        t_atom *av);
}
