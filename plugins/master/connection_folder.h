#pragma once
// Where a connection's files live: a folder of its own, made owner-only and
// under a unique name in the temporary folder, holding the name file (the
// base name the two pumps are named from: base + "_m2s" and base + "_s2m").
// Nobody else can create anything in it, so no other user can block a
// connection by creating its names first.
//
// The creator holds a lock on the name file for the connection's life. A
// folder whose lock nobody holds belongs to a master that ended without
// closing (a crashed or killed host); the next connection start of the same
// user removes it.

#include <functional>
#include <string>

namespace Norvo::Master {

using EnvironmentLookup = std::function<const char*(const char*)>;

// The folder the connection folders go in: the first of NORVO_RPC_DIR,
// TMPDIR, TMP and TEMP that is set (an empty value counts, and means the
// current folder), else "/tmp/"; a value that does not end in '/' or '\\'
// gets a '/'.
std::string sharedFolderParent(const EnvironmentLookup& env);

class ConnectionFolder {
public:
    // Makes a new folder "<parent>norvo-XXXXXX" and its locked name file
    // "norvo" in it. A parent too long for the base name's 1023 characters
    // is replaced by "/tmp/". Throws std::runtime_error when the folder
    // cannot be made.
    static ConnectionFolder create(std::string parent);

    ConnectionFolder() = default;
    ConnectionFolder(ConnectionFolder&& other) noexcept;
    ConnectionFolder& operator=(ConnectionFolder&& other) noexcept;
    ConnectionFolder(const ConnectionFolder&) = delete;
    ConnectionFolder& operator=(const ConnectionFolder&) = delete;
    ~ConnectionFolder() { remove(); }

    bool valid() const { return lockFd_ >= 0; }
    const std::string& folder() const { return folder_; }
    const std::string& baseName() const { return baseName_; }

    // Removes the pumps, the name file and the folder, then lets the lock go.
    void remove() noexcept;

private:
    std::string folder_;
    std::string baseName_;
    int lockFd_ = -1;
};

// The name of the name file inside a connection folder.
constexpr const char* kNameFile = "norvo";

// Removes the connection folders in `parent` that belong to this user and
// whose lock nobody holds, with the files in them. Never follows a link and
// never touches anything of another user. Returns how many were removed.
int removeStaleFolders(const std::string& parent);

} // namespace Norvo::Master
