#pragma once
// A file written whole or not at all: the bytes go to a new file beside it,
// readable by this process alone until it is complete, which then takes the
// file's place by a rename once it is on disk and closed. A write that fails
// leaves the old file as it was and nothing else behind.
//
// The file is found as the kernel finds it (target_file.h), and what the
// kernel's own open for writing would refuse (an unwritable, append-only or
// immutable file; a folder this process may not change, or a removed one) is
// refused with its reason before anything is made, and again as the file is
// put in place. Only a file that a rename cannot replace (a single file
// mounted at its path, as container volumes are; another user's file in a
// sticky folder), one whose owner this process may not give the new file
// (another user's, or in a user namespace one whose ids are not mapped
// there), one in a folder where this process may make no file (but may write
// the file) or in an append-only folder, and an open file that a special
// link of /proc leads to are written over in place, as `cp` writes: room for
// the new bytes is taken on the disk first, so that a full disk leaves the
// file as it was; only a failure after that (or the process's end) leaves it
// part written, which the failure says (FileDamaged). A new name in an
// append-only folder is given to the new file only once it is whole, or
// where the file system has no unnamed files, made at once and written in
// place.

#include "tools/pictures/byte_view.h"
#include "tools/pictures/picture_file.h"

#include <string>
#include <vector>

namespace Norvo::Pictures::Detail {

// Writes `pieces`, one after another, as the file at `path`, with the mode
// and, where this process may give it, the owner of the file it replaces (a
// new one gets what the process's file mask allows). Once they are written,
// the step that puts the new file in place (it syncs, names and renames it)
// goes through `putInPlace` when one is given. Throws WriteFailed
// "cannot write <path>: <the system's reason>", also when `path` is
// something other than a regular file and when `putInPlace` does not run the
// step.
void replaceFile(const std::string& path, const std::vector<ByteView>& pieces, const PutInPlace& putInPlace);

} // namespace Norvo::Pictures::Detail
