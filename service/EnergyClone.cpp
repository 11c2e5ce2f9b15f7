// The energy clone: the daily and monthly history pages, the lifetime energy
// and the serial words of one inverter, read whole and written to another.
#include "service/EnergyClone.h"

#include "core/LogViews.h"
#include "core/Modbus.h"
#include "core/Registers.h"
#include "core/Settings.h"
#include "platform/Captions.h"
#include "platform/Dialogs.h"
#include "platform/Label.h"
#include "shell/Binder.h"
#include "shell/Commands.h"
#include "shell/PendingActions.h"
#include "shell/Wiring.h"

#include <QAbstractButton>
#include <QPlainTextEdit>

namespace service {
namespace {

// Describes one history. The page number is written to selector, the page's words are read from
// window, and a page holds pageWords words.
struct History {
    std::int32_t selector;
    std::int32_t window;
    int pageWords;
    const char* name;  // "Day" or "Month"
};

// A daily page holds 64 words and a monthly page holds 48, so the page buffer in ReadPages is 64
// words long to fit either.
constexpr History Daily = {RegDailyEnergyPageSelect, RegDailyEnergyWindow, 64, "Day"};
constexpr History Monthly = {RegMonthlyEnergyPageSelect, RegMonthlyEnergyWindow, 48, "Month"};

// Tries of a page whose reply is unusable before the read fails.
constexpr int PageTries = 3;

void Say(const QString& text)
{
    Dialogs::Current().Message(text);
}

}  // namespace

// The reply to a single-register write echoes the address in bytes 2 and 3 and the value in bytes
// 4 and 5. The address is compared as reg - 1; for example, reg 1001 and value 5 must come back as
// 03 E8 00 05.
bool WriteEchoed(const Modbus& link, std::int32_t reg, std::uint16_t value)
{
    const std::uint8_t* d = link.ReplyBuffer;
    return link.ReplyOk(FcWriteRegister) && ((d[2] << 8) | d[3]) == reg - 1 && ((d[4] << 8) | d[5]) == value;
}

// The log control is fetched at once, while the buttons and the progress label are bound whenever
// the panel makes them. The buttons take their state from queued_ and record_.complete, so a panel
// made during a job starts with them disabled.
EnergyClone::EnergyClone(Binder& bind, PendingCommandRecord& pending)
    : pending_(pending), read_(nullptr), write_(nullptr), progress_(nullptr), log_(bind.Get<QPlainTextEdit>("List_Event"))
{
    // The group's controls, when it makes them, in the state of the copy so far.
    bind.WhenThere<QAbstractButton>("Btn_ReadEnergy", [this](QAbstractButton* read) {
        read_ = read;
        if (!read_)
            return;
        QObject::connect(read_, &QAbstractButton::clicked, read_, [this] { Queue(ActReadEnergyHistory); });
        if (queued_)
            read_->setEnabled(false);
    });
    bind.WhenThere<QAbstractButton>("Btn_WriteEnergy", [this](QAbstractButton* write) {
        write_ = write;
        if (!write_)
            return;
        QObject::connect(write_, &QAbstractButton::clicked, write_, [this] { Queue(ActWriteEnergyHistory); });
        // Writing is offered only once a complete record is held and no job is waiting or running.
        write_->setEnabled(record_.complete && !queued_);
    });
    bind.WhenThere<QLabel>("Label_EnergyDsp", [this](QLabel* progress) { progress_ = progress; });
}

void EnergyClone::Register(Wiring& wiring)
{
    wiring.Queues(QStringLiteral("Btn_ReadEnergy"), {ActReadEnergyHistory});
    wiring.Queues(QStringLiteral("Btn_WriteEnergy"), {ActWriteEnergyHistory});
    wiring.AddCommand(ActReadEnergyHistory, [this](CommandContext& c) { return Read(c); });
    wiring.AddCommand(ActWriteEnergyHistory, [this](CommandContext& c) { return Write(c); });
    // A job that ended, failed or was dropped (refused, replaced, link closed) gives the buttons back.
    wiring.OnCycleEnd([this] {
        if (queued_)
            JobEnded();
    });
    wiring.OnLinkClosed([this] {
        if (queued_)
            JobEnded();
    });
}

// Both buttons stay disabled from the moment a job is queued until JobEnded, so a second job
// cannot be queued over it.
void EnergyClone::Queue(std::int32_t action)
{
    pending_.PendingAction = action;
    queued_ = true;
    if (read_)
        read_->setEnabled(false);
    if (write_)
        write_->setEnabled(false);
}

void EnergyClone::JobEnded()
{
    queued_ = false;
    if (write_)
        write_->setEnabled(record_.complete);
    if (read_)
        read_->setEnabled(true);
}

// The progress text keeps the label's current colour.
void EnergyClone::Show(const QString& text)
{
    if (progress_)
        SetLabelText(progress_, text, LabelColour(progress_));
}

void EnergyClone::Log(const QString& text)
{
    if (log_)
        AppendLogLineCapped(log_, text);
}

// A reply counts only if it is good and its byte count equals twice the words asked for; for
// example, 64 words need a count of 128. A request that fails outright is not retried but goes
// straight to ReadFailed. Only unusable replies are tried again, up to PageTries times.
EnergyClone::Step EnergyClone::ReadBlock(CommandContext& c, std::int32_t reg, std::uint8_t function,
                                         std::uint16_t* words, int count, const QString& what)
{
    Modbus& link = c.link;
    for (int attempt = 0; attempt < PageTries; ++attempt) {
        if (link.Request(reg, static_cast<std::uint16_t>(count), function) != 0)
            return ReadFailed(c);
        // Only a whole reply of this read counts: never words left from another one.
        if (link.ReplyOk(function) && link.ReplyBuffer[2] == 2 * count) {
            for (int i = 0; i < count; ++i)
                words[i] = link.ReplyWord(i);
            return Step::Done;
        }
    }
    Say(CaptionLanguage::Text(
            QStringLiteral("COMM Error - %1 (register %2) could not be read: the record is not complete"))
            .arg(CaptionLanguage::Text(what), QString::number(reg)));
    return Step::Stopped;
}

// A transport failure returns Transport, so Read returns 1 without clearing the pending action or
// clearing complete. A stop by the user ends the read with a message instead.
EnergyClone::Step EnergyClone::ReadFailed(CommandContext& c)
{
    if (!c.link.IsHalted())
        return Step::Transport;
    // The user's stop is no failure of the line: the read ends, and what was
    // read is no record to write back.
    Say(CaptionLanguage::Text(QStringLiteral("Stopped - The read of the energy record was stopped: the record is not "
                                             "complete, and nothing is written back with it.")));
    return Step::Stopped;
}

// The selection is written again until the echo matches, up to PageTries times. Reading the window
// before that could return the previous page's words.
EnergyClone::Step EnergyClone::SelectPage(CommandContext& c, std::int32_t selector, std::uint16_t page,
                                          const QString& what)
{
    // A page is read only after the inverter echoed its selection: without it
    // the window may still show the page before.
    for (int attempt = 0; attempt < PageTries; ++attempt) {
        if (c.link.Request(selector, page, FcWriteRegister) != 0)
            return ReadFailed(c);
        if (WriteEchoed(c.link, selector, page))
            return Step::Done;
    }
    Say(CaptionLanguage::Text(
            QStringLiteral("COMM Error - %1 (register %2 := %3) was not taken: the record is not complete"))
            .arg(CaptionLanguage::Text(what), QString::number(selector), QString::number(page)));
    return Step::Stopped;
}

// The selector value is the word offset halved. Daily pages are selected as 0, 32, 64 and so on,
// and monthly pages as 0, 24, 48. The daily pass also reads the 4 lifetime words and the 7 serial
// words, so they are read before the monthly pages.
EnergyClone::Step EnergyClone::ReadPages(CommandContext& c, bool daily)
{
    const History& h = daily ? Daily : Monthly;
    std::uint16_t* store = daily ? record_.DailyEnergyHistory.data() : record_.MonthlyEnergyHistory.data();
    const int total = daily ? static_cast<int>(record_.DailyEnergyHistory.size())
                            : static_cast<int>(record_.MonthlyEnergyHistory.size());
    int taken = 0;
    while (taken < total) {
        // The buffer is zeroed and sized for the larger daily page.
        std::uint16_t page[64] = {};
        const QString what = QStringLiteral("the %1 history page from %1 %2").arg(QLatin1String(h.name)).arg(taken / 2);
        const Step selected =
            SelectPage(c, h.selector, static_cast<std::uint16_t>(taken / 2), QStringLiteral("the selection of ") + what);
        if (selected != Step::Done)
            return selected;
        const Step read = ReadBlock(c, h.window, FcReadInput, page, h.pageWords, what);
        if (read != Step::Done)
            return read;
        // The last page is copied only up to total, so a record size that is not a multiple of
        // pageWords drops the page's extra words.
        for (int i = 0; i < h.pageWords && taken < total; ++i, ++taken) {
            store[taken] = page[i];
            Log(QStringLiteral("%1%2: %3").arg(QLatin1String(h.name)).arg(taken / 2).arg(page[i]));
            Show(QStringLiteral("%1: %2").arg(QLatin1String(h.name)).arg(taken / 2));
        }
    }
    if (!daily)
        return Step::Done;
    const Step lifetime = ReadBlock(c, RegLifetimeEnergyWords, FcReadInput, record_.SavedLifetimeEnergy.data(), 4,
                                    QStringLiteral("the lifetime energy"));
    if (lifetime != Step::Done)
        return lifetime;
    return ReadBlock(c, RegSerialNumber, FcReadHolding, record_.SavedSerialWords.data(), 7,
                     QStringLiteral("the serial number"));
}

int EnergyClone::Read(CommandContext& c)
{
    // This flag is cleared first, so a stopped or failed read never leaves an older record marked
    // complete. After a transport failure it stays false and the function returns early.
    record_.complete = false;
    Step step = ReadPages(c, true);
    if (step == Step::Done)
        step = ReadPages(c, false);
    if (step == Step::Transport)
        return 1;
    // A stopped read still clears the pending action and gives the buttons back, but Write refuses
    // an incomplete record.
    record_.complete = step == Step::Done;
    c.cmd.PendingAction = ActNone;
    JobEnded();
    return 0;
}

// A good write must also echo its address and value. A mismatch stops the write-back there, and
// the words written before it stay in the inverter.
EnergyClone::Step EnergyClone::WriteWord(CommandContext& c, std::int32_t reg, std::uint16_t value)
{
    Modbus& link = c.link;
    if (link.Request(reg, value, FcWriteRegister) != 0) {
        if (!link.IsHalted())
            return Step::Transport;
        // The user's stop is no failure of the line: the write-back ends here,
        // and the user is told where.
        Say(CaptionLanguage::Text(QStringLiteral("Stopped - The write-back of the energy record was stopped at "
                                                 "register %1: it and the rest of the record are not written; what "
                                                 "was written before it stays in the inverter."))
                .arg(reg));
        return Step::Stopped;
    }
    if (WriteEchoed(link, reg, value))
        return Step::Done;
    Say(CaptionLanguage::Text(QStringLiteral("Write failed at register %1: the write-back stopped there, and what was "
                                             "written before it stays in the inverter"))
            .arg(reg));
    return Step::Stopped;
}

// Order of writes: the history's open word goes to RegSaveSettings, then selector 0, then each
// word to window + n % pageWords. After every full page but the last comes the next selection, (n
// + 1) / 2; for example, daily word 64 goes to window + 0 after selector 32. The close word comes
// last. The daily pass then writes the lifetime words to RegLifetimeEnergyStore, which is not the
// register they were read from, then the serial words and the save confirm word.
EnergyClone::Step EnergyClone::WritePages(CommandContext& c, bool daily)
{
    const DeviceSettings& d = AppSettings::Current().Device;
    const History& h = daily ? Daily : Monthly;
    const std::uint16_t* words = daily ? record_.DailyEnergyHistory.data() : record_.MonthlyEnergyHistory.data();
    const int total = daily ? static_cast<int>(record_.DailyEnergyHistory.size())
                            : static_cast<int>(record_.MonthlyEnergyHistory.size());
    auto write = [&](std::int32_t reg, std::uint16_t value) { return WriteWord(c, reg, value); };
    Step s = write(RegSaveSettings, daily ? d.DailyHistoryOpenWord : d.MonthlyHistoryOpenWord);
    if (s == Step::Done)
        s = write(h.selector, 0);
    for (int n = 0; s == Step::Done && n < total; ++n) {
        s = write(h.window + n % h.pageWords, words[n]);
        Show(QStringLiteral("%1: %2").arg(QLatin1String(h.name)).arg(n / 2));
        // No selection is written after the last page, so the close word follows the final data
        // word directly.
        if (s == Step::Done && (n + 1) % h.pageWords == 0 && n + 1 < total)
            s = write(h.selector, static_cast<std::uint16_t>((n + 1) / 2));
    }
    if (s == Step::Done)
        s = write(RegSaveSettings, daily ? d.DailyHistoryCloseWord : d.MonthlyHistoryCloseWord);
    if (!daily)
        return s;
    for (int i = 0; s == Step::Done && i < 4; ++i)
        s = write(RegLifetimeEnergyStore + i, record_.SavedLifetimeEnergy[static_cast<std::size_t>(i)]);
    for (int i = 0; s == Step::Done && i < 7; ++i)
        s = write(RegSerialNumber + i, record_.SavedSerialWords[static_cast<std::size_t>(i)]);
    if (s == Step::Done)
        s = write(RegSaveSettings, d.SaveConfirmWord);
    return s;
}

int EnergyClone::Write(CommandContext& c)
{
    // Refusing an incomplete record also clears the action and gives the buttons back, so the job
    // ends as if it had run.
    if (!record_.complete) {
        Say(QStringLiteral("No complete energy record has been read: nothing is written"));
        c.cmd.PendingAction = ActNone;
        JobEnded();
        return 0;
    }
    Step step = WritePages(c, true);
    if (step == Step::Done)
        step = WritePages(c, false);
    // A transport failure leaves the pending action set and returns 1. The hook that runs at the
    // end of the cycle or when the link closes then gives the buttons back.
    if (step == Step::Transport)
        return 1;
    c.cmd.PendingAction = ActNone;
    JobEnded();
    return 0;
}

}  // namespace service
