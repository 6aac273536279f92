#pragma once
// The filter application's answer to every request from the plug-in. Runs on
// the bridge's receiver thread, one request after another; every request is
// answered exactly once, and nothing the dispatcher does waits for the main
// thread.

#include "app/shell/filter_style.h"
#include "bridge/message.h"

#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <memory>

QT_BEGIN_NAMESPACE
class QDialog;
QT_END_NAMESPACE

namespace Norvo {

// The style whose handlers answer the parameter and render requests. Set
// once at start, before the broker exists.
void setFilterStyle(const FilterStyle& style);
const FilterStyle& filterStyle();

void vrpc_dispatcher(VRPC::Message& msg);

// Main thread: shows the dialog a request asked for, if any, and answers the
// requests it served with S2M_Ok when it closes. The dialog is closed by
// itself when the bridge shuts down or the plug-in's process is gone.
void runPendingDialog();
// Whether a dialog request waits or a dialog is open.
bool dialogPending();

// The dialog M2S_DoDialog shows; the default is the application's
// information box. Tests replace it.
using DialogFactory = std::function<std::unique_ptr<QDialog>()>;
void setDialogFactory(DialogFactory factory);

// The index of a preset's size record for a frame: 2 below 1280 pixels on
// the longer side, 1 below 2048, else 0.
int sizeClass(int width, int height);

// The host kind announced by M2S_ParamsSetup: 1 After Effects, 2 Premiere
// Pro, 0 any other host or none announced.
int hostKind();
int hostKindFromCode(int32_t code);

// The status of a render reply that carries no drawing.
constexpr int32_t kRenderRefused = VRPC::RenderRefused;

} // namespace Norvo
