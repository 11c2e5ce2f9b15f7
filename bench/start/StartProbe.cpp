// The program's start, measured from outside by lumenfold_start_bench: the main
// window made as the program makes it (made, wired, maximized and shown), then
// quit at the first turn of the event loop. Exits with 2 when the start showed
// a message.
#include "app/Program.h"
#include "platform/Dialogs.h"
#include "platform/GroupPanel.h"
#include "shell/Formwait.h"
#include "shell/Main.h"
#include "shell/Mymessage.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

#include <clocale>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    UsePanelFrameEverywhere();
    ScopedScriptedDialogs dialogs;  // a start that asks anything is no clean start
    new TForm_Main;
    std::vector<std::unique_ptr<Module>> modules = WireProgram(*Form_Main);
    new TForm_Message;
    new TForm_wait;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        Form_Main->setGeometry(screen->availableGeometry());
    Form_Main->showMaximized();
    Form_Main->FormShow();
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    const int result = app.exec();
    for (const QString& message : dialogs.Messages)
        std::fprintf(stderr, "%s\n", qPrintable(message));
    return dialogs.Messages.isEmpty() ? result : 2;
}
