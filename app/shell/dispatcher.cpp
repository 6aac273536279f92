#include "app/shell/dispatcher.h"

#include "app/params/size_class.h"
#include "app/render/render_reply.h"
#include "app/shell/dialog_handover.h"
#include "app/shell/render_threads.h"
#include "app/shell/startup.h"
#include "bridge/broker.h"
#include "bridge/log.h"
#include "bridge/pump.h"
#include "kernel/jobs_pool.h"
#include "kernel/logger.h"
#include "platform/process.h"

#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>

namespace Norvo {
namespace {

using VRPC::Message;

FilterStyle g_style;
std::atomic<int> g_hostKind{0};

// Sends one reply; a bridge that is gone or refuses it loses the reply, which
// the master's wait survives (it ends with the bridge).
void reply(int32_t type, uint64_t token, const void* data, std::size_t length)
{
    if (length > static_cast<std::size_t>(VRPC::kDataLimit)) {
        VRPC::warnLog("vrpc_dispatcher() : reply %d of %zu bytes too big, sent empty\n", type, length);
        length = 0;
    }
    try {
        VRPC::send_message_async(VRPC::brokerHandle(), type, token, data, static_cast<int32_t>(length));
    } catch (const std::exception& e) {
        VRPC::warnLog("vrpc_dispatcher() : reply %d not sent: %s\n", type, e.what());
    }
}

void replyText(int32_t type, uint64_t token, const std::string& text)
{
    reply(type, token, text.data(), text.size());
}

// How long a stop waits for the master to take the answer sent before it.
constexpr auto kLastAnswerLimit = std::chrono::seconds(2);

// The broker, for the receiver thread: it cannot be destroyed while the
// receiver runs (destruction joins the receiver).
VRPC::BrokerBase* currentBroker()
{
    std::lock_guard<std::recursive_mutex> lock(VRPC::brokerMutex());
    VRPC::BrokerHandle* h = VRPC::brokerHandle();
    return h ? h->p : nullptr;
}

// Stops the bridge from the receiver thread: the stop does not join the
// receiver, which ends by itself once this request returns. With
// `afterAnswer`, the master first gets the chance to take the answer just
// sent (a master that is itself shutting down ends that wait at once).
void stopBridge(bool afterAnswer)
{
    VRPC::BrokerBase* broker = currentBroker();
    if (!broker)
        return;
    if (afterAnswer)
        broker->waitOutgoingTaken(kLastAnswerLimit);
    broker->stop();
}

void onHandshake(const Message& msg)
{
    VRPC::traceLog("M2S_Handshake\n");
    // The pid learnt from the pump file stays when the payload carries none:
    // a pid of 0 would read as a vanished master and end the application.
    if (msg.data.size() >= 4) {
        const int32_t pid = VRPC::readInt32(msg.data.data());
        if (pid > 0)
            VRPC::setMasterPid(static_cast<uint64_t>(pid));
    }
    wakeMainLoop(); // it watches the master's process
    const auto payload = VRPC::makeStartedPayload(Platform::currentProcessId());
    reply(VRPC::S2M_Started, msg.requestWaiter, payload.data(), payload.size());
}

void onQuit(const Message& msg)
{
    VRPC::traceLog("M2S_Quit\n");
    reply(VRPC::S2M_Exiting, msg.requestWaiter, nullptr, 0);
    stopBridge(true);
}

void onParamsSetup(const Message& msg)
{
    VRPC::traceLog("M2S_ParamsSetup\n");
    try {
        if (!g_style.paramsSetup)
            throw std::runtime_error("no parameter set");
        g_style.paramsSetup(msg.requestWaiter);
    } catch (const std::exception& e) {
        VRPC::warnLog("vrpc_dispatcher() : parameter description failed: %s\n", e.what());
        replyText(VRPC::S2M_ParamStr, msg.requestWaiter, std::string());
    }
    if (msg.data.size() >= 4)
        g_hostKind.store(hostKindFromCode(VRPC::readInt32(msg.data.data())));
}

void onDoDialog(const Message& msg)
{
    VRPC::traceLog("M2S_DoDialog\n");
    requestDialog(msg.requestWaiter);
    wakeMainLoop();
}

// The request is checked here, once: what is not valid is refused before a
// thread starts, and the job draws from the checked request.
void onRender(Message& msg)
{
    VRPC::traceLog("M2S_Render\n");
    const uint64_t token = msg.requestWaiter;
    std::unique_ptr<VRPC::RenderRequest> checked = Render::acceptRender(token, std::move(msg.data));
    if (!checked)
        return;
    if (!g_style.renderer) {
        VRPC::warnLog("vrpc_dispatcher() : no render job\n");
        Render::answerRefused(token);
        return;
    }
    auto request = std::make_shared<std::unique_ptr<VRPC::RenderRequest>>(std::move(checked));
    const auto renderer = g_style.renderer;
    try {
        RenderThreads::start([request, renderer, token](DataStorage::ProgressData& progress) {
            try {
                renderer(std::move(*request), &progress);
            } catch (const std::exception& e) {
                VRPC::warnLog("vrpc_renderer() : failed: %s\n", e.what());
                Render::answerRefused(token);
            } catch (...) {
                VRPC::warnLog("vrpc_renderer() : failed\n");
                Render::answerRefused(token);
            }
        });
    } catch (const std::exception& e) {
        VRPC::warnLog("vrpc_dispatcher() : render thread not started: %s\n", e.what());
        Render::answerRefused(token);
    }
}

void onParamChanged(const Message& msg)
{
    VRPC::traceLog("M2S_ParamChanged\n");
    std::string changes;
    try {
        const auto request = VRPC::parseParamChanged(msg.data);
        if (!request)
            throw std::runtime_error("payload shorter than its fixed fields");
        if (!g_style.paramChanged)
            throw std::runtime_error("no parameter set");
        const int sizeClass = Params::sizeClass(request->width, request->height);
        changes = g_style.paramChanged(request->id, request->text, sizeClass);
    } catch (const std::exception& e) {
        VRPC::warnLog("vrpc_dispatcher() : parameter change not handled: %s\n", e.what());
        changes.clear();
    }
    replyText(VRPC::S2M_ParamChanges, msg.requestWaiter, changes);
}

void onUpdateUI(const Message& msg)
{
    VRPC::traceLog("M2S_UpdateUI\n");
    std::string changes;
    try {
        if (!g_style.updateUI)
            throw std::runtime_error("no parameter set");
        changes = g_style.updateUI(VRPC::payloadText(msg.data));
    } catch (const std::exception& e) {
        VRPC::warnLog("vrpc_dispatcher() : interface update not handled: %s\n", e.what());
        changes.clear();
    }
    replyText(VRPC::S2M_ParamChanges, msg.requestWaiter, changes);
}

void onUnexpected(const Message& msg)
{
    stopBridge(false);
    // Written at the fatal level straight to the handler: Qt's own fatal
    // path would abort the process after it, and the stopped bridge already
    // ends the application in the normal way.
    QMessageLogContext context;
    context.category = "default";
    Logger::messageHandler(QtFatalMsg, context,
                           QStringLiteral("vrpc_dispatcher() : unexpected message %1").arg(msg.type));
}

void dispatch(Message& msg)
{
    switch (msg.type) {
    case VRPC::M2S_Handshake: onHandshake(msg); break;
    case VRPC::M2S_Quit: onQuit(msg); break;
    case VRPC::M2S_ParamsSetup: onParamsSetup(msg); break;
    case VRPC::M2S_DoDialog: onDoDialog(msg); break;
    case VRPC::M2S_Render: onRender(msg); break;
    case VRPC::M2S_ParamChanged: onParamChanged(msg); break;
    case VRPC::M2S_UpdateUI: onUpdateUI(msg); break;
    default: onUnexpected(msg); break;
    }
}

} // namespace

void setFilterStyle(const FilterStyle& style)
{
    g_style = style;
    if (style.bundleIdentifier)
        VRPC::setBundleIdentifier(style.bundleIdentifier);
}

const FilterStyle& filterStyle() { return g_style; }

void vrpc_dispatcher(Message& msg)
{
    char stackMarker = 0;
    threadStartHook(&stackMarker);
    try {
        dispatch(msg);
    } catch (const std::exception& e) {
        VRPC::warnLog("vrpc_dispatcher() : request %d failed: %s\n", msg.type, e.what());
    } catch (...) {
        VRPC::warnLog("vrpc_dispatcher() : request %d failed\n", msg.type);
    }
    threadEndHook(&stackMarker);
}

int hostKindFromCode(int32_t code)
{
    // The plug-ins send a small host number; the four-character host codes
    // are recognised as well, in either byte order.
    constexpr uint32_t kAfterEffects = 0x46585443; // FXTC
    constexpr uint32_t kPremiere = 0x50724D72;     // PrMr
    const uint32_t c = static_cast<uint32_t>(code);
    if (c == 1 || c == kAfterEffects || c == __builtin_bswap32(kAfterEffects))
        return 1;
    if (c == 2 || c == kPremiere || c == __builtin_bswap32(kPremiere))
        return 2;
    return 0;
}

int hostKind() { return g_hostKind.load(); }

} // namespace Norvo
