/*
 * Keeps one process-wide alert handler behind a mutex and sends each alert to it, or to standard
 * error and the system log when none is set.
 */
#include "alert.h"

#include "system_log.h"

#include <cstdio>
#include <mutex>

namespace Norvo::Platform {
namespace {

std::mutex& handlerMutex()
{
    static std::mutex m;
    return m;
}

AlertHandler& currentHandler()
{
    static AlertHandler h;
    return h;
}

void defaultAlert(const std::string& title, const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    systemLog(SystemLogLevel::Error, title + ": " + text);
}

} // namespace

void setAlertHandler(AlertHandler handler)
{
    std::lock_guard<std::mutex> lock(handlerMutex());
    currentHandler() = std::move(handler);
}

void showAlert(const std::string& title, const std::string& text)
{
    // The handler is copied under the lock and called outside it, so a handler that blocks or
    // calls setAlertHandler holds up no other caller and cannot deadlock.
    AlertHandler handler;
    {
        std::lock_guard<std::mutex> lock(handlerMutex());
        handler = currentHandler();
    }
    if (handler)
        handler(title, text);
    else
        defaultAlert(title, text);
}

} // namespace Norvo::Platform
