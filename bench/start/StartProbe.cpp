// One start, measured from outside by lumenfold_start_bench: "program" makes the
// main window as the program does (made, wired, maximized and shown), "hello" a
// Qt Widgets hello-world with a maximized window; both quit at the first turn of
// the event loop. Exits with 2 when the program's start showed a message.
#include "app/Program.h"
#include "platform/Dialogs.h"
#include "shell/Formwait.h"
#include "shell/Main.h"
#include "shell/Mymessage.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>

#include <clocale>
#include <cstdio>
#include <cstring>

namespace {

void Maximize(QWidget& window)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.setGeometry(screen->availableGeometry());
    window.showMaximized();
}

int FirstTurn(QApplication& app)
{
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}

}  // namespace

int main(int argc, char** argv)
{
    const bool program = argc > 1 && std::strcmp(argv[1], "program") == 0;
    QApplication app(argc, argv);
    if (!program) {
        QMainWindow window;
        window.setCentralWidget(new QLabel(QStringLiteral("Hello, world")));
        Maximize(window);
        return FirstTurn(app);
    }
    std::setlocale(LC_NUMERIC, "C");
    ScopedScriptedDialogs dialogs;  // a start that asks anything is no clean start
    new TForm_Main;
    std::vector<std::unique_ptr<Module>> modules = WireProgram(*Form_Main);
    new TForm_Message;
    new TForm_wait;
    Maximize(*Form_Main);
    Form_Main->FormShow();
    const int result = FirstTurn(app);
    for (const QString& message : dialogs.Messages)
        std::fprintf(stderr, "%s\n", qPrintable(message));
    return dialogs.Messages.isEmpty() ? result : 2;
}
