// The box's circle menu: the button at the box's left edge that opens it
// and the logo that button shows.
#pragma once

#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

class BoxComponent;
typedef struct _jpopupmenu t_jpopupmenu;

class PostCircularMenu {
public:
    /** Over the strip along the box's left edge that opens the menu. */
    static bool isPointOverButton(BoxComponent *box, const juce::MouseEvent &e);
    /** The same for a canvas point against the box's target bounds. */
    static bool isCanvasPointOverButton(juce::Rectangle<double> target, juce::Point<double> canvas);
    /** A filled circle with a triangle pointing right, darker when pressed or hovered. */
    static void paintLogoCircle(juce::Graphics &g, int position, int size, bool pressed, bool hovered);

    /** Shows the box's menu centred on the screen position and sends the
        chosen item's message; the chosen id, 0 for none. A chooser, when
        given, stands in for the modal popup. */
    static int show(t_object *box, t_object *view, juce::Point<double> position,
                    int (*chooser)(t_jpopupmenu *, juce::Point<double>) = nullptr);

    /** The inlet menu of the patcher's definition ("boxinletmenu" unless its
        "inletmenuname" names another), shown above the box; the two numbers
        are not read. */
    static int showInletMenu(t_object *box, t_object *view, int, int,
                             int (*chooser)(t_jpopupmenu *, juce::Point<double>) = nullptr);

private:
    struct Showing;
    /** The popup menu's hover hook while the circle menu shows. */
    static void itemCallback(void *data, const char *text, long id, long enabled, long ticked, long separator);
    static void makePopup(Showing &s);
    static void popupAction(Showing &s, int result, bool searchSubmenus);
};
