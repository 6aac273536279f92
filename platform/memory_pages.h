#pragma once
// Fresh private memory made ready before a copy needs it. The first touch of
// a page makes the system allocate, zero and map it, one fault per page;
// on large pages there is one fault per large page, and asking for a whole
// range at once does the work in one call.

#include <cstddef>

namespace Norvo::Platform {

// Allocates (zeroed) and maps the pages holding [begin, begin + length) of
// private memory now, writable. False when the system cannot; the pages
// then come on first touch.
bool populateWritable(void* begin, std::size_t length);

// Whether every page holding a byte of [begin, begin + length) is present
// in memory (a first touch would not have to allocate it). False when the
// system cannot tell.
bool pagesPresent(const void* begin, std::size_t length);

// Asks for large pages where [begin, begin + length), private memory not
// yet touched, holds whole ones. False when the system will not.
bool adviseLargePages(void* begin, std::size_t length);

// The system's page size.
std::size_t pageSize();

// The size of the large pages adviseLargePages asks for.
constexpr std::size_t kLargePageSize = std::size_t(2) << 20;

} // namespace Norvo::Platform
