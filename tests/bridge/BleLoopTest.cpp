#include "tests/bridge/BridgeTestKit.h"
#include "shell/Bridge.h"
#include "tests/support/LoopHarness.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <thread>

namespace {
QString DigestOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return QString::fromLatin1(hash.result().toHex());
}

// A connection over the bridge program, the simulator behind it.
class BleLoop : public LoopFixture {
protected:
    void SetUp() override
    {
        bus.AddInverter(1);
        bus.SetHolding(1, 100, 1234);
        bus.AliasId(255, 1, "tcp");
        AddGroup("Group_TestShown", "Label_TestShown");
        ShowOnly({"Group_TestShown"});
        AddReader("ReadGroup_Version", "Group_TestShown", "Label_TestShown", 100);
        ServeTcp();
        BridgeOptions options;
        options.Target = "127.0.0.1:" + std::to_string(tcp->Port());
        options.ReplyTimeoutMs = 300;
        options.OwnerPid = static_cast<int>(QCoreApplication::applicationPid());
        bridge = std::make_unique<bridge_test::RunningBridge>(options);
        AppSettings::Current().Network.BridgePort = (*bridge)->Port();
        SetBuiltBridgeDigest(DigestOf(BridgeProgramPath()));
        ChooseTransport(window->Radio_ComBLE);
    }
    void TearDown() override
    {
        bridge.reset();
        SetBuiltBridgeDigest(QString());
    }

    std::unique_ptr<bridge_test::RunningBridge> bridge;
};
}

TEST_F(BleLoop, HandshakePollsUntilReadyStartsTheRelayAndStopsItOnClose)
{
    // The bridge reaches its target only after a while: readiness is polled until then.
    tcp->SetRefuse(true);
    std::thread later([this] {
        while ((*bridge)->ReadyPolls() < 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        tcp->SetRefuse(false);
    });
    std::vector<bool> relaying;
    Connect(2, [&](int) { relaying.push_back((*bridge)->Relaying()); });
    later.join();

    ASSERT_EQ(shell.Calls.size(), 1u);
    EXPECT_EQ(shell.Calls[0].kind, RecordingShell::Call::Start);
    EXPECT_EQ(shell.Calls[0].path, BridgeProgramPath());
    EXPECT_TRUE(QFileInfo(shell.Calls[0].path).isAbsolute());
    EXPECT_GE((*bridge)->ReadyPolls(), 3);
    EXPECT_EQ(relaying, (std::vector<bool>{true, true}));
    EXPECT_EQ(RequestsTo(100, 3), 2);
    EXPECT_EQ(TextOf("Label_TestShown"), "1234");
    EXPECT_FALSE((*bridge)->Relaying());
    EXPECT_TRUE(dialogs.Messages.isEmpty());
}

TEST_F(BleLoop, BridgeProgramWithAnotherDigestIsNotStarted)
{
    SetBuiltBridgeDigest(QString(64, QLatin1Char('0')));
    Connect(1);
    EXPECT_TRUE(shell.Calls.empty());
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_TRUE(dialogs.Messages[0].contains("RIR_BLE.exe"));
}

TEST_F(BleLoop, BridgeProgramOutsideTheProgramFolderIsRefused)
{
    for (const char* name : {"../x", "/bin/sh", "sub/x", "sub\\x", ".."}) {
        SCOPED_TRACE(name);
        AppSettings::Current().Network.BridgeProgram = QString::fromLatin1(name);
        dialogs.Messages.clear();
        EXPECT_FALSE(window->StartBridgeProgram());
        EXPECT_TRUE(shell.Calls.empty());
        ASSERT_EQ(dialogs.Messages.size(), 1);
        EXPECT_EQ(dialogs.Messages[0], QStringLiteral("Error - BridgeProgram \"%1\" is not a file name in the program's folder")
                                           .arg(QString::fromLatin1(name)));
    }
}
