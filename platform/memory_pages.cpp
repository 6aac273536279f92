#include "memory_pages.h"

#include <algorithm>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

// Older system headers lack the populate request (the system has it since
// Linux 5.14; older ones answer EINVAL).
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace Norvo::Platform {
namespace {

struct PageRange {
    std::uintptr_t first, end;
};

// Every page that holds a byte of the range.
PageRange pagesOf(const void* begin, std::size_t length)
{
    const std::uintptr_t page = pageSize();
    const auto at = reinterpret_cast<std::uintptr_t>(begin);
    return {at / page * page, (at + length + page - 1) / page * page};
}

// Advice for every page that holds a byte of the range.
bool advise(void* begin, std::size_t length, int advice)
{
    if (length == 0)
        return true;
    const PageRange r = pagesOf(begin, length);
    return ::madvise(reinterpret_cast<void*>(r.first), r.end - r.first, advice) == 0;
}

} // namespace

std::size_t pageSize()
{
    static const std::size_t size = [] {
        const long s = ::sysconf(_SC_PAGESIZE);
        return s > 0 ? static_cast<std::size_t>(s) : std::size_t(4096);
    }();
    return size;
}

std::size_t presentLength(const void* begin, std::size_t length)
{
    // Looked at a block at a time: the answer usually ends early.
    constexpr std::size_t kBlockPages = 512;
    const PageRange r = pagesOf(begin, length);
    const std::size_t page = pageSize();
    unsigned char present[kBlockPages];
    std::uintptr_t at = r.first;
    while (at < r.end) {
        const std::size_t pages = std::min<std::size_t>(kBlockPages, (r.end - at) / page);
        if (::mincore(reinterpret_cast<void*>(at), pages * page, present) != 0)
            break;
        std::size_t i = 0;
        while (i < pages && (present[i] & 1) != 0)
            ++i;
        at += i * page;
        if (i < pages)
            break;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(begin);
    return at <= start ? 0 : std::min<std::size_t>(at - start, length);
}

bool pagesPresent(const void* begin, std::size_t length) { return presentLength(begin, length) == length; }

bool adviseRandomAccess(void* begin, std::size_t length) { return advise(begin, length, MADV_RANDOM); }

bool readAhead(void* begin, std::size_t length) { return advise(begin, length, MADV_WILLNEED); }

bool populateWritable(void* begin, std::size_t length)
{
    // The caller owns the bytes, so the whole pages around them are mapped too.
    return advise(begin, length, MADV_POPULATE_WRITE);
}

bool adviseLargePages(void* begin, std::size_t length)
{
    const auto first = (reinterpret_cast<std::uintptr_t>(begin) + kLargePageSize - 1) / kLargePageSize * kLargePageSize;
    const auto end = (reinterpret_cast<std::uintptr_t>(begin) + length) / kLargePageSize * kLargePageSize;
    if (end <= first)
        return false;
    return ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE) == 0;
}

} // namespace Norvo::Platform
