// The upgrade procedures that chain the seven steps on a serial or PLC line.
#include "core/Modbus.h"
#include "upgrade/UpgradeTimings.h"
#include "upgrade/UpgradeTool.h"

namespace {

// Parses the text as hexadecimal when it starts with "0x" (either case), else as decimal, and
// gives 0 for text that does not parse: "0x80000000" gives 2147483648 and "0xG1" gives 0.
std::uint32_t StartAddress(const QString& text)
{
    bool ok = false;
    const std::uint32_t value =
        text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toUInt(&ok, 16) : text.toUInt(&ok, 10);
    return ok ? value : 0;
}

}  // namespace

// Runs steps 1 to 7 against one ID and stops at the first step that returns nonzero or the first
// Pause that returns false, answering 1 in either case and FinishUpgrade's result otherwise.
// CurrentId is set first because Program(1) accepts retry requests only from CurrentId.
int UpgradeTool::UpgradeOneId(int id)
{
    const UpgradeTimings& t = UpgradeTimings::Current();
    CurrentId = id;
    LogLine(QStringLiteral("Step1 - Check Device"));
    if (CheckDevice(id) != 0)
        return 1;
    LogLine(QStringLiteral("Step2 - Enter bootloader mode"));
    if (EnterBootloader(id) != 0)
        return 1;
    // A false Pause ends the procedure with 1, the same as a failed step.
    if (!Pause(t.StepGapMs))
        return 1;
    // The speed changes only after the device has entered bootloader mode, so steps 3 to 7 run at
    // the image's rate; on a PLC serial line the speed is left as it is.
    SetProgrammingSpeed();
    LogLine(QStringLiteral("Step3 - Select Processor"));
    if (SelectProcessor(id, ImageInfo.MetaProcessor) != 0)
        return 1;
    if (!Pause(t.StepGapMs))
        return 1;
    LogLine(QStringLiteral("Step4 - Select Bank"));
    if (SelectBank(id, StartAddress(ImageInfo.MetaStartAddress)) != 0)
        return 1;
    if (!Pause(t.StepGapMs))
        return 1;
    LogLine(QStringLiteral("Step5 - Programming"));
    // Family 1 sends every table row as 0x10 packets and takes retry requests only from CurrentId.
    if (Program(1) != 0)
        return 1;
    if (!Pause(t.StepGapMs))
        return 1;
    LogLine(QStringLiteral("Step6 - Bank Close"));
    if (CloseBank(id) != 0)
        return 1;
    if (!Pause(t.BeforeDoneMs))
        return 1;
    LogLine(QStringLiteral("Step7 - Done"));
    return FinishUpgrade(id);
}

// Upgrades, one at a time, each selected and found ID whose boot version is 2 and whose
// DevNormalMode is 0; the first ID that fails ends the loop with 1, so later IDs are not
// attempted. Index 0 is never visited.
int UpgradeTool::RunBootProcedure()
{
    for (int id = 1; id < IdCount; ++id) {
        if (DevSelected[id] != 1 || !Found(id) || DevBootVersions[id] != 2 || DevNormalMode[id] != 0)
            continue;
        LogLine(QStringLiteral("In Boot Procedure"));
        if (UpgradeOneId(id) != 0)
            return 1;
    }
    return 0;
}

// The same as RunBootProcedure but without the DevNormalMode test, so any selected and found ID
// with boot version 2 is upgraded.
int UpgradeTool::RunV02Procedure()
{
    for (int id = 1; id < IdCount; ++id) {
        if (DevSelected[id] != 1 || !Found(id) || DevBootVersions[id] != 2)
            continue;
        LogLine(QStringLiteral("In V02 Procedure"));
        if (UpgradeOneId(id) != 0)
            return 1;
    }
    return 0;
}

// Runs each step once across every selected and found ID with boot version 3 or above, using the
// many-ID forms; when no ID matches, it returns 0 without touching the line.
int UpgradeTool::RunV03Procedure()
{
    bool any = false;
    for (int id = 1; id < IdCount; ++id)
        any = any || (DevSelected[id] == 1 && Found(id) && DevBootVersions[id] >= 3);
    if (!any)
        return 0;
    const UpgradeTimings& t = UpgradeTimings::Current();
    LogLine(QStringLiteral("In V03 Procedure"));
    LogLine(QStringLiteral("Step1 - Check Device"));
    // Step 1 checks every selected ID, including IDs that have a lower boot version or are not
    // found, and one mismatch aborts the whole procedure.
    for (int id = 1; id < IdCount; ++id)
        if (DevSelected[id] == 1 && CheckDevice(id) != 0)
            return 1;
    LogLine(QStringLiteral("Step2 - Enter bootloader mode"));
    if (EnterBootloaderAll() != 0)
        return 1;
    if (!Pause(t.StepGapMs))
        return 1;
    SetProgrammingSpeed();
    LogLine(QStringLiteral("Step3 - Select Processor"));
    if (SelectProcessorAll(ImageInfo.MetaProcessor) != 0)
        return 1;
    if (!Pause(t.StepGapMs))
        return 1;
    LogLine(QStringLiteral("Step4 - Select Bank"));
    if (SelectBankAll(StartAddress(ImageInfo.MetaStartAddress)) != 0)
        return 1;
    if (!Pause(t.StepGapMs))
        return 1;
    LogLine(QStringLiteral("Step5 - Programming"));
    // Family 0 sends only labelled rows as 0x20 packets and takes retry requests from any
    // qualifying ID.
    if (Program(0) != 0)
        return 1;
    if (!Pause(t.StepGapMs))
        return 1;
    LogLine(QStringLiteral("Step6 - Bank Close"));
    if (CloseBankAll() != 0)
        return 1;
    if (!Pause(t.BeforeDoneMs))
        return 1;
    LogLine(QStringLiteral("Step7 - Done"));
    return FinishUpgradeAll();
}

// Treats ID 1 as a boot-version-3 device, writes fixed values over ImageInfo and then runs steps 2
// to 7 through the many-ID forms, with no step 1 check. Those forms still skip ID 1 unless
// Found(1) holds.
int UpgradeTool::RunBinProcedure()
{
    const UpgradeTimings& t = UpgradeTimings::Current();
    DevSelected[1] = 1;
    DevIds[1] = 1;
    DevBootVersions[1] = 3;
    // The table's 512-byte rows go as 128-byte packets (PacketSize()).
    ImageInfo.MetaProgramSize = 128;
    ImageInfo.MetaStopAddress = QStringLiteral("0xF000000");
    ImageInfo.MetaBaudRate = 19200;
    // Code 2 is 19200, as in ProgrammingBaudCode. It also goes into DevBaudCodes[1] because
    // EnterBootloaderAll uses that code on its even-numbered tries.
    if (UpgradeLink)
        UpgradeLink->SetBaudCode(2);
    DevBaudCodes[1] = 2;
    ImageInfo.MetaStartAddress = QStringLiteral("0x80000000");
    ImageInfo.MetaProcessor = 9;
    ImageInfo.PacingDelay = 200;
    LogLine(QStringLiteral("In BIN Procedure"));
    LogLine(QStringLiteral("Step2 - Enter bootloader mode"));
    if (EnterBootloaderAll() != 0)
        return 1;
    if (!Pause(t.StepGapMs))
        return 1;
    // EnterBootloaderAll may have succeeded on an odd-numbered try at code 1, and no
    // SetProgrammingSpeed follows here, so code 2 is set again.
    if (UpgradeLink)
        UpgradeLink->SetBaudCode(2);
    LogLine(QStringLiteral("Step3 - Select Processor"));
    // 9 and 0x80000000 are the same values stored in ImageInfo above.
    if (SelectProcessorAll(9) != 0)
        return 1;
    if (!Pause(t.StepGapMs))
        return 1;
    LogLine(QStringLiteral("Step4 - Select Bank"));
    if (SelectBankAll(0x80000000u) != 0)
        return 1;
    if (!Pause(t.StepGapMs))
        return 1;
    LogLine(QStringLiteral("Step5 - Programming"));
    if (Program(0) != 0)
        return 1;
    if (!Pause(t.StepGapMs))
        return 1;
    LogLine(QStringLiteral("Step6 - Bank Close"));
    if (CloseBankAll() != 0)
        return 1;
    if (!Pause(t.BeforeDoneMs))
        return 1;
    LogLine(QStringLiteral("Step7 - Done"));
    return FinishUpgradeAll();
}
