#pragma once

#include <QString>
#include <cstdint>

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
};

struct DeviceSettings {
    std::uint16_t SaveConfirmWord = 0x5AA5;
    std::uint16_t KeySerialConfirmWord = 0xA55A;
    std::uint16_t GridUnlockCode = 0x7E57;
    std::uint16_t ManualUnlockCode = 0x7E58;
    std::uint16_t ServiceEntryWord = 0x8001;
};

struct AppSettings {
    NetworkSettings Network;
    DeviceSettings Device;

    // Reads the file; keys it does not hold keep their current values.
    void Load(const QString& path);

    static AppSettings& Current();
    static QString FileName() { return QStringLiteral("Settings.MMS"); }
};
