#pragma once
// Time stamps of a frame's way through both processes, for the whole-run
// benchmark. When LINECAST_STAGE_TRACE names a file, every mark appends one
// line "<monotonic nanoseconds> <process id> <name>" to it; the filter
// application inherits the variable, and both processes read the same
// system-wide monotonic clock, so their lines can be set side by side.
// Without the variable a mark costs one test of a flag.

namespace Norvo::VRPC {

void stageMark(const char* name);

} // namespace Norvo::VRPC
