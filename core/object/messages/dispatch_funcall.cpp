// Calling a method with converted atoms. Each argument is passed by the
// register class it has in the method's prototype, so the function is cast
// to the exact shape first: integer-class atoms (long, symbol, object) as
// 64-bit integers, floating ones as doubles. Up to four arguments may mix
// the two; five to eight must all be integers.
#include "core/object/messages/dispatch.h"

#include "zov/post.h"

#include <array>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace {

t_atom_long int_arg(const t_atom &a)
{
    switch (a.a_type) {
    case ATOM_SYMBOL:
        return static_cast<t_atom_long>(reinterpret_cast<uintptr_t>(a.a_w.w_sym));
    case ATOM_OBJECT:
        return static_cast<t_atom_long>(reinterpret_cast<uintptr_t>(a.a_w.w_obj));
    default:
        return a.a_w.w_long;
    }
}

template <bool Floating>
struct arg {
    using type = t_atom_long;
    static type get(const t_atom &a) { return int_arg(a); }
};

template <>
struct arg<true> {
    using type = double;
    static type get(const t_atom &a) { return a.a_w.w_float; }
};

// Bit i of Mask set: argument i is floating.
template <unsigned Mask, size_t I>
using arg_at = arg<((Mask >> I) & 1u) != 0>;

using object_caller = void *(*)(method, void *, const t_atom *);
using ctor_caller = void *(*)(method, const t_atom *);

template <unsigned Mask, size_t... I>
void *call_object(method f, void *x, const t_atom *av, std::index_sequence<I...>)
{
    using fn = void *(*)(void *, typename arg_at<Mask, I>::type...);
    return fn_cast<fn>(f)(x, arg_at<Mask, I>::get(av[I])...);
}

template <unsigned Mask, size_t... I>
void *call_ctor(method f, const t_atom *av, std::index_sequence<I...>)
{
    using fn = void *(*)(typename arg_at<Mask, I>::type...);
    return fn_cast<fn>(f)(arg_at<Mask, I>::get(av[I])...);
}

template <size_t N, unsigned Mask>
void *object_shape(method f, void *x, const t_atom *av)
{
    return call_object<Mask>(f, x, av, std::make_index_sequence<N>{});
}

template <size_t N, unsigned Mask>
void *ctor_shape(method f, void *, const t_atom *av)
{
    return call_ctor<Mask>(f, av, std::make_index_sequence<N>{});
}

// Every mix of N arguments (N up to 4), indexed by the floating mask.
template <size_t N, size_t... M>
constexpr std::array<object_caller, sizeof...(M)> object_row(std::index_sequence<M...>)
{
    return {&object_shape<N, static_cast<unsigned>(M)>...};
}

template <size_t N, size_t... M>
constexpr std::array<object_caller, sizeof...(M)> ctor_row(std::index_sequence<M...>)
{
    return {&ctor_shape<N, static_cast<unsigned>(M)>...};
}

struct shape_table {
    std::array<object_caller, 2> one;
    std::array<object_caller, 4> two;
    std::array<object_caller, 8> three;
    std::array<object_caller, 16> four;
    std::array<object_caller, 9> all_int; // 5 to 8 integers, by count

    object_caller find(long n, unsigned mask) const
    {
        switch (n) {
        case 1:
            return one[mask];
        case 2:
            return two[mask];
        case 3:
            return three[mask];
        case 4:
            return four[mask];
        default:
            return (n <= 8 && mask == 0) ? all_int[static_cast<size_t>(n)] : nullptr;
        }
    }
};

constexpr shape_table kObjectShapes{
    object_row<1>(std::make_index_sequence<2>{}),
    object_row<2>(std::make_index_sequence<4>{}),
    object_row<3>(std::make_index_sequence<8>{}),
    object_row<4>(std::make_index_sequence<16>{}),
    {nullptr, nullptr, nullptr, nullptr, nullptr, &object_shape<5, 0>, &object_shape<6, 0>, &object_shape<7, 0>,
     &object_shape<8, 0>},
};

constexpr shape_table kCtorShapes{
    ctor_row<1>(std::make_index_sequence<2>{}),
    ctor_row<2>(std::make_index_sequence<4>{}),
    ctor_row<3>(std::make_index_sequence<8>{}),
    ctor_row<4>(std::make_index_sequence<16>{}),
    {nullptr, nullptr, nullptr, nullptr, nullptr, &ctor_shape<5, 0>, &ctor_shape<6, 0>, &ctor_shape<7, 0>,
     &ctor_shape<8, 0>},
};

// The floating mask of the first four atoms, and the call code: one
// hexadecimal digit per argument, 2 floating and 1 integer-class, the first
// argument lowest.
struct signature {
    unsigned mask = 0;
    bool any_float = false;
    long long code = 0;
};

signature signature_of(long ac, const t_atom *av)
{
    signature sig;
    for (long i = 0; i < ac; ++i) {
        const bool floating = av[i].a_type == ATOM_FLOAT;
        if (floating) {
            sig.any_float = true;
            if (i < 4)
                sig.mask |= 1u << i;
        }
        // Past sixteen arguments the code has no digit left.
        if (i < 16)
            sig.code += static_cast<long long>(floating ? 2 : 1) << (4 * i);
    }
    return sig;
}

void *call(const shape_table &shapes, method f, void *x, void *reporter, t_symbol *s, long ac, const t_atom *av)
{
    const signature sig = signature_of(ac, av);
    object_caller caller = (ac > 4 && sig.any_float) ? nullptr : shapes.find(ac, sig.mask);
    if (!caller) {
        object_error(reporter, "%s: %lld: unknown argument combination", s && s->s_name ? s->s_name : "", sig.code);
        return nullptr;
    }
    return caller(f, x, av);
}

}

extern "C" {

void *ob_funcall(method f, void *x, t_symbol *s, long ac, const t_atom *av)
{
    if (!f)
        return nullptr;
    if (ac <= 0 || !av)
        return fn_cast<void *(*)(void *)>(f)(x);
    return call(kObjectShapes, f, x, x, s, ac, av);
}

void *funcall(method f, t_symbol *s, long ac, const t_atom *av)
{
    if (!f)
        return nullptr;
    if (ac <= 0 || !av)
        return fn_cast<void *(*)()>(f)();
    return call(kCtorShapes, f, nullptr, nullptr, s, ac, av);
}

}
