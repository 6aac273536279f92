#pragma once
// Hands a dialog request from the bridge's receiver thread to the main
// thread without making the receiver wait: the receiver records the
// request's token and returns at once, so renders and parameter requests go
// on being answered while the dialog is open. The main thread runs the dialog
// and then answers every request it took with S2M_Ok.

#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

QT_BEGIN_NAMESPACE
class QDialog;
QT_END_NAMESPACE

namespace Norvo {

class DialogHandOver {
public:
    // Receiver thread: a dialog was requested; `token` is answered when the
    // dialog that serves it closes. A request that arrives while a dialog is
    // open joins that dialog.
    void request(uint64_t token);

    // Main thread: when a dialog was requested and none is open, runs
    // `dialog` and then calls `answer` (which must not throw) once for every
    // request it served, even when `dialog` throws (rethrown afterwards).
    // Returns whether a dialog ran.
    bool runPending(const std::function<void()>& dialog,
                    const std::function<void(uint64_t token)>& answer);

    bool requested() const;
    bool open() const;

private:
    mutable std::mutex mutex_;
    std::vector<uint64_t> tokens_;
    bool open_ = false;
};

// ---- the application's dialog, through one process-wide hand-over ---------

// Receiver thread (M2S_DoDialog): `token` is answered when the dialog that
// serves it closes.
void requestDialog(uint64_t token);

// Main thread: shows the dialog a request asked for, if any, and answers the
// requests it served with S2M_Ok when it closes. The dialog is closed by
// itself when the bridge shuts down or the plug-in's process is gone.
void runPendingDialog();
// Whether a dialog request waits or a dialog is open.
bool dialogPending();
// Whether a dialog request waits for the main thread to show it.
bool dialogRequested();

// The dialog M2S_DoDialog shows; the default is the application's
// information box. Tests replace it.
using DialogFactory = std::function<std::unique_ptr<QDialog>()>;
void setDialogFactory(DialogFactory factory);

} // namespace Norvo
