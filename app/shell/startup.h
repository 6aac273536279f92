#pragma once
// The filter application's start-up, main loop and shut-down, shared by both
// styles: each application's main() hands its style to runFilterApplication.

#include "app/shell/filter_style.h"

class NorvoApplication;

namespace Norvo {

// Exit statuses of the filter application.
enum ExitStatus : int {
    ExitOk = 0,              // an early option, or a slave run that ended
    ExitTooFewArguments = 1, // started without the plug-in's three arguments
    ExitBridgeFailed = 2,    // the bridge's shared files could not be opened
};

// The whole run: early options, then slave mode with the three positional
// arguments (shared-file base name, bridge log path, application log path).
int runFilterApplication(int argc, char** argv, const FilterStyle& style);

// Any thread: the main loop looks at once at what it waits for (the
// bridge's state, the master's process id, a dialog request).
void wakeMainLoop();

// Answers "--version", "--locations" and "--qt" and drops "--console". Each
// option found is moved to the end of the vector and the count drops by one.
// True when the program must end now (an option printed something).
bool handleEarlyOptions(int& argc, char** argv);

// The application object, made once (and Qt's offscreen platform chosen when
// there is no display).
void createApplication();
void destroyApplication();
NorvoApplication* application();

} // namespace Norvo
