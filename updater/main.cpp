/*
 * Hands the shared Installer to RunUpdater, whose result becomes the exit code.
 */
#include "updater/update_app.h"

int main() { return upd::RunUpdater(upd::TheInstaller()); }
