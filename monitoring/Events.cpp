#include "monitoring/Events.h"

#include "core/Delay.h"
#include "core/Modbus.h"
#include "core/Myfunc.h"
#include "platform/Controls.h"
#include "platform/Label.h"
#include "shell/Main.h"
#include "shell/PendingActions.h"
#include "monitoring/Legacy.h"
#include "shell/Readers.h"

#include <QComboBox>
#include <QPushButton>
#include <array>
#include <map>

namespace {

constexpr std::uint8_t FcHolding = 3;
constexpr std::uint8_t FcInputs = 4;
constexpr std::uint8_t FcWriteRegister = 6;

constexpr std::int32_t RegWarningBits = 53282;
constexpr std::int32_t RegEventPageSelect = 801;
constexpr std::int32_t RegEventCodeWindow = 1088;
constexpr std::int32_t RegEventTimeWindow = 1184;
constexpr std::int32_t RegErrorCountIndex = 24240;
constexpr std::int32_t RegErrorCountTotal = 24241;
constexpr std::int32_t RegInverterClock = 1033;
constexpr std::int32_t RegErrorCodeCounters = 1152;
constexpr std::int32_t CoilClearEventLog = 24624;

constexpr int DovrekWaitMs = 200;
constexpr int DovrekHighlightReads = 20;

QWidget* PanelNamed(const char* name)
{
    return FindControl<QWidget>(Form_Main, QString::fromLatin1(name));
}

QLabel* LabelOf(const QString& name)
{
    return FindControl<QLabel>(Form_Main, name);
}

// The label's text; its colour stays as it is.
void Write(const QString& name, const QString& text)
{
    if (QLabel* label = LabelOf(name))
        label->setText(text);
}

void Paint(const QString& name, ColourValue colour)
{
    if (QLabel* label = LabelOf(name))
        SetLabelColour(label, colour);
}

// ---- warnings ----

struct WarningBit {
    int word;
    int bit;
    const char* text;
};

constexpr WarningBit WarningBits[] = {
    {0, 1, "W1-DC Voltage Low"}, {0, 2, "W2-DC Voltage Low"}, {0, 7, "W7-Derating"},
    {0, 15, "W15-SPD"},          {0, 11, "W11-Fan Fail"},     {1, 1, "W17-DC SPD Fault"},
    {1, 2, "W18-AC SPD Fault"},
};

constexpr int WarningLabelCount = 5;

// ---- event lists ----

struct EventList {
    const char* panel;
    const char* title;
    std::uint16_t firstPage;
    bool wholeWordEcho;  // else the low byte of the echo word must equal the page
    bool japan;          // row number and the Japanese text of the whole word
    const char* codeLabel;
    const char* timeLabel;
    int digits;          // of the row number in the label names
};

constexpr EventList ErrorEvents{"Group_ErrorEvent", "Event...", 0, false, false,
                                "Label_Event%1", "Label_EventTime%1", 1};
constexpr EventList ExtendedErrorEvents{"Group_ExtendedErrorEvent", "Ext. Eve...", 1000, true, false,
                                        "Label_EventExtend%1", "Label_EventTimeExtend%1", 2};
constexpr EventList JapanErrorList{"Group_JapanErrorList", "Event...", 0, false, true,
                                   "Label_Japan_E%1", "Label_ET%1", 2};

constexpr int EventPages = 3;
constexpr int EventsPerPage = 10;

QString RowName(const char* pattern, int row, int digits)
{
    return QString::fromLatin1(pattern).arg(row, digits, 10, QLatin1Char('0'));
}

QString EventText(const EventList& list, std::uint16_t code, int row)
{
    if (list.japan)
        return QStringLiteral("%1 ").arg(row, 2, 10, QLatin1Char('0')) + JapanEventText(code);
    return EventCodeText(static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code & 0xFF));
}

int ReadEventList(const EventList& list, Modbus& link, std::uint8_t stop)
{
    const int gate = ReaderGate(link, stop, {PanelNamed(list.panel)}, QString::fromLatin1(list.title));
    if (gate >= 0)
        return gate;
    for (int position = 0; position < EventPages; ++position) {
        const std::uint16_t page = static_cast<std::uint16_t>(list.firstPage + position);
        if (link.Request(RegEventPageSelect, page, FcWriteRegister) != 0)
            return 1;
        if (link.Request(RegEventCodeWindow, 1 + EventsPerPage, FcInputs) != 0)
            return 1;
        if (!UsableReply(link, FcInputs))
            continue;
        const std::uint16_t echo = link.ReplyWord(0);
        if (list.wholeWordEcho ? echo != page : (echo & 0xFF) != page)
            continue;
        for (int j = 0; j < EventsPerPage; ++j) {
            const int row = EventsPerPage * position + j;
            Write(RowName(list.codeLabel, row, list.digits), EventText(list, link.ReplyWord(1 + j), row));
        }
        if (link.Request(RegEventTimeWindow, 2 * EventsPerPage, FcInputs) != 0)
            return 1;
        if (!UsableReply(link, FcInputs))
            continue;
        for (int j = 0; j < EventsPerPage; ++j) {
            const int row = EventsPerPage * position + j;
            const std::uint8_t* d = link.ReplyData() + 4 * j;  // low word, then high word
            Write(RowName(list.timeLabel, row, list.digits), RegisterTimeToText(d[0], d[1], d[2], d[3], 0));
        }
    }
    return 0;
}

// ---- error counters ----

constexpr std::array<const char*, 24> CounterNames = {
    "0: OOCP",        "1: IOCP",        "2: UacDip",      "3: DiffIac",      "4: LVRT",
    "5: Reserved1",   "6: IodcR",       "7: IodcS",       "8: IodcT",        "9: IodcTotal",
    "10 :F13",        "11: F26",        "12: F28",        "13: F29",         "14: CTtest",
    "15: INV_FAIL",   "16: BOOST_FAIL", "17: FAT_ARC",    "18: Ext_FanFail", "19: Int_FanFail",
    "20: AC_Relay",   "21: Reserved3",  "22: Reserved4",  "23: Reserved5",
};

struct DovrekCounter {
    std::uint16_t number;
    const char* suffix;  // of the label names
    const char* name;    // the name label's fixed text
};

constexpr DovrekCounter DovrekCounters[] = {{0, "OOCP", "OOCP"}, {2, "VacDIP", "Vac_Dip"}, {4, "LVRT", "LVRT"}};
constexpr int DovrekCounterCount = 3;

// What the three-counter group remembers of one inverter.
struct DovrekMemory {
    std::array<std::uint32_t, DovrekCounterCount> seenMax{};
    std::array<int, DovrekCounterCount> highlight{};
    std::array<QString, DovrekCounterCount> latestTime;  // empty: never stamped
    std::array<bool, DovrekCounterCount> red{};
};

std::map<std::uint8_t, DovrekMemory>& DovrekMemories()
{
    static std::map<std::uint8_t, DovrekMemory> memories;
    return memories;
}

// The inverter whose memory the labels show; -1 none yet.
int& DovrekShownId()
{
    static int id = -1;
    return id;
}

QString DovrekLabel(const char* kind, int i)
{
    return QStringLiteral("Label_ErrorCount_%1_%2").arg(QLatin1String(kind), QLatin1String(DovrekCounters[i].suffix));
}

// The name label with its fixed text in the colour of its mark. The text is written again
// because the lost-link walk turns every red label into a blue "??".
void ShowDovrekName(const DovrekMemory& memory, int i)
{
    if (QLabel* label = LabelOf(DovrekLabel("Name", i)))
        SetLabelText(label, QString::fromLatin1(DovrekCounters[i].name),
                     memory.red[static_cast<std::size_t>(i)] ? ColourRed : ColourBlack);
}

// Another inverter: its own latest times and marks, not those of the one shown before.
void ShowDovrekMemory(const DovrekMemory& memory)
{
    for (int i = 0; i < DovrekCounterCount; ++i) {
        const QString& latest = memory.latestTime[static_cast<std::size_t>(i)];
        Write(DovrekLabel("LatestTime", i), latest.isEmpty() ? QStringLiteral("??") : latest);
        ShowDovrekName(memory, i);
    }
}

QString ClockText(const Modbus& link)
{
    return QString::number(link.ReplyWord(0)) + QLatin1Char('/') + TwoDigitText(link.ReplyWord(1)) +
           QLatin1Char('/') + TwoDigitText(link.ReplyWord(2)) + QLatin1Char(' ') + TwoDigitText(link.ReplyWord(3)) +
           QLatin1Char(':') + TwoDigitText(link.ReplyWord(4)) + QLatin1Char(':') + TwoDigitText(link.ReplyWord(5));
}

constexpr const char* ErrorCodeLabels[] = {
    "F00", "F01", "F02", "F03", "F06", "F07", "F08", "F09", "P11", "E15", "d15", "E16", "d16", "E17", "d17",
    "E18", "d19", "d20", "E21", "d21", "E22", "d22", "E23", "d23", "E26", "d26", "E27", "d27", "E28", "d40",
};

}  // namespace

int ReadGroup_WarnEvent(Modbus& link, std::uint8_t stop)
{
    const int gate = ReaderGate(link, stop, {PanelNamed("Group_WarnEvent")}, QStringLiteral("Warn..."));
    if (gate >= 0)
        return gate;
    if (link.Request(RegWarningBits, 2, FcInputs) != 0)
        return 1;
    QStringList texts;
    if (UsableReply(link, FcInputs)) {
        const std::uint16_t words[2] = {link.ReplyWord(0), link.ReplyWord(1)};
        for (const WarningBit& w : WarningBits)
            if (words[w.word] & (1u << w.bit))
                texts << QString::fromLatin1(w.text);
    }
    // An unusable reply empties them all; a sixth and seventh warning are not shown.
    for (int i = 0; i < WarningLabelCount; ++i)
        Write(QStringLiteral("Label_WarnEvent%1").arg(i + 1, 2, 10, QLatin1Char('0')),
              i < texts.size() ? texts[i] : QString());
    return 0;
}

int ReadGroup_ErrorEvent(Modbus& link, std::uint8_t stop)
{
    return ReadEventList(ErrorEvents, link, stop);
}

int ReadGroup_ExtendedErrorEvent(Modbus& link, std::uint8_t stop)
{
    return ReadEventList(ExtendedErrorEvents, link, stop);
}

int ReadGroup_JapanErrorList(Modbus& link, std::uint8_t stop)
{
    return ReadEventList(JapanErrorList, link, stop);
}

int ReadGroup_ErrorCount(Modbus& link, std::uint8_t stop)
{
    const int gate = ReaderGate(link, stop, {PanelNamed("Group_ErrorCount")}, QStringLiteral("Err Count..."));
    if (gate >= 0)
        return gate;
    if (link.Request(RegErrorCountIndex, 16, FcHolding) != 0)
        return 1;
    if (!UsableReply(link, FcHolding))
        return 0;
    const int counter = link.ReplyWord(0) & 0xFF;
    Write(QStringLiteral("Label_ErrorCountIndex"),
          counter < static_cast<int>(CounterNames.size()) ? QString::fromLatin1(CounterNames[static_cast<std::size_t>(counter)])
                                                          : QString::number(counter));
    Write(QStringLiteral("Label_ErrorCount_Total"), QString::number(link.ReplyWord(1)));
    for (int k = 0; k < 7; ++k) {
        Write(QStringLiteral("Label_ErrorCount_Date%1").arg(k), DayNumberToDateText(link.ReplyWord(2 + 2 * k)));
        Write(QStringLiteral("Label_ErrorCount%1").arg(k), QString::number(link.ReplyWord(3 + 2 * k)));
    }
    Paint(QStringLiteral("Label_ErrorCountIndex"), ColourBlue);
    return 0;
}

int ReadGroup_ErrorCountDovrek(Modbus& link, std::uint8_t stop)
{
    const int gate = ReaderGate(link, stop, {PanelNamed("Group_ErrorCountDovrek")}, QStringLiteral("ECDO..."));
    if (gate >= 0)
        return gate;
    // Each inverter has its own memory, so one inverter's totals never hide another's rises.
    DovrekMemory& memory = DovrekMemories()[link.SlaveId];
    if (DovrekShownId() != link.SlaveId) {
        DovrekShownId() = link.SlaveId;
        ShowDovrekMemory(memory);
    }
    for (int i = 0; i < DovrekCounterCount; ++i) {
        const std::size_t s = static_cast<std::size_t>(i);
        if (link.Request(RegErrorCountIndex, DovrekCounters[i].number, FcWriteRegister) != 0)
            return 1;
        PlainWait(DovrekWaitMs);
        if (link.Request(RegErrorCountTotal, 1, FcHolding) != 0)
            return 1;
        if (!UsableReply(link, FcHolding))
            continue;
        const std::uint32_t total = link.ReplyWord(0);
        Write(DovrekLabel("TotalCount", i), QString::number(total));
        if (total > memory.seenMax[s]) {
            memory.seenMax[s] = total;
            if (link.Request(RegInverterClock, 6, FcInputs) != 0)
                return 1;
            if (UsableReply(link, FcInputs)) {
                memory.latestTime[s] = ClockText(link);
                Write(DovrekLabel("LatestTime", i), memory.latestTime[s]);
            }
            memory.highlight[s] = DovrekHighlightReads;
            memory.red[s] = true;
        }
        // Red for the read that saw the rise and the 19 valid reads after it.
        if (memory.highlight[s] >= 0)
            --memory.highlight[s];
        if (memory.highlight[s] < 0)
            memory.red[s] = false;
        ShowDovrekName(memory, i);
    }
    return 0;
}

int ReadGroup_ErrorCodes(Modbus& link, std::uint8_t stop)
{
    const int gate = ReaderGate(link, stop, {PanelNamed("Group_ErrorCodes")}, QStringLiteral("Error Codes..."));
    if (gate >= 0)
        return gate;
    constexpr int count = static_cast<int>(std::size(ErrorCodeLabels));
    if (link.Request(RegErrorCodeCounters, count, FcInputs) != 0)
        return 1;
    if (!UsableReply(link, FcInputs))
        return 0;
    for (int i = 0; i < count; ++i)
        Write(QStringLiteral("Label_Codes_%1").arg(QLatin1String(ErrorCodeLabels[i])),
              QString::number(link.ReplyWord(i)));
    return 0;
}

void Btn_ClearLogClick(TForm_Main& form)
{
    PendingCommandRecord& command = form.ModbusLink.PendingCommand;
    command.PendingValue = 0xFF00;
    command.PendingRegister = CoilClearEventLog;
    command.PendingAction = ActWriteCoil;
}

void Combo_ErrorCountIndexChange(TForm_Main& form)
{
    const auto* combo = FindControl<QComboBox>(&form, QStringLiteral("Combo_ErrorCountIndex"));
    if (!combo)
        return;
    PendingCommandRecord& command = form.ModbusLink.PendingCommand;
    command.PendingValue = static_cast<std::uint16_t>(combo->currentIndex());
    command.PendingRegister = RegErrorCountIndex;
    command.PendingAction = ActWriteRegister;
    if (QLabel* label = FindControl<QLabel>(&form, QStringLiteral("Label_ErrorCountIndex")))
        SetLabelColour(label, ColourRed);
}

void ConnectEventControls(TForm_Main& form)
{
    TForm_Main* window = &form;
    if (auto* button = FindControl<QPushButton>(window, QStringLiteral("Btn_ClearLog")))
        QObject::connect(button, &QPushButton::clicked, window, [window] { Btn_ClearLogClick(*window); });
    if (auto* combo = FindControl<QComboBox>(window, QStringLiteral("Combo_ErrorCountIndex")))
        QObject::connect(combo, &QComboBox::activated, window, [window] { Combo_ErrorCountIndexChange(*window); });
}

void ForgetErrorCountDovrek()
{
    DovrekMemories().clear();
    DovrekShownId() = -1;
}

void RegisterEventReaders()
{
    SetReader("ReadGroup_WarnEvent", ReadGroup_WarnEvent);
    SetReader("ReadGroup_ErrorEvent", ReadGroup_ErrorEvent);
    SetReader("ReadGroup_ExtendedErrorEvent", ReadGroup_ExtendedErrorEvent);
    SetReader("ReadGroup_JapanErrorList", ReadGroup_JapanErrorList);
    SetReader("ReadGroup_ErrorCount", ReadGroup_ErrorCount);
    SetReader("ReadGroup_ErrorCountDovrek", ReadGroup_ErrorCountDovrek);
    SetReader("ReadGroup_ErrorCodes", ReadGroup_ErrorCodes);
}
