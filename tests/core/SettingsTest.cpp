// The program's settings file, and the access point given by the environment.
#include "core/Settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Each test gets its own temporary folder, and the destructor clears the access-point variable so
// that a value set in one test never reaches the next test in the same process.
class SettingsOverride : public ::testing::Test {
protected:
    ~SettingsOverride() override { ::unsetenv(AppSettings::AccessPointVariable); }

    // Writes the bytes to Settings.MMS in the temporary folder, truncating anything written there
    // before, and returns the path; a failed open is recorded as a test failure, yet the path is
    // still returned.
    QString File(const QByteArray& text) const
    {
        const QString path = dir.filePath(QStringLiteral("Settings.MMS"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        return path;
    }

    QTemporaryDir dir;
};

TEST_F(SettingsOverride, TheEnvironmentsAccessPointReplacesTheFilesWhenItIsANumericAddressAndPort)
{
    // The file's gateway port of 7 must survive every case, because the variable covers only the
    // access point's address and port.
    const QString path = File("[Network]\r\nAccessPointAddress=192.168.4.9\r\nAccessPointPort=5002\r\nGatewayPort=7\r\n");
    // Accepted forms are a numeric IPv4 address, a bracketed IPv6 address and spaces around either
    // part; a host name, a missing port, port 0 or 70000, an unbracketed IPv6 address and a
    // three-part address all keep the file's values.
    const struct {
        const char* value;
        const char* address;
        int port;
    } cases[] = {
        {"127.0.0.1:5001", "127.0.0.1", 5001},
        {"10.1.2.3:502", "10.1.2.3", 502},
        {"[::1]:6000", "::1", 6000},
        {" 127.0.0.1 : 15001 ", "127.0.0.1", 15001},
        // Not applied: the file's values stay, and the problem is told.
        {"localhost:5001", "192.168.4.9", 5002},
        {"127.0.0.1", "192.168.4.9", 5002},
        {"127.0.0.1:0", "192.168.4.9", 5002},
        {"127.0.0.1:70000", "192.168.4.9", 5002},
        {"::1:5001", "192.168.4.9", 5002},
        {"1.2.3:5001", "192.168.4.9", 5002},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        ::setenv(AppSettings::AccessPointVariable, c.value, 1);
        // A fresh AppSettings for each case, so values from the case before cannot carry over.
        AppSettings settings;
        const QString problems = settings.Load(path);
        EXPECT_EQ(settings.Network.AccessPointAddress, QLatin1String(c.address));
        EXPECT_EQ(settings.Network.AccessPointPort, c.port);
        EXPECT_EQ(settings.Network.GatewayPort, 7);
        const bool applied = c.port != 5002;
        EXPECT_EQ(problems.isEmpty(), applied) << problems.toStdString();
        if (!applied) {
            EXPECT_TRUE(problems.contains(AppSettings::AccessPointVariable)) << problems.toStdString();
        }
    }
}

TEST_F(SettingsOverride, AppliesWithoutAFileAndAFileWeCannotReadIsTold)
{
    ::setenv(AppSettings::AccessPointVariable, "127.0.0.1:5001", 1);
    AppSettings settings;
    // A missing file is no problem: Load reports nothing and the variable's address and port apply
    // on their own.
    EXPECT_TRUE(settings.Load(dir.filePath(QStringLiteral("Missing.MMS"))).isEmpty());
    EXPECT_EQ(settings.Network.AccessPointAddress, "127.0.0.1");
    EXPECT_EQ(settings.Network.AccessPointPort, 5001);

    ::unsetenv(AppSettings::AccessPointVariable);
    AppSettings fromUtf16;
    // The variable is cleared first, so the values checked below come from the loader's defaults
    // alone, untouched by the file it cannot read.
    const QString path = File(QByteArray("\xFF\xFE[\0N\0]\0", 8));
    const QString problems = fromUtf16.Load(path);
    EXPECT_TRUE(problems.startsWith("Can't read " + path)) << problems.toStdString();
    EXPECT_EQ(fromUtf16.Network.AccessPointAddress, "192.168.4.1");
    EXPECT_EQ(fromUtf16.Network.AccessPointPort, 5001);
}

}  // namespace

// A level's code set by the access-code command: stored as a fresh digest that
// the program then accepts, the file's other lines kept; bad requests write nothing.
// Published PBKDF2-HMAC-SHA256 vectors: one round, and 80000 rounds past one block.
TEST(StoredAccessCode, KeysAreStandardPbkdf2Sha256)
{
    EXPECT_EQ(Pbkdf2Sha256("passwd", "salt", 1, 64).toHex(),
              "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
              "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
    EXPECT_EQ(Pbkdf2Sha256("Password", "NaCl", 80000, 64).toHex(),
              "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
              "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d");
    // Zero rounds give an empty key rather than a derived one.
    EXPECT_TRUE(Pbkdf2Sha256("passwd", "salt", 0, 32).isEmpty());
}

TEST(StoredAccessCode, ReplacesOneLevelsDigestAndKeepsTheRest)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Settings.MMS"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("; mine\r\n[Network]\r\nAccessPointPort=5002\r\n");
    }
    // An empty string from StoreAccessCode means the code was stored.
    ASSERT_EQ(StoreAccessCode(path, 2, QStringLiteral("4711")), QString());
    AppSettings settings;
    ASSERT_EQ(settings.Load(path), QString());
    EXPECT_EQ(settings.Access.LevelOf(QStringLiteral("4711")), 2);
    EXPECT_EQ(settings.Access.LevelOf(QStringLiteral("9942")), 0);   // the shipped level-2 code is gone
    EXPECT_EQ(settings.Access.LevelOf(QStringLiteral("9967")), 3);   // the other levels keep theirs
    EXPECT_EQ(settings.Network.AccessPointPort, 5002);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The file's earlier lines stay at its start byte for byte, and the code itself is never
    // written in plain text, only its digest.
    EXPECT_TRUE(text.startsWith("; mine\r\n[Network]\r\nAccessPointPort=5002\r\n"));
    EXPECT_FALSE(text.contains("4711"));

    // A second code for the same level gets a salt of its own.
    ASSERT_EQ(StoreAccessCode(path, 2, QStringLiteral("4711")), QString());
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    // Storing the same code again must change the file, because a new salt gives a different
    // digest.
    EXPECT_NE(again.readAll(), text);

    // Levels 0 and 4 and an empty code are each refused with a problem text, and the target file
    // is never created.
    for (const auto& [level, code] : {std::pair{0, "1"}, {4, "1"}, {1, ""}})
        EXPECT_FALSE(StoreAccessCode(dir.filePath(QStringLiteral("other.MMS")), level, QString::fromLatin1(code)).isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("other.MMS"))));
}
