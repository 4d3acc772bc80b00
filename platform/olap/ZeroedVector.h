#pragma once

#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform::olap {

// An allocator for large arrays of plain numbers that are filled after they are made: the
// memory comes from calloc, which hands out fresh pages as zeros without writing them, and
// making an element writes nothing. So a vector made with n elements holds n zeros whose pages
// are first touched by whoever writes them (the threads filling their parts) instead of being
// zeroed on one thread up front. Making an element with a value (push_back, insert, a copy)
// writes it as usual.
//
// Zeros come only with fresh memory: growing a vector within its capacity (resize after a
// shrink or a clear) leaves what was there. Such vectors are made at their size, or every
// element is written.
template <typename T>
struct ZeroedAllocator
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    using value_type = T;

    ZeroedAllocator() = default;
    template <typename U>
    ZeroedAllocator(const ZeroedAllocator<U> &) noexcept
    {}

    T *allocate(std::size_t n)
    {
        void *p = std::calloc(n == 0 ? 1 : n, sizeof(T));
        if (!p)
            throw std::bad_alloc();
        return static_cast<T *>(p);
    }
    void deallocate(T *p, std::size_t) noexcept { std::free(p); }

    template <typename U>
    void construct(U *) noexcept
    {}
    template <typename U, typename... Args>
    void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }

    template <typename U>
    bool operator==(const ZeroedAllocator<U> &) const noexcept
    {
        return true;
    }
};

template <typename T>
using ZeroedVector = std::vector<T, ZeroedAllocator<T>>;

} // namespace platform::olap
