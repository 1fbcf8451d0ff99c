// The desktop app: one GTK application with one window, "main", showing the
// embedded page in a web view.
#pragma once

namespace traceloom::shell {

// Starts the app and runs it until its window closes; returns the exit status.
// A start-up failure ends with a fatal message on standard error.
int run_app(int argc, char** argv);

}  // namespace traceloom::shell
