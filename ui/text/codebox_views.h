// The code box's messages that act on its views' editors.
#pragma once

#include "ui/text/codebox.h"
#include "zov/class.h"

#include <vector>

class CodeBoxComponent;

namespace zov_codebox {

struct view_entry {
    t_object *view;
    CodeBoxComponent *component;
};

// Every view's component, in the table's order; the first is the one the
// box-wide commands act on.
std::vector<view_entry> codebox_views(t_codebox *x);
CodeBoxComponent *codebox_first(t_codebox *x);
CodeBoxComponent *codebox_component(t_codebox *x, t_object *view);

// Adds the view methods, the view-following attribute setters included.
void codebox_addviewmethods(t_class *c);
// The text of the first view's editor replaces the code; nothing without views.
void codebox_takecode(t_codebox *x);

}

namespace zov_codebox {

// "locked" and "rect" of a view, text colour and font of the box.
void codebox_viewnotice(t_codebox *x, t_symbol *msg, void *sender, void *data);
// After "margin", "linenumberwidth", "insidebar" or "linenumbers" changed.
void codebox_viewsfollow(t_codebox *x, t_symbol *attr);
void codebox_refreshcolours(t_codebox *x);

}
