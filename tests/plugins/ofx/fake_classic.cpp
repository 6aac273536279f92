// A stand-in for the classic filter application, built on the real shell and
// bridge: it describes a small parameter set with every kind the plug-in
// understands, answers changes with a preset choice that follows the values,
// and draws a known transform: every colour channel times Gain / 100
// (limited to 255), then inverted when Invert is on; alpha is kept.
//
// FAKE_CLASSIC_MODE changes its behaviour:
//   no-description  answers the parameter request with the wrong reply
//   status3         answers every render with status 3
//   hang            ignores termination and never answers a render
//   die-once        ends abruptly at its first render when the file named
//                   by FAKE_CLASSIC_MARK does not exist yet (and creates it)
//   die-once-at-start  ends at once, before it answers anything, when the
//                   file named by FAKE_CLASSIC_MARK does not exist yet (and
//                   creates it)
//   hang-once       when the file named by FAKE_CLASSIC_MARK does not exist
//                   at its start (it creates it then): ignores termination
//                   and never answers a render; later starts draw
//   hang-at-start   ignores termination and sleeps before it opens the
//                   bridge: it never answers its start
// FAKE_CLASSIC_WORK_MS: each render first works (spins) for that many
// milliseconds of processor time.
// FAKE_CLASSIC_DIALOG_MS: how long the dialog stays open (300 ms).
// FAKE_CLASSIC_LOG: a file that gets the id of every change request, one a line.
// FAKE_CLASSIC_RENDERS: a file that gets a line for every render request, as
// it comes.
// FAKE_CLASSIC_DESCRIPTION: a file whose text is the parameter description
// sent, in place of the set above.
// FAKE_CLASSIC_VALUES: a file that gets the values text of the last change
// request.
// FAKE_CLASSIC_CHANGES: a file whose text, while it exists, answers every
// change request in place of the changes worked out below.

#include "app/shell/dialog_handover.h"
#include "app/shell/startup.h"
#include "bridge/broker.h"
#include "bridge/message.h"
#include "bridge/params.h"

#include "tests/support/starved.h"

#include <QDialog>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

using namespace Norvo;
using VRPC::ParamTree;

namespace {

enum Id { Preset = 1, Tone = 2, Gain = 3, Invert = 4, Angle = 5, ToneEnd = 6, Paper = 7, Reset = 8, Secret = 9, Locked = 10 };

std::string mode()
{
    const char* m = std::getenv("FAKE_CLASSIC_MODE");
    return m ? m : "";
}

// Whether this process hangs every render, decided at its start.
bool g_hangs = false;

void answer(int32_t type, uint64_t token, const std::string& text)
{
    VRPC::send_message_async(VRPC::brokerHandle(), type, token, text.data(), static_cast<int32_t>(text.size()));
}

std::string fileText(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void paramsSetup(uint64_t token)
{
    if (mode() == "no-description") {
        answer(VRPC::S2M_Ok, token, {});
        return;
    }
    if (const char* description = std::getenv("FAKE_CLASSIC_DESCRIPTION")) {
        answer(VRPC::S2M_ParamStr, token, fileText(description));
        return;
    }
    ParamTree d;
    VRPC::addComboboxParam(d, Preset, "Preset", 2, 2, "Custom|Default|Dark", VRPC::ParamSupervise);
    VRPC::addStartGroupParam(d, Tone, "Tone");
    VRPC::addSliderParam(d, Gain, "Gain", 100, 100, 0, 200, VRPC::ParamSupervise);
    VRPC::addCheckboxParam(d, Invert, "Invert", false, false, VRPC::ParamSupervise);
    VRPC::addAngleParam(d, Angle, "Angle", VRPC::ParamSupervise, 45.0f, 45.0f);
    VRPC::addEndGroupParam(d, ToneEnd);
    ParamTree color;
    VRPC::addParamCommon(color, Paper, "Paper", VRPC::ParamSupervise);
    color.put("type", "color");
    color.put("def", 4278255360u);
    d.push_back({"param", color});
    ParamTree button;
    VRPC::addParamCommon(button, Reset, "Reset", 0);
    button.put("type", "button");
    button.put("caption", "Reset all");
    d.push_back({"param", button});
    VRPC::addCheckboxParam(d, Secret, "Secret", false, false, VRPC::ParamHidden);
    VRPC::addSliderParam(d, Locked, "Locked", 5, 5, 0, 10, VRPC::ParamDisabled);
    answer(VRPC::S2M_ParamStr, token, VRPC::serialize(d));
}

struct Values {
    float gain;
    bool invert;
    float angle;
};
constexpr Values kPresets[] = {{100, false, 45}, {50, true, 30}}; // Default, Dark

std::string paramChanged(int id, std::string_view text, int)
{
    if (const char* log = std::getenv("FAKE_CLASSIC_LOG"))
        std::ofstream(log, std::ios::app) << id << "\n";
    if (const char* file = std::getenv("FAKE_CLASSIC_VALUES"))
        std::ofstream(file, std::ios::trunc) << text;
    if (const char* file = std::getenv("FAKE_CLASSIC_CHANGES"); file && std::ifstream(file))
        return fileText(file);
    const ParamTree values = VRPC::deserialize(text);
    const int preset = VRPC::getIntValue(values, Preset);
    ParamTree changes;
    if (id == Preset) {
        if (preset < 2 || preset > 3)
            return {};
        const Values& v = kPresets[preset - 2];
        VRPC::putForcedNumber(changes, Gain, static_cast<int>(v.gain));
        VRPC::putForcedBool(changes, Invert, v.invert);
        auto& angle = VRPC::findOrAddParam(changes, Angle);
        angle.put("value", v.angle);
        angle.put("force", true);
        return VRPC::serialize(changes);
    }
    const Values now{VRPC::getValue(values, Gain), VRPC::getBoolValue(values, Invert), VRPC::getValue(values, Angle)};
    int match = 1;
    for (int i = 0; i < 2; ++i)
        if (now.gain == kPresets[i].gain && now.invert == kPresets[i].invert && now.angle == kPresets[i].angle)
            match = i + 2;
    if (match != preset)
        VRPC::findOrAddParam(changes, Preset).put("value", match);
    // The angle means nothing for an inverted drawing.
    VRPC::findOrAddParam(changes, Angle).put("disabled", now.invert);
    return VRPC::serialize(changes);
}

void renderer(std::unique_ptr<VRPC::RenderRequest> request, DataStorage::ProgressData*)
{
    const uint64_t token = request->token();
    if (const char* renders = std::getenv("FAKE_CLASSIC_RENDERS"))
        std::ofstream(renders, std::ios::app) << "render\n";
    if (g_hangs) {
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    if (const char* work = std::getenv("FAKE_CLASSIC_WORK_MS"))
        Test::workForProcessorTime(std::chrono::milliseconds(std::atoi(work)));
    if (mode() == "die-once") {
        const char* mark = std::getenv("FAKE_CLASSIC_MARK");
        if (mark && !std::ifstream(mark)) {
            std::ofstream(mark) << "died\n";
            std::_Exit(3);
        }
    }
    const VRPC::RenderRequestView& view = request->view();
    std::vector<char> reply;
    if (mode() == "status3") {
        reply = VRPC::makeRenderReply(VRPC::RenderFailed, nullptr, 0);
    } else {
        const ParamTree values = VRPC::deserialize(view.text);
        const float gain = VRPC::getValue(values, Gain);
        const bool invert = VRPC::getBoolValue(values, Invert);
        const std::size_t bytes = std::size_t(view.header.width) * std::size_t(view.header.height) * 4;
        std::vector<char> drawn(view.pixels, view.pixels + bytes);
        for (std::size_t i = 0; i < bytes; i += 4) {
            for (std::size_t c = 1; c < 4; ++c) {
                const auto in = static_cast<unsigned char>(drawn[i + c]);
                int v = std::min(255, static_cast<int>(in * gain / 100.0f));
                if (invert)
                    v = 255 - v;
                drawn[i + c] = static_cast<char>(v);
            }
        }
        reply = VRPC::makeRenderReply(VRPC::RenderOk, drawn.data(), drawn.size());
    }
    VRPC::send_message_async(VRPC::brokerHandle(), VRPC::S2M_Rendered, token, reply.data(),
                             static_cast<int32_t>(reply.size()));
}

} // namespace

int main(int argc, char** argv)
{
    const char* mark = std::getenv("FAKE_CLASSIC_MARK");
    if (mode() == "die-once-at-start" && mark && !std::ifstream(mark)) {
        std::ofstream(mark) << "died\n";
        return 3;
    }
    g_hangs = mode() == "hang" || (mode() == "hang-once" && mark && !std::ifstream(mark));
    if (mode() == "hang-once" && g_hangs)
        std::ofstream(mark) << "hung\n";
    if (g_hangs || mode() == "hang-at-start")
        std::signal(SIGTERM, SIG_IGN);
    while (mode() == "hang-at-start")
        std::this_thread::sleep_for(std::chrono::seconds(1));
    setDialogFactory([] {
        auto dialog = std::make_unique<QDialog>();
        const char* ms = std::getenv("FAKE_CLASSIC_DIALOG_MS");
        QTimer::singleShot(ms ? std::atoi(ms) : 300, dialog.get(), &QDialog::accept);
        return dialog;
    });
    FilterStyle style;
    style.bundleIdentifier = "com.norvo.linecastclassic.bundle";
    style.paramsSetup = paramsSetup;
    style.paramChanged = paramChanged;
    style.updateUI = [](std::string_view) { return std::string(); };
    style.renderer = renderer;
    return runFilterApplication(argc, argv, style);
}
