#pragma once

#include <array>
#include <cstddef>

// The elements of a, then those of b, as one array (for constexpr tables).
template <std::size_t A, std::size_t B, class T>
constexpr std::array<T, A + B> Join(const std::array<T, A>& a, const std::array<T, B>& b)
{
    std::array<T, A + B> all{};
    for (std::size_t i = 0; i < A; ++i)
        all[i] = a[i];
    for (std::size_t i = 0; i < B; ++i)
        all[A + i] = b[i];
    return all;
}
