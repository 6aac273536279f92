#pragma once
// The plug-in's side of the connection to its filter application: the
// shared-file base name, the child application inside the plug-in's own
// bundle, starting and ending it, and connecting and disconnecting the
// bridge. Shared by both plug-in builds; no Qt.

#include "bridge/message.h"
#include "plugins/master/connection_folder.h"

#include "platform/bundle.h"
#include "platform/process.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Norvo::Master {

// What differs between the plug-in builds.
struct PluginIdentity {
    std::string bundleIdentifier;  // "com.norvo.linecastclassic.bundle"
    std::string childApplication;  // "LinecastClassicMain": Contents/Resources/<it>.app
};
void setPluginIdentity(const PluginIdentity& identity);
const PluginIdentity& pluginIdentity();

// How long things may take; the defaults are the product's, tests shorten them.
struct ConnectionTimeouts {
    int handshakeSeconds = 30;
    // A child that does not end on request is killed after this.
    std::chrono::milliseconds terminateGrace{2000};
    // At disconnect the quit request waits this long for a free slot.
    std::chrono::milliseconds quitSlotWait{500};
    // A connection that failed is tried again by a request no sooner than
    // this after the failure.
    std::chrono::milliseconds retryInterval{5000};
};
ConnectionTimeouts& connectionTimeouts();

// ---- base name ------------------------------------------------------------

// The connection's base name: made on the first call after a connection
// ended, in a new private folder (see ConnectionFolder) in the folder the
// environment names, after this user's stale connection folders there have
// been removed. Throws std::runtime_error when the folder cannot be made.
std::string sharedName();
// Removes the connection's folder with its files and lets go of its lock;
// the next sharedName() makes a new one.
void releaseSharedName();

// ---- the child application -------------------------------------------------

// The plug-in's own bundle, found from the module this code is linked into.
std::optional<Platform::Bundle> SelfBundle();
// "<plug-in bundle>/Contents/Resources/<child>.app", or "" without a bundle.
std::string childBundleUrl();
// The child application's executable, or "" when it cannot be found.
std::string childExecutablePath();

// Starts a program by absolute path. Throws std::runtime_error.
Platform::ChildProcess startProcess(const std::string& path, const std::vector<std::string>& args);
// True when the child runs, starting it when there is none yet. Throws
// std::runtime_error "Main module '<path>' not found!" when it is missing.
bool initChild();
// The started child's process id, 0 without one.
int childProcessId();
bool childIsRunning();
// Ends the child if it runs (request, bounded grace, then kill) and forgets it.
void doneChild();
// Adopts the process id the child reported in the handshake.
void setChildPID(uint32_t pid);

// ---- the connection ----------------------------------------------------------

// Held across connect and disconnect, and with it (taken second) the
// bridge's handle mutex (VRPC::brokerMutex): a request on another thread
// waits at the handle until a connection being made or replaced is done.
std::recursive_mutex& connectionMutex();
// Connects once: bridge, child, handshake. Later calls return the result of
// the first finished attempt until closeConnection() has run.
bool initConnection();
// For a master that knows its frames' size before it connects: the next
// connection readies its bridge for messages of `bytes` bytes
// (VRPC::prepareTransfers) as soon as its broker exists, while the child
// starts and answers the handshake. 0 forgets it.
void expectFrames(int64_t bytes);
// Asks the child to quit, shuts the bridge, ends the child and removes the
// shared files. Never blocks for long. Harmless when repeated.
void closeConnection();
// The connection for the next request; call it once before each request.
// Connects when no attempt has finished. When the child of a made connection
// has ended since, or its bridge was stopped because the child stopped
// answering, closes that connection (ending the child) and connects anew (a
// new child, bridge and base name). A failed attempt is made again once the
// retry interval has passed since it failed; until then it stays failed.
// At most one attempt per call, so a child that dies at once is not started
// again and again. True when the bridge can be used. Throws what
// initConnection() throws.
bool connectionForRequest();
// True while a made connection's child runs and its bridge is up: the next
// request needs no new connection.
bool connectionAnswers();
// The user's words for why the last attempt to connect failed ("the filter
// application ended during its start (exit status 3)"); empty after a
// success.
std::string connectionFailure();
// The master broker's callback: every message that answers no request.
void onSlaveMessage(VRPC::Message& message);

} // namespace Norvo::Master
