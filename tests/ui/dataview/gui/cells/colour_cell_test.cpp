// The grid's colour cell: the value forms it reads, the swatch it paints,
// what its popup's changes and dropped colours send the client.
#include "tests/ui/dataview/gui/grid_view_fixture.h"
#include "ui/dataview/gui/cells/colour_cell.h"
#include "ui/dataview/gui/data_view_component.h"

#include "graphics/draw/jgraphics_juce.h"
#include "graphics/colortools/colorwell.h"
#include "patcher/styles/dynamiccolor.h"
#include "support/patcher_fixture.h"
#include "support/recording_view.h"
#include "patcher/styles/fill.h"
#include "ui/dragdrop/jdrag.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/registration.h"
#include "zov/jcolor.h"

namespace {

using strings = std::vector<std::string>;
using zov_test::client_log;
using zov_test::client_value_atoms;
using zov_test::grid_row;

// Makes one float atom per value, in order. The length of the result matters as much as its
// contents, since the cell picks the form of a value by its atom count.
std::vector<t_atom> floats(std::initializer_list<double> values)
{
    std::vector<t_atom> out;
    for (double v : values) {
        out.emplace_back();
        atom_setfloat(&out.back(), v);
    }
    return out;
}

// The 12-atom form of a theme colour.
std::vector<t_atom> dynamic_value(t_symbol *name, long on)
{
    // Atoms 0 to 3 hold the colour shown while the theme link is off, and atoms 6 to 9 the one
    // shown while it is on. They differ so that a test can tell which was read. The resize adds
    // eight atoms, and each of them is set below.
    std::vector<t_atom> out = floats({0.1, 0.2, 0.3, 1});
    out.resize(12);
    atom_setsym(&out[4], name);
    atom_setlong(&out[5], on);
    atom_setfloat(&out[6], 0.9);
    atom_setfloat(&out[7], 0.8);
    atom_setfloat(&out[8], 0.7);
    atom_setfloat(&out[9], 1);
    atom_setsym(&out[10], gensym("Shown Name"));
    atom_setlong(&out[11], -1);
    return out;
}

// Gives each test one live cell in the column "color" and the row "b", which is why the log lines
// read "color b". Tests change the value through client_value_atoms() and read back what the cell
// sent through client_log().
class colour_cell_test : public zov_test::grid_view_test {
protected:
    void SetUp() override
    {
        // The base fixture has to run first, because the grid that the column is added to comes
        // from it.
        grid_view_test::SetUp();
        column = jdataview_addcolumn(grid, gensym("color"), nullptr, 0);
        jcolumn_setrowcomponentmsg(column, gensym("getcellcomponent"));
        // A change by the user reaches the client as begin, value and end, and the log tests check
        // that order.
        jcolumn_setvaluemsg(column, gensym("setatoms"), gensym("beginchange"), gensym("endchange"));
        data = {{"b", 1}};
        add_rows(data);
        make_view();
        client->kind = 4;
        // Opaque red in the three-atom form is the starting value. Tests that set no value of
        // their own, such as the painting and drag ones, rely on it.
        client_value_atoms() = floats({1, 0, 0});
        auto *c = view->refreshComponentForSectionCell(section, 0,
                                                       static_cast<int>(jcolumn_getid(column)), false, nullptr);
        // The fixture owns the component from here on. A component of another type gives null, and
        // the assertion then keeps the test body from running.
        cell.reset(dynamic_cast<ColorCustomComponent *>(c));
        ASSERT_NE(cell, nullptr);
        cell->setSize(100, 20);
        // Anything logged while the cell was being built is dropped, so that tests can compare the
        // whole log.
        client_log(client).clear();
    }
    void TearDown() override
    {
        // The cell goes before the values it reads and before the base fixture takes down the view
        // that made it.
        cell.reset();
        // An atom holds only a bare pointer, so clearing the vector would leak a dictionary. Atoms
        // of other types give null here and are skipped.
        for (t_atom &a : client_value_atoms())
            if (t_dictionary *d = atom_gettype(&a) == ATOM_OBJECT ? static_cast<t_dictionary *>(atom_getobj(&a)) : nullptr)
                object_free(d);
        client_value_atoms().clear();
        grid_view_test::TearDown();
    }
    juce::Image painted()
    {
        // The image starts fully transparent, so a pixel with alpha 0 afterwards is one that the
        // cell did not paint.
        juce::Image image(juce::Image::ARGB, cell->getWidth(), cell->getHeight(), true);
        juce::Graphics g(image);
        cell->paint(g);
        return image;
    }

    t_jcolumn *column = nullptr;
    std::vector<grid_row> data;
    std::unique_ptr<ColorCustomComponent> cell;
};

// One cell goes through the cases in turn, so their order matters: the last case expects the mode
// and colour left by the one before it.
TEST_F(colour_cell_test, the_number_of_atoms_chooses_the_form_of_the_value)
{
    t_symbol *name = gensym("zovwindow_posttext");
    // Three or four atoms give mode 0, five give mode 1 and twelve give mode 2. With three atoms
    // the alpha becomes 1, so {0, 1, 0} is shown as {0, 1, 0, 1}.
    const struct {
        std::vector<t_atom> value;
        int mode;
        bool dynamicOn;
        t_jrgba shown;
    } cases[] = {
        {floats({0, 1, 0}), 0, false, {0, 1, 0, 1}},
        {floats({0, 0, 1, 0.5}), 0, false, {0, 0, 1, 0.5}},
        {floats({0, 0, 1, 0.5, 0}), 1, false, {0, 0, 1, 0.5}},
        {dynamic_value(name, 1), 2, true, {0.9, 0.8, 0.7, 1}},
        {dynamic_value(name, 0), 2, false, {0.1, 0.2, 0.3, 1}},
        // Any other length leaves the colour as it was.
        {floats({1, 1, 1, 1, 1, 1, 1}), 2, false, {0.1, 0.2, 0.3, 1}},
    };
    for (const auto &c : cases) {
        client_value_atoms() = c.value;
        cell->setState();
        const t_jrgba shown = cell->shownColour();
        EXPECT_EQ(cell->colourMode, c.mode) << c.value.size();
        EXPECT_EQ(cell->dynamicOn, c.dynamicOn) << c.value.size();
        EXPECT_EQ(juce_color_from_jrgba(&shown), juce_color_from_jrgba(&c.shown)) << c.value.size();
    }
    // The names come from the twelve-atom cases and must outlive the seven-atom value that
    // followed.
    EXPECT_EQ(cell->dynamicName, name);
    EXPECT_EQ(cell->dynamicHumanName, gensym("Shown Name"));
    // Reading a value must not send anything back to the client.
    EXPECT_TRUE(client_log(client).empty());
}

TEST_F(colour_cell_test, a_dictionary_value_is_a_fill_that_never_drags)
{
    t_fillspec gradient{};
    gradient.gradient = 1;
    gradient.color1 = {1, 0, 0, 1};
    gradient.color2 = {0, 0, 1, 1};
    gradient.color = {0, 1, 0, 1};
    // The dictionary is not freed here: once its atom is in the client's value, TearDown frees it.
    t_dictionary *d = dictionary_new();
    fillspec_setdictionary(&gradient, d);
    client_value_atoms().assign(1, t_atom{});
    atom_setobj(&client_value_atoms()[0], d);
    cell->setState();
    EXPECT_TRUE(cell->fillMode);
    EXPECT_EQ(cell->colourMode, 0);
    EXPECT_EQ(cell->fill.gradient, 1);
    // A drag in a drag container starts nothing for a fill.
    struct container : juce::Component, juce::DragAndDropContainer {} holder;
    holder.setSize(200, 40);
    holder.addAndMakeVisible(*cell);
    const auto now = juce::Time::getCurrentTime();
    // The pointer has gone from {5, 5} to {30, 10}, about 25 pixels, and the event is flagged as
    // dragged, so a missing drag is due to the fill and not to too small a movement.
    const juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), {30, 10}, juce::ModifierKeys(), 0, 0,
                             0, 0, 0, cell.get(), cell.get(), now, {5, 5}, now, 1, true); // dragged
    cell->mouseDrag(e);
    EXPECT_FALSE(cell->dragStarted);
    EXPECT_FALSE(holder.isDragAndDropActive());
    // The holder is a local that does not own the cell. Taking the cell out leaves it to the
    // fixture.
    holder.removeChildComponent(cell.get());
}

TEST_F(colour_cell_test, an_opaque_colour_fills_the_swatch_a_translucent_one_shows_it_over_black_and_white)
{
    juce::Image opaque = painted();
    // The cell is 100 by 20, so {50, 10} is its middle, while {1, 10} lies in the margin at the
    // left.
    EXPECT_EQ(opaque.getPixelAt(50, 10), juce::Colours::red);
    EXPECT_EQ(opaque.getPixelAt(1, 10).getAlpha(), 0); // outside the swatch

    client_value_atoms() = floats({1, 0, 0, 0.5});
    // No setState() call comes between the new value and this, so painting has to pick the value
    // up by itself.
    juce::Image split = painted();
    const juce::Colour dark = split.getPixelAt(50, 5), light = split.getPixelAt(50, 15);
    EXPECT_LT(dark.getPerceivedBrightness(), light.getPerceivedBrightness());
    // The upper half lies over black and the lower half over white. Half-transparent red gives a
    // dark red of about (128, 0, 0) above and a pink of about (255, 127, 127) below.
    EXPECT_EQ(dark, juce::Colours::black.overlaidWith(juce::Colours::red.withAlpha(0.5f)));
    EXPECT_EQ(light, juce::Colours::white.overlaidWith(juce::Colours::red.withAlpha(0.5f)));
}

TEST_F(colour_cell_test, a_theme_colour_chosen_sends_the_colour_its_name_and_on)
{
    t_symbol *name = gensym("zovwindow_posttext");
    cell->handleDynamicColorChangeNotification(name);
    ASSERT_EQ(client_log(client).size(), 3u);
    EXPECT_EQ(client_log(client)[0], "begin color b");
    // Six atoms are sent, not the twelve of the form that is read: the cell's own red with its
    // alpha filled in, then the name, then 1 for on.
    EXPECT_EQ(client_log(client)[1], "setatoms color b 6 1. 0. 0. 1. zovwindow_posttext 1");
    EXPECT_EQ(client_log(client)[2], "end color b");
    EXPECT_EQ(cell->dynamicHumanName, dynamiccolor_colorname_to_humanname(name));
    // The same name again sends nothing; no name or an empty one neither.
    client_log(client).clear();
    // The cell is put by hand in the state of a theme colour that is on, so that the name alone
    // decides whether there is a change.
    cell->dynamicOn = true;
    cell->colourMode = 2;
    cell->handleDynamicColorChangeNotification(cell->dynamicName);
    cell->handleDynamicColorChangeNotification(nullptr);
    cell->handleDynamicColorChangeNotification(gensym(""));
    EXPECT_TRUE(client_log(client).empty());
}

TEST_F(colour_cell_test, a_colour_from_the_popup_is_one_change_unless_the_well_holds_a_transaction)
{
    t_fillspec f{};
    f.color = {0, 0.5, 1, 1};
    // The second argument tells whether a transaction is already open. With false the cell adds
    // its own begin and end; with true it sends the value alone, as whoever opened the transaction
    // also closes it.
    cell->handleGradientColorChange(f, false);
    EXPECT_EQ(client_log(client), (strings{"begin color b", "setatoms color b 4 0. 0.5 1. 1.", "end color b"}));
    EXPECT_FALSE(cell->changeOpen);
    client_log(client).clear();
    cell->handleGradientColorChange(f, true);
    EXPECT_EQ(client_log(client), (strings{"setatoms color b 4 0. 0.5 1. 1."}));
    // The popup's hiding ends a change still open.
    cell->changeOpen = true;
    cell->popupOpen = true;
    client_log(client).clear();
    cell->endColorChange();
    EXPECT_EQ(client_log(client), (strings{"end color b"}));
    EXPECT_FALSE(cell->popupOpen);
}

TEST_F(colour_cell_test, a_dropped_colour_is_one_change_and_other_text_is_not_taken)
{
    // The last four arguments are the colour, opaque blue, which comes back as "0. 0. 1. 1." in
    // the log.
    const char *description = jdrag_color_tostring(gensym("color"), 0, gensym(""), 0, 0, 0, 1, 1);
    ASSERT_NE(description, nullptr);
    juce::DragAndDropTarget::SourceDetails details(juce::String::fromUTF8(description), nullptr, {5, 5});
    EXPECT_TRUE(cell->isInterestedInDragSource(details));
    cell->itemDragEnter(details);
    EXPECT_TRUE(cell->dragHover);
    cell->itemDropped(details);
    // No exit call follows a drop here, so the drop itself has to clear the hover mark.
    EXPECT_FALSE(cell->dragHover);
    EXPECT_EQ(client_log(client), (strings{"begin color b", "setatoms color b 4 0. 0. 1. 1.", "end color b"}));

    // Text that is no drag of ours is not taken.
    juce::DragAndDropTarget::SourceDetails other(juce::String("hello"), nullptr, {5, 5});
    EXPECT_FALSE(cell->isInterestedInDragSource(other));
}

TEST_F(colour_cell_test, a_dropped_colour_drag_without_a_colour_changes_nothing)
{
    // A colour-role item that has no colour to give.
    const char *description = jdrag_url_tostring("https://example.org/");
    // The description string leads back to the drag object. Changing the role on that object
    // therefore changes what the cell finds when it is handed the same string.
    t_object *item = jdrag_getobject(jdrag_fromstring(description), 0);
    ASSERT_NE(item, nullptr);
    object_attr_setsym(item, gensym("dragrole"), gensym("color"));
    juce::DragAndDropTarget::SourceDetails details(juce::String::fromUTF8(description), nullptr, {5, 5});
    // Interest depends on the role, so this drag is accepted, and the lack of a colour shows only
    // at the drop.
    ASSERT_TRUE(cell->isInterestedInDragSource(details));
    cell->itemDragEnter(details);
    cell->itemDropped(details);
    EXPECT_FALSE(cell->dragHover);
    // Not even a begin and end pair may be sent, as the client would take that for a change.
    EXPECT_EQ(client_log(client), strings{});
}

TEST_F(colour_cell_test, the_popup_does_not_open_again_just_after_it_hid)
{
    // A hide time of right now makes the next request to open come too soon, and it must leave no
    // popup and no click screen behind.
    cell->proxy->lastHide = juce::Time::getApproximateMillisecondCounter();
    cell->popUpColourSelector();
    EXPECT_FALSE(cell->popupOpen);
    EXPECT_EQ(view->getClickScreen(), nullptr);
}

TEST_F(colour_cell_test, a_click_on_the_screen_closes_the_popup)
{
    // The popup state as the cell leaves it when it opens one.
    view->addClickScreen(&cell->proxy->ob);
    view->setPopupCell(cell.get());
    cell->popupOpen = true;
    ASSERT_NE(view->getClickScreen(), nullptr);
    // The screen has to cover the whole view, or a click beside it would miss the closing.
    EXPECT_EQ(view->getClickScreen()->getBounds(), view->getLocalBounds());
    const auto now = juce::Time::getCurrentTime();
    juce::Component *screen = view->getClickScreen();
    screen->mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {5, 5}, juce::ModifierKeys(),
                                       0, 0, 0, 0, 0, screen, screen, now, {5, 5}, now, 1, false));
    // The view has let go of the screen by now, so the local pointer must not be used any more.
    EXPECT_EQ(view->getClickScreen(), nullptr);
    EXPECT_EQ(view->getPopupCell(), nullptr);
    // The view's closing tells a cell with an open popup.
    view->addClickScreen(&cell->proxy->ob);
    view->setPopupCell(cell.get());
    view->obscuring(nullptr, 1);
    EXPECT_EQ(view->getClickScreen(), nullptr);
    EXPECT_EQ(view->getPopupCell(), nullptr);
}

// A stand-in for the colour well and the popup, whose notices reach the relay.
t_object *notifier_new()
{
    // The class is made and registered on the first call only, and later calls just allocate from
    // it. The caller frees the object.
    static t_class *c = nullptr;
    if (!c) {
        c = class_new("zovtest_colournotifier", nullptr, nullptr, sizeof(t_object), nullptr, 0, 0);
        class_register(gensym("nobox"), c);
    }
    return static_cast<t_object *>(object_alloc(c));
}

TEST_F(colour_cell_test, the_relay_wraps_the_well_s_changes_in_its_transaction)
{
    t_object *well = notifier_new();
    // Attaching is what makes the relay hear the object's notices. The object is registered in the
    // same step, so it needs no name.
    object_attach_byptr_register(cell->proxy, well, gensym("nobox"));
    t_fillspec f{};
    f.color = {0, 0, 0, 1};
    object_notify(well, gensym("colorwell_begintransaction"), nullptr);
    object_notify(well, gensym("colorchange"), &f);
    // The struct is reused for the second colour. That works because the cell has dealt with the
    // first one before object_notify() returns.
    f.color = {1, 1, 1, 1};
    object_notify(well, gensym("colorchange"), &f);
    object_notify(well, gensym("colorwell_endtransaction"), nullptr);
    // Two colours inside one transaction share a single begin and end: four lines, where two
    // separate changes would give six.
    EXPECT_EQ(client_log(client), (strings{"begin color b", "setatoms color b 4 0. 0. 0. 1.",
                                           "setatoms color b 4 1. 1. 1. 1.", "end color b"}));
    EXPECT_FALSE(cell->changeOpen);
    EXPECT_EQ(cell->proxy->transaction, 0);
    // The relay is detached before the object is freed, so that it does not stay attached to a
    // dead object.
    object_detach_byptr(cell->proxy, well);
    object_free(well);
}

TEST_F(colour_cell_test, the_popup_hiding_or_going_closes_the_cycle)
{
    t_object *popup = notifier_new();
    object_attach_byptr_register(cell->proxy, popup, gensym("nobox"));
    view->addClickScreen(&cell->proxy->ob);
    cell->colourPopup = popup;
    cell->popupOpen = true;
    cell->changeOpen = true;
    // This one notice ends the open change, marks the popup closed, removes the click screen and
    // stamps the hide time that holds off reopening.
    object_notify(popup, gensym("popuphiding"), nullptr);
    EXPECT_EQ(client_log(client), (strings{"end color b"}));
    EXPECT_FALSE(cell->popupOpen);
    EXPECT_EQ(view->getClickScreen(), nullptr);
    EXPECT_GT(cell->proxy->lastHide, 0u);
    // Gone: the cell forgets it, and a click on a screen no longer frees anything.
    object_notify(popup, gensym("free"), nullptr);
    EXPECT_EQ(cell->colourPopup, nullptr);
    EXPECT_EQ(cell->proxy->popupGone, 1);
    view->addClickScreen(&cell->proxy->ob);
    object_method(&cell->proxy->ob, gensym("clickinscreen"));
    // With the popup gone the relay ignores the click and the screen stays, so the test removes it
    // itself below.
    EXPECT_NE(view->getClickScreen(), nullptr);
    view->deleteClickScreen();
    // The "free" notice was sent by hand and the object is still alive, so it has yet to be
    // detached and freed.
    object_detach_byptr(cell->proxy, popup);
    object_free(popup);
}

TEST_F(colour_cell_test, opening_the_popup_makes_a_hidden_colour_well_in_the_view_s_patcher)
{
    colorwell_initclass();
    zov_test::patcher_fixture patcher;
    zov_test::recording_patcherview *pv = zov_test::link_view(patcher.patcher());
    // The fixture's cell belongs to the old view, so it goes first. The grid is then detached from
    // that view before the new one is made and attached to the patcher's view.
    cell.reset();
    jdataview_patcherinvis(grid, nullptr);
    view = std::make_unique<DataViewComponent>(grid);
    jdataview_attachview(grid, view.get(), &pv->ob, nullptr);
    view->setSize(300, 200);
    client->kindflags = 0;
    // A new cell is needed, made by the view that is now tied to the patcher.
    auto *c = view->refreshComponentForSectionCell(section, 0, static_cast<int>(jcolumn_getid(column)), false, nullptr);
    cell.reset(dynamic_cast<ColorCustomComponent *>(c));
    ASSERT_NE(cell, nullptr);
    // The options symbol is passed on to the well as its colorattrname.
    cell->options = gensym("bgcolor");
    cell->popUpColourSelector();
    ASSERT_NE(cell->colourWell, nullptr);
    EXPECT_EQ(object_attr_getsym(cell->colourWell, gensym("colorattrname")), gensym("bgcolor"));
    EXPECT_EQ(object_attr_getlong(cell->colourWell, gensym("hidden")), 1);
    t_jrgba shown{};
    object_attr_getjrgba(cell->colourWell, gensym("color"), &shown);
    EXPECT_EQ(juce_color_from_jrgba(&shown), juce::Colours::red);
    EXPECT_TRUE(cell->popupOpen);
    EXPECT_EQ(view->getPopupCell(), cell.get());
    ASSERT_NE(view->getClickScreen(), nullptr);
    // A click on the grid closes it all and frees the well.
    object_method(&cell->proxy->ob, gensym("clickinscreen"));
    EXPECT_EQ(cell->colourWell, nullptr);
    EXPECT_EQ(view->getClickScreen(), nullptr);
    EXPECT_EQ(view->getPopupCell(), nullptr);
    // The order is the reverse of the setup: the cell, the grid's tie to the patcher view, the
    // grid's view, and the patcher view last.
    cell.reset();
    jdataview_patcherinvis(grid, &pv->ob);
    view.reset();
    zov_test::free_view(pv);
}

TEST_F(colour_cell_test, a_plain_colour_starts_a_drag_with_a_square_of_its_colour)
{
    struct container : juce::Component, juce::DragAndDropContainer {} holder;
    holder.setSize(200, 40);
    holder.addAndMakeVisible(*cell);
    const auto now = juce::Time::getCurrentTime();
    // The same movement as in the fill test, about 25 pixels from {5, 5}, so the two tests differ
    // only in the kind of value.
    const juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), {30, 10}, juce::ModifierKeys(), 0, 0,
                             0, 0, 0, cell.get(), cell.get(), now, {5, 5}, now, 1, true); // dragged
    // (The toolkit itself starts it only while a real button is down.)
    cell->mouseDrag(e);
    EXPECT_TRUE(cell->dragStarted);
    // The image is a square as high as the cell.
    EXPECT_EQ(cell->createColorBox().getBounds(), juce::Rectangle<int>(0, 0, 20, 20));
    EXPECT_EQ(cell->createColorBox().getPixelAt(10, 10), juce::Colours::red);
    holder.removeChildComponent(cell.get());
}

}
