#include "core/Settings.h"

#include "platform/IniFile.h"

namespace {
void ReadText(const IniFile& ini, const char* section, const char* key, QString& value)
{
    value = ini.ReadString(QLatin1String(section), QLatin1String(key), value);
}

void ReadInt(const IniFile& ini, const char* section, const char* key, int& value, int low, int high)
{
    const long long v = ini.ReadNumber(QLatin1String(section), QLatin1String(key), value);
    if (v >= low && v <= high)
        value = static_cast<int>(v);
}

void ReadWord(const IniFile& ini, const char* key, std::uint16_t& value)
{
    int v = value;
    ReadInt(ini, "Device", key, v, 0, 0xFFFF);
    value = static_cast<std::uint16_t>(v);
}
}

void AppSettings::Load(const QString& path)
{
    const IniFile ini(path);
    if (!ini.Exists())
        return;
    ReadText(ini, "Network", "AccessPointAddress", Network.AccessPointAddress);
    ReadInt(ini, "Network", "AccessPointPort", Network.AccessPointPort, 1, 65535);
    ReadInt(ini, "Network", "GatewayPort", Network.GatewayPort, 1, 65535);
    ReadText(ini, "Network", "BridgeAddress", Network.BridgeAddress);
    ReadInt(ini, "Network", "BridgePort", Network.BridgePort, 1, 65535);
    ReadText(ini, "Network", "BridgeProgram", Network.BridgeProgram);
    ReadText(ini, "Network", "BridgeSha256", Network.BridgeSha256);
    ReadWord(ini, "SaveConfirmWord", Device.SaveConfirmWord);
    ReadWord(ini, "KeySerialConfirmWord", Device.KeySerialConfirmWord);
    ReadWord(ini, "GridUnlockCode", Device.GridUnlockCode);
    ReadWord(ini, "ManualUnlockCode", Device.ManualUnlockCode);
    ReadWord(ini, "ServiceEntryWord", Device.ServiceEntryWord);
}

AppSettings& AppSettings::Current()
{
    static AppSettings settings;
    return settings;
}
