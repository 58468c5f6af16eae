// The "refbar" box: the reference side bar's sectioned list of what a class
// documents (inlets, outlets, arguments, messages, attributes, examples,
// related items ...), filtered by text.
#pragma once

#include "ui/sidebars/gui/refbar_sections.h"

#include "zov/jbox.h"

class refbarComponent;

struct t_refbar {
    t_jbox box;
    char contains[reflist::filterLength + 1];
    char startswith[reflist::filterLength + 1];
    t_symbol *selectedname;
    t_symbol *fontname;
    double scrollpos;
    t_symbol *objectname;
    t_symbol *classnamespace;
    reflist::Sections *sections; // owned
    t_atom selecteditem[2];       // (section key, entry name)
    refbarComponent *component;   // the view's; null while not shown
};

extern "C" {

/** Registers the box class once ("refbar" in "box") and the entry class. */
ZOV_API void refbar_initclass(void);

}
