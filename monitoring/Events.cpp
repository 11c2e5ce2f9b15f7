/*
 * Reads and shows the inverter's warnings, its event lists, a chosen error counter, three fixed
 * error counters and the error-code counters. RegisterEventReaders adds one reader per group and
 * binds each group's labels when its panel makes its controls. It also wires the clear-log button
 * and the counter choice, which only queue a pending write for the link. The three fixed counters
 * keep per-inverter memory in an ErrorCountMemory, which the function returns so the caller can
 * reset it. Readers return 1 when a request fails on the link and 0 otherwise.
 */
#include "monitoring/Events.h"

#include "core/Delay.h"
#include "core/Modbus.h"
#include "core/Myfunc.h"
#include "core/Registers.h"
#include "platform/GroupPanel.h"
#include "platform/Label.h"
#include "platform/Timings.h"
#include "shell/PendingActions.h"
#include "shell/Wiring.h"

#include <QComboBox>
#include <QPushButton>
#include <vector>

namespace {

// The number of valid reads for which a rise in a fixed counter keeps its name red.
constexpr int DovrekHighlightReads = 20;
// The standard Modbus value for switching a single coil on.
constexpr std::uint16_t ClearEventLogOn = 0xFF00;

// ---- warnings ----

struct WarningBit {
    int word;
    int bit;
    const char* text;
};

// Lines are filled in table order, not in bit order, so W15 comes before W11. The word 1 entries
// are listed after all the word 0 entries.
constexpr WarningBit WarningBits[] = {
    {0, 1, "W1-DC Voltage Low"}, {0, 2, "W2-DC Voltage Low"}, {0, 7, "W7-Derating"},
    {0, 15, "W15-SPD"},          {0, 11, "W11-Fan Fail"},     {1, 1, "W17-DC SPD Fault"},
    {1, 2, "W18-AC SPD Fault"},
};

constexpr int WarningLabelCount = 5;

struct WarningLabels {
    GroupPanel* group;
    std::vector<QLabel*> lines;
};

// With words 0x8002 and 0x0002, the lines become W1, W15 and W17, and labels 4 and 5 are emptied.
int ReadWarnings(ReaderContext& ctx, const WarningLabels& l)
{
    Modbus& link = ctx.link;
    if (link.Request(RegWarningBits, 2, FcReadInput) != 0)
        return 1;
    QStringList texts;
    if (UsableReply(link, FcReadInput)) {
        const std::uint16_t words[2] = {link.ReplyWord(0), link.ReplyWord(1)};
        for (const WarningBit& w : WarningBits)
            if (words[w.word] & (1u << w.bit))
                texts << QString::fromLatin1(w.text);
    }
    // An unusable reply empties them all; a sixth and seventh warning are not shown.
    for (int i = 0; i < WarningLabelCount; ++i)
        Show(l.lines[i], i < texts.size() ? texts[i] : QString());
    return 0;
}

// ---- event lists ----

constexpr int EventPages = 3;
// Three pages of ten events each give 30 rows.
constexpr int EventsPerPage = 10;
constexpr int EventRows = EventPages * EventsPerPage;

struct EventListNames {
    const char* reader;
    const char* group;
    const char* title;
    std::uint16_t firstPage;
    bool wholeWordEcho;  // else the low byte of the echo word must equal the page
    bool japan;          // row number and the Japanese text of the whole word
    const char* codeLabel;
    const char* timeLabel;
    int digits;          // of the row number in the label names
};

// The plain and Japanese lists read pages 0 to 2 and check only the echo's low byte. The extended
// list reads pages 1000 to 1002 and needs the whole echo word to match.
constexpr EventListNames kEventLists[] = {
    {"ReadGroup_ErrorEvent", "Group_ErrorEvent", "Event...", 0, false, false, "Label_Event%1", "Label_EventTime%1",
     1},
    {"ReadGroup_ExtendedErrorEvent", "Group_ExtendedErrorEvent", "Ext. Eve...", 1000, true, false,
     "Label_EventExtend%1", "Label_EventTimeExtend%1", 2},
    {"ReadGroup_JapanErrorList", "Group_JapanErrorList", "Event...", 0, false, true, "Label_Japan_E%1", "Label_ET%1",
     2},
};

// Rows 0 to 29 of a list (the extended list's rows 30 to 59 are never filled).
struct EventListLabels {
    GroupPanel* group;
    std::vector<QLabel*> codes;
    std::vector<QLabel*> times;
};

// A Japanese row is its zero-padded row number followed by the text for the whole code, so row 7
// starts "07 ". Other lists split the code into its high and low bytes.
QString EventText(const EventListNames& list, std::uint16_t code, int row)
{
    if (list.japan)
        return QStringLiteral("%1 ").arg(row, 2, 10, QLatin1Char('0')) + JapanEventText(code);
    return EventCodeText(static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code & 0xFF));
}

// Each page writes its number to the select register and then reads eleven words: the echo and ten
// codes. A matching echo fills rows 10 × position to 10 × position + 9, and then twenty words of
// times are read. A link failure stops the whole read with 1. An unusable reply or a wrong echo
// skips only that page and leaves its old rows. For the extended list at position 2, page 1002
// fills rows 20 to 29.
int ReadEventList(ReaderContext& ctx, const EventListNames& list, const EventListLabels& l)
{
    Modbus& link = ctx.link;
    for (int position = 0; position < EventPages; ++position) {
        const std::uint16_t page = static_cast<std::uint16_t>(list.firstPage + position);
        if (link.Request(RegEventPageSelect, page, FcWriteRegister) != 0)
            return 1;
        if (link.Request(RegEventCodeWindow, 1 + EventsPerPage, FcReadInput) != 0)
            return 1;
        if (!UsableReply(link, FcReadInput))
            continue;
        const std::uint16_t echo = link.ReplyWord(0);
        if (list.wholeWordEcho ? echo != page : (echo & 0xFF) != page)
            continue;
        const int first = EventsPerPage * position;
        for (int j = 0; j < EventsPerPage; ++j)
            Show(l.codes[first + j], EventText(list, link.ReplyWord(1 + j), first + j));
        if (link.Request(RegEventTimeWindow, 2 * EventsPerPage, FcReadInput) != 0)
            return 1;
        if (!UsableReply(link, FcReadInput))
            continue;
        for (int j = 0; j < EventsPerPage; ++j) {
            // Each time is four bytes, and row j starts at byte 4j.
            const std::uint8_t* d = link.ReplyData() + 4 * j;  // low word, then high word
            Show(l.times[first + j], RegisterTimeToText(d[0], d[1], d[2], d[3], 0));
        }
    }
    return 0;
}

// ---- the chosen error counter ----

constexpr std::array<const char*, 24> CounterNames = {
    "0: OOCP",        "1: IOCP",        "2: UacDip",      "3: DiffIac",      "4: LVRT",
    "5: Reserved1",   "6: IodcR",       "7: IodcS",       "8: IodcT",        "9: IodcTotal",
    "10 :F13",        "11: F26",        "12: F28",        "13: F29",         "14: CTtest",
    "15: INV_FAIL",   "16: BOOST_FAIL", "17: FAT_ARC",    "18: Ext_FanFail", "19: Int_FanFail",
    "20: AC_Relay",   "21: Reserved3",  "22: Reserved4",  "23: Reserved5",
};

constexpr int CounterDays = 7;
// One index word, one total, then seven pairs of day number and count: 2 + 14 = 16 words.
constexpr std::uint16_t CounterBlockWords = 2 + 2 * CounterDays;

struct CounterLabels {
    GroupPanel* group;
    QLabel* name;
    QLabel* total;
    std::vector<QLabel*> dates;
    std::vector<QLabel*> counts;
};

int ReadErrorCount(ReaderContext& ctx, const CounterLabels& l)
{
    Modbus& link = ctx.link;
    if (link.Request(RegErrorCountIndex, CounterBlockWords, FcReadHolding) != 0)
        return 1;
    if (!UsableReply(link, FcReadHolding))
        return 0;
    // Only the low byte of the index word chooses the counter. Values from 24 to 255 show as a
    // bare number.
    const std::size_t counter = link.ReplyWord(0) & 0xFF;
    Show(l.name, counter < CounterNames.size() ? QString::fromLatin1(CounterNames[counter])
                                               : QString::number(counter));
    Show(l.total, QString::number(link.ReplyWord(1)));
    for (int k = 0; k < CounterDays; ++k) {
        Show(l.dates[k], DayNumberToDateText(link.ReplyWord(2 + 2 * k)));
        Show(l.counts[k], QString::number(link.ReplyWord(3 + 2 * k)));
    }
    // Painting blue undoes the red mark that the counter choice sets until the choice is read
    // back.
    Paint(l.name, ColourBlue);
    return 0;
}

// ---- the three fixed error counters ----

struct DovrekCounter {
    // The value written to the index register to choose this counter.
    std::uint16_t number;
    const char* suffix;  // of the label names
    const char* name;    // the name label's fixed text
};

// Three fixed counters, chosen by numbers 0, 2 and 4. The array size must equal
// ErrorCountMemory::CounterCount.
constexpr DovrekCounter DovrekCounters[ErrorCountMemory::CounterCount] = {
    {0, "OOCP", "OOCP"}, {2, "VacDIP", "Vac_Dip"}, {4, "LVRT", "LVRT"}};

struct DovrekLabels {
    GroupPanel* group;
    std::array<QLabel*, ErrorCountMemory::CounterCount> names;
    std::array<QLabel*, ErrorCountMemory::CounterCount> totals;
    std::array<QLabel*, ErrorCountMemory::CounterCount> latestTimes;
};

DovrekLabels BindDovrekLabels(Binder& bind)
{
    DovrekLabels l{};
    l.group = bind.Group("Group_ErrorCountDovrek");
    const auto label = [&bind](const char* kind, const DovrekCounter& counter) {
        // The names look like "Label_ErrorCount_TotalCount_VacDIP": the kind, then the counter's
        // suffix.
        return bind.Label(QStringLiteral("Label_ErrorCount_%1_%2").arg(QLatin1String(kind), QLatin1String(counter.suffix)));
    };
    for (std::size_t i = 0; i < l.names.size(); ++i) {
        l.names[i] = label("Name", DovrekCounters[i]);
        l.totals[i] = label("TotalCount", DovrekCounters[i]);
        l.latestTimes[i] = label("LatestTime", DovrekCounters[i]);
    }
    return l;
}

// The name label with its fixed text in the colour of its mark. The text is written again
// because the lost-link walk turns every red label into a blue "??".
void ShowDovrekName(const DovrekLabels& l, const ErrorCountMemory::Inverter& memory, std::size_t i)
{
    Show(l.names[i], QString::fromLatin1(DovrekCounters[i].name), memory.red[i] ? ColourRed : ColourBlack);
}

// Another inverter: its own latest times and marks, not those of the one shown before.
void ShowDovrekMemory(const DovrekLabels& l, const ErrorCountMemory::Inverter& memory)
{
    for (std::size_t i = 0; i < l.names.size(); ++i) {
        const QString& latest = memory.latestTime[i];
        Show(l.latestTimes[i], latest.isEmpty() ? QStringLiteral("??") : latest);
        ShowDovrekName(l, memory, i);
    }
}

QString ClockText(const Modbus& link)
{
    // The six clock words as year/month/day hour:minute:second, for example words 9, 5 and 7 in
    // positions 3 to 5 give time "09:05:07".
    return QString::number(link.ReplyWord(0)) + QLatin1Char('/') + TwoDigitText(link.ReplyWord(1)) +
           QLatin1Char('/') + TwoDigitText(link.ReplyWord(2)) + QLatin1Char(' ') + TwoDigitText(link.ReplyWord(3)) +
           QLatin1Char(':') + TwoDigitText(link.ReplyWord(4)) + QLatin1Char(':') + TwoDigitText(link.ReplyWord(5));
}

int ReadErrorCountDovrek(ReaderContext& ctx, const DovrekLabels& l, ErrorCountMemory& memories)
{
    Modbus& link = ctx.link;
    // Each inverter has its own memory, so one inverter's totals never hide another's rises.
    bool switched = false;
    // Switching to another slave ID first repaints all three counters from that inverter's memory,
    // before any new read.
    ErrorCountMemory::Inverter& memory = memories.Of(link.SlaveId, &switched);
    if (switched)
        ShowDovrekMemory(l, memory);
    for (std::size_t i = 0; i < l.names.size(); ++i) {
        // For each counter: write its number, wait for the page to change, then read the total.
        // Only an unusable total skips the counter; a link failure stops the reader.
        if (link.Request(RegErrorCountIndex, DovrekCounters[i].number, FcWriteRegister) != 0)
            return 1;
        ResponsiveWait(Timings::Current().ErrorPageWaitMs);
        if (link.Request(RegErrorCountTotal, 1, FcReadHolding) != 0)
            return 1;
        if (!UsableReply(link, FcReadHolding))
            continue;
        const std::uint32_t total = link.ReplyWord(0);
        Show(l.totals[i], QString::number(total));
        // Only a total above the highest seen for this inverter counts as a rise. The same or a
        // lower total leaves the mark as it is.
        if (total > memory.seenMax[i]) {
            memory.seenMax[i] = total;
            if (link.Request(RegInverterClock, 6, FcReadInput) != 0)
                return 1;
            // An unusable clock reply keeps the previous latest time but still marks the rise red.
            if (UsableReply(link, FcReadInput)) {
                memory.latestTime[i] = ClockText(link);
                Show(l.latestTimes[i], memory.latestTime[i]);
            }
            memory.highlight[i] = DovrekHighlightReads;
            memory.red[i] = true;
        }
        // Red for the read that saw the rise and the 19 valid reads after it.
        if (memory.highlight[i] >= 0)
            --memory.highlight[i];
        if (memory.highlight[i] < 0)
            memory.red[i] = false;
        ShowDovrekName(l, memory, i);
    }
    return 0;
}

// ---- error-code counters ----

constexpr const char* ErrorCodeLabels[] = {
    "F00", "F01", "F02", "F03", "F06", "F07", "F08", "F09", "P11", "E15", "d15", "E16", "d16", "E17", "d17",
    "E18", "d19", "d20", "E21", "d21", "E22", "d22", "E23", "d23", "E26", "d26", "E27", "d27", "E28", "d40",
};
constexpr int ErrorCodeCount = static_cast<int>(std::size(ErrorCodeLabels));

struct ErrorCodeLabelSet {
    GroupPanel* group;
    std::vector<QLabel*> counters;
};

// One input word per error code, in the order of ErrorCodeLabels, so the request length follows
// the table's size.
int ReadErrorCodes(ReaderContext& ctx, const ErrorCodeLabelSet& l)
{
    Modbus& link = ctx.link;
    if (link.Request(RegErrorCodeCounters, ErrorCodeCount, FcReadInput) != 0)
        return 1;
    if (!UsableReply(link, FcReadInput))
        return 0;
    for (int i = 0; i < ErrorCodeCount; ++i)
        Show(l.counters[i], QString::number(link.ReplyWord(i)));
    return 0;
}

// ---- the controls ----

// Btn_ClearLog queues the clearing of the event log; a choice in Combo_ErrorCountIndex
// queues it into the index register and marks the counter's name red until it is read back.
void ConnectControls(Binder& bind, PendingCommandRecord& command, const std::shared_ptr<CounterLabels>& counter)
{
    // The lambdas keep a pointer to the command record, so the record must outlive the buttons and
    // combo they are connected to.
    PendingCommandRecord* pending = &command;
    // WhenThere may pass null, and then nothing is connected.
    bind.WhenThere<QPushButton>("Btn_ClearLog", [pending](QPushButton* button) {
        if (button)
            QObject::connect(button, &QPushButton::clicked, button, [pending] {
                pending->PendingValue = ClearEventLogOn;
                pending->PendingRegister = CoilClearEventLog;
                pending->PendingAction = ActWriteCoil;
            });
    });
    bind.WhenThere<QComboBox>("Combo_ErrorCountIndex", [pending, counter](QComboBox* combo) {
        if (combo)
            QObject::connect(combo, &QComboBox::activated, combo, [pending, combo, counter] {
                // The chosen row's index becomes the counter number written to the index register.
                // Row 2 therefore chooses UacDip.
                pending->PendingValue = static_cast<std::uint16_t>(combo->currentIndex());
                pending->PendingRegister = RegErrorCountIndex;
                pending->PendingAction = ActWriteRegister;
                // counter is shared with the error-count reader, so the same name label turns red
                // here and blue when read back.
                Paint(counter->name, ColourRed);
            });
    });
}

}  // namespace

ErrorCountMemory::Inverter& ErrorCountMemory::Of(std::uint8_t id, bool* switched)
{
    *switched = shownId_ != id;
    shownId_ = id;
    // Each slave ID keys its own entry, so totals and marks never mix between inverters.
    return inverters_[id];
}

void ErrorCountMemory::Forget()
{
    inverters_.clear();
    // The shown ID is reset to -1 together with the memories, so the next Of call is measured
    // against no earlier inverter.
    shownId_ = -1;
}

std::shared_ptr<ErrorCountMemory> RegisterEventReaders(Wiring& wiring, Binder& bind, PendingCommandRecord& command)
{
    auto warnings = std::make_shared<WarningLabels>();
    warnings->group = bind.Group("Group_WarnEvent");
    // Five warning labels, numbered from 1 with two digits.
    WhenMade(warnings->group, [warnings, bind]() mutable {
        warnings->lines = bind.Labels("Label_WarnEvent%1", WarningLabelCount, 1, 2);
    });
    wiring.AddReader({"ReadGroup_WarnEvent", {warnings->group}, QStringLiteral("Warn..."),
                      [warnings](ReaderContext& ctx) { return ReadWarnings(ctx, *warnings); }});

    for (const EventListNames& list : kEventLists) {
        auto l = std::make_shared<EventListLabels>();
        l->group = bind.Group(list.group);
        WhenMade(l->group, [l, bind, &list]() mutable {
            // Codes and times both cover all 30 rows, numbered from 0, with the list's digit
            // count.
            l->codes = bind.Labels(list.codeLabel, EventRows, 0, list.digits);
            l->times = bind.Labels(list.timeLabel, EventRows, 0, list.digits);
        });
        wiring.AddReader({list.reader, {l->group}, QString::fromLatin1(list.title),
                          [&list, l](ReaderContext& ctx) { return ReadEventList(ctx, list, *l); }});
    }

    auto counter = std::make_shared<CounterLabels>();
    counter->group = bind.Group("Group_ErrorCount");
    WhenMade(counter->group, [counter, bind]() mutable {
        counter->name = bind.Label("Label_ErrorCountIndex");
        counter->total = bind.Label("Label_ErrorCount_Total");
        counter->dates = bind.Labels("Label_ErrorCount_Date%1", CounterDays);
        counter->counts = bind.Labels("Label_ErrorCount%1", CounterDays);
    });
    wiring.AddReader({"ReadGroup_ErrorCount", {counter->group}, QStringLiteral("Err Count..."),
                      [counter](ReaderContext& ctx) { return ReadErrorCount(ctx, *counter); }});
    // Receives the same counter labels as the reader, so the combo's red mark and the reader's
    // blue repaint act on one label.
    ConnectControls(bind, command, counter);

    auto memory = std::make_shared<ErrorCountMemory>();
    GroupPanel* dovrekPanel = bind.Group("Group_ErrorCountDovrek");
    // BindWhenMade fills the Dovrek labels once their panel makes its controls. The reader reads
    // them through the shared pointer.
    std::shared_ptr<const DovrekLabels> dovrek = BindWhenMade<DovrekLabels>(bind, dovrekPanel, BindDovrekLabels);
    wiring.AddReader({"ReadGroup_ErrorCountDovrek", {dovrekPanel}, QStringLiteral("ECDO..."),
                      [dovrek, memory](ReaderContext& ctx) { return ReadErrorCountDovrek(ctx, *dovrek, *memory); }});

    auto codes = std::make_shared<ErrorCodeLabelSet>();
    codes->group = bind.Group("Group_ErrorCodes");
    WhenMade(codes->group, [codes, bind]() mutable {
        for (const char* code : ErrorCodeLabels)
            codes->counters.push_back(bind.Label(QStringLiteral("Label_Codes_%1").arg(QLatin1String(code))));
    });
    wiring.AddReader({"ReadGroup_ErrorCodes", {codes->group}, QStringLiteral("Error Codes..."),
                      [codes](ReaderContext& ctx) { return ReadErrorCodes(ctx, *codes); }});
    // The returned memory is the one the Dovrek reader uses, so calling Forget on it clears what
    // that reader remembers.
    return memory;
}
