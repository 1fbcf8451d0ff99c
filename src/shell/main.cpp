// The Traceloom desktop app.
#include "src/shell/app.h"

int main(int argc, char** argv) { return traceloom::shell::run_app(argc, argv); }
