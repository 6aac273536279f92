#pragma once
// Alerts for the user. Whoever reports an error never waits for the user:
// the handler decides how the text reaches them. The filter application
// installs one that queues a message box for its main thread; without a
// handler (a plug-in inside a host) the text goes to standard error and the
// system log.

#include <functional>
#include <string>

namespace Norvo::Platform {

using AlertHandler = std::function<void(const std::string& title, const std::string& text)>;

// Replaces the handler; an empty one restores the default.
void setAlertHandler(AlertHandler handler);

void showAlert(const std::string& title, const std::string& text);

} // namespace Norvo::Platform
