#pragma once

// The wired window handed over to the upgrade page on a pseudo-terminal with
// simulated inverters whose bootloaders take an image; the upgrade's long
// waits shortened.
#include "shell/Mymessage.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/LoopHarness.h"
#include "upgrade/Module.h"
#include "upgrade/UpgradeTimings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

using namespace imagefiles;

class SerialUpgradeFixture : public LoopFixture {
protected:
    void SetUp() override
    {
        saved = AppSettings::Current().Upgrade;
        savedTimings = UpgradeTimings::Current();
        AppSettings::Current().Upgrade.BootEntryMode1 = TestMarkers().Start;
        AppSettings::Current().Upgrade.BootEntryMode2 = TestMarkers().End;
        UpgradeTimings& t = UpgradeTimings::Current();
        // The line settles before every look at it (tests/support/SimulatedLine.h),
        // so the gaps after a step or a failure need no length of their own.
        t.StepGapMs = 0;
        t.BeforeDoneMs = 0;
        t.ModeTwoFailMs = 0;
        t.ProcessorFailMs = 0;
        t.ProcessorPollMs = 0;
        t.BankReplyMs = 120;
        t.BankFailMs = 0;
        t.EndOfTableMs = 10;
        t.RetryRewindMs = 0;
        t.BootAttemptFailMs = 0;
        t.ProgressRoundMs = 0;
        t.VersionWaitMs = 0;
        t.VersionRetryWaitMs = 0;
        t.VersionTries = 4;
        t.ProbeWaitMs = 0;
        t.ProbeReads = 4;
        t.TcpRetryWaitMs = 10;
        // The simulated line settles before it is read: a reply due at once is
        // there however short the window and however loaded the machine.
        t.ReplyWindowPercent = 1;
        // The line is looked at every millisecond, with no pause before a request.
        Timings::Current().SerialTurnWaitMs = 0;
        Timings::Current().SerialPollMs = 1;
        Timings::Current().ScanTurnWaitMs = 1;
        Timings::Current().ScanAnswerWaitMs = 10;
        ASSERT_TRUE(files.isValid());
        window->ProgramFolderOverride = files.path();
        ShowOnly({});
    }
    void TearDown() override
    {
        AppSettings::Current().Upgrade = saved;
        UpgradeTimings::Current() = savedTimings;
    }

    // The waits of an upgrade over TCP (access point, bridge), short.
    static void ShortenNetWaits()
    {
        UpgradeTimings& t = UpgradeTimings::Current();
        t.NetReplyMs = 150;
        t.NetProcessorReplyMs = 150;
        t.NetProgressReplyMs = 150;
        t.NetEntryWaitWifiMs = 10;
        t.NetRoundMs = 10;
        t.NetResendWaitMs = 10;
        t.NetSwitchWaitMs = 10;
        t.NetRestartWaitMs = 10;
        t.NetEndOfTableMs = 10;
        t.NetReconnectWaitMs = 10;
        t.NetResendReconnectMs = 10;
        t.NetBridgePacePercent = 10;
        t.NetBankRounds = 5;
        t.NetInternalRounds = 5;
    }

    // No turn before a service exchange's try and no wait after a bad reply:
    // the simulated line has settled before every look at it.
    static void ShortenExchangeWaits()
    {
        UpgradeTimings& t = UpgradeTimings::Current();
        t.ExchangeTurnMs = 0;
        t.ExchangeRetryStepMs = 0;
        t.BadReplyWaitMs = 0;
    }

    // The packets on the serial line paced at `percent` of their gap, and the
    // bootloaders added from now on heard at the same share of their pacing:
    // a packet sent sooner than the pacing still goes unheard.
    void ShortenPacing(int percent)
    {
        UpgradeTimings::Current().PacketPacePercent = percent;
        bootPacingPercent = sim::BootSetup().pacingPercent * percent / 100;
    }

    // The image of the tests: 1 KiB from 0x1000 in 8 rows of 128 bytes,
    // version 2.00 for processor `processor`, no pacing delay.
    static MetaFields TestMeta(int processor = 9)
    {
        MetaFields m = Meta(0x1000, 0x1400, 128);
        m.Processor = static_cast<std::uint8_t>(processor);
        m.Delay = 0;
        return m;
    }
    static Bytes ImageBytes(const MetaFields& m) { return ImageWithMeta(m, 0x400, 16, false); }

    // An inverter at 9600 bit/s whose software 1.00 is older than the image's;
    // its bootloader programs at the image's 38400 bit/s.
    sim::BootSetup AddInverter(std::uint8_t id, int bootVersion, int processor = 9)
    {
        bus.AddInverter(id, 9600);
        bus.SetProductId(id, 0x0001E240);
        sim::BootSetup s;
        s.bootVersion = bootVersion;
        s.serial = "SN-SIM-000000000";
        s.serial.back() = static_cast<char>('0' + id);
        s.hw[processor] = {3, 10};
        s.sw[processor] = {1, 0};
        s.programBaud = 38400;
        s.pacingPercent = bootPacingPercent;
        bus.SetBoot(id, s);
        return s;
    }

    // Connected over the pseudo-terminal and handed over to the upgrade page.
    void HandOver(int lastId)
    {
        ChooseSerial(window->Radio_ComRS485);
        window->Edit_StartID->setText(QStringLiteral("1"));
        window->Edit_EndID->setText(QString::number(lastId));
        Found({{1, 1}});
        Connect(2, [this](int cycle) {
            if (cycle == 1)
                window->Image_FirmwareClick();
        });
        ASSERT_EQ(window->HandOver, 1);
    }

    QString File(const char* name, const QByteArray& bytes)
    {
        QString path = QDir(files.path()).filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    void Load(const MetaFields& m)
    {
        dialogs.FileAnswers.push_back(File("fw.hex", HexWriter().Image(m.StartAddress, ImageBytes(m)).End().Text()));
        emit window->Btn_LoadHEX->clicked();
    }

    // Presses Start; the result window is closed as soon as it shows, its texts kept.
    void Start()
    {
        QTimer closer;
        closer.setInterval(10);
        QObject::connect(&closer, &QTimer::timeout, [this] {
            auto* shown = qobject_cast<TForm_Message*>(QApplication::activeModalWidget());
            if (!shown)
                return;
            resultTitle = shown->Label1->text();
            resultText = shown->Label2->text();
            resultClose = shown->BitBtn1->text();
            resultCloseFits = shown->BitBtn1->fontMetrics().horizontalAdvance(resultClose) <= shown->BitBtn1->width();
            resultWhole = ShowsWhole(shown->Label1) && ShowsWhole(shown->Label2);
            resultColour = shown->Label1->palette().color(QPalette::WindowText);
            // The log is kept before the result waits for the user.
            logSavedAtResult = !Upgrade().LastLogFile.isEmpty() && QFileInfo::exists(Upgrade().LastLogFile);
            loadEnabledInRun = window->Btn_LoadHEX->isEnabled();
            // Clicks that reach the handlers while the run waits start nothing.
            if (pokeDuringRun) {
                dialogs.FileAnswers.push_back(QStringLiteral("never.hex"));
                emit window->Btn_LoadHEX->clicked();
                emit StartButton()->clicked();
            }
            shown->BitBtn1Click();
        });
        closer.start();
        emit Named<QAbstractButton>(QStringLiteral("Btn_UpgradeStart"))->clicked();
    }

    // The label shows all of its text: on one line within its width, or
    // wrapped within its box.
    static bool ShowsWhole(const QLabel* label)
    {
        const QRect room = label->contentsRect();
        const QFontMetrics metrics = label->fontMetrics();
        if (!label->wordWrap())
            return metrics.horizontalAdvance(label->text()) <= room.width();
        const QRect needed =
            metrics.boundingRect(room, static_cast<int>(label->alignment()) | Qt::TextWordWrap, label->text());
        return needed.width() <= room.width() && needed.height() <= room.height();
    }

    // Chooses the mode again, as the user does to go back to the pages: the
    // Modbus reads the simulator got in one polling cycle on the link.
    int PollAgain()
    {
        bus.ClearRequests();
        window->CycleEndHook = [this](int cycle) {
            if (cycle >= 1)
                window->ClosePortClick();
        };
        window->Combo_SelectMode->setCurrentIndex(0);
        emit window->Combo_SelectMode->activated(0);
        window->CycleEndHook = nullptr;
        int reads = 0;
        for (const auto& r : bus.Requests())
            reads += r.function == 3 || r.function == 4;
        return reads;
    }

    UpgradeModule& Upgrade()
    {
        for (const auto& module : modules)
            if (std::string(module->Name()) == "upgrade")
                return static_cast<UpgradeModule&>(*module);
        throw std::logic_error("no upgrade module");
    }
    UpgradeTool& Tool() { return Upgrade().Tool(); }
    QTableWidget* DevGrid() const { return Named<QTableWidget>(QStringLiteral("Grid_Dev")); }
    QString DevCell(int column, int row) const
    {
        const QTableWidgetItem* item = DevGrid()->item(row, column);
        return item ? item->text() : QString();
    }
    QAbstractButton* StartButton() const { return Named<QAbstractButton>(QStringLiteral("Btn_UpgradeStart")); }
    QStringList Lines(const char* log) const
    {
        const QString text = Named<QPlainTextEdit>(QString::fromLatin1(log))->toPlainText();
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }
    bool HasLine(const QString& line) const { return Lines("List_UpgradeEvent").contains(line); }
    // Service commands that reached the line, in order (broadcasts included).
    std::vector<int> ServiceCommands() const
    {
        std::vector<int> commands;
        for (const auto& r : bus.Requests())
            if (r.raw.size() >= 8 && r.raw[2] == 0xFF && r.raw[3] == 0xFF)
                commands.push_back(r.raw[5]);
        return commands;
    }

    UpgradeSettings saved;
    UpgradeTimings savedTimings;
    QTemporaryDir files;
    QString resultTitle;
    QString resultText;
    QString resultClose;
    bool resultCloseFits = false;
    bool resultWhole = false;  // both texts of the result window shown whole
    QColor resultColour;
    bool loadEnabledInRun = true;
    bool logSavedAtResult = false;
    bool pokeDuringRun = false;
    int bootPacingPercent = sim::BootSetup().pacingPercent;
};
