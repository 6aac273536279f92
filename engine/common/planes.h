#pragma once
// Planes of the drawing engines: allocation, zero-filling and filling spread
// over the worker pool, and row addressing of 8-bit frames.

#include <cstddef>
#include <initializer_list>
#include <memory>

namespace Norvo::Detail {

// Memory for a plane, left uninitialised, aligned to kPlaneAlignment bytes.
// Large planes are mappings of their own, in large pages where the system
// offers them: a frame's planes are touched once per frame, and small pages
// would cost a fault per 4 KiB. A released mapping is kept for the planes
// to come (see kKeptPlaneBytes), joined with kept memory next to it, and a
// plane takes kept memory of its size or the front of a larger piece: the
// planes of a frame reuse those of the frame before, and the planes made
// late in a frame those released earlier in it, instead of paying the
// kernel a fault and a page clearing for every page of them again. `zeroed`, when given, tells
// whether the memory reads as zero already (a fresh mapping). Throws
// std::bad_alloc when no memory is left.
constexpr std::size_t kPlaneAlignment = 64;
void* allocatePlaneBytes(std::size_t bytes, bool* zeroed = nullptr);
void releasePlaneBytes(void* data, std::size_t bytes);

// The same for memory a thread holds beyond its frame (scratch it keeps for
// its next call): it is kept apart from the frames' planes, and taken whole
// by a block of its size, so that it does not split the memory the planes
// of the next frame take again.
void* allocateHeldPlaneBytes(std::size_t bytes);
void releaseHeldPlaneBytes(void* data, std::size_t bytes);

// At most this many bytes of released mappings are kept for reuse; beyond
// it, those released first go back to the system.
constexpr std::size_t kKeptPlaneBytes = std::size_t(1) << 30;

struct PlaneRelease {
    std::size_t bytes = 0;
    bool zeroed = false; // the memory read as zero when it was allocated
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
    bool zeroed = false;
    T* data = static_cast<T*>(allocatePlaneBytes(bytes, &zeroed));
    return Plane<T>(data, PlaneRelease{bytes, zeroed});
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
    bool zeroed = false; // reads as zero already
};

// The memory of a plane, as its owner knows it.
template <class T>
Span spanOf(const Plane<T>& plane)
{
    return {plane.get(), plane ? plane.get_deleter().bytes : 0, plane && plane.get_deleter().zeroed};
}

// Zeroes every span of a new plane on all workers at once. Null spans and
// spans that read as zero already (fresh mappings, whose pages are then
// first touched by the stage that writes them) are skipped.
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
