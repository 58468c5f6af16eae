/*
 * Wraps a callable of a known signature without the heap by building it inside the object and
 * keeping two plain function pointers that remember its type. One pointer calls the stored object,
 * the other copies or destroys it. Both are set only after the callable exists and nulled once it
 * is destroyed, so they tell whether the storage holds a live object.
 */
#pragma once

// A callable with inline storage: never allocates, so setters and callbacks
// can be stored, copied and called on the audio thread.

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace kelmara::dsp {

namespace detail {

enum class ManageOpCode : int {
    Copy = 0,    // copy-construct the source's callable into the destination
    Destroy = 1, // destroy the destination's callable
};

template <typename Signature, typename F> struct InvokeFunctionFactory;
template <typename R, typename... Args, typename F> struct InvokeFunctionFactory<R(Args...), F> {
    static R invoke(void *storage, Args... args)
    {
        // The cast is valid because the constructor takes this function's address for the same F
        // it built in the storage.
        return (*static_cast<F *>(storage))(std::forward<Args>(args)...);
    }
};

template <typename F> struct ManageFunctionFactory {
    static void manage(void *destination, const void *source, ManageOpCode op)
    {
        switch (op) {
        case ManageOpCode::Copy:
            ::new (destination) F(*static_cast<const F *>(source));
            break;
        case ManageOpCode::Destroy:
            static_cast<F *>(destination)->~F();
            break;
        }
    }
};

} // namespace detail

template <typename Signature, std::size_t N> class Function;

/// Holds a copyable callable of at most N bytes. An empty Function has both
/// pointers null and must not be called.
template <typename R, typename... Args, std::size_t N> class Function<R(Args...), N> {
  public:
    Function() noexcept {}

    template <typename F>
        requires(!std::is_same_v<std::decay_t<F>, Function> && std::is_invocable_r_v<R, std::decay_t<F> &, Args...>)
    Function(F &&callable) noexcept(std::is_nothrow_constructible_v<std::decay_t<F>, F &&>)
    {
        using Stored = std::decay_t<F>;
        // With N = 8, a lambda capturing one 64-bit pointer fits, while one capturing two needs 16
        // bytes and does not compile.
        static_assert(sizeof(Stored) <= N, "the callable does not fit the inline storage");
        static_assert(alignof(Stored) <= alignof(std::max_align_t) && alignof(Stored) <= Alignment,
                      "the callable needs a stricter alignment than the storage has");
        ::new (static_cast<void *>(storage)) Stored(std::forward<F>(callable));
        invoker = &detail::InvokeFunctionFactory<R(Args...), Stored>::invoke;
        manager = &detail::ManageFunctionFactory<Stored>::manage;
    }

    Function(const Function &other) { copyFrom(other); }

    Function &operator=(const Function &other)
    {
        // Self-assignment must be skipped, since clear() would destroy the callable about to be
        // copied. If the copy throws, this Function stays empty.
        if (this != &other) {
            clear();
            copyFrom(other);
        }
        return *this;
    }

    template <typename F>
        requires(!std::is_same_v<std::decay_t<F>, Function> && std::is_invocable_r_v<R, std::decay_t<F> &, Args...>)
    Function &operator=(F &&callable)
    {
        // The temporary is complete before the old callable is destroyed, and its callable is then
        // copied, not moved, into this storage.
        return *this = Function(std::forward<F>(callable));
    }

    ~Function() { clear(); }

    R operator()(Args... args) const { return invoker(storage, std::forward<Args>(args)...); }

    explicit operator bool() const noexcept { return invoker != nullptr; }

  private:
    static constexpr std::size_t Alignment = alignof(void *);

    void copyFrom(const Function &other)
    {
        // The pointers follow the copy, so a throwing copy constructor never leaves them
        // describing an object that was not built.
        if (other.manager)
            other.manager(storage, other.storage, detail::ManageOpCode::Copy);
        invoker = other.invoker;
        manager = other.manager;
    }

    void clear() noexcept
    {
        if (manager)
            manager(storage, nullptr, detail::ManageOpCode::Destroy);
        invoker = nullptr;
        manager = nullptr;
    }

    R (*invoker)(void *, Args...) = nullptr;
    // Mutable so that the const call operator can run callables that change their own state.
    alignas(Alignment) mutable unsigned char storage[N];
    void (*manager)(void *, const void *, detail::ManageOpCode) = nullptr;
};

} // namespace kelmara::dsp
