#pragma once
// Memory made ready before a copy needs it. The first touch of a page of
// fresh private memory makes the system allocate, zero and map it, one fault
// per page; on large pages there is one fault per large page, and asking for
// a whole range at once does the work in one call. A file shared between
// processes keeps its pages in the system's file cache: what one process
// brought in, another finds there (pagesPresent and presentLength see it
// through their own mapping, before they touch it).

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

// How many bytes of [begin, begin + length), counted from begin, lie on
// present pages before the first absent one. 0 when the system cannot tell.
std::size_t presentLength(const void* begin, std::size_t length);

// Marks [begin, begin + length) of a shared file mapping as used in no
// particular order: a fault then brings in only its own page, not the pages
// around it, so that the pages in memory are the ones used. False when the
// system will not.
bool adviseRandomAccess(void* begin, std::size_t length);

// Brings the file pages of [begin, begin + length) of a shared file mapping
// into memory now, all at once (they are not mapped yet: the first touch
// still maps each one). False when the system will not.
bool readAhead(void* begin, std::size_t length);

// Asks for large pages where [begin, begin + length), private memory not
// yet touched, holds whole ones. False when the system will not.
bool adviseLargePages(void* begin, std::size_t length);

// The system's page size.
std::size_t pageSize();

// The size of the large pages adviseLargePages asks for.
constexpr std::size_t kLargePageSize = std::size_t(2) << 20;

} // namespace Norvo::Platform
