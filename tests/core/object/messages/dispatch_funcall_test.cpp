/*
 * Checks how ob_funcall, funcall and typedmess turn an atom list into a real C call, where
 * integers and floats must be passed as the function's signature expects. Templates generate a
 * method and a constructor for each supported mix of argument types, and a matching atom list is
 * built from the same mask, so the recorded text can be compared with what was sent. Mixes outside
 * that set must be refused with a posted error and without calling the function.
 */
#include "support/dispatch_recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using namespace zov_test;

class dispatch_funcall : public dispatch_fixture {
};

/* Call shapes. */

template <size_t I, unsigned Mask>
using shape_arg = std::conditional_t<((Mask >> I) & 1u) != 0, double, t_atom_long>;

// Picks each parameter type from the mask: with three arguments and mask 5, bits 0 and 2 are set,
// giving double, t_atom_long, double. The cast erases the signature, so the function may only be
// called as the type it really has.
template <unsigned Mask, size_t... I>
method shape_method(std::index_sequence<I...>)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(&typed_method<shape_arg<I, Mask>...>));
}

template <unsigned Mask, size_t... I>
method shape_ctor(std::index_sequence<I...>)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(&typed_ctor<shape_arg<I, Mask>...>));
}

// n and mask describe the signature that fn and ctor were generated with. They must stay in step,
// because the atoms and the entry's type codes are derived from them.
struct shape {
    long n;
    unsigned mask; // bit i: argument i is floating
    method fn;
    method ctor;
};

// Expands to one push_back for each mask in M, so the sequence passed in decides which mixes exist
// for N arguments.
template <size_t N, size_t... M>
void add_shapes(std::vector<shape> &out, std::index_sequence<M...>)
{
    (out.push_back({static_cast<long>(N), static_cast<unsigned>(M),
                    shape_method<static_cast<unsigned>(M)>(std::make_index_sequence<N>{}),
                    shape_ctor<static_cast<unsigned>(M)>(std::make_index_sequence<N>{})}),
     ...);
}

// One to four arguments come in each integer and float mix, 2 + 4 + 8 + 16 = 30 shapes. Five to
// eight come as integers alone, adding 4, which makes the 34 the test asserts.
std::vector<shape> supported_shapes()
{
    std::vector<shape> out;
    add_shapes<1>(out, std::make_index_sequence<2>{});
    add_shapes<2>(out, std::make_index_sequence<4>{});
    add_shapes<3>(out, std::make_index_sequence<8>{});
    add_shapes<4>(out, std::make_index_sequence<16>{});
    add_shapes<5>(out, std::index_sequence<0>{});
    add_shapes<6>(out, std::index_sequence<0>{});
    add_shapes<7>(out, std::index_sequence<0>{});
    add_shapes<8>(out, std::index_sequence<0>{});
    return out;
}

// Argument i is i + 1 as an integer, or i + 1.25 as a float.
std::vector<t_atom> shape_atoms(const shape &sh, std::string *expected)
{
    std::vector<t_atom> atoms;
    for (long i = 0; i < sh.n; ++i) {
        const bool floating = (sh.mask >> i) & 1u;
        atoms.push_back(floating ? afloat(i + 1.25) : along(i + 1));
        // expected may be null when just the atoms are wanted. For two arguments with mask 2 the
        // atoms are 1 and 2.25.
        if (expected) {
            if (!expected->empty())
                *expected += ' ';
            *expected += floating ? describe(i + 1.25) : describe(static_cast<t_atom_long>(i + 1));
        }
    }
    return atoms;
}

TEST_F(dispatch_funcall, every_supported_shape_receives_its_arguments_in_their_registers)
{
    const auto shapes = supported_shapes();
    ASSERT_EQ(shapes.size(), 34u);
    t_class *c = make_class("shapes");
    for (const auto &sh : shapes) {
        std::vector<short> codes;
        for (long i = 0; i < sh.n; ++i)
            codes.push_back(((sh.mask >> i) & 1u) ? ATOM_FLOAT : ATOM_LONG);
        // Unused places become 0, which ends the type list in class_addmethod. For eight arguments
        // this cuts the list to seven, but that shape gets no entry.
        codes.resize(7, 0);
        const std::string name = "shape_" + std::to_string(sh.n) + "_" + std::to_string(sh.mask);
        if (sh.n <= 7)
            class_addmethod(c, sh.fn, name.c_str(), codes[0], codes[1], codes[2], codes[3], codes[4], codes[5],
                            codes[6], 0);
    }
    registered(c);
    t_object *x = static_cast<t_object *>(object_alloc(c));
    ASSERT_NE(x, nullptr);
    for (const auto &sh : shapes) {
        const std::string label = std::to_string(sh.n) + " args, mask " + std::to_string(sh.mask);
        std::string expected;
        std::vector<t_atom> atoms = shape_atoms(sh, &expected);

        reset();
        EXPECT_EQ(ob_funcall(sh.fn, x, gensym("m"), sh.n, atoms.data()), kResult) << label;
        EXPECT_EQ(g_got, expected) << label;
        EXPECT_EQ(g_self, x) << label;

        reset();
        // funcall passes no object, so this goes to the constructor form, whose parameters are the
        // atoms alone.
        EXPECT_EQ(funcall(sh.ctor, gensym("m"), sh.n, atoms.data()), kResult) << label;
        EXPECT_EQ(g_got, expected) << label;

        // Through a message: a method entry holds at most seven types.
        if (sh.n <= 7) {
            reset();
            const std::string name = "shape_" + std::to_string(sh.n) + "_" + std::to_string(sh.mask);
            EXPECT_EQ(typedmess(x, gensym(name.c_str()), static_cast<short>(sh.n), atoms.data()), kResult) << label;
            EXPECT_EQ(g_got, expected) << label;
        }
    }
    object_free(x);
}

TEST_F(dispatch_funcall, no_arguments_call_the_object_alone)
{
    t_class *c = registered(make_class("noargs"));
    t_object *x = static_cast<t_object *>(object_alloc(c));
    // With a count of 0 the atom pointer may be null.
    EXPECT_EQ(ob_funcall(reinterpret_cast<method>(no_arg_method), x, gensym("m"), 0, nullptr), kResult);
    EXPECT_EQ(g_got, "none");
    EXPECT_EQ(g_self, x);
    object_free(x);
}

TEST_F(dispatch_funcall, unsupported_mixes_are_refused_with_their_code)
{
    struct row {
        std::vector<t_atom> atoms;
        const char *text;
    };
    // The number in the text depends on where the float stands: five arguments give 69906 with it
    // first and 135441 with it last. The number for nine arguments doesn't fit in 32 bits, so a
    // narrower integer would print something else.
    const row rows[] = {
        {{afloat(1), along(2), along(3), along(4), along(5)}, "m: 69906: unknown argument combination"},
        {{along(1), along(2), along(3), along(4), afloat(5)}, "m: 135441: unknown argument combination"},
        {{along(1), along(2), along(3), along(4), along(5), along(6), afloat(7), along(8)},
         "m: 303108369: unknown argument combination"},
        {{along(1), along(2), along(3), along(4), along(5), along(6), along(7), along(8), along(9)},
         "m: 4581298449: unknown argument combination"},
    };
    t_class *c = registered(make_class("mixes"));
    t_object *x = static_cast<t_object *>(object_alloc(c));
    for (const auto &r : rows) {
        // The row is const, so a copy is made to get a writable atom pointer.
        auto atoms = r.atoms;
        console_capture cap;
        reset();
        EXPECT_EQ(ob_funcall(reinterpret_cast<method>(no_arg_method), x, gensym("m"), static_cast<long>(atoms.size()),
                             atoms.data()),
                  nullptr);
        // The same refusal without an object: the second post carries a null object where the
        // first carries x.
        EXPECT_EQ(funcall(reinterpret_cast<method>(no_arg_method), gensym("m"), static_cast<long>(atoms.size()),
                          atoms.data()),
                  nullptr);
        EXPECT_EQ(g_calls, 0) << r.text;
        EXPECT_EQ(posts(cap), (std::vector<posted>{{POST_KIND_ERROR, x, r.text}, {POST_KIND_ERROR, nullptr, r.text}}));
    }
    object_free(x);
}

TEST_F(dispatch_funcall, five_arguments_with_a_float_are_refused_through_a_message)
{
    t_class *c = make_class("five");
    class_addmethod(c, reinterpret_cast<method>(no_arg_method), "five", ATOM_FLOAT, ATOM_LONG, ATOM_LONG, ATOM_LONG,
                    ATOM_LONG, 0);
    registered(c);
    t_object *x = static_cast<t_object *>(object_alloc(c));
    // The atoms agree with the declared types, so the refusal comes from the mix itself. The post
    // names the selector five and gives the same number as the direct call with this mix.
    t_atom atoms[] = {afloat(1.5), along(2), along(3), along(4), along(5)};
    console_capture cap;
    EXPECT_EQ(typedmess(x, gensym("five"), 5, atoms), nullptr);
    EXPECT_EQ(g_calls, 0);
    EXPECT_EQ(posts(cap), (std::vector<posted>{{POST_KIND_ERROR, x, "five: 69906: unknown argument combination"}}));
    object_free(x);
}

}
