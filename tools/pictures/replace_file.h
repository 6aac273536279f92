#pragma once
// A file written whole or not at all: the bytes go to a new file beside it,
// which takes the file's place by a rename only once it is complete, on disk
// and closed. A write that fails leaves the old file as it was and nothing
// else behind. Only a file that a rename cannot replace (a single file
// mounted at its path, as container volumes are) is written over in place.

#include "tools/pictures/byte_view.h"
#include "tools/pictures/picture_file.h"

#include <string>
#include <vector>

namespace Norvo::Pictures::Detail {

// The file a write to `path` replaces: the file a link leads to (made
// there if it is missing: the link stays), else `path` itself.
std::string fileReplacedBy(const std::string& path);

// Writes `pieces`, one after another, as the file at `path`, with the mode
// and, where this process may give it, the owner of the file it replaces (a
// new one gets what the process's file mask allows). Once they are written,
// the step that puts the new file in place (it syncs, names and renames it)
// goes through `putInPlace` when one is given. Throws std::runtime_error
// "cannot write <path>: <the system's reason>", also when `path` is
// something other than a regular file and when `putInPlace` does not run the
// step.
void replaceFile(const std::string& path, const std::vector<ByteView>& pieces, const PutInPlace& putInPlace);

} // namespace Norvo::Pictures::Detail
