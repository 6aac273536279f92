// The classic filter application.

#include "app/classic/classic_params.h"
#include "app/classic/render_job.h"
#include "app/shell/startup.h"

// Fills a FilterStyle with the classic bundle identifier and handlers, then runs the shell, whose
// result is the exit code.
int main(int argc, char** argv)
{
    Norvo::FilterStyle style;
    style.bundleIdentifier = "com.norvo.linecastclassic.bundle";
    style.paramsSetup = Norvo::Classic::vrpc_params_setup;
    style.paramChanged = Norvo::Classic::vrpc_param_changed;
    style.updateUI = Norvo::Classic::vrpc_update_ui;
    style.renderer = Norvo::Classic::vrpc_renderer;
    return Norvo::runFilterApplication(argc, argv, style);
}
