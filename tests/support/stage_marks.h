#pragma once
// The stage marks that both processes of a bridge leave (bridge/stage_trace.h),
// read back by a test. A process reads where its marks go once, at its first
// mark, and a filter application takes the place from its parent: make one
// StageMarks at namespace scope, so that the place is set before any test runs.

#include "tests/support/program_mark.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace Norvo::Test {

struct StageMark {
    long long time; // monotonic nanoseconds
    int pid;
    std::string name;
};

class StageMarks {
public:
    StageMarks()
        : path_((std::filesystem::temp_directory_path() / ("linecast-marks-" + programMark())).string())
    {
        ::setenv("LINECAST_STAGE_TRACE", path_.c_str(), 1);
    }
    ~StageMarks() { clear(); }
    StageMarks(const StageMarks&) = delete;
    StageMarks& operator=(const StageMarks&) = delete;

    // The marks left since the last clear, in the order they were written.
    std::vector<StageMark> read() const
    {
        std::vector<StageMark> marks;
        std::ifstream in(path_);
        StageMark m;
        while (in >> m.time >> m.pid && std::getline(in >> std::ws, m.name))
            marks.push_back(m);
        return marks;
    }
    void clear() const
    {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }

    // The time of the first mark `name` that process `pid` left (any
    // process's when pid is 0) at or after `from`; -1 when there is none.
    static long long first(const std::vector<StageMark>& marks, const std::string& name, int pid, long long from = 0)
    {
        for (const StageMark& m : marks)
            if (m.name == name && (pid == 0 || m.pid == pid) && m.time >= from)
                return m.time;
        return -1;
    }

    // Whether process `pid` readied the bridge for a frame before it sent
    // the frame's request.
    static bool readiedBeforeRequest(const std::vector<StageMark>& marks, int pid)
    {
        const long long readied = first(marks, "transfers readied", pid);
        return readied >= 0 && first(marks, "request write", pid, readied) >= 0;
    }

private:
    std::string path_;
};

} // namespace Norvo::Test
