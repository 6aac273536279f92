// A module with the bridge linked in, loaded and unloaded by a test the way
// a host loads a plug-in: it leaves a pump whose file cannot be removed, so
// an eraser is still retrying when the module goes.

#include "bridge/config.h"
#include "bridge/log.h"
#include "bridge/pump.h"

#include "platform/shared_file.h"

#include <chrono>

extern "C" __attribute__((visibility("default"))) void leaveEraserRetrying(const char* path, const char* log)
{
    using namespace Norvo::VRPC;
    setLogPaths(log, "");
    // Retries often and long past the test's end.
    bridgeTimeouts().eraserRetry = std::chrono::milliseconds(5);
    bridgeTimeouts().eraserDeadline = std::chrono::minutes(10);
    Pump pump(path, kPumpCapacity, true);
    Norvo::Platform::removeFile(path);
}
