#pragma once

// The inverter's registers and coils that the program uses, each defined once.
// Numbers are the 1-based register numbers of the requests (the frame carries
// the number minus one). Blocks and windows name their first register.

#include <cstdint>

// Modbus function codes.
enum FunctionCode : std::uint8_t {
    FcReadCoils = 1,
    FcReadHolding = 3,
    FcReadInput = 4,
    FcWriteCoil = 5,
    FcWriteRegister = 6,
    FcWriteRegisters = 16,
};

// ---- Page selectors and their windows ----
inline constexpr std::int32_t RegMeasurementPageSelect = 800;  // page shown in RegMeasurementWindow
inline constexpr std::int32_t RegEventPageSelect = 801;        // page of RegEventCodeWindow / RegEventTimeWindow
inline constexpr std::int32_t RegProtocolSelect = 802;         // 0 native, 5 the alternative protocol
inline constexpr std::int32_t RegMeasurementWindow = 1056;     // word 0 echoes the page
inline constexpr std::int32_t RegAdcWindow = 1068;             // word 12 of the measurement window
inline constexpr std::int32_t RegEventCodeWindow = 1088;       // word 0 echoes the page, then 10 codes
inline constexpr std::int32_t RegEventTimeWindow = 1184;       // 10 times, low word first

// ---- Identity and version ----
inline constexpr std::int32_t RegVersionBlock = 40963;
inline constexpr std::int32_t RegModelWord = 25338;
inline constexpr std::int32_t RegSerialNumber = 0x6100;  // 24832, 7 registers
inline constexpr std::int32_t RegModelName = 0xAC00;     // 44032, 8 registers
inline constexpr std::int32_t RegModelName1P = 0x6108;   // model name of the single-phase layout
inline constexpr std::int32_t RegSub1GVersion = 60673;
inline constexpr std::int32_t RegWifiVersion = 60434;

// ---- Live values ----
inline constexpr std::int32_t CoilRemoteOn = 24576;
inline constexpr std::int32_t CoilAcTerminal3P3W = 24649;  // 1: three-wire terminal
inline constexpr std::int32_t RegStateBlock = 1048;        // state code, reclosure time
inline constexpr std::int32_t RegConstVoltBlock = 825;
inline constexpr std::int32_t RegMaxPower = 33595;
inline constexpr std::int32_t RegGridLockBits = 25411;
inline constexpr std::int32_t RegGridLockState = 0xBD00;  // 48384
inline constexpr std::int32_t RegOutputBlock = 49152;     // total output power, then the phases
inline constexpr std::int32_t RegStandAloneBlock = 49167;
inline constexpr std::int32_t RegLnStBlock = 3328;
inline constexpr std::int32_t RegReactivePower = 49248;
inline constexpr std::int32_t RegDcInputBlock = 45056;  // total input power, then the inputs
inline constexpr std::int32_t RegDcInputBlock2 = 45093;
inline constexpr std::int32_t RegInternalMeterBlock = 26176;
inline constexpr std::int32_t RegStringCurrents1 = 53776;
inline constexpr std::int32_t RegStringCurrents2 = 53800;
inline constexpr std::int32_t RegEnergyBlock = 1072;
inline constexpr std::int32_t RegTemperatures = 1080;
inline constexpr std::int32_t RegTemperatureMaxima = 1152;
inline constexpr std::int32_t RegNtcMaximumTimes = 1216;
inline constexpr std::int32_t RegNtcTemperatures = 1232;

// ---- Maxima and their times ----
inline constexpr std::int32_t RegMaxInputValues1 = 45075;
inline constexpr std::int32_t RegMaxInputValues2 = 45111;
inline constexpr std::int32_t RegMaxInputTimes1 = 45312;
inline constexpr std::int32_t RegMaxInputTimes2 = 45348;
inline constexpr std::int32_t RegMaxOutputValues = 49215;
inline constexpr std::int32_t RegMaxOutputTimes = 49280;
inline constexpr std::int32_t RegMaxMinFrequency = 49227;
inline constexpr std::int32_t RegMaxMinFrequencyTimes = 49304;

// ---- Relay counters and derating records ----
inline constexpr std::int32_t RegInvRelayTimes = 23050;
inline constexpr std::int32_t RegDcRelayAccTimes = 24256;
inline constexpr std::int32_t RegDeratingFlags = 20991;
inline constexpr std::int32_t RegDeratingThermal = 21056;
inline constexpr std::int32_t RegDeratingOpv = 21120;
inline constexpr std::int32_t RegDeratingVin = 21184;
inline constexpr std::int32_t RegDeratingOpvLo = 21248;
inline constexpr std::int32_t RegDeratingPm = 21312;
inline constexpr std::int32_t RegDeratingPf = 21376;
inline constexpr std::int32_t RegDeratingRampUp = 21440;
inline constexpr std::int32_t RegDeratingOthers = 21504;

// ---- Clocks and energy history ----
inline constexpr std::int32_t RegClockSeconds = 784;         // seconds since 1970, high word first
inline constexpr std::int32_t RegInverterClock = 1033;       // year, month, day, hour, minute, second
inline constexpr std::int32_t RegInstallDate = 1168;         // year, month, day; 1970: none
inline constexpr std::int32_t RegDailyEnergyWindow = 2048;   // 32-bit values, low word first
inline constexpr std::int32_t RegMonthlyEnergyWindow = 2112;
inline constexpr std::int32_t RegMeterClockSeconds = 3584;   // the power meter's clock, high word first
inline constexpr std::int32_t RegMeterClock = 3586;          // year, month, day, hour, minute, second

// ---- Warnings, events and error counters ----
inline constexpr std::int32_t RegWarningBits = 53282;
inline constexpr std::int32_t RegErrorCountIndex = 24240;
inline constexpr std::int32_t RegErrorCountTotal = 24241;
// The same input block as RegTemperatureMaxima, read as thirty error-code counters.
inline constexpr std::int32_t RegErrorCodeCounters = RegTemperatureMaxima;
inline constexpr std::int32_t CoilClearEventLog = 24624;

// ---- Settings ----
inline constexpr std::int32_t RegSaveSettings = 24665;  // the confirm word makes the settings permanent
inline constexpr std::int32_t RegFanSetting = 822;       // a write is followed by CoilFanSettingApply off
inline constexpr std::int32_t CoilFanSettingApply = 24693;

// ---- Connection ----
inline constexpr std::int32_t RegWifiCycleGuard = 60515;  // written every cycle over the access point
inline constexpr std::int32_t RegBridgeStop = 100;         // the bridge program's own registers
inline constexpr std::int32_t RegBridgeStart = 101;
inline constexpr std::uint16_t BridgeRelayOn = 2;          // written to RegBridgeStart: the relay starts
inline constexpr std::int32_t RegBridgeReady = 102;
inline constexpr std::int32_t RegBridgeTransfer = 103;  // 1 while a firmware transfer runs
// Who the bridge is: the process that started it (0 none), its own process
// (each two registers, high word first) and its target (text, NUL-padded).
inline constexpr std::int32_t RegBridgeOwner = 104;
inline constexpr std::int32_t RegBridgeProcess = 106;
inline constexpr std::int32_t RegBridgeTarget = 108;
inline constexpr int BridgeTargetRegisters = 32;
inline constexpr int BridgeIdentityRegisters = RegBridgeTarget + BridgeTargetRegisters - RegBridgeOwner;

// ---- Device setting sequences, hybrid and battery sequences ----
inline constexpr std::int32_t RegConstVoltControl = 824;      // 0 off, 16 constant voltage, 32 fan test
inline constexpr std::int32_t RegConstVoltValue = 827;        // value applied with the constant voltage
inline constexpr std::int32_t RegFanDuty = 807;               // low byte the duty, 0x8000 runs the fan test
inline constexpr std::int32_t RegCountrySetting = 797;        // the inverter's country setting
inline constexpr std::int32_t RegRelay1Function = 52738;      // dry-contact relay 1: 2 power production
inline constexpr std::int32_t RegRelay1PowerProduction = 52742;  // relay 1: power production enabled
inline constexpr std::int32_t RegApparentPowerRating = 24858; // option codes 1241 to 1243
inline constexpr std::int32_t RegEnterService = 48160;        // 2, then the service entry word
inline constexpr std::int32_t RegLogicCountry = 48161;        // logic country code
inline constexpr std::int32_t RegLifetimeEnergyStore = 44224; // lifetime energy to store, low word first
inline constexpr std::int32_t RegCloudReset = 0xEC00;         // 512, then 1024, resets the cloud module
inline constexpr std::int32_t RegCloudIndex = 60566;          // index of the cloud register RegCloudValue writes
inline constexpr std::int32_t RegCloudValue = 60567;
inline constexpr std::int32_t RegWifiModuleBits = 60417;      // bit 6: Wi-Fi on
inline constexpr std::int32_t RegJapanFunctionBits = 33648;   // bits 0-3 run state, bits 0-2 islanding mode
inline constexpr std::int32_t RegAcCouplingBits = 25675;      // bit 11 test mode, bit 15 permanent-fault release
inline constexpr std::int32_t RegStringSwitchBits = 48944;    // one bit a string, sixteen strings a register
inline constexpr std::int32_t RegScaleBlock = 40988;          // phase count, then six words, then the scale word
inline constexpr std::int32_t CoilClearEnergy = 24628;        // with CoilClearRunTime, always together
inline constexpr std::int32_t CoilClearRunTime = 24629;
inline constexpr std::int32_t CoilClearMaxValues = 24643;
inline constexpr std::int32_t CoilReturnToDefault = 24597;    // the first of the two return-to-default coils
inline constexpr std::int32_t CoilReturnToDefault2 = 24645;
inline constexpr std::int32_t CoilFactoryFlag1 = 24592;       // the four flags the set-all command sets
inline constexpr std::int32_t CoilFactoryFlag2 = 24593;       // 2 and 3 are also off while the rating changes
inline constexpr std::int32_t CoilFactoryFlag3 = 24594;
inline constexpr std::int32_t CoilFactoryFlag4 = 24596;
// Hybrid system: its model is the rating code, the device setting and the battery type together.
inline constexpr std::int32_t RegHybridModelType = 33597;     // the rating code
inline constexpr std::int32_t RegHybridDeviceSetting = 25659; // 0 PV, 1 PV and battery
inline constexpr std::int32_t RegHybridBatteryType = 24896;
// Battery unit tests (1 on, 0 off).
inline constexpr std::int32_t RegBatteryCommTest = 32781;     // communication test running
inline constexpr std::int32_t RegBatteryTestSwitch = 32782;   // on in every test and in the initial setting
inline constexpr std::int32_t RegBatteryTestMode = 32785;     // 1: the unit shows its test state
inline constexpr std::int32_t RegBatteryRelayTest = 32788;    // relay test running
inline constexpr std::int32_t RegBatteryInitSwitch1 = 32789;  // on with the initial setting
inline constexpr std::int32_t RegBatteryInitSwitch2 = 32790;
inline constexpr std::int32_t RegBatteryCommSwitch = 32793;   // on with the communication test
// Battery settings that the reset puts back.
inline constexpr std::int32_t RegSocLimit = 25617;            // state-of-charge limit
inline constexpr std::int32_t RegBatteryResetWord = 25619;
inline constexpr std::int32_t RegPeakCutPower = 25620;        // kW
inline constexpr std::int32_t RegExtAcBreakerCapacity = 25621;  // A
inline constexpr std::int32_t RegBatteryOperationMode = 25627;
inline constexpr std::int32_t RegReconnectionTime = 25350;    // 0 10 s, 1 60 s, 2 150 s, 3 300 s
inline constexpr std::int32_t RegMainLoadMeasurement = 25367;
inline constexpr std::int32_t RegReversePowerPrevention = 25368;
inline constexpr std::int32_t RegLoadFollowing = 25369;
inline constexpr std::int32_t RegBatteryResetWord2 = 25372;
inline constexpr std::int32_t RegBackupPowerType = 25374;
inline constexpr std::int32_t RegBatteryCapacityBlock = 48496;  // four words, the third the sign capacity

// ---- Gain calibration and string-current checks ----
inline constexpr std::int32_t RegGainIndex = 33536;           // channel whose gains the next registers hold
// Gains of the selected channel: per quantity the high-point gain, the low-point ADC value, the low-point gain.
inline constexpr std::int32_t RegHighGainVoltage = 33537;
inline constexpr std::int32_t RegLowAdcVoltage = 33538;
inline constexpr std::int32_t RegLowGainVoltage = 33539;
inline constexpr std::int32_t RegHighGainCurrent = 33540;
inline constexpr std::int32_t RegLowAdcCurrent = 33541;
inline constexpr std::int32_t RegLowGainCurrent = 33542;
inline constexpr std::int32_t RegHighGainPower = 33543;
inline constexpr std::int32_t RegLowAdcPower = 33544;
inline constexpr std::int32_t RegLowGainPower = 33545;
inline constexpr std::int32_t RegHighGainVoltage2 = 33546;    // second voltage of an AC output
inline constexpr std::int32_t RegLowAdcVoltage2 = 33547;
inline constexpr std::int32_t RegLowGainVoltage2 = 33548;
inline constexpr std::int32_t CoilRepairMode = 24609;         // repair (calibration) mode
inline constexpr std::int32_t RegScGainSelect = 48928;        // PV input half of RegScGainWindow
inline constexpr std::int32_t RegScGainWindow = 53760;        // high, base and low string-current gain
inline constexpr std::int32_t RegScCalibString = 48929;       // string index from 0
inline constexpr std::int32_t RegScCalibCurrent = 48930;      // reference current in 0.01 A
inline constexpr std::int32_t RegStringCurrentEnable = 48931; // enable words of the string-current page

// ---- Grid protection and the country set ----
// Voltage protection: levels x10 V, times x100 s. The fast and slow stages are
// one block of 12 words from RegUHighOff, the second slow stage 6 words from
// RegUHighOffSlow2, the AU/NZ second over-voltage stage 3 words from RegUHighOff2.
inline constexpr std::int32_t RegUHighOff = 33552;
inline constexpr std::int32_t RegUHighOffTime = 33553;
inline constexpr std::int32_t RegUHighOn = 33554;
inline constexpr std::int32_t RegULowOff = 33555;
inline constexpr std::int32_t RegULowOffTime = 33556;
inline constexpr std::int32_t RegULowOn = 33557;
inline constexpr std::int32_t RegUHighOffSlow = 33558;
inline constexpr std::int32_t RegUHighOffSlowTime = 33559;
inline constexpr std::int32_t RegUHighOnSlow = 33560;
inline constexpr std::int32_t RegULowOffSlow = 33561;
inline constexpr std::int32_t RegULowOffSlowTime = 33562;
inline constexpr std::int32_t RegULowOnSlow = 33563;
inline constexpr std::int32_t RegUHighOff2 = 33564;
inline constexpr std::int32_t RegUHighOffTime2 = 33565;
inline constexpr std::int32_t RegUHighOn2 = 33566;
inline constexpr std::int32_t RegUHighOffSlow2 = 48176;
inline constexpr std::int32_t RegUHighOffSlowTime2 = 48177;
inline constexpr std::int32_t RegUHighOnSlow2 = 48178;
inline constexpr std::int32_t RegULowOffSlow2 = 48179;
inline constexpr std::int32_t RegULowOffSlowTime2 = 48180;
inline constexpr std::int32_t RegULowOnSlow2 = 48181;
// Frequency protection: levels x100 Hz, times as trip-time codes. The fast
// stage is 6 words from RegFHighOff, the slow stage 6 words from RegFHighOffSlow.
inline constexpr std::int32_t RegFHighOff = 33568;
inline constexpr std::int32_t RegFHighOffTime = 33569;
inline constexpr std::int32_t RegFHighOn = 33570;
inline constexpr std::int32_t RegFLowOff = 33571;
inline constexpr std::int32_t RegFLowOffTime = 33572;
inline constexpr std::int32_t RegFLowOn = 33573;
inline constexpr std::int32_t RegFHighOffSlow = 33610;
inline constexpr std::int32_t RegFHighOffSlowTime = 33611;
inline constexpr std::int32_t RegFHighOnSlow = 33612;
inline constexpr std::int32_t RegFLowOffSlow = 33613;
inline constexpr std::int32_t RegFLowOffSlowTime = 33614;
inline constexpr std::int32_t RegFLowOnSlow = 33615;
// P(U) start and stop voltages, x10 V.
inline constexpr std::int32_t RegPuStartVolt = 48550;
inline constexpr std::int32_t RegPuStopVolt = 48551;
inline constexpr std::int32_t RegDrmState = 1793;  // input register
// Country set: the logic country code is a line number of the logic-country file.
inline constexpr std::int32_t RegDisplayLanguage = 48162;
inline constexpr std::int32_t RegReclosureTimeLong = 48153;   // whole seconds, used above 300 s
inline constexpr std::int32_t RegReclosureTimeShort = 48154;  // x100 s, used up to 300 s
inline constexpr std::int32_t RegInverterId = 48163;
inline constexpr std::int32_t RegRs485BaudCode = 33821;
inline constexpr std::int32_t RegStartUpTime = 33592;  // x100 s
inline constexpr std::int32_t RegCountryFlags = 41269;  // input registers, 20 words: one flag a country line
// ---- Logging and batch configuration ----
// The serial number as the version block holds it: 7 input registers, 14 characters.
inline constexpr std::int32_t RegSerialNumberInput = 40975;
// ---- Japan market ----
inline constexpr std::int32_t CoilStandAlone = 24577;
inline constexpr std::int32_t CoilRcmu = 24595;
inline constexpr std::int32_t CoilThermalDisable = 24617;
inline constexpr std::int32_t CoilReturnDefaultJapan = 24626;
inline constexpr std::int32_t CoilReturnToDefaultUser = 24691;  // "Return to Default" of the older user settings
inline constexpr std::int32_t RegJapanFunctionBits2 = 33658;     // switch bits of the active islanding detection
inline constexpr std::int32_t RegJapanInitAction = 33659;        // 0 forced standby, 1 forced normal, 2 normal
inline constexpr std::int32_t RegJapanGridSwitches = 48158;      // switch register: bit 1 grid lock, bit 6 night mode
inline constexpr std::int32_t RegJapanLockBits = RegGridLockBits;  // bit 0 grid lock, bits 3/4 RPR1/RPR2 locks
inline constexpr std::int32_t RegJapanUserBlock = 25344;         // the user-setting block, 24 words
inline constexpr std::int32_t RegJapanRcmu = 25356;
inline constexpr std::int32_t RegJapanGroundFault = 25366;
inline constexpr std::int32_t RegJapanRemoteMode = 25409;        // 0-2 remote control, 3/4 stand-alone switch
inline constexpr std::int32_t RegJapanBackupType = RegBackupPowerType;
inline constexpr std::int32_t RegJapanUfrDelay = 48147;          // x100 s
inline constexpr std::int32_t RegJapanUvrSetTime = 48135;        // x100 s
inline constexpr std::int32_t RegJapanFreqFbGain = 48235;
inline constexpr std::int32_t RegJapanMaxInjReactive = 48236;
inline constexpr std::int32_t RegJapanDeviceId = 44040;
inline constexpr std::int32_t RegRpr1Settings = 52672;           // switch register; 52675 for RPR2
inline constexpr std::int32_t RegRpr2Settings = 52675;
inline constexpr std::int32_t RegJapanVersions = 1040;           // input: DSP, RED, COMM version and year-week
// ---- Factory functions and the energy history copy ----
inline constexpr std::int32_t CoilMpptParallel = CoilFanSettingApply;  // read by the factory group
inline constexpr std::int32_t CoilLedTestEnable = 24627;
inline constexpr std::int32_t CoilJapanLedTest = 24713;
inline constexpr std::int32_t RegSwitchWord = RegJapanGridSwitches;  // 0x8000 + mask sets a bit, the mask clears it
inline constexpr std::int32_t RegLedTestPattern = 811;        // 1 LED1, 2 LED2, 0 all dark
inline constexpr std::int32_t RegRating = RegHybridModelType;
inline constexpr std::int32_t RegDailyEnergyPageSelect = 809;   // first day of the daily page
inline constexpr std::int32_t RegMonthlyEnergyPageSelect = 810; // first month of the monthly page
inline constexpr std::int32_t RegLifetimeEnergyWords = 1076;    // input 1076..1079
// ---- Grid-support groups ----
// Connection protection. Enter-service levels x10 V / x100 Hz in one block of 12.
inline constexpr std::int32_t RegEnterServiceBlock = 48188;
inline constexpr std::int32_t CoilInsulationOn = 24641;
inline constexpr std::int32_t RegInsulationLimit = 33584;
inline constexpr std::int32_t RegLeakageNow = 53288;      // input: R1 now, R2 now at +4
inline constexpr std::int32_t RegLeakageNow1P = 1131;     // input, through debug page 1111
inline constexpr std::int32_t RegLeakageExtremes = 53504; // input: R1 max, R1 min, R2 max, R2 min
inline constexpr std::int32_t RegDebugPageSelect = 832;
inline constexpr std::int32_t RegDebugWindow = 1120;      // input, 10 words of the selected page
inline constexpr std::int32_t CoilGroundCurrentOn = 24642;
inline constexpr std::int32_t RegGroundCurrentLevel = 33593;  // x10 A, then time x10 s
inline constexpr std::int32_t RegResidualCurrent = 1150;      // input: RMS, then signed average (mA)
inline constexpr std::int32_t CoilDcInjectionOn = 24640;
inline constexpr std::int32_t RegDcInjectionLevel = 33576;    // x100 A, then time x10 s
inline constexpr std::int32_t RegCommProtection = 25412;      // low byte 1: on; also the rescue mode
inline constexpr std::int32_t RegCommProtectionTime = 25413;
inline constexpr std::int32_t RegEpo1Mode = 33603;
inline constexpr std::int32_t RegEpo2Mode = 33604;
inline constexpr std::int32_t RegRapidShutdown = 48173;       // bit 3
// Reactive power.
inline constexpr std::int32_t RegReactiveMode = 33616;        // then the older fixed cos phi x100
inline constexpr std::int32_t RegFixedCosPhi = 33617;
inline constexpr std::int32_t RegFixedCosPhiFine = 48795;     // x1000
inline constexpr std::int32_t RegFixedQ = 33624;              // block of 14 to the Q(U) lock powers
inline constexpr std::int32_t RegReactiveResponseTime = 33633;
inline constexpr std::int32_t RegNightReactiveMode = 48766;
inline constexpr std::int32_t RegCosPhiUpper = 33619;         // upper, lower x100, P1, P2
inline constexpr std::int32_t RegCosPhiUpperFine = 48796;     // upper, lower x1000
inline constexpr std::int32_t RegCosLockInVolt = 48786;       // lock-in, lock-out x10 V
inline constexpr std::int32_t RegExtendCosPhiP = 48848;       // count, then 8 (P, cos) pairs
inline constexpr std::int32_t RegQofP = 48826;                // 22 words
inline constexpr std::int32_t RegQofP247 = 48865;             // 22 words
inline constexpr std::int32_t RegQofPLockInVolt = 48890;
inline constexpr std::int32_t RegQbyNight = 48798;            // 18 words
inline constexpr std::int32_t RegQuStart = 48690;             // upper, lower start
inline constexpr std::int32_t RegQu247Uq0 = 33646;
inline constexpr std::int32_t RegQu247MinCosPhi = 48693;
inline constexpr std::int32_t RegQuResponseDelay = 33638;
inline constexpr std::int32_t RegQuUq0 = 33645;
inline constexpr std::int32_t RegQuQ2 = 48688;
inline constexpr std::int32_t RegQuMinCosPhi = 48692;
inline constexpr std::int32_t RegQuVrefMode = 48888;          // then TRef
inline constexpr std::int32_t RegCosPhiOfU = 48817;           // 8 words
inline constexpr std::int32_t RegVoltageSuppression = 48790;  // 4 words
// Active power and frequency response.
inline constexpr std::int32_t RegPowerManageMode = 798;       // then the limit
inline constexpr std::int32_t RegRampUpPower = 864;
inline constexpr std::int32_t RegActiveSlope = 48514;
inline constexpr std::int32_t RegActiveSlopeFall = 48527;
inline constexpr std::int32_t RegPofU = 48544;                // 15 words
inline constexpr std::int32_t RegReactiveDelay1 = 48783;      // written only
inline constexpr std::int32_t RegPofF = 48640;                // 15 words
inline constexpr std::int32_t RegFsm = 48253;                 // 4 words
inline constexpr std::int32_t RegRocof = 48238;               // 3 words
// Ride-through.
inline constexpr std::int32_t RegLvrt = 853;                  // 9 words
inline constexpr std::int32_t RegHvrt = 48905;                // 5 words
inline constexpr std::int32_t RegFrtHysteresis = 48911;       // 4 words
// Islanding, repowering, rescue, ripple control.
inline constexpr std::int32_t RegIslanding = 33580;           // 0 off, 0xFFFF on
inline constexpr std::int32_t RegMaxPhaseCurrent = 48165;     // x100 A, then apparent power / PowerScale
inline constexpr std::int32_t RegMaxApparentPower = 48166;
inline constexpr std::int32_t RegRescueP = 25422;             // P, Q, cos phi x1000
inline constexpr std::int32_t RegRippleFrequency = 48250;     // frequency, gain, phase
inline constexpr std::int32_t RegConstVoltSetPoint = 829;     // x10 V

// ---- Commissioning exports: the IV-curve scan and the power meter's history ----
inline constexpr std::int32_t RegIvCurveControl = 39936;  // write 1 starts the scan; read: bit 4 finished
inline constexpr std::int32_t RegIvCurveVoc = 39938;      // open-circuit voltage x10 V
inline constexpr std::int32_t RegIvCurveSelect = 39940;   // string x 100, +50 for the second half
inline constexpr std::int32_t RegIvCurveWindow = 39941;   // 50 current points x100 A after the select word
inline constexpr std::int32_t RegInputWiringBytes = RegStringCurrentEnable;  // 6 registers, one byte a DC input: its strings
// The power meter: day selectors, the selector echoes and the value windows of AC power in and out.
inline constexpr std::int32_t RegMeterDaySelectIn = 3602;
inline constexpr std::int32_t RegMeterDaySelectOut = 3603;
inline constexpr std::int32_t RegMeterQuarterEchoIn = 4608;   // input; then 96 quarter-hour values
inline constexpr std::int32_t RegMeterQuarterEchoOut = 4864;
inline constexpr std::int32_t RegMeterDaysIn = 4097;          // input, 120 days
inline constexpr std::int32_t RegMeterDaysOut = 4353;
inline constexpr std::int32_t RegMeterMonthsIn = 5121;        // input, 60 pairs of words
inline constexpr std::int32_t RegMeterMonthsOut = 5377;

// ---- Service pages: test values, PV wiring, relays, fans, protection functions ----
inline constexpr std::int32_t RegMeasurementRaw = RegAdcWindow;      // input: raw counts of the selected channel
inline constexpr std::int32_t RegTestValueWindow = 24128;     // input: 12 test values of the page RegMaxPower selects
inline constexpr std::int32_t RegTestValueFallback = RegDeratingOthers;  // input: 12 test values, older firmware
inline constexpr std::int32_t RegWiringModel = RegModelWord;        // model word of the wiring picture
inline constexpr std::int32_t RegStringStateBits = 53305;     // input: one state bit a string
inline constexpr std::int32_t RegStringTripTime = 48948;      // minutes
inline constexpr std::int32_t RegDcInputCount = 40987;        // input
inline constexpr std::int32_t RegRelay2Function = 52750;      // relay 2's block, as relay 1's from 52738
inline constexpr std::int32_t RegDryContactModes = RegRapidShutdown;    // dry contact 1, then dry contact 2
inline constexpr std::int32_t CoilMpptSwitch1 = 24578;        // MPPT 1 to 6 on
inline constexpr std::int32_t RegFanFailBits = 53297;         // input: internal low/high, external low/high
inline constexpr std::int32_t RegFanNoiseControl = 25426;     // bit 15 on, bits 0-14 level in per cent
inline constexpr std::int32_t RegAntiPidTripTime = 25419;     // then the anti-PID state
inline constexpr std::int32_t CoilArcDetection = 24652;       // 1: detection off
inline constexpr std::int32_t RegArcFaultLock = 48384;        // 1 locked; writing 1 unlocks
inline constexpr std::int32_t CoilArcSelfTest = 24675;
inline constexpr std::int32_t CoilEfficiencyMode = 24619;
inline constexpr std::int32_t AfciPageCode = 31920;           // the debug page that carries the AFCI count
inline constexpr std::int32_t RegAfciCount = 1128;            // input, word 8 of the debug window
inline constexpr std::int32_t RegAfciRevision = 1046;         // input
inline constexpr std::int32_t RegShadowMode = 48432;          // then the shadow interval, x10 min
inline constexpr std::int32_t RegDarkCurrentSwitch = 48976;   // bit 0 enabled, bit 1 power on; then 4 settings
inline constexpr std::int32_t RegDarkCurrentTime = 48980;     // power-on time, seconds
inline constexpr std::int32_t RegDarkCurrentEnergy = 49255;   // input: energy x10 Wh, then runtime s, low words first
inline constexpr std::int32_t RegWifiCountdown = 60753;       // 6 reboots, 25 resets the module
inline constexpr std::int32_t RegDeratingType = 33599;
inline constexpr std::int32_t RegInputsPerTracker = RegFanSetting;  // DC inputs per MPP tracker, 0 counts as 1
