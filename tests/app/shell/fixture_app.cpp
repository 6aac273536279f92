// A filter application for the tests: the real shell with a small style whose
// answers are easy to recognise.
//
//  - M2S_ParamsSetup: one checkbox row with id 1 named "fixture".
//  - M2S_ParamChanged: one change entry with the changed id and the frame's
//    size class as its value; the id -1 makes the handler throw.
//  - M2S_UpdateUI: the values text sent back unchanged; the text "version?"
//    is answered with the bridge's version block of the running bundle, and
//    "gui?" runs a call on the GUI thread and answers "gui" when it ran there.
//  - M2S_Render: every pixel byte inverted. The header's time field asks for
//    a delay in milliseconds before the reply, (when -1) for the job to
//    throw, or (when -2) for a drawing that goes on, for up to a minute,
//    until its progress record is cancelled; it leaves "rendering" in
//    FIXTURE_MARK_DIR when it starts. A finished job leaves
//    "render-<token>" there.
//  - M2S_DoDialog: with FIXTURE_MARK_DIR set, the dialog writes "dialog-open"
//    there when it shows and closes itself once "dialog-close" appears.

#include "app/shell/application.h"
#include "app/shell/dialog_handover.h"
#include "app/shell/startup.h"
#include "bridge/broker.h"
#include "bridge/log.h"
#include "bridge/params.h"
#include "engine/common/progress_data.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace {

using namespace Norvo;

QString markDir() { return qEnvironmentVariable("FIXTURE_MARK_DIR"); }

void mark(const QString& name)
{
    if (markDir().isEmpty())
        return;
    QFile f(QDir(markDir()).filePath(name));
    f.open(QIODevice::WriteOnly);
}

void paramsSetup(uint64_t waiter)
{
    VRPC::ParamTree desc;
    VRPC::addCheckboxParam(desc, 1, "fixture", false, true, 0);
    const std::string text = VRPC::serialize(desc);
    VRPC::send_message_async(VRPC::brokerHandle(), VRPC::S2M_ParamStr, waiter, text.data(),
                             static_cast<int32_t>(text.size()));
}

std::string paramChanged(int id, std::string_view, int sizeClass)
{
    if (id == -1)
        throw std::runtime_error("fixture: asked to fail");
    VRPC::ParamTree changes;
    VRPC::putForcedNumber(changes, id, sizeClass);
    return VRPC::serialize(changes);
}

std::string updateUI(std::string_view values)
{
    if (values == "version?")
        return VRPC::bundleVersionText();
    if (values == "gui?") {
        bool onGuiThread = false;
        application()->do_in_gui_thread([&] { onGuiThread = QThread::currentThread() == qApp->thread(); });
        return onGuiThread ? "gui" : "not gui";
    }
    return std::string(values);
}

void renderer(std::unique_ptr<VRPC::RenderRequest> request, DataStorage::ProgressData* progress)
{
    const uint64_t token = request->token();
    const VRPC::RenderRequestView& view = request->view();
    if (view.header.time == -1)
        throw std::runtime_error("fixture: asked to fail");
    if (view.header.time > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(view.header.time));
    if (view.header.time == -2) {
        mark(QStringLiteral("rendering"));
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!(progress && progress->isCancelled()) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::size_t bytes = static_cast<std::size_t>(view.rowBytes) * static_cast<std::size_t>(view.header.height);
    std::vector<char> pixels(view.pixels, view.pixels + bytes);
    for (char& c : pixels)
        c = static_cast<char>(~static_cast<unsigned char>(c));
    const auto reply = VRPC::makeRenderReply(0, pixels.data(), pixels.size());
    VRPC::send_message_async(VRPC::brokerHandle(), VRPC::S2M_Rendered, token, reply.data(),
                             static_cast<int32_t>(reply.size()));
    mark(QStringLiteral("render-%1").arg(token));
}

std::unique_ptr<QDialog> markedDialog()
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Information, QStringLiteral("fixture"),
                                             QStringLiteral("fixture dialog"), QMessageBox::Ok);
    auto* poll = new QTimer(box.get());
    QObject::connect(poll, &QTimer::timeout, box.get(), [b = box.get()] {
        if (QFile::exists(QDir(markDir()).filePath(QStringLiteral("dialog-close"))))
            b->accept();
    });
    poll->start(10);
    mark(QStringLiteral("dialog-open"));
    return box;
}

} // namespace

int main(int argc, char** argv)
{
    FilterStyle style;
    style.bundleIdentifier = "com.norvo.linecastfixture.bundle";
    style.paramsSetup = paramsSetup;
    style.paramChanged = paramChanged;
    style.updateUI = updateUI;
    style.renderer = renderer;
    if (!markDir().isEmpty())
        setDialogFactory(markedDialog);
    return runFilterApplication(argc, argv, style);
}
