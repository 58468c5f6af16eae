// The tour overlay: the dimming colour with a hole for each mask (whole
// pixels around its rectangle), presses in a hole handed to the mask in
// list order, and the slide in from the side the tour moved towards.
#include "ui/tours/tourholder.h"
#include "ui/toolbar/toolbar_control_component.h"
#include "tests/ui/ui_services_fixture.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/obex.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Shared by all masks, so the order of its entries is the order in which the masks were called.
std::vector<std::string> pressed;

// A stop view: its patcher and its patcher component.
struct fake_view {
    t_object ob;
    t_object *patcher;
    juce::Component *content;
};
// The component is handed back through the out pointer, not as the method's result.
void view_patchercomponent(fake_view *x, juce::Component **out) { *out = x->content; }

// A mask that logs the presses handed to it.
struct fake_mask {
    t_object ob;
    const char *name;
};
// Logs the point as the mask receives it, cut to whole numbers. A press at 30,30 is logged as
// "30,30" even by a mask whose corner is at 20,20, so the point is in the holder's coordinates,
// not the mask's.
void mask_toolbarmousedown(fake_mask *x, t_object *, t_pt *at, long)
{
    pressed.push_back(std::string(x->name) + " " + std::to_string(static_cast<int>(at->x)) + "," +
                      std::to_string(static_cast<int>(at->y)));
}

// Makes a class without constructor or free method and does not register it; instances come
// straight from object_alloc, and their fields are filled in by hand.
t_class *make_class(const char *name, long size)
{
    return class_new(name, nullptr, nullptr, size, nullptr, 0, 0);
}

// Builds a single left press without a drag. The component is passed as both receiver and origin,
// so x and y are relative to its own corner.
juce::MouseEvent press_at(juce::Component *c, float x, float y)
{
    const juce::Point<float> at{x, y};
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at,
                            juce::ModifierKeys::leftButtonModifier, 0, 0, 0, 0, 0, c, c, juce::Time(), at,
                            juce::Time(), 1, false);
}

// Builds the chain that the holder follows: a view names its patcher, the patcher carries the
// guide, and the guide lists the masks. The tests make the holder themselves, so it is gone before
// TearDown frees these objects.
class tourholder_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // JUCE has to run before the first fixture object exists, because the fixture has a
        // juce::Component as a member.
        zov_test::ui_services_init();
        tourguide_initclass();
        s_view = make_class("tourholdertestview", sizeof(fake_view));
        class_addattr(s_view, attr_offset_new("patcher", _sym_object, 0, nullptr, nullptr,
                                              offsetof(fake_view, patcher)));
        class_addmethod(s_view, fn_cast<method>(view_patchercomponent), "patchercomponent", ATOM_PRIVATE, 0);
        s_mask = make_class("tourholdertestmask", sizeof(fake_mask));
        class_addmethod(s_mask, fn_cast<method>(mask_toolbarmousedown), "toolbarmousedown", ATOM_PRIVATE, 0);
        s_patcher = make_class("tourholdertestpatcher", sizeof(t_object));
    }
    void SetUp() override
    {
        pressed.clear();
        t_atom none;
        // No such file exists, so the guide comes up with defaults and no stops, and each test
        // sets just the fields it needs.
        atom_setsym(&none, gensym("tourholder_nosuchfile.zovtour"));
        guide = static_cast<t_tourguide *>(object_new_typed(_sym_box, gensym("tourguide"), 1, &none));
        patcher = static_cast<t_object *>(object_alloc(s_patcher));
        // This entry is how getGuide() gets from the view's patcher to the guide. The fixture
        // still owns the guide and frees it before the patcher.
        object_obex_storeflags(patcher, gensym("__tourguide__"), &guide->ob, 1);
        view = static_cast<fake_view *>(object_alloc(s_view));
        view->patcher = patcher;
        view->content = &content;
        content.setSize(100, 60);
        for (const char *name : {"first", "second"}) {
            auto *m = static_cast<fake_mask *>(object_alloc(s_mask));
            m->name = name;
            masks.push_back(m);
        }
    }
    void TearDown() override
    {
        // The guide lists the masks by plain pointers while the fixture owns them, so both lists
        // are emptied before anything is freed.
        guide->masks->clear();
        guide->maskRects->clear();
        object_free(guide);
        for (fake_mask *m : masks)
            object_free(m);
        object_free(view);
        object_free(patcher);
    }
    // The two lists run in parallel, a rectangle and its mask at the same position, so both must
    // grow together. The index picks the mask; the order of the calls sets the list order.
    void add_mask(int index, t_rect r)
    {
        guide->maskRects->push_back(r);
        guide->masks->push_back(&masks[static_cast<size_t>(index)]->ob);
    }

    static inline t_class *s_view = nullptr, *s_mask = nullptr, *s_patcher = nullptr;
    t_tourguide *guide = nullptr;
    t_object *patcher = nullptr;
    fake_view *view = nullptr;
    juce::Component content;
    std::vector<fake_mask *> masks;
};

}

TEST_F(tourholder_test, finds_its_guide_and_centres_the_stop)
{
    TourHolderComponent holder(&view->ob);
    EXPECT_EQ(holder.getGuide(), guide);
    EXPECT_EQ(content.getParentComponent(), &holder);
    holder.setBounds(0, 0, 400, 300);
    // The stop keeps its 100 by 60 size: (400 - 100) / 2 gives 150 and (300 - 60) / 2 gives 120.
    EXPECT_EQ(content.getBounds(), juce::Rectangle<int>(150, 120, 100, 60));
}

TEST_F(tourholder_test, the_overlay_has_a_hole_of_whole_pixels_round_each_mask)
{
    guide->overlaycolor = {0, 0, 0.5, 1};
    // The edges round outwards: 10.5 + 20 is 30.5, so column 30 is still cut out, and 10.5 + 9.2
    // is 19.7, so row 19 is the last. The second mask ends at exactly 130, so column 130 stays
    // covered.
    add_mask(0, {10.5, 10.5, 20.0, 9.2});  // pixels 10..30 by 10..19
    add_mask(1, {100.0, 50.0, 30.0, 30.0}); // exactly 100..129 by 50..79
    TourHolderComponent holder(&view->ob);
    holder.removeChildComponent(&content);
    holder.setBounds(0, 0, 200, 120);
    // The image starts fully clear, so an alpha of 0 means that the holder painted nothing at that
    // pixel.
    juce::Image image(juce::Image::ARGB, 200, 120, true);
    {
        // The block ends the Graphics object before pixels are read, so that drawing still pending
        // in it reaches the image.
        juce::Graphics g(image);
        holder.paint(g);
    }
    // The points come in pairs on both sides of an edge, such as 9 and 10 or 30 and 31. Outside a
    // hole the full colour is expected, so a half-blended border would fail.
    const struct {
        int x, y;
        bool hole;
    } points[] = {
        {9, 15, false}, {10, 15, true}, {30, 15, true}, {31, 15, false}, {20, 9, false}, {20, 10, true},
        {20, 19, true}, {20, 20, false}, {99, 60, false}, {100, 60, true}, {129, 79, true}, {130, 79, false},
        {129, 80, false}, {0, 0, false}, {199, 119, false},
    };
    for (const auto &p : points) {
        const juce::Colour c = image.getPixelAt(p.x, p.y);
        if (p.hole)
            EXPECT_EQ(c.getAlpha(), 0) << p.x << "," << p.y;
        else
            EXPECT_EQ(c, juce::Colour::fromFloatRGBA(0, 0, 0.5f, 1)) << p.x << "," << p.y;
    }
}

TEST_F(tourholder_test, a_press_reaches_every_mask_under_it_in_list_order)
{
    // The second mask is listed first, so the log can tell list order from the order in which the
    // masks were made. Only the square from 20 to 50 lies in both.
    add_mask(1, {0, 0, 50, 50});
    add_mask(0, {20, 20, 50, 50});
    TourHolderComponent holder(&view->ob);
    holder.setBounds(0, 0, 200, 120);
    const struct {
        float x, y;
        std::vector<std::string> pressed;
    } cases[] = {
        {30, 30, {"second 30,30", "first 30,30"}},
        {10, 10, {"second 10,10"}},
        {60, 60, {"first 60,60"}},
        {50, 10, {}}, // the right edge is outside
        {150, 100, {}},
    };
    for (const auto &c : cases) {
        pressed.clear();
        holder.mouseDown(press_at(&holder, c.x, c.y));
        EXPECT_EQ(pressed, c.pressed) << c.x << "," << c.y;
    }
}

TEST_F(tourholder_test, slides_in_from_the_side_the_tour_moved_towards)
{
    // Direction -1, set by "next", starts as a strip one pixel wide at the right edge, 200 - 1 =
    // 199. Direction 2, set by a jump to a named stop, starts at the left edge. With 0 there is no
    // slide and the full size applies at once.
    const struct {
        long direction;
        juce::Rectangle<int> start;
    } cases[] = {{0, {0, 0, 200, 120}}, {-1, {199, 0, 1, 120}}, {2, {0, 0, 1, 120}}};
    for (const auto &c : cases) {
        guide->direction = c.direction;
        TourHolderComponent holder(&view->ob);
        // The bounds are set before the animation because they are the place where it has to end.
        holder.setBounds(0, 0, 200, 120);
        holder.animateVisible();
        EXPECT_TRUE(holder.isVisible()) << c.direction;
        EXPECT_EQ(holder.getBounds(), c.start) << c.direction;
        // Passing true moves the component to its final bounds at once, so the end can be checked
        // without waiting.
        juce::Desktop::getInstance().getAnimator().cancelAnimation(&holder, true);
        EXPECT_EQ(holder.getBounds(), juce::Rectangle<int>(0, 0, 200, 120)) << c.direction;
    }
}

TEST_F(tourholder_test, only_menus_and_controls_of_the_toolbar_take_a_press)
{
    juce::Component plain;
    ToolbarControlComponent control(nullptr, nullptr, nullptr);
    EXPECT_FALSE(TourHolderComponent::isToolbarControl(&plain));
    EXPECT_TRUE(TourHolderComponent::isToolbarControl(&control));
    // Null is a valid question with the answer false, so a caller need not check the component
    // first.
    EXPECT_FALSE(TourHolderComponent::isToolbarControl(nullptr));
}
