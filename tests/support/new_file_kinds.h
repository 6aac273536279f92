#pragma once
// The two kinds of new file a drawing is written to before it takes the
// earlier file's place: one without a name until then, and one named from
// the start, as on a file system without unnamed files (the picture
// library's test seam makes it).

#include <cstdlib>

namespace Norvo::Test {

struct NewFileKind {
    const char* what;
    bool named;
};
inline const NewFileKind kNewFileKinds[] = {{"an unnamed new file", false}, {"a named new file", true}};

// The kind of new file while this lives.
class NewFilesOfKind {
public:
    explicit NewFilesOfKind(const NewFileKind& kind)
    {
        if (kind.named)
            ::setenv("LINECAST_TEST_NO_TMPFILE", "1", 1);
    }
    ~NewFilesOfKind() { ::unsetenv("LINECAST_TEST_NO_TMPFILE"); }
    NewFilesOfKind(const NewFilesOfKind&) = delete;
    NewFilesOfKind& operator=(const NewFilesOfKind&) = delete;
};

} // namespace Norvo::Test
