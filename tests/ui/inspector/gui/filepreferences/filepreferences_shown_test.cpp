// The global file preferences window as shown: at its fixed rectangle,
// closed (its object hears "wclose") and shown again at the same place.
#include "support/interface_colours.h"
#include "support/temp_home.h"
#include "tests/graphics/draw/golden_compare.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "ui/inspector/gui/filepreferences/filepreferences.h"
#include "ui/patcherview/patcherview.h"
#include "ui/window/jwind.h"
#include "ui/window/zov_top_level_window.h"

#include "patcher/record/jpatcher.h"
#include "support/patcher_fixture.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The global file preferences window is opened, compared with a golden image, closed and opened
// again, while a small listener object records the notifications it hears. The preferences object
// outlives its window: closing frees the patcher and clears the pointer to it, and a second show
// builds a window from the same object. The listener's list is held by pointer, because the kernel
// allocates the object without running C++ constructors, so it must be set before the listener is
// attached.
struct listener {
    t_object ob;
    std::vector<std::string> *heard;
};

void *listener_notify(listener *x, t_symbol *, t_symbol *msg, void *, void *)
{
    x->heard->push_back(msg->s_name);
    return nullptr;
}

// The path runs from the patcher to its first view, the view's holder and the holder's component;
// a missing patcher, view or holder gives null, as after closing.
ZovTopLevelWindow *window_of(t_filepreferences *x)
{
    auto *view = x->patcher ? reinterpret_cast<t_patcherview *>(jpatcher_get_firstview(x->patcher)) : nullptr;
    return view && view->holder ? reinterpret_cast<t_jwind *>(view->holder)->component : nullptr;
}

TEST(filepreferences_shown, at_its_fixed_rectangle_closed_and_shown_again)
{
    // The temporary home comes first so that it is in place before the setup below and is removed
    // only after everything else here.
    zov_test::temp_home home;
    zov_test::editor_views_init();
    zov_test::load_shipped_interface_colours();
    filepreferences_initclass();
    t_class *c = class_new("fpshown_listener", nullptr, nullptr, sizeof(listener), nullptr, 0);
    class_addmethod(c, fn_cast<method>(listener_notify), "notify", ATOM_PRIVATE, 0);
    class_register(gensym("nobox"), c);
    auto *l = static_cast<listener *>(object_alloc(c));
    l->heard = new std::vector<std::string>;

    t_object *o = filepreferences_new(nullptr);
    auto *x = reinterpret_cast<t_filepreferences *>(o);
    // This registers the preferences object and attaches the listener in one step, before the
    // first show, so notifications from opening would be recorded too.
    object_attach_byptr_register(l, o, gensym("nobox"));
    filepreferences_doshow(o);
    zov_test::pump_for(300);
    ASSERT_NE(window_of(x), nullptr);
    EXPECT_EQ(window_of(x)->getContentScreenBounds(), juce::Rectangle<int>(200, 100, 585, 380));
    ASSERT_NE(x->viewer, nullptr);
    EXPECT_EQ(jdataview_getnumrows(reinterpret_cast<t_fpviewer *>(x->viewer)->dv), path_getprefsize(1));
    ZovTopLevelWindow *w = window_of(x);
    zov_test::expect_matches_golden(w->createComponentSnapshot(w->getLocalBounds(), true, 1.0f),
                                    zov_test::source_folder("tests/ui/inspector/gui/filepreferences/golden"),
                                    "filepreferences_global");

    object_free(x->patcher); // the user closes it
    EXPECT_EQ(x->patcher, nullptr);
    // Exactly one message is expected from the whole time since attaching, so neither showing nor
    // drawing may have notified the listener.
    EXPECT_EQ(*l->heard, std::vector<std::string>{"wclose"});
    filepreferences_doshow(o);
    zov_test::pump_for(200);
    ASSERT_NE(window_of(x), nullptr);
    EXPECT_EQ(window_of(x)->getContentScreenBounds(), juce::Rectangle<int>(200, 100, 585, 380));

    // The listener is detached while both objects exist, and its list is deleted only when no
    // further notification can reach it.
    object_detach_byptr(l, o);
    object_free(o);
    delete l->heard;
    object_free(l);
    zov_test::pump_low_priority_queue();
}

}
