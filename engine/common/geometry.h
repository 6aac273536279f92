#pragma once
// Sizes and points handed to the engines.

namespace Norvo::Detail {

template <class T>
struct SizeT {
    T width{};
    T height{};
};

template <class T>
struct PointT {
    T x{};
    T y{};
};

} // namespace Norvo::Detail
