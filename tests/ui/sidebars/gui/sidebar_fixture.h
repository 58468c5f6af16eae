// The side-bar lists' tests: the toolkit's loop, the program's look and
// interface colours and the icons folder, set up once per program; and a
// view that takes a box's component.
#pragma once

#include "app/ui/zov_look_and_feel.h"
#include "graphics/draw/jgraphics_juce.h"
#include "patcher/record/jpatcher.h"
#include "support/interface_colours.h"
#include "support/x_errors.h"
#include "tests/graphics/colortools/popup_fixture.h"
#include "tests/ui/ui_services_fixture.h"
#include "zov/class.h"
#include "zov/jcolor.h"

#include <memory>

namespace zov_test {

// The program's look for the lists' rows, from the first test to the end.
class sidebar_look_environment : public ::testing::Environment {
public:
    sidebar_look_environment() { juce::LookAndFeel::setDefaultLookAndFeel(look.get()); }
    void TearDown() override
    {
        zov_system_font_clear();
        jgraphics_shutdown();
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        look.reset();
    }
    std::unique_ptr<ZovLookAndFeel> look = std::make_unique<ZovLookAndFeel>();
};

inline void sidebar_suite_init()
{
    static bool started = [] {
        colorpopup_copy_icons();
        ui_services_init();
        ignore_x_errors(); // a bare X server lacks atoms the toolkit asks for
        zov_patcher_init();
        jcolor_initclass();
        colorpopup_icons();
        load_shipped_interface_colours();
        ::testing::AddGlobalTestEnvironment(new sidebar_look_environment);
        return true;
    }();
    (void)started;
}

// A view that takes the box's component (and deletes it with itself).
struct component_view {
    t_object ob;
    juce::Component *component;
};

inline void component_view_setcontained(component_view *x, t_object *, juce::Component *c)
{
    x->component = c;
}

inline component_view *component_view_new()
{
    static t_class *c = [] {
        t_class *k = class_new("sidebartest_view", nullptr, nullptr, sizeof(component_view), nullptr, 0, 0);
        class_addmethod(k, fn_cast<method>(component_view_setcontained), "setcontainedcomponent", ATOM_PRIVATE, 0);
        return k;
    }();
    auto *v = static_cast<component_view *>(object_alloc(c));
    v->component = nullptr;
    return v;
}

// Lays a component's picture on white, as the side bar shows it.
inline juce::Image picture_on_white(juce::Component &c)
{
    juce::Image picture = c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f);
    juce::Image opaque(juce::Image::ARGB, picture.getWidth(), picture.getHeight(), true);
    juce::Graphics g(opaque);
    g.fillAll(juce::Colours::white);
    g.drawImageAt(picture, 0, 0);
    return opaque;
}

}
