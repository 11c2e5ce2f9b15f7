#pragma once

#include <QString>
#include <array>
#include <cstdint>

// What the readers and the command cases share about the connected devices and
// the station: the options of the monitor mode, the scale factors and counts of
// the inverter, the found-ID list and the country tables. The main window holds
// it (its members keep their names there); readers and commands get it through
// their context.
struct StationState {
    static constexpr int FoundIdSlots = 255;
    static constexpr int CountryTableSize = 512;
    static constexpr int WiringFlagCount = 128;
    static constexpr int WiringInputCount = 16;

    // Options of the mode (its settings file and the design-mode menu).
    std::int32_t ReclosureRate = 10;
    std::int32_t CosPhiPolarity = 0;
    std::int32_t CosPhiResolution = 0;
    std::int32_t SinglePhaseLayout = 0;
    std::uint8_t ShowConstVolt = 0;
    std::int32_t JapanUserSettingVariant = 0;
    std::int32_t VacProtectLayout = 0;
    std::uint8_t DesignMode = 0;
    std::uint8_t ShowActiveSlope = 0;
    std::int32_t RelayAlarmMask = 0;
    std::uint8_t ShowLanguageRow = 0;
    std::uint8_t ShowStartUpTimeRow = 0;
    std::int32_t AcDisplayMode = 0;
    std::int32_t AcTitleStyle = 0;
    std::int32_t FreqProtectLabelStyle = 0;
    std::int32_t QofULabelStyle = 0;
    std::int32_t ReactiveModeStyle = 0;
    std::int32_t ShowVersionDateCode = 0;
    std::int32_t PowerMeterPhases = 0;
    std::uint8_t WriteLock = 0;
    std::int32_t FanFailRange = 0;
    std::int32_t HideConfigTabs = 0;

    // Scale factors: from the version block, or from the mode's settings file.
    std::int32_t UseProfileScale = 0;
    std::int32_t PowerScale = 1;
    std::int32_t DcCurrentDivisor = 100;
    std::int32_t AcCurrentDivisor = 100;
    std::int32_t VoltageDivisor = 10;
    std::int32_t EnergyDivisor = 10;
    std::int32_t EnergyLogDivisor = 0;
    std::array<std::int32_t, 6> ProfileScaleFactors{};

    // The inverter's counts and reading form.
    std::int32_t PhaseCount = 0;
    std::int32_t DcInputCount = 0;
    std::int32_t MppCount = 0;
    std::int32_t TotalInputCurrentSum = 0;
    std::uint8_t SignedReadings = 0;

    // Last values of device registers that several groups use.
    std::int32_t JapanFunctionMask = 0;
    std::int32_t JapanFunctionMask2 = 0;
    std::int32_t RemoteOn = 0;
    std::int32_t FanDuty = 0;
    std::array<std::uint8_t, WiringFlagCount> WiringStringFlags{};
    std::array<std::int32_t, WiringInputCount> WiringInputValues{};
    std::int32_t WiringModelWord = 0;

    // The found-ID list: IDs in ascending order with their baud codes.
    std::int32_t FoundIdCount = 0;
    std::array<std::int32_t, FoundIdSlots> FoundIds{};
    std::array<std::int32_t, FoundIdSlots> FoundIdBaudCodes{};

    // Country tables of the mode and of the logic-country file.
    std::array<QString, CountryTableSize> CountryListNames;
    std::array<std::int32_t, CountryTableSize> CountryListLines{};
    std::array<std::int32_t, CountryTableSize> LogicCountryFlags{};
    std::array<QString, CountryTableSize> LogicIdNames;
    std::array<std::int32_t, CountryTableSize> LogicIdLines{};
    std::array<QString, CountryTableSize> SortedCountryNames;
    std::array<std::int32_t, CountryTableSize> SortedCountryIds{};
    std::int32_t LogicIdCount = 0;
};
