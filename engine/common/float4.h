#pragma once
// Four floats side by side, for loops that keep a few sums of neighbouring
// pixels in registers: arithmetic works lane by lane with the same
// single-precision operations as on one float, so a lane gives the bytes
// the plain loop gives.

#include <cstdint>
#include <cstring>

namespace Norvo::Detail {

typedef float F4 __attribute__((vector_size(16)));
// What comparing two F4 gives: all bits set in a lane where it holds.
typedef int32_t I4 __attribute__((vector_size(16)));

inline F4 load4(const float* p)
{
    F4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store4(float* p, F4 v) { std::memcpy(p, &v, sizeof v); }

} // namespace Norvo::Detail
