#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

class IniFile;

// The program's own settings, "profile/Settings.MMS" in the base folder.
// A missing file or key keeps the default.
struct NetworkSettings {
    QString AccessPointAddress = QStringLiteral("192.168.4.1");
    int AccessPointPort = 5001;
    int GatewayPort = 5001;
    QString BridgeAddress = QStringLiteral("127.0.0.1");
    int BridgePort = 5020;
    QString BridgeProgram = QStringLiteral("RIR_BLE.exe");
    // SHA-256 (hex) the bridge program must have; empty: the digest of the bridge built with the program.
    QString BridgeSha256;
    // [Bridge] Target: what the bridge the program starts relays to (a numeric
    // "HOST:PORT" or a serial device path); empty: the bridge's own setting.
    QString BridgeTarget;
    // [Bridge] IdleTimeout, in milliseconds: how long the bridge the program
    // starts serves with no connection (and keeps a silent one); 0: the
    // bridge's own setting.
    int BridgeIdleTimeoutMs = 0;
};

// A time in seconds as the settings write it ("300", "0.25"), in
// milliseconds from 1 ms to one day; -1 for any other text.
int IdleSecondsToMs(const QString& text);

struct DeviceSettings {
    std::uint16_t SaveConfirmWord = 0x5AA5;
    std::uint16_t KeySerialConfirmWord = 0xA55A;
    std::uint16_t GridUnlockCode = 0x7E57;
    std::uint16_t ManualUnlockCode = 0x7E58;
    std::uint16_t ServiceEntryWord = 0x8001;
    // Framing words of the energy-history write-back, written to the save register.
    std::uint16_t DailyHistoryOpenWord = 0xE0D1;
    std::uint16_t DailyHistoryCloseWord = 0xE0D0;
    std::uint16_t MonthlyHistoryOpenWord = 0xE0A1;
    std::uint16_t MonthlyHistoryCloseWord = 0xE0A0;
    // Product IDs of the two models the temperature-difference check knows.
    std::int32_t TempCheckProductA = 0x00030119;
    std::int32_t TempCheckProductB = 0x0003011A;
};

// PBKDF2 with HMAC-SHA256: `length` bytes of key from `iterations` rounds;
// empty for no round or no length.
QByteArray Pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length);

// One access code, kept only as a salted PBKDF2-SHA256 digest. The text form
// is "pbkdf2-sha256$<iterations>$<salt, hex>$<digest, hex>".
struct AccessCodeHash {
    int Iterations = 0;
    QByteArray Salt;
    QByteArray Digest;

    bool IsValid() const { return Iterations > 0 && !Salt.isEmpty() && Digest.size() >= 16; }
    // True when `code` derives to the digest; compared in constant time.
    bool Matches(const QString& code) const;

    QString ToText() const;
    // Invalid (never matching) when the text is not in the form above.
    static AccessCodeHash FromText(const QString& text);
    static AccessCodeHash Make(const QString& code, const QByteArray& salt, int iterations);
};

// Writes the digest of `code` (a fresh random salt, AccessCodeIterations
// rounds) as [Access] Level<level>Code into the settings file at `path`,
// keeping its other lines; the file is made when missing. Returns what went
// wrong (empty when written): a level other than 1 to 3, an empty code, a file
// that cannot be read or written.
inline constexpr int AccessCodeIterations = 20000;
QString StoreAccessCode(const QString& path, int level, const QString& code);

// The access levels of the configuration pages and the names of the
// privileged mode folder and of the initial layouts.
struct AccessSettings {
    AccessSettings();

    AccessCodeHash LevelCodes[3];  // levels 1, 2, 3
    QString PrivilegedFolder = QStringLiteral("MegaPilot");
    QString InitLayoutEntry = QStringLiteral("SuperUser-Init");
    QString InitLayoutFolder = QStringLiteral("SuperUser/Init/");

    // 1, 2 or 3 for the level whose code `code` is, 0 for none. The code of the
    // last call is remembered with its level, so that a page change does not
    // derive the digests again.
    int LevelOf(const QString& code) const;
    // Forgets the remembered code.
    void ForgetLastCode() const;

private:
    mutable QString lastCode_;
    mutable QByteArray lastDigests_;
    mutable int lastLevel_ = -1;
};

// The bootloader entry sequences of modes 1 and 2. A firmware image's meta
// block lies between the same two sequences.
struct UpgradeSettings {
    using Sequence = std::array<std::uint8_t, 7>;
    Sequence BootEntryMode1 = {0xA5, 0x5A, 0x01, 0x4C, 0x46, 0x42, 0x31};
    Sequence BootEntryMode2 = {0xA5, 0x5A, 0x02, 0x4C, 0x46, 0x42, 0x32};
};

struct AppSettings {
    NetworkSettings Network;
    DeviceSettings Device;
    AccessSettings Access;
    UpgradeSettings Upgrade;

    // Reads the file; keys it does not hold keep their current values. Then
    // the environment's LUMENFOLD_ACCESS_POINT ("ADDRESS:PORT", a numeric
    // address, IPv6 in brackets) replaces [Network] AccessPointAddress and
    // AccessPointPort, whether the file is there or not. Returns what went
    // wrong, for a message (empty when nothing did): a file that is no text we
    // read, an override that is no numeric address and port. The environment's
    // LUMENFOLD_BRIDGE_TARGET, when set, replaces [Bridge] Target.
    QString Load(const QString& path);

    static constexpr const char* AccessPointVariable = "LUMENFOLD_ACCESS_POINT";
    static constexpr const char* BridgeTargetVariable = "LUMENFOLD_BRIDGE_TARGET";

    static AppSettings& Current();
    static QString FileName() { return QStringLiteral("Settings.MMS"); }

private:
    void ReadFile(const IniFile& ini);
};
