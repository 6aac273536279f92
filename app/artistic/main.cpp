// The artistic filter application.

#include "app/artistic/artistic_params.h"
#include "app/artistic/render_job.h"
#include "app/shell/startup.h"

// Fills a FilterStyle with the bundle identifier and the artistic handlers, then gives control to
// the shell, whose result becomes the process exit code.
int main(int argc, char** argv)
{
    Norvo::FilterStyle style;
    style.bundleIdentifier = "com.norvo.linecastartistic.bundle";
    style.paramsSetup = Norvo::Artistic::vrpc_params_setup;
    style.paramChanged = Norvo::Artistic::vrpc_param_changed;
    style.updateUI = Norvo::Artistic::vrpc_update_ui;
    style.renderer = Norvo::Artistic::vrpc_renderer;
    return Norvo::runFilterApplication(argc, argv, style);
}
