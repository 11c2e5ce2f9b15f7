// The wait window shows while a grid-settings upload works, and never covers
// the file dialog that starts it nor the message that ends it.
#include "tests/logging/LoggingFixture.h"

#include "shell/Formwait.h"

#include <QEvent>

namespace {

// Notes, for every dialog, whether the wait window showed when it opened.
class WaitWatchingDialogs : public ScriptedDialogs {
public:
    std::vector<bool> waitShownAtDialog;

protected:
    void ShowMessage(const QString& text) override
    {
        Note();
        ScriptedDialogs::ShowMessage(text);
    }
    QString AskOpenFile(const QString& title, const QString& filter) override
    {
        Note();
        return ScriptedDialogs::AskOpenFile(title, filter);
    }

private:
    void Note() { waitShownAtDialog.push_back(Form_wait && Form_wait->isVisible()); }
};

// Counts the times a window was shown.
class ShowCounter : public QObject {
public:
    explicit ShowCounter(int& shown) : shown_(shown) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        shown_ += event->type() == QEvent::Show;
        return false;
    }

private:
    int& shown_;
};

class WaitWindow : public LoggingFixture {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(bus.LoadFixture("inverter 1\nholding 33010 0\n", &error)) << error;
        Found({{1, 1}});
        ChooseSerial(window->Radio_ComRS485);
        Dialogs::Install(&watching);
    }
    void TearDown() override { Dialogs::Install(&dialogs); }

    WaitWatchingDialogs watching;
    TForm_wait wait;
};

TEST_F(WaitWindow, TheUploadsFileDialogAndDoneAreNeverUnderIt)
{
    Write("upload.csv", "Set,33010,5\r\n");
    watching.FileAnswers.push_back(InFolder("upload.csv"));
    int shown = 0;
    ShowCounter counter(shown);
    wait.installEventFilter(&counter);
    Connect(1, [&](int) { Queue(ActOpenGridSettings); });

    EXPECT_EQ(bus.Holding(1, 33010), 5);
    EXPECT_EQ(watching.Messages, QStringList{"Done"});
    // The file dialog, then the message: neither opened under the wait window.
    EXPECT_EQ(watching.waitShownAtDialog, (std::vector<bool>{false, false}));
    EXPECT_GE(shown, 1);
    EXPECT_FALSE(wait.isVisible());
}

}  // namespace
