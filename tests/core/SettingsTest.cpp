// The program's settings file, and the access point given by the environment.
#include "core/Settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class SettingsOverride : public ::testing::Test {
protected:
    ~SettingsOverride() override { ::unsetenv(AppSettings::AccessPointVariable); }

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
    const QString path = File("[Network]\r\nAccessPointAddress=192.168.4.9\r\nAccessPointPort=5002\r\nGatewayPort=7\r\n");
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
    EXPECT_TRUE(settings.Load(dir.filePath(QStringLiteral("Missing.MMS"))).isEmpty());
    EXPECT_EQ(settings.Network.AccessPointAddress, "127.0.0.1");
    EXPECT_EQ(settings.Network.AccessPointPort, 5001);

    ::unsetenv(AppSettings::AccessPointVariable);
    AppSettings fromUtf16;
    const QString path = File(QByteArray("\xFF\xFE[\0N\0]\0", 8));
    const QString problems = fromUtf16.Load(path);
    EXPECT_TRUE(problems.startsWith("Can't read " + path)) << problems.toStdString();
    EXPECT_EQ(fromUtf16.Network.AccessPointAddress, "192.168.4.1");
    EXPECT_EQ(fromUtf16.Network.AccessPointPort, 5001);
}

}  // namespace
