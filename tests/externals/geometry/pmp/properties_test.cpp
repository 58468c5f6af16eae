/*
 * Checks a container of named, typed arrays that all share one element count, driving it through
 * the handles that adding and getting return. A handle converts to false when it refers to no
 * array, so refused adds, failed lookups and removed arrays are tested through that conversion.
 * Growing, swapping and copying go through the container, and the results are read back through
 * the handles.
 */
#include "externals/geometry/pmp/properties.h"
#include "externals/geometry/pmp/types.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using pmp::Point;
using pmp::Property;
using pmp::PropertyContainer;
using pmp::TexCoord;

TEST(PropertyContainer, AddGivesOneDefaultEntryPerElementAndGrowsWithTheContainer)
{
    PropertyContainer c;
    c.resize(3);
    auto weights = c.add<float>("v:weight", 2.5f);
    ASSERT_TRUE(weights);
    ASSERT_EQ(weights.vector().size(), 3u);
    for (float w : weights.vector())
        EXPECT_EQ(w, 2.5f);
    c.push_back();
    EXPECT_EQ(c.size(), 4u);
    EXPECT_EQ(weights[3], 2.5f);
    // The container already holds four entries here, so a late array must be filled to the current
    // size at once.
    auto tex = c.add<TexCoord>("v:tex", TexCoord(1, 2));
    EXPECT_EQ(tex.vector().size(), 4u);
    EXPECT_EQ(tex[0], TexCoord(1, 2));
}

TEST(PropertyContainer, DuplicateNameIsRefusedWhateverTheTypeAndLeavesTheArray)
{
    struct Case {
        const char *what;
        // A plain function pointer lets each case hide its own element type behind one signature;
        // lambdas without captures convert to it.
        bool (*add_again)(PropertyContainer &);
    };
    const Case cases[] = {
        {"same type", [](PropertyContainer &c) { return bool(c.add<Point>("v:point", Point(9, 9, 9))); }},
        {"float", [](PropertyContainer &c) { return bool(c.add<float>("v:point", 1.0f)); }},
        {"bool", [](PropertyContainer &c) { return bool(c.add<bool>("v:point", true)); }},
        {"texture coordinate", [](PropertyContainer &c) { return bool(c.add<TexCoord>("v:point")); }},
    };
    for (const auto &k : cases) {
        PropertyContainer c;
        c.resize(2);
        auto points = c.add<Point>("v:point", Point(1, 2, 3));
        // The capture starts before the refused add and ends in the read two lines below;
        // googletest allows one stderr capture at a time.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(k.add_again(c)) << k.what;
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "[PropertyContainer] A property with name \"v:point\" already exists. Returning invalid property.\n")
            << k.what;
        EXPECT_EQ(c.n_properties(), 1u) << k.what;
        ASSERT_EQ(points.vector().size(), 2u) << k.what;
        EXPECT_EQ(points[1], Point(1, 2, 3)) << k.what;
    }
}

TEST(PropertyContainer, GetMatchesTheExactNameAndTheElementType)
{
    PropertyContainer c;
    c.add<float>("v:curv");
    c.add<bool>("v:selected");
    // The container has no elements, yet the handle is true: it reports that an array exists, not
    // that it has entries.
    EXPECT_TRUE(c.get<float>("v:curv"));
    EXPECT_FALSE(c.get<bool>("v:curv"));
    EXPECT_FALSE(c.get<Point>("v:curv"));
    // A prefix of the stored name, then the name with a trailing space, must both miss.
    EXPECT_FALSE(c.get<float>("v:cur"));
    EXPECT_FALSE(c.get<float>("v:curv "));
    EXPECT_TRUE(c.get<bool>("v:selected"));
    EXPECT_FALSE(PropertyContainer().get<float>("v:curv"));
}

TEST(PropertyContainer, RemoveFindsTheArrayByIdentityAndKeepsTheOrder)
{
    PropertyContainer c;
    auto a = c.add<float>("a");
    auto b = c.add<int>("b");
    c.add<bool>("c");
    EXPECT_TRUE(c.remove(b));
    EXPECT_FALSE(b);
    EXPECT_EQ(c.properties(), (std::vector<std::string>{"a", "c"}));

    // A handle to another container's array of the same name is not ours.
    PropertyContainer other;
    auto foreign = other.add<float>("a");
    // Both containers own a float array named "a", so a removal by name and type would wrongly
    // drop the one in c. The refused call also leaves the foreign handle usable.
    EXPECT_FALSE(c.remove(foreign));
    EXPECT_TRUE(foreign);
    EXPECT_EQ(c.properties(), (std::vector<std::string>{"a", "c"}));
    EXPECT_TRUE(a);
}

TEST(PropertyContainer, BooleanEntriesAreWrittenThroughTheHandle)
{
    PropertyContainer c;
    // Seventy entries reach past 64, so index 69 lies beyond the first machine word if the flags
    // are stored as packed bits.
    c.resize(70);
    auto flags = c.add<bool>("f:deleted", false);
    flags[3] = true;
    flags[69] = true;
    c.swap(3, 4);
    EXPECT_FALSE(flags[3]);
    EXPECT_TRUE(flags[4]);
    EXPECT_TRUE(flags[69]);
    const auto &read_only = flags;
    EXPECT_TRUE(bool(read_only[4]));
}

TEST(PropertyContainer, OperationsApplyToEveryArray)
{
    PropertyContainer c;
    auto f = c.add<float>("f", 1.0f);
    auto p = c.add<Point>("p", Point(0, 0, 1));
    c.resize(5);
    EXPECT_EQ(f.vector().size(), 5u);
    EXPECT_EQ(p.vector().size(), 5u);
    f[0] = 7.0f;
    p[0] = Point(7, 7, 7);
    c.swap(0, 4);
    EXPECT_EQ(f[4], 7.0f);
    EXPECT_EQ(p[4], Point(7, 7, 7));
    EXPECT_EQ(f[0], 1.0f);
    c.reserve(100);
    // Reserving may allocate more than was asked for, hence the lower bound; the element count
    // stays at 5.
    EXPECT_GE(f.vector().capacity(), 100u);
    EXPECT_EQ(c.size(), 5u);
    c.free_memory();
    EXPECT_EQ(f.vector().capacity(), 5u);
    c.resize(2);
    EXPECT_EQ(p.vector().size(), 2u);

    PropertyContainer copy;
    copy.add<int>("gone");
    copy.copy_from(c);
    EXPECT_EQ(copy.properties(), (std::vector<std::string>{"f", "p"}));
    EXPECT_EQ(copy.size(), 2u);
    // The handle is fetched after the copy, which replaced the arrays the target had before.
    auto copied = copy.get<float>("f");
    ASSERT_TRUE(copied);
    copied[0] = -1.0f;
    EXPECT_EQ(f[0], 1.0f) << "the clone shares nothing with the source";
    // Entry 2 is new and comes out as 1, although entry 0 was just set to -1.
    copy.push_back();
    EXPECT_EQ(copied[2], 1.0f) << "the clone keeps the default";

    c.clear();
    EXPECT_EQ(c.size(), 0u);
    EXPECT_TRUE(c.properties().empty());
}

} // namespace
