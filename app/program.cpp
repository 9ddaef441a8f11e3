// The entry point's work, in order: the window with everything the machine
// needs, shown; the event loop until the window is closed; the program end.
#include "app/program.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>

#include <cstdio>
#include <string>

#include "app/app_window.h"
#include "app/link_dialogs.h"
#include "app/machine_choice.h"
#include "app/main_window.h"
#include "app/message_box.h"
#include "app/quit_signals.h"
#include "app/rom_dialog.h"
#include "door/machine_door.h"

bool LoadStartupCartridge(const char* path) {
    QString refusal;
    if (SubmitRomFile(QFile::decodeName(path), &refusal)) return true;
    ShowMessageBox(AppWindow, QStringLiteral("Zolvo"), refusal);
    return false;
}

int RunProgram(int argc, char** argv) {
    LinkOptions link;
    std::string error;
    if (!TakeLinkArguments(argc, argv, link, error) || !TakeModelArgument(argc, argv, error)) {
        std::fprintf(stderr, "zolvo: %s\n", error.c_str());
        return 2;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zolvo"));
    InstallQuitSignals();
    CreateMainWindow();
    GuardAgainstLostDisplay();
    AppWindow->show();
    StartLinkFromOptions(link);
    if (argc > 1) LoadStartupCartridge(argv[1]);
    // A quit signal while the start-up's message box was open closed the
    // window and ended only that box's event loop.
    int exitCode = AppWindow->isVisible() ? QApplication::exec() : 0;
    ProgramEndedNormally();
    EndProgram();
    return exitCode;
}
