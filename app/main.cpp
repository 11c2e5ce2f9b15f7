#include "app/Program.h"
#include "platform/Dialogs.h"
#include "platform/GroupPanel.h"
#include "shell/Bridge.h"
#include "shell/Formwait.h"
#include "shell/Main.h"
#include "shell/Mymessage.h"
#include "shell/RunLock.h"

#include <QApplication>
#include <QScreen>

#include <clocale>

extern const char* const BuiltBridgeDigest;

namespace {

// Shows an exception that escapes a handler, and lets the program go on.
class Application : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        bool handled = false;
        RunShowingExceptions([&] { handled = QApplication::notify(receiver, event); });
        return handled;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    HoldRunLock();
    Application app(argc, argv);
    // Numbers in files and on the wire are written with ".", whatever the desktop's locale.
    std::setlocale(LC_NUMERIC, "C");
    SetBuiltBridgeDigest(QString::fromLatin1(BuiltBridgeDigest));
    QApplication::setApplicationDisplayName(QString::fromLatin1(MainCaption));
    UsePanelFrameEverywhere();
    int result = 0;
    std::vector<std::unique_ptr<Module>> modules;
    std::unique_ptr<TForm_Main> window;
    const bool ran = RunShowingExceptions([&] {
        window = std::make_unique<TForm_Main>();
        modules = WireProgram(*Form_Main);
        new TForm_Message;
        new TForm_wait;
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            Form_Main->setGeometry(screen->availableGeometry());
        Form_Main->showMaximized();
        Form_Main->FormShow();
        result = app.exec();
    });
    // The window closed hides; it goes once the event loop has ended, after the modules.
    EndProgram(modules, window);
    delete Form_wait;
    delete Form_Message;
    return ran ? result : 1;
}
