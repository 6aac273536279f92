#include "app/shell/dialog_handover.h"

#include "bridge/broker.h"
#include "bridge/log.h"
#include "kernel/product.h"
#include "platform/process.h"

#include <QCoreApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>

#include <exception>

namespace Norvo {

void DialogHandOver::request(uint64_t token)
{
    std::lock_guard<std::mutex> lock(mutex_);
    tokens_.push_back(token);
}

bool DialogHandOver::runPending(const std::function<void()>& dialog,
                                const std::function<void(uint64_t)>& answer)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (open_ || tokens_.empty())
            return false;
        open_ = true;
    }
    // A dialog that fails to show still answers its requests: the master
    // must not be left waiting for it.
    std::exception_ptr failure;
    try {
        dialog();
    } catch (...) {
        failure = std::current_exception();
    }
    std::vector<uint64_t> served;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        served.swap(tokens_);
        open_ = false;
    }
    for (uint64_t token : served)
        answer(token);
    if (failure)
        std::rethrow_exception(failure);
    return true;
}

bool DialogHandOver::requested() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return !tokens_.empty();
}

bool DialogHandOver::open() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return open_;
}

// ---- the application's dialog -----------------------------------------------

namespace {

DialogHandOver& dialogs()
{
    static DialogHandOver* d = new DialogHandOver;
    return *d;
}

// The dialog factory tests install, read by the main thread.
struct FactorySlot {
    std::mutex mutex;
    DialogFactory factory;
};

FactorySlot& factorySlot()
{
    static FactorySlot slot;
    return slot;
}

bool bridgeEnded()
{
    return VRPC::bridgeShutdown() || !Platform::processAlive(static_cast<int64_t>(VRPC::masterPid()));
}

std::unique_ptr<QDialog> informationDialog()
{
    return std::make_unique<QMessageBox>(QMessageBox::Information, productName(),
                                         productName() + QLatin1Char(' ') + productFullVersion(),
                                         QMessageBox::Ok);
}

void showDialog()
{
    if (!QCoreApplication::instance())
        return;
    DialogFactory factory;
    {
        std::lock_guard<std::mutex> lock(factorySlot().mutex);
        factory = factorySlot().factory;
    }
    std::unique_ptr<QDialog> dialog = factory ? factory() : informationDialog();
    if (!dialog)
        return;
    // The dialog never outlives the bridge: the application must be able to
    // end while it is open.
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, dialog.get(), [d = dialog.get()] {
        if (bridgeEnded())
            d->reject();
    });
    watch.start();
    if (!bridgeEnded())
        dialog->exec();
}

// S2M_Ok; a bridge that is gone or refuses it loses the answer, which the
// master's wait survives (it ends with the bridge).
void answerDialog(uint64_t token)
{
    try {
        VRPC::send_message_async(VRPC::brokerHandle(), VRPC::S2M_Ok, token, nullptr, 0);
    } catch (const std::exception& e) {
        VRPC::warnLog("runPendingDialog() : answer not sent: %s\n", e.what());
    }
}

} // namespace

void requestDialog(uint64_t token) { dialogs().request(token); }

void runPendingDialog()
{
    try {
        dialogs().runPending(showDialog, answerDialog);
    } catch (const std::exception& e) {
        VRPC::warnLog("runPendingDialog() : dialog failed: %s\n", e.what());
    } catch (...) {
        VRPC::warnLog("runPendingDialog() : dialog failed\n");
    }
}

bool dialogPending() { return dialogs().requested() || dialogs().open(); }

bool dialogRequested() { return dialogs().requested() && !dialogs().open(); }

void setDialogFactory(DialogFactory factory)
{
    std::lock_guard<std::mutex> lock(factorySlot().mutex);
    factorySlot().factory = std::move(factory);
}

} // namespace Norvo
