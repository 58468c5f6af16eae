/*
 * Checks the wrapper Function for calls, copies, assignment and destruction. Counted reports to a
 * Counts declared outside the scope of the wrappers, so the totals can be compared once they are
 * gone; built plus copied must then equal destroyed.
 */
#include "externals/dsp/function.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using kelmara::dsp::Function;

namespace {

// A one-pointer callable that counts what is done to it.
struct Counts {
    int built = 0, copied = 0, destroyed = 0, called = 0;
};

// One pointer is all it holds, to fit the 8 bytes of storage. Declaring the copy constructor
// leaves it without a move constructor, so a move is counted as a copy.
struct Counted {
    Counts *counts;
    explicit Counted(Counts *c) : counts(c) { ++counts->built; }
    Counted(const Counted &other) : counts(other.counts) { ++counts->copied; }
    ~Counted() { ++counts->destroyed; }
    int operator()(int x) const { return ++counts->called, x * 2; }
};

int negate(int x) { return -x; }

} // namespace

TEST(Function, is_the_invoker_the_storage_and_the_manager)
{
    EXPECT_EQ(sizeof(Function<void(float), 8>), 3 * sizeof(void *));
    const Function<int(int), 8> empty;
    EXPECT_FALSE(empty);
}

TEST(Function, calls_what_it_stores)
{
    float target = 0;
    Function<void(float), 8> setter = [&target](float v) { target = v; };
    ASSERT_TRUE(setter);
    setter(0.25f);
    EXPECT_EQ(target, 0.25f);
    const Function<int(int), 8> plain = &negate;
    EXPECT_EQ(plain(3), -3);
}

TEST(Function, copies_and_destroys_through_its_manager)
{
    Counts counts;
    {
        Function<int(int), 8> a = Counted(&counts);
        // Wrapping the temporary may copy it too, so the count is taken afterwards and the next
        // check sees only the copy into b.
        const int copiesAfterBuild = counts.copied;
        Function<int(int), 8> b = a;
        EXPECT_EQ(counts.copied, copiesAfterBuild + 1);
        EXPECT_EQ(a(2), 4);
        EXPECT_EQ(b(5), 10);
        EXPECT_EQ(counts.called, 2);
        const int destroyedBefore = counts.destroyed;
        b = &negate; // the old callable goes first
        EXPECT_EQ(counts.destroyed, destroyedBefore + 1);
        EXPECT_EQ(b(5), -5);
        b = a;
        EXPECT_EQ(b(1), 2);
        // Destroying the target before copying the source would here destroy the very callable to
        // be copied.
        a = a; // self-assignment keeps it
        EXPECT_EQ(a(1), 2);
    }
    // Every callable made was destroyed once.
    EXPECT_EQ(counts.built + counts.copied, counts.destroyed);
}

TEST(Function, lives_in_growable_and_fixed_arrays)
{
    Counts counts;
    {
        std::vector<Function<int(int), 8>> list;
        for (int i = 0; i < 20; ++i)
            list.push_back(Counted(&counts)); // growth copies each one
        // The braces leave the 36 entries empty, and an empty one converts to false.
        std::array<Function<int(int), 8>, 36> setters{};
        // The entry gets a copy of its own, which adds to both sides of the final balance.
        setters[35] = list[19];
        EXPECT_EQ(setters[35](21), 42);
        EXPECT_FALSE(setters[0]);
        for (auto &f : list)
            EXPECT_EQ(f(1), 2);
    }
    EXPECT_EQ(counts.built + counts.copied, counts.destroyed);
}
