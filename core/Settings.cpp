/*
 * Loads the program's settings from an INI file into AppSettings, then lets two environment
 * variables replace the access point and the bridge target. Each key goes through a small helper
 * that keeps the current value when the key is missing, out of range or malformed, so the header's
 * defaults survive a partial file. Access codes exist only as salted PBKDF2-HMAC-SHA256 digests:
 * StoreAccessCode makes one and writes it, FromText parses one from the file, and
 * AccessSettings::LevelOf checks a typed code against all three levels, remembering its last
 * answer.
 */
#include "core/Settings.h"

#include "platform/IniFile.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QtEndian>

#include <arpa/inet.h>

namespace {
// The current value is passed as the default, so a missing key leaves it as it was.
void ReadText(const IniFile& ini, const char* section, const char* key, QString& value)
{
    value = ini.ReadString(QLatin1String(section), QLatin1String(key), value);
}

void ReadInt(const IniFile& ini, const char* section, const char* key, int& value, int low, int high)
{
    // Read as a wide number with the current value as default; anything outside low to high, such
    // as a port of 0 or 70000, is dropped and the old value stays.
    const long long v = ini.ReadNumber(QLatin1String(section), QLatin1String(key), value);
    if (v >= low && v <= high)
        value = static_cast<int>(v);
}

void ReadCode(const IniFile& ini, const char* key, AccessCodeHash& value)
{
    const QString text = ini.ReadString(QStringLiteral("Access"), QLatin1String(key));
    // An absent or empty key keeps the code the constructor installed.
    if (text.isEmpty())
        return;
    // A malformed entry locks the level rather than falling back to a known code.
    value = AccessCodeHash::FromText(text);
}

void ReadName(const IniFile& ini, const char* key, QString& value)
{
    const QString text = ini.ReadString(QStringLiteral("Access"), QLatin1String(key)).trimmed();
    if (!text.isEmpty())
        value = text;
}

void ReadWord(const IniFile& ini, const char* key, std::uint16_t& value)
{
    // Goes through an int so the 0 to 0xFFFF check happens before narrowing; 70000 is rejected
    // rather than wrapped to 4464.
    int v = value;
    ReadInt(ini, "Device", key, v, 0, 0xFFFF);
    value = static_cast<std::uint16_t>(v);
}

// "ADDRESS:PORT" with a numeric IPv4 address, or "[ADDRESS]:PORT" with IPv6.
bool ParseAccessPoint(const QString& text, QString& address, int& port)
{
    // The last colon splits host from port, so the colons inside a bracketed IPv6 address stay
    // with the host; a colon at 0 means there is no host.
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    QString host = text.left(colon).trimmed();
    bool ok = false;
    const int number = text.mid(colon + 1).trimmed().toInt(&ok, 10);
    if (!ok || number < 1 || number > 65535)
        return false;
    // Sixteen bytes hold either address form; only whether inet_pton succeeds matters, so a name
    // such as localhost is refused, and so is a bare ::1:80, whose host ::1 is tried as IPv4.
    unsigned char buffer[16];
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) {
        host = host.mid(1, host.size() - 2);
        if (::inet_pton(AF_INET6, host.toLatin1().constData(), buffer) != 1)
            return false;
    } else if (::inet_pton(AF_INET, host.toLatin1().constData(), buffer) != 1) {
        return false;
    }
    // The outputs are written only here, so a rejected text leaves both untouched.
    address = host;
    port = number;
    return true;
}
}

namespace {
// Seven bytes as hexadecimal pairs, blanks between them allowed ("A5 5A 01 ...");
// anything else keeps the value.
void ReadSequence(const IniFile& ini, const char* key, UpgradeSettings::Sequence& value)
{
    QString text = ini.ReadString(QStringLiteral("Upgrade"), QLatin1String(key));
    text.remove(QLatin1Char(' '));
    // Seven bytes need exactly 14 hex digits once the blanks are gone: "01 02 03 04 05 06 07"
    // passes, and a shorter or longer text keeps the value.
    if (text.size() != 2 * static_cast<int>(value.size()))
        return;
    // Checked first because toUInt on a bad pair would quietly give 0 for that byte.
    for (const QChar c : text)
        if (!c.isDigit() && !QStringLiteral("abcdefABCDEF").contains(c))
            return;
    UpgradeSettings::Sequence read{};
    for (std::size_t i = 0; i < read.size(); ++i)
        read[i] = static_cast<std::uint8_t>(text.mid(static_cast<int>(2 * i), 2).toUInt(nullptr, 16));
    value = read;
}
}

int IdleSecondsToMs(const QString& text)
{
    bool ok = false;
    const double seconds = text.trimmed().toDouble(&ok);
    // The negated comparison also rejects NaN; anything under 1 ms after scaling (0.0004 s gives
    // 0.4) or over 86 400 s gives -1.
    if (!ok || !(seconds * 1000 >= 1) || seconds > 86'400)
        return -1;
    // Rounds to the nearest millisecond: 0.0015 s gives 1.5 + 0.5, truncated to 2.
    return static_cast<int>(seconds * 1000 + 0.5);
}

QString AppSettings::Load(const QString& path)
{
    QStringList problems;
    const IniFile ini(path);
    // An unreadable file is reported; a missing one is no problem and leaves every default.
    if (!ini.Readable())
        problems << ini.Error();
    else if (ini.Exists())
        ReadFile(ini);
    // Applied after the file, so the environment wins; on a bad value ParseAccessPoint writes
    // nothing, and the message quotes the address and port still in force.
    const QByteArray override = qgetenv(AccessPointVariable);
    if (!override.isEmpty() &&
        !ParseAccessPoint(QString::fromLocal8Bit(override), Network.AccessPointAddress, Network.AccessPointPort))
        problems << QStringLiteral("%1=%2 is not a numeric ADDRESS:PORT; the access point stays %3:%4")
                        .arg(QLatin1String(AccessPointVariable), QString::fromLocal8Bit(override),
                             Network.AccessPointAddress)
                        .arg(Network.AccessPointPort);
    // Trimmed first, so a variable holding only blanks does not clear the target.
    const QByteArray target = qgetenv(BridgeTargetVariable).trimmed();
    if (!target.isEmpty())
        Network.BridgeTarget = QString::fromLocal8Bit(target);
    return problems.join(QLatin1Char('\n'));
}

void AppSettings::ReadFile(const IniFile& ini)
{
    ReadText(ini, "Network", "AccessPointAddress", Network.AccessPointAddress);
    ReadInt(ini, "Network", "AccessPointPort", Network.AccessPointPort, 1, 65535);
    ReadInt(ini, "Network", "GatewayPort", Network.GatewayPort, 1, 65535);
    ReadText(ini, "Network", "BridgeAddress", Network.BridgeAddress);
    ReadInt(ini, "Network", "BridgePort", Network.BridgePort, 1, 65535);
    // Unlike ReadText, a blank entry is ignored here, so the program name is never emptied.
    const QString bridgeProgram = ini.ReadString(QStringLiteral("Network"), QStringLiteral("BridgeProgram")).trimmed();
    if (!bridgeProgram.isEmpty())
        Network.BridgeProgram = bridgeProgram;
    ReadText(ini, "Network", "BridgeSha256", Network.BridgeSha256);
    Network.BridgeTarget = ini.ReadString(QStringLiteral("Bridge"), QStringLiteral("Target"), Network.BridgeTarget).trimmed();
    const int idleMs = IdleSecondsToMs(ini.ReadString(QStringLiteral("Bridge"), QStringLiteral("IdleTimeout")));
    // IdleSecondsToMs gives -1 for a missing or bad entry, which keeps the current timeout.
    if (idleMs > 0)
        Network.BridgeIdleTimeoutMs = idleMs;
    ReadWord(ini, "SaveConfirmWord", Device.SaveConfirmWord);
    ReadWord(ini, "KeySerialConfirmWord", Device.KeySerialConfirmWord);
    ReadWord(ini, "GridUnlockCode", Device.GridUnlockCode);
    ReadWord(ini, "ManualUnlockCode", Device.ManualUnlockCode);
    ReadWord(ini, "ServiceEntryWord", Device.ServiceEntryWord);
    ReadWord(ini, "DailyHistoryOpenWord", Device.DailyHistoryOpenWord);
    ReadWord(ini, "DailyHistoryCloseWord", Device.DailyHistoryCloseWord);
    ReadWord(ini, "MonthlyHistoryOpenWord", Device.MonthlyHistoryOpenWord);
    ReadWord(ini, "MonthlyHistoryCloseWord", Device.MonthlyHistoryCloseWord);
    ReadInt(ini, "Device", "TempCheckProductA", Device.TempCheckProductA, 1, 0x7FFFFFFF);
    ReadInt(ini, "Device", "TempCheckProductB", Device.TempCheckProductB, 1, 0x7FFFFFFF);
    ReadCode(ini, "Level1Code", Access.LevelCodes[0]);
    ReadCode(ini, "Level2Code", Access.LevelCodes[1]);
    ReadCode(ini, "Level3Code", Access.LevelCodes[2]);
    ReadName(ini, "PrivilegedFolder", Access.PrivilegedFolder);
    ReadName(ini, "InitLayoutEntry", Access.InitLayoutEntry);
    ReadName(ini, "InitLayoutFolder", Access.InitLayoutFolder);
    // A trailing slash is ensured so that the folder can be joined directly with a file name.
    if (!Access.InitLayoutFolder.endsWith(QLatin1Char('/')))
        Access.InitLayoutFolder += QLatin1Char('/');
    // The level codes may just have been replaced, so the answer LevelOf remembers is dropped.
    Access.ForgetLastCode();
    ReadSequence(ini, "BootEntryMode1", Upgrade.BootEntryMode1);
    ReadSequence(ini, "BootEntryMode2", Upgrade.BootEntryMode2);
}

namespace {
constexpr const char* kHashPrefix = "pbkdf2-sha256";
constexpr int kMaxIterations = 10'000'000;
}

QByteArray Pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length)
{
    QByteArray key;
    if (iterations < 1 || length < 1)
        return key;
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    // Block i starts as the HMAC of the salt followed by i as four big-endian bytes, and
    // iterations - 1 chained HMACs are XORed into t; each block gives 32 bytes, so a length of 40
    // takes two blocks that are cut to 40.
    for (quint32 block = 1; key.size() < length; ++block) {
        const quint32 index = qToBigEndian(block);
        // reset clears the data added so far but keeps the password as the HMAC key.
        mac.reset();
        mac.addData(salt);
        mac.addData(reinterpret_cast<const char*>(&index), sizeof index);
        QByteArray u = mac.result();
        QByteArray t = u;
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (qsizetype j = 0; j < t.size(); ++j)
                t[j] = static_cast<char>(t[j] ^ u[j]);
        }
        key += t;
    }
    key.truncate(length);
    return key;
}

bool AccessCodeHash::Matches(const QString& code) const
{
    if (!IsValid())
        return false;
    const QByteArray derived = Pbkdf2Sha256(code.toUtf8(), Salt, Iterations, static_cast<int>(Digest.size()));
    if (derived.size() != Digest.size())
        return false;
    // Every byte is looked at, whatever the first difference.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < Digest.size(); ++i)
        diff |= static_cast<unsigned char>(derived[i] ^ Digest[i]);
    return diff == 0;
}

QString AccessCodeHash::ToText() const
{
    // The iteration count gets its own arg call because the multi-argument arg takes only strings.
    return QStringLiteral("%1$%2$%3$%4")
        .arg(QLatin1String(kHashPrefix))
        .arg(Iterations)
        .arg(QString::fromLatin1(Salt.toHex()), QString::fromLatin1(Digest.toHex()));
}

AccessCodeHash AccessCodeHash::FromText(const QString& text)
{
    AccessCodeHash hash;
    const QStringList parts = text.trimmed().split(QLatin1Char('$'));
    // Every rejection returns the default hash, whose zero Iterations makes IsValid false, so it
    // matches no code.
    if (parts.size() != 4 || parts[0] != QLatin1String(kHashPrefix))
        return hash;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // The upper bound keeps an entry in the file from making each code check run very long.
    if (!ok || iterations <= 0 || iterations > kMaxIterations)
        return hash;
    const auto fromHex = [](const QString& hex, QByteArray& out) {
        // The digits are checked because QByteArray::fromHex skips invalid characters instead of
        // failing.
        if (hex.isEmpty() || hex.size() % 2 != 0)
            return false;
        for (const QChar c : hex)
            if (!c.isDigit() && !QStringLiteral("abcdefABCDEF").contains(c))
                return false;
        out = QByteArray::fromHex(hex.toLatin1());
        return true;
    };
    QByteArray salt;
    QByteArray digest;
    if (!fromHex(parts[2], salt) || !fromHex(parts[3], digest) || digest.size() < 16 || digest.size() > 64)
        return hash;
    hash.Iterations = iterations;
    hash.Salt = salt;
    hash.Digest = digest;
    return hash;
}

AccessCodeHash AccessCodeHash::Make(const QString& code, const QByteArray& salt, int iterations)
{
    AccessCodeHash hash;
    hash.Iterations = iterations;
    hash.Salt = salt;
    // 32 bytes is one SHA-256 block, so the rounds run once; an iteration count below 1 yields an
    // empty, invalid digest.
    hash.Digest = Pbkdf2Sha256(code.toUtf8(), salt, iterations, 32);
    return hash;
}

QString StoreAccessCode(const QString& path, int level, const QString& code)
{
    if (level < 1 || level > 3)
        return QStringLiteral("The access level must be 1, 2 or 3.");
    if (code.isEmpty())
        return QStringLiteral("An access code cannot be empty.");
    // A fresh 16-byte salt from the system generator makes the same code store differently each
    // time.
    QByteArray salt(16, '\0');
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const AccessCodeHash hash = AccessCodeHash::Make(code, salt, AccessCodeIterations);
    IniFile ini(path, true);
    ini.WriteString(QStringLiteral("Access"), QStringLiteral("Level%1Code").arg(level), hash.ToText());
    if (!ini.Save())
        return ini.Error().isEmpty() ? QStringLiteral("%1 cannot be written.").arg(path) : ini.Error();
    return {};
}

AccessSettings::AccessSettings()
{
    // The shipped codes, as digests only.
    LevelCodes[0] = AccessCodeHash::FromText(QStringLiteral(
        "pbkdf2-sha256$20000$754c0667fe7f5f8bb1bbaef45f0c94c3$"
        "71966accc443b8dfb3fcef6073c42c58c97f46d552261b3b80cb3d60200f6c0e"));
    LevelCodes[1] = AccessCodeHash::FromText(QStringLiteral(
        "pbkdf2-sha256$20000$381506e843ad5ca120dcf9b608530e0b$"
        "c2808e589de6a1943c4a5dd06ed73e2483e3db3b513f3b4ffb6308d757707335"));
    LevelCodes[2] = AccessCodeHash::FromText(QStringLiteral(
        "pbkdf2-sha256$20000$789bdd3ea56032ed86e5a8dfeea8ca4b$"
        "16505e346842391ebacdf7cf9437252486c36dac8c2242034d88acc45ea2a290"));
}

int AccessSettings::LevelOf(const QString& code) const
{
    // The three digests together are part of the cache key, so replacing any level code
    // invalidates the remembered answer even without ForgetLastCode.
    const QByteArray digests = LevelCodes[0].Digest + LevelCodes[1].Digest + LevelCodes[2].Digest;
    if (lastLevel_ >= 0 && code == lastCode_ && digests == lastDigests_)
        return lastLevel_;
    int level = 0;
    // All three are derived, so the time taken does not tell which level matched.
    for (int i = 0; i < 3; ++i)
        if (LevelCodes[i].Matches(code) && level == 0)
            level = i + 1;
    lastCode_ = code;
    lastDigests_ = digests;
    lastLevel_ = level;
    return level;
}

void AccessSettings::ForgetLastCode() const
{
    lastCode_.clear();
    // -1 marks that nothing is remembered, so the next LevelOf derives the digests again.
    lastLevel_ = -1;
}

AppSettings& AppSettings::Current()
{
    // Constructed on the first call; C++ runs this initialisation once even when several threads
    // call it.
    static AppSettings settings;
    return settings;
}
