#pragma once
// Planes of the drawing engines: allocation, zero-filling and filling spread
// over the worker pool, and row addressing of 8-bit frames.

#include <cstddef>
#include <initializer_list>
#include <memory>

namespace Norvo::Detail {

// Memory for a plane, left uninitialised, aligned to kPlaneAlignment bytes.
// Large planes are mapped in large pages where the system offers them: a
// frame's planes are touched once per frame, and small pages would cost a
// fault per 4 KiB. Throws std::bad_alloc when no memory is left.
constexpr std::size_t kPlaneAlignment = 64;
void* allocatePlaneBytes(std::size_t bytes);
void releasePlaneBytes(void* data, std::size_t bytes);

struct PlaneRelease {
    std::size_t bytes = 0;
    void operator()(void* data) const { releasePlaneBytes(data, bytes); }
};

template <class T>
using Plane = std::unique_ptr<T[], PlaneRelease>;

// A plane of `count` values, left uninitialised (null for 0).
template <class T>
Plane<T> newPlane(std::size_t count)
{
    if (count == 0)
        return Plane<T>();
    const std::size_t bytes = count * sizeof(T);
    return Plane<T>(static_cast<T*>(allocatePlaneBytes(bytes)), PlaneRelease{bytes});
}

// Makes `owner` a new plane of `count` values and returns it (null for 0).
template <class T>
T* makePlane(Plane<T>& owner, std::size_t count)
{
    owner = newPlane<T>(count);
    return owner.get();
}

struct Span {
    void* data;
    std::size_t bytes;
};

// The memory of a plane, as its owner knows it.
template <class T>
Span spanOf(const Plane<T>& plane)
{
    return {plane.get(), plane ? plane.get_deleter().bytes : 0};
}

// Whether a new plane of this size is zero already: a fresh mapping is,
// and its pages are then first touched by the stage that writes them.
bool planeStartsZeroed(std::size_t bytes);

// Zeroes every span of a new plane (null spans and planes that start
// zeroed are skipped) on all workers at once.
void zeroFill(std::initializer_list<Span> spans);

// Sets every value of a plane, on all workers at once.
void fillValue(float* plane, std::size_t count, float value);

inline const unsigned char* frameRow(const unsigned char* frame, int rowBytes, int y)
{
    return frame + std::ptrdiff_t(y) * std::ptrdiff_t(rowBytes);
}

inline unsigned char* frameRow(unsigned char* frame, int rowBytes, int y)
{
    return frame + std::ptrdiff_t(y) * std::ptrdiff_t(rowBytes);
}

} // namespace Norvo::Detail
