/*
 * Builds small JUCE drawings, lets a DrawableRemapper recolour them and compares the colours of
 * the copy with the expected ones. The tests set colour pairs or a single colour on the remapper,
 * call createRemappedCopy(), and read the copy back as a flat list of colours. The source drawing
 * is read again in some tests, since remapping must change the copy alone. The remapper is given a
 * raw pointer, so each test keeps its source alive for as long as the remapper uses it.
 */
#include "tests/graphics/draw/draw_fixture.h"

#include "graphics/draw/drawable_remapper.h"

#include <functional>

namespace {

class remapper_test : public zov_test::draw_test {};

// nearly_black differs from black in its alpha alone (0xfc against 0xff), which shows that a match
// compares the whole ARGB value and not just the RGB part.
constexpr juce::uint32 black = 0xff000000, white = 0xffffffff, red = 0xffff0000, blue = 0xff0000ff,
                       green = 0xff00ff00, clear = 0x00000000, nearly_black = 0xfc000000;

// A drawing of one path per fill colour, the last inside a nested group, so
// that the walk is seen to reach groups.
std::unique_ptr<juce::DrawableComposite> drawing(std::initializer_list<juce::uint32> fills)
{
    // The composites own their children and delete them when destroyed, so the raw new below needs
    // no matching delete once a child has been added.
    auto root = std::make_unique<juce::DrawableComposite>();
    auto *group = new juce::DrawableComposite();
    int i = 0;
    const int n = static_cast<int>(fills.size());
    for (juce::uint32 argb : fills) {
        auto *path = new juce::DrawablePath();
        juce::Path p;
        p.addRectangle(0, 0, 10, 10);
        path->setPath(p);
        path->setFill(juce::Colour(argb));
        path->setStrokeFill(juce::Colour(argb));
        // A single fill stays at the root, because n > 1 fails, and the group is then empty. With
        // five fills the fifth goes into the group.
        if (++i == n && n > 1)
            group->addAndMakeVisible(path);
        else
            root->addAndMakeVisible(path);
    }
    // The group is added after the direct paths, so walking the tree gives the colours back in the
    // order of the list passed in.
    root->addAndMakeVisible(group);
    return root;
}

// Fill colours of the drawing's paths in walk order.
void fills_of(const juce::Component &c, std::vector<juce::uint32> &out, bool strokes = false)
{
    // Depth first, in child order. Whatever is not a shape is taken as a container and walked in
    // turn, so an empty group adds nothing.
    for (auto *child : c.getChildren()) {
        if (auto *shape = dynamic_cast<juce::DrawableShape *>(child))
            out.push_back((strokes ? shape->getStrokeFill() : shape->getFill()).colour.getARGB());
        else
            fills_of(*child, out, strokes);
    }
}

TEST_F(remapper_test, solid_fills_and_strokes_follow_the_map_or_the_single_colour)
{
    struct row {
        const char *what;
        std::function<void(DrawableRemapper &)> setup;
        std::vector<juce::uint32> expected; // for black, nearly black, white, clear, red (nested)
    };
    // Each row runs on a fresh drawing and remapper, so no mapping carries over from one row to
    // the next.
    const row rows[] = {
        {"nothing mapped", [](DrawableRemapper &) {}, {black, nearly_black, white, clear, red}},
        {"exact match only",
         [](DrawableRemapper &r) { r.setMapColor(juce::Colour(black), juce::Colour(red)); },
         {red, nearly_black, white, clear, red}},
        {"the later mapping of a colour wins",
         [](DrawableRemapper &r) {
             // The nested red ends up blue. The second call replaces the target of red; it does
             // not add a step from green.
             r.setMapColor(juce::Colour(red), juce::Colour(green));
             r.setMapColor(juce::Colour(red), juce::Colour(blue));
         },
         {black, nearly_black, white, clear, blue}},
        {"a transparent source can be mapped",
         [](DrawableRemapper &r) { r.setMapColor(juce::Colour(clear), juce::Colour(green)); },
         {black, nearly_black, white, green, red}},
        {"single colour beats the map and keeps transparent fills",
         [](DrawableRemapper &r) {
             // White comes out blue and not red, so the single colour wins although the map has an
             // entry for white. The fully transparent fill stays as it was.
             r.setMapColor(juce::Colour(white), juce::Colour(red));
             r.setSingleMapColor(juce::Colour(blue));
         },
         {blue, blue, blue, clear, blue}},
        {"clear empties the map but keeps single colour",
         [](DrawableRemapper &r) {
             r.setSingleMapColor(juce::Colour(green));
             // Without the clear() below, this entry would be the one that could touch the
             // transparent fill. The row expects that fill unchanged, while the others turn green.
             r.setMapColor(juce::Colour(clear), juce::Colour(red));
             r.clear();
         },
         {green, green, green, clear, green}},
        {"cleared map",
         [](DrawableRemapper &r) {
             r.setMapColor(juce::Colour(black), juce::Colour(red));
             r.clear();
         },
         {black, nearly_black, white, clear, red}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        auto source = drawing({black, nearly_black, white, clear, red});
        DrawableRemapper remapper(source.get());
        r.setup(remapper);
        std::unique_ptr<juce::Drawable> copy = remapper.createRemappedCopy();
        ASSERT_NE(copy, nullptr);
        std::vector<juce::uint32> fills, strokes, original;
        fills_of(*copy, fills);
        // Fills and strokes start with the same colours in drawing(), so one expected list serves
        // for both.
        fills_of(*copy, strokes, true);
        fills_of(*source, original);
        EXPECT_EQ(fills, r.expected);
        EXPECT_EQ(strokes, r.expected);
        // The source must still have its first colours after the copy was made.
        EXPECT_EQ(original, (std::vector<juce::uint32>{black, nearly_black, white, clear, red}));
    }
}

TEST_F(remapper_test, a_lasting_remapper_takes_each_new_target_between_copies)
{
    auto source = drawing({black, white});
    DrawableRemapper remapper(source.get());
    const auto copy_fills = [&] {
        std::vector<juce::uint32> fills;
        // The temporary copy lives until the end of this statement, long enough for fills_of to
        // read it; the colours are then held by value.
        fills_of(*remapper.createRemappedCopy(), fills);
        return fills;
    };
    remapper.setMapColor(juce::Colour(black), juce::Colour(red));
    EXPECT_EQ(copy_fills(), (std::vector<juce::uint32>{red, white}));
    // Black is mapped again without a clear(). The copy shows green, since each copy starts from
    // the black of the source and not from the red of the copy before.
    remapper.setMapColor(juce::Colour(black), juce::Colour(green));
    EXPECT_EQ(copy_fills(), (std::vector<juce::uint32>{green, white}));
    remapper.clear();
    // After clear() both colours get new targets, and neither the red nor the green set earlier
    // for black shows up.
    remapper.setMapColor(juce::Colour(black), juce::Colour(blue));
    remapper.setMapColor(juce::Colour(white), juce::Colour(red));
    EXPECT_EQ(copy_fills(), (std::vector<juce::uint32>{blue, red}));
}

TEST_F(remapper_test, gradients_follow_the_map_only)
{
    // Three stops: black at 0, nearly black at 0.5 and white at 1. Only the first one matches the
    // mapping made below.
    juce::ColourGradient gradient(juce::Colour(black), 0, 0, juce::Colour(white), 10, 0, false);
    gradient.addColour(0.5, juce::Colour(nearly_black));
    struct row {
        const char *what;
        bool single;
        std::vector<juce::uint32> stops;
    };
    const row rows[] = {
        {"mapped stops change, positions stay", false, {blue, nearly_black, white}},
        {"single colour leaves gradients to the map", true, {blue, nearly_black, white}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        auto source = std::make_unique<juce::DrawableComposite>();
        auto *path = new juce::DrawablePath();
        path->setFill(gradient);
        source->addAndMakeVisible(path);
        DrawableRemapper remapper(source.get());
        remapper.setMapColor(juce::Colour(black), juce::Colour(blue));
        // Green must not show up in the stops: the expected colours are the same with and without
        // the single colour.
        if (r.single)
            remapper.setSingleMapColor(juce::Colour(green));
        auto copy = remapper.createRemappedCopy();
        auto *shape = dynamic_cast<juce::DrawableShape *>(copy->getChildren()[0]);
        ASSERT_NE(shape, nullptr);
        const juce::FillType fill = shape->getFill();
        ASSERT_TRUE(fill.isGradient());
        std::vector<juce::uint32> stops;
        for (int i = 0; i < fill.gradient->getNumColours(); ++i) {
            stops.push_back(fill.gradient->getColour(i).getARGB());
            // Positions are compared exactly, as remapping may replace the colour of a stop but
            // not move it.
            EXPECT_EQ(fill.gradient->getColourPosition(i), gradient.getColourPosition(i));
        }
        EXPECT_EQ(stops, r.stops);
        EXPECT_TRUE(dynamic_cast<juce::DrawableShape *>(source->getChildren()[0])->getFill().gradient->getColour(0) ==
                    juce::Colour(black));
    }
}

TEST_F(remapper_test, half_transparent_targets_and_missing_drawings)
{
    auto source = drawing({black});
    DrawableRemapper remapper(source.get());
    // The target's alpha is taken over as given: opaque black becomes 0x80ff0000, not an opaque
    // red.
    remapper.setMapColor(juce::Colour(black), juce::Colour(0x80ff0000));
    auto copy = remapper.createRemappedCopy();
    std::vector<juce::uint32> fills;
    fills_of(*copy, fills);
    EXPECT_EQ(fills, (std::vector<juce::uint32>{0x80ff0000}));

    // With its drawing taken away the remapper returns a null copy, so callers have to check the
    // result.
    remapper.setDrawable(nullptr);
    EXPECT_EQ(remapper.createRemappedCopy(), nullptr);
    remapper.remapInternal(nullptr); // no drawing, nothing to do
}

}
