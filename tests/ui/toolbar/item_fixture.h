// Toolbar items in a holder of a patcher frame's toolbar: a view as the items
// see one (zoom, owner, its own window and associated object) and an
// application object whose active window can change.
#pragma once

#include "tests/ui/ui_services_fixture.h"
#include "app/interface/jtoolbar.h"
#include "core/object/messages/dispatch.h"
#include "ui/toolbar/patcher_toolbar_item_component.h"
#include "ui/window/patcher_frame_component.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>

namespace zov_test {

// The view is a plain struct allocated by object_alloc, so no C++ constructor runs for its
// members. That is why the layouts are held by pointer and why the fixture fills in the fields it
// needs after allocation.
struct item_view {
    // The object header has to stay first, as the code passes the same address both as an
    // item_view and as a t_object.
    t_object ob;
    char toolbarvisible;
    t_symbol *toolbarid;
    double zoomfactor;
    t_object *owner;
    juce::Component *patcher;
    t_symbol *title;
    // Published as the attribute "patcher". The field named patcher above is the JUCE component
    // instead, handed out by the "patchercomponent" method.
    t_object *viewpatcher;
    long focused;
    char presentation;
    t_symbol *layoutname;
    // Borrowed from the test, which keeps the vector alive while the view may be asked. Null
    // counts as an empty list.
    std::vector<t_symbol *> *layouts;
};

struct item_app {
    t_object ob;
    t_object *activewindow;
};

// Bound to both "getwind" and "getassoc", which makes the view its own window and its own
// associated object.
inline void *item_view_self(item_view *x) { return x; }
inline void item_view_patchercomponent(item_view *x, juce::Component **out) { *out = x->patcher; }
inline long item_view_hasfocus(item_view *x) { return x->focused; }
// Messages without arguments the views received, in order.
inline std::vector<std::string> &view_messages()
{
    // One log serves the whole process. The fixture does not clear it between tests, so a test
    // that compares its content has to empty it first.
    static std::vector<std::string> heard;
    return heard;
}
inline void item_view_traceenable(item_view *) { view_messages().push_back("traceenable"); }
inline void item_view_illustration(item_view *) { view_messages().push_back("illustration"); }

// The caller frees the names.
inline void item_view_getlayoutlist(item_view *x, long *count, t_symbol ***names)
{
    *count = x->layouts ? static_cast<long>(x->layouts->size()) : 0;
    *names = nullptr;
    // With no layouts the caller gets a count of 0 and a null array, so there is nothing to free.
    // Leaving here also keeps the copy below from reaching through a null vector.
    if (!*count)
        return;
    *names = static_cast<t_symbol **>(sysmem_newptr(*count * static_cast<long>(sizeof(t_symbol *))));
    // Just the symbol pointers are copied. Three layouts take 24 bytes where pointers have 8, and
    // the caller may free the array without touching the view's own list.
    std::copy(x->layouts->begin(), x->layouts->end(), *names);
}

inline t_class *item_view_class()
{
    // The class is built on the first call and kept, so its name is registered once however many
    // views the tests allocate.
    static t_class *c = [] {
        t_class *k = class_new("toolbaritemtestview", nullptr, nullptr, sizeof(item_view), nullptr, 0, 0);
        class_addattr(k, attr_offset_new("toolbarvisible", gensym("char"), 0, nullptr, nullptr,
                                         offsetof(item_view, toolbarvisible)));
        class_addattr(k, attr_offset_new("toolbarid", _sym_symbol, 0, nullptr, nullptr,
                                         offsetof(item_view, toolbarid)));
        class_addattr(k, attr_offset_new("zoomfactor", _sym_float64, 0, nullptr, nullptr,
                                         offsetof(item_view, zoomfactor)));
        class_addattr(k, attr_offset_new("owner", _sym_object, 0, nullptr, nullptr, offsetof(item_view, owner)));
        class_addattr(k, attr_offset_new("title", _sym_symbol, 0, nullptr, nullptr, offsetof(item_view, title)));
        class_addattr(k, attr_offset_new("patcher", _sym_object, 0, nullptr, nullptr,
                                         offsetof(item_view, viewpatcher)));
        class_addmethod(k, fn_cast<method>(item_view_hasfocus), "hasfocus", ATOM_PRIVATE, 0);
        class_addattr(k, attr_offset_new("presentation", gensym("char"), 0, nullptr, nullptr,
                                         offsetof(item_view, presentation)));
        class_addattr(k, attr_offset_new("layoutname", _sym_symbol, 0, nullptr, nullptr,
                                         offsetof(item_view, layoutname)));
        class_addmethod(k, fn_cast<method>(item_view_getlayoutlist), "getlayoutlist", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(item_view_traceenable), "traceenable", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(item_view_illustration), "illustration", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(item_view_self), "getwind", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(item_view_self), "getassoc", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(item_view_patchercomponent), "patchercomponent", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    return c;
}

// The application object the items hear "activewindow" from.
inline item_app *item_application()
{
    // Made once and never freed here, so the same application object, with whatever active window
    // it was last given, carries over from one test to the next.
    static item_app *app = [] {
        t_class *k = class_new("toolbaritemtestapp", nullptr, nullptr, sizeof(item_app), nullptr, 0, 0);
        class_addattr(k, attr_offset_new("activewindow", _sym_object, 0, nullptr, nullptr,
                                         offsetof(item_app, activewindow)));
        class_register(_sym_nobox, k);
        auto *x = static_cast<item_app *>(object_alloc(k));
        object_register(_sym_nobox, gensym("toolbaritemtestapp"), x);
        // Binding the object to the symbol "zov" lets code that reaches the application through
        // that symbol's s_thing find this one.
        gensym("zov")->s_thing = &x->ob;
        return x;
    }();
    return app;
}

// The control is defined before the item, because jtoolbaritem_new is given nothing but the id and
// needs a control known by that name. The caller owns the item; hold() keeps it for TearDown to
// free.
inline t_jtoolbaritem *control_item(const char *id, const char *classname, long length = 120)
{
    jcontrol_new(gensym(id), gensym(id), gensym(classname), gensym("update"), gensym("owner"), length, 0, 0, 1,
                 length, gensym(""), nullptr, 0, gensym(""), nullptr);
    return jtoolbaritem_new(gensym(id));
}

class toolbar_item_fixture : public ::testing::Test {
protected:
    // A derived fixture with its own SetUpTestSuite hides this static method, so it has to call
    // this one itself before it registers its classes.
    static void SetUpTestSuite()
    {
        ui_services_init();
        item_application();
    }
    void SetUp() override
    {
        view = static_cast<item_view *>(object_alloc(item_view_class()));
        // The view's fields are filled before the frame is built on it, so the frame can read them
        // from its constructor onwards.
        view->toolbarid = gensym("patchereditor");
        view->zoomfactor = 1.0;
        view->patcher = &patcher;
        frame = std::make_unique<PatcherFrameComponent>(&view->ob);
        frame->setBounds(0, 0, 640, 400);
    }
    void TearDown() override
    {
        // Teardown runs against the order of construction. Holders go first since they were built
        // on the items and the frame's toolbar, then the items, then the frame, and last the view
        // that the frame was given.
        holders.clear();
        for (t_jtoolbaritem *item : items)
            jtoolbaritem_free(item);
        items.clear();
        frame.reset();
        object_free(view);
    }
    // A holder on the frame's top toolbar for a control of the class.
    PatcherToolbarItemComponent &hold(const char *id, const char *classname, long length = 120)
    {
        // The item is stored first because the holder below is built from items.back().
        items.push_back(control_item(id, classname, length));
        holders.push_back(std::make_unique<PatcherToolbarItemComponent>(
            frame->getToolbar(PatcherToolbarComponent::top), 1, items.back()));
        holders.back()->setBounds(0, 0, static_cast<int>(length), 34);
        return *holders.back();
    }
    template <class T> T *component_of(PatcherToolbarItemComponent &holder)
    {
        // Gives null when the holder has no control component or one of another type, so tests
        // check the result before using it.
        return dynamic_cast<T *>(holder.getControlComponent());
    }

    juce::Component patcher;
    item_view *view = nullptr;
    std::unique_ptr<PatcherFrameComponent> frame;
    std::vector<t_jtoolbaritem *> items;
    // The holders live behind pointers, so a reference returned by hold() stays good when a later
    // call makes the vector grow.
    std::vector<std::unique_ptr<PatcherToolbarItemComponent>> holders;
};

}
