/*
 * Runs the Auto ID commissioning page, one button handler per step, and keeps each step's results
 * in `Slots` and `AutoIdSlotResults` for the steps after it. The scan fills `Slots` with serials;
 * set ID checks the typed IDs, assigns them and loads the country list; set country and the rating
 * step then address each slot with an in-range ID in turn. Button enabling sets the order: a
 * complete scan enables set ID and the sheet import, and a successful set ID enables set country.
 * Every step checks `link.IsHalted()` after a failure, so a user's stop is reported as "Stopped"
 * and not as a line or inverter fault.
 */
#include "logging/AutoIdPage.h"

#include "core/Clock.h"
#include "core/Delay.h"
#include "core/LogViews.h"
#include "core/Modbus.h"
#include "core/Myfunc.h"
#include "core/Registers.h"
#include "forms/AutoIdPage.h"
#include "logging/Reports.h"
#include "platform/Captions.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Label.h"
#include "platform/OpenDialog.h"
#include "platform/PageControl.h"
#include "platform/Pump.h"
#include "platform/Timings.h"
#include "shell/Binder.h"
#include "shell/Main.h"
#include "shell/Readers.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <set>

namespace {

// The number of broadcast-and-collect rounds before the scan settles for fewer inverters than
// asked for.
constexpr int MaxRounds = 6;
// The upper bound of the typed inverter amount, matching the "1~32" in the prompt.
constexpr int MaxAmount = 32;
// IDs 1 to 249 are accepted; the later steps also use this range to skip slots without an assigned
// ID.
constexpr int FirstId = 1;
constexpr int LastId = 249;
// A model word equal to this ends a slot's country or rating step with result 1, without writing
// anything.
constexpr std::uint16_t NoInverterModel = 0x4000;
// A model word equal to either of these shows the apparent-power step's group.
constexpr std::uint16_t RatingModelA = 4610;
constexpr std::uint16_t RatingModelB = 4614;
// How many times the log row of one slot is tried before the slot gets result 3.
constexpr int ReportTries = 10;
// The value written to the rating register, indexed by the rating combo's current index.
constexpr std::int32_t RatingOptions[] = {1241, 1242, 1243};

bool InRange(int id)
{
    return id >= FirstId && id <= LastId;
}

// The slot's serial number as received, up to its first NUL.
int SerialLength(const std::uint8_t* serial)
{
    // The count stops at the first NUL, or at the full field length if there is none: a 10-byte
    // field holding "AB12" and then NULs gives 4.
    int n = 0;
    while (n < AutoIdTable::SerialLength && serial[n] != 0)
        ++n;
    return n;
}

}  // namespace

int AutoIdPage::RowsInUse() const
{
    // The larger of the typed amount and the number found, kept within the form's rows: amount 3
    // with 5 found gives 5 rows.
    return std::clamp(std::max(AutoIdInverterAmount, Slots.AutoIdCount), 0, forms::AutoIdRows);
}

AutoIdPage::AutoIdPage(TForm_Main& form, Binder& bind, CountryLoader loadCountries)
    : form_(form), loadCountries_(std::move(loadCountries)), rowsBox_(bind.Get<QGroupBox>("Group_AutoID_FillID")),
      status_(bind.Label("Label_AutoID_Status")), amount_(bind.Get<QLineEdit>("Edit_AutoID_InvNum")),
      baud_(bind.Get<QComboBox>("Combo_AutoID_BR")), country_(bind.Get<QComboBox>("Combo_AutoID_SetCountry")),
      rating_(bind.Get<QComboBox>("Combo_AutoID_MaxApparentPow")), ratingStep_(bind.Get("Group_AutoID_MaxApparentPow")),
      scan_(bind.Get<QPushButton>("Btn_AutoID_ScanInv")), setId_(bind.Get<QPushButton>("Btn_AutoID_SetID")),
      loadSheet_(bind.Get<QPushButton>("Btn_Load_ID_SN")), setCountry_(bind.Get<QPushButton>("Btn_AutoID_SetCountry")),
      setRating_(bind.Get<QPushButton>("Btn_AutoID_MaxApparentPow")),
      log_(bind.Get<QPlainTextEdit>("List_CommissionEvent"))
{
    // Row widgets are named from 1, so index i of each vector belongs to form row i+1, and each
    // vector has exactly AutoIdRows entries.
    for (int n = 1; n <= forms::AutoIdRows; ++n) {
        serialEdits_.push_back(bind.Get<QLineEdit>(QStringLiteral("Edit_AutoID_InputSN%1").arg(n)));
        idEdits_.push_back(bind.Get<QLineEdit>(QStringLiteral("Edit_AutoID_InputID%1").arg(n)));
        checkLabels_.push_back(bind.Label(QStringLiteral("Label_AutoID_Check%1").arg(n)));
    }
}

void AutoIdPage::Status(const QString& text, bool error)
{
    // The text goes through the caption translation; red marks an error, blue anything else.
    Show(status_, CaptionLanguage::Text(text), error ? ColourRed : ColourBlue);
}

void AutoIdPage::Log(const QString& line)
{
    AppendLogLineCapped(log_, line);
}

void AutoIdPage::ShowRows(int count)
{
    // Every row is reset, not just the shown ones: serials are cleared, and with count 3 rows 0 to
    // 2 get the default IDs 1, 2, 3 and a "..." check mark while the rest are hidden.
    for (int i = 0; i < forms::AutoIdRows; ++i) {
        const bool shown = i < count;
        if (QLineEdit* serial = serialEdits_[i]) {
            serial->clear();
            SetShown(serial, shown);
        }
        if (QLineEdit* id = idEdits_[i]) {
            id->setText(shown ? QString::number(i + 1) : QString());
            SetShown(id, shown);
        }
        if (QLabel* check = checkLabels_[i]) {
            if (shown)
                SetLabelText(check, QStringLiteral("..."), LabelColour(check));
            SetShown(check, shown);
        }
    }
}

void AutoIdPage::Image_AutoIDClick()
{
    form_.HandOverTo(forms::AutoIdPageIndex);
}

void AutoIdPage::Btn_AutoID_ScanInvClick()
{
    // All four step buttons are disabled for the scan; on an early return only the scan button
    // comes back, so the later steps stay blocked until a scan succeeds.
    for (QPushButton* b : {scan_, setId_, loadSheet_, setCountry_})
        if (b)
            b->setEnabled(false);
    Modbus& link = form_.ModbusLink;
    // With nothing chosen the combo is set to "19200"; the link's baud code is the index plus one,
    // or 2 when there is no combo.
    if (baud_ && baud_->currentIndex() < 0)
        baud_->setCurrentIndex(baud_->findText(QStringLiteral("19200")));
    link.SetBaudCode(baud_ ? baud_->currentIndex() + 1 : 2);

    const int amount = TextToInt(amount_ ? amount_->text() : QString());
    if (amount < 1 || amount > MaxAmount) {
        Dialogs::Current().Message(QStringLiteral("Please input inverter amount(1~32)"));
        scan_->setEnabled(true);
        return;
    }
    // Kept for RowsInUse, so the later steps see at least this many rows.
    AutoIdInverterAmount = amount;
    ShowRows(amount);
    Status(QStringLiteral("Scanning"), false);
    // Lets the status repaint before the blocking line traffic starts.
    PumpMessages();

    Slots.AutoIdClear();
    Slots.AutoIdCount = 0;
    for (int round = 0; round < MaxRounds; ++round) {
        // A nonzero broadcast result or a negative collect result ends the whole scan, whatever
        // earlier rounds found.
        if (AutoIdBroadcast(link) != 0 || AutoIdCollect(link, Slots) < 0) {
            // A stopped scan is no fault of the line.
            if (link.IsHalted())
                Status(QStringLiteral("Stopped - Scan"), true);
            else
                Dialogs::Current().Message(QStringLiteral("COM Error"));
            scan_->setEnabled(true);
            return;
        }
        // Once at least the asked-for amount has answered, no further rounds are sent.
        if (Slots.AutoIdCount >= amount)
            break;
    }
    // Shows exactly the rows that answered, which also clears their serials and resets their IDs
    // to the defaults.
    ShowRows(Slots.AutoIdCount);
    for (int i = 0; i < Slots.AutoIdCount && i < forms::AutoIdRows; ++i) {
        QString shown;
        for (int b = 0; b < AutoIdTable::SerialLength; ++b) {
            const std::uint8_t c = Slots.AutoIdSerials[i][b];
            // Only bytes from '0' to 'z' are shown, so NULs, spaces and control bytes in the
            // received serial are dropped.
            if (c >= '0' && c <= 'z')
                shown += QChar::fromLatin1(static_cast<char>(c));
        }
        if (serialEdits_[i])
            serialEdits_[i]->setText(shown);
    }
    // The next steps are enabled only when every asked-for inverter answered; a short count shows
    // a warning and leaves them disabled.
    const bool enough = Slots.AutoIdCount >= amount;
    if (enough)
        Status(QStringLiteral("Next Step - Set Inverter ID"), false);
    else
        Status(QStringLiteral("Warning - Inverter Number"), true);
    setId_->setEnabled(enough);
    loadSheet_->setEnabled(enough);
    scan_->setEnabled(true);
}

void AutoIdPage::Btn_AutoID_SetIDClick()
{
    Log(QStringLiteral("Set ID"));
    // The button stays disabled here on every path; only a complete scan enables it again.
    setId_->setEnabled(false);
    Status(QStringLiteral("Set ID"), false);
    PumpMessages();

    // Every ID is checked before anything is sent: in range, and no two alike.
    const int amount = RowsInUse();
    std::set<int> taken;
    std::array<std::int32_t, AutoIdTable::AutoIdSlots> chosen{};
    for (int i = 0; i < amount; ++i) {
        const int id = TextToInt(idEdits_[i] ? idEdits_[i]->text() : QString());
        // `insert(...).second` is false for a repeated ID, so rows typed 3 and 3 fail at the
        // second row; nothing is stored until all rows pass.
        if (!InRange(id) || !taken.insert(id).second) {
            Status(QStringLiteral("Error - Inv ID"), true);
            return;
        }
        chosen[i] = id;
    }
    // The assigned IDs are written into the slots only after the whole list has been checked.
    for (int i = 0; i < amount; ++i)
        Slots.AutoIdAssignedIds[i] = chosen[i];

    Modbus& link = form_.ModbusLink;
    // A stop is no fault of the line or of the inverters: the step says it was stopped.
    const auto stopped = [this] {
        Status(QStringLiteral("Stopped - Set ID"), true);
        setCountry_->setEnabled(false);
    };
    // Marks each row from the assign result: OK only where the slot's set flag is 1.
    const auto showTaken = [&] {
        for (int i = 0; i < amount; ++i) {
            if (Slots.AutoIdSetOk[i] == 1)
                SetLabelText(checkLabels_[i], QStringLiteral("OK"), ColourBlue);
            else
                SetLabelText(checkLabels_[i], CaptionLanguage::Text(QStringLiteral("Error")), ColourRed);
        }
    };
    // On a failed assignment the country step stays disabled, whether the link was halted or the
    // line failed.
    if (AutoIdAssign(link, Slots) != 0) {
        if (link.IsHalted()) {
            stopped();
            return;
        }
        Status(QStringLiteral("Error - RS485"), true);
        setCountry_->setEnabled(false);
        return;
    }
    Status(QStringLiteral("Completed - Set ID"), false);
    // Gives the inverters time after assignment before the country list is probed on the line.
    link.LineWait(Timings::Current().AutoIdSetIdWaitMs);

    // No loader, or a nonzero result from it, counts as failure, and set country stays disabled.
    if (!loadCountries_ || loadCountries_(link, form_, &Slots) != 0) {
        // Every inverter was given its ID before the stop: the rows show which took it.
        if (link.IsHalted()) {
            showTaken();
            stopped();
            return;
        }
        Dialogs::Current().Message(QStringLiteral("Error - Load Logic Country Mask"));
        setCountry_->setEnabled(false);
        return;
    }
    setCountry_->setEnabled(true);
    showTaken();
}

// Clock, model word, country write and read-back, and the log row of one slot.
int AutoIdPage::SetCountryOf(int slot, std::int32_t code, const QString& country, std::vector<int>& clockFailed)
{
    Modbus& link = form_.ModbusLink;
    // The link stays addressed to this slot afterwards; callers put it back to ID 1 when their
    // walk ends.
    link.SlaveId = static_cast<std::uint8_t>(Slots.AutoIdAssignedIds[slot]);
    // A result of 1 here is a failed clock set; it is recorded and the slot's country is still
    // written.
    if (link.SyncInverterClock() == 1) {
        // A stop is no failure of the inverter's clock.
        if (link.IsHalted())
            return SlotStopped;
        clockFailed.push_back(link.SlaveId);
    }

    link.Request(RegModelWord, 1, FcReadHolding);
    // An unusable reply reads as model 0, which matches none of the model constants, so the
    // country write goes ahead.
    const std::uint16_t model = UsableReply(link, FcReadHolding) ? link.ReplyWord(0) : 0;
    if (model == RatingModelA || model == RatingModelB)
        SetShown(ratingStep_, true);
    if (model == NoInverterModel)
        return 1;

    // The country code is written, given time to settle, then read back; only a matching 16-bit
    // read-back counts as taken (result 1), anything else gives 2.
    link.Request(RegLogicCountry, static_cast<std::uint16_t>(code), FcWriteRegister);
    ResponsiveWait(Timings::Current().CountryReadBackWaitMs);
    link.Request(RegLogicCountry, 1, FcReadHolding);
    // Only a usable read-back can confirm the country; a stop before it leaves it unconfirmed.
    if (!UsableReply(link, FcReadHolding) && link.IsHalted())
        return SlotStopped;
    if (!UsableReply(link, FcReadHolding) || link.ReplyWord(0) != static_cast<std::uint16_t>(code))
        return 2;
    const QByteArray serial(reinterpret_cast<const char*>(Slots.AutoIdSerials[slot]),
                            SerialLength(Slots.AutoIdSerials[slot]));
    // The log row is tried up to ReportTries times with a pause between; if every try fails the
    // slot gets 3 even though the country was taken.
    for (int attempt = 0; attempt < ReportTries; ++attempt) {
        if (AppendSnIdCountryLog(form_.ProgramFolder(), serial, Slots.AutoIdAssignedIds[slot], country) == 0)
            return 1;
        ResponsiveWait(Timings::Current().ReportRetryWaitMs);
    }
    return 3;
}

void AutoIdPage::Btn_AutoID_SetCountryClick()
{
    Log(QStringLiteral("Set Country"));
    setCountry_->setEnabled(false);
    // Cleared so rows the walk never reaches, or skipped slots, keep 0 and their label is left as
    // it was.
    AutoIdSlotResults.fill(0);
    Modbus& link = form_.ModbusLink;
    // Run on every exit: re-enables the button and puts the link back to ID 1.
    auto finish = [&] {
        setCountry_->setEnabled(true);
        link.SlaveId = 1;
    };

    // "NONE" as the first name means there is no country table to choose from.
    if (form_.LogicIdNames[0] == QLatin1String("NONE")) {
        Dialogs::Current().Message(QStringLiteral("Error - No Country table!"));
        finish();
        return;
    }
    // Nothing is written without a country chosen from the list.
    const int selected = country_ ? country_->currentIndex() : -1;
    // The combo index selects from the sorted country IDs; a code outside 0 to 0xFFFF cannot fit
    // the 16-bit register and is refused.
    const std::int32_t code =
        selected >= 0 && selected < StationState::CountryTableSize ? form_.SortedCountryIds[selected] : -1;
    if (selected < 0 || code < 0 || code > 0xFFFF) {
        Dialogs::Current().Message(QStringLiteral("Please Select Country"));
        finish();
        return;
    }
    const QString country = country_->currentText();

    // A stopped step ends at the inverter it reached, and says it was
    // stopped: the rows show which inverters took the country, the one the
    // stop fell on shows "Stopped", those after it keep their mark.
    // The inverters whose clocks were not set are named once, after the walk.
    std::vector<int> clockFailed;
    // The walk ends at the first halt; slots whose ID is out of range are skipped.
    for (int i = 0; i < AutoIdTable::AutoIdSlots && !link.IsHalted(); ++i)
        if (InRange(Slots.AutoIdAssignedIds[i]))
            AutoIdSlotResults[i] = SetCountryOf(i, code, country, clockFailed);
    if (!clockFailed.empty())
        Dialogs::Current().Message(SyncClockFailText(clockFailed));

    const bool stopped = link.IsHalted();
    bool failed = false;
    // Only the form's rows are drawn; result 0 falls to the default case and leaves the label
    // unchanged.
    for (int i = 0; i < forms::AutoIdRows; ++i) {
        switch (AutoIdSlotResults[i]) {
        case 1: SetLabelText(checkLabels_[i], country, ColourBlue); break;
        case SlotStopped:
            SetLabelText(checkLabels_[i], CaptionLanguage::Text(QStringLiteral("Stopped")), ColourRed);
            break;
        case 2:
            SetLabelText(checkLabels_[i], CaptionLanguage::Text(QStringLiteral("Country Error")), ColourRed);
            failed = true;
            break;
        case 3:
            SetLabelText(checkLabels_[i], CaptionLanguage::Text(QStringLiteral("Report Error")), ColourRed);
            failed = true;
            break;
        default: break;
        }
    }
    // A stop outranks failed rows in the status, and failed rows outrank success.
    if (stopped)
        Status(QStringLiteral("Stopped - Set Country"), true);
    else if (failed)
        Status(QStringLiteral("Fail - Set Country"), true);
    else
        Status(QStringLiteral("Completed - Set Country"), false);
    finish();
}

int AutoIdPage::SetRatingOf(std::int32_t option)
{
    Modbus& link = form_.ModbusLink;
    const Timings& t = Timings::Current();
    link.Request(RegModelWord, 1, FcReadHolding);
    // Only a usable reply can skip the slot; with an unusable reply the writes still go ahead.
    if (UsableReply(link, FcReadHolding) && link.ReplyWord(0) == NoInverterModel)
        return 1;
    // Each write with the pause after it; a stopped step goes no further.
    const struct {
        std::int32_t reg;
        std::uint16_t value;
        std::uint8_t function;
        int pauseMs;
    } writes[] = {
        {CoilFactoryFlag2, 0, FcWriteCoil, t.RatingStepShortWaitMs},
        {CoilFactoryFlag3, 0, FcWriteCoil, t.RatingStepWaitMs},
        {RegApparentPowerRating, static_cast<std::uint16_t>(option), FcWriteRegister, t.RatingStepWaitMs},
        {CoilFactoryFlag2, 0xFF00, FcWriteCoil, t.RatingStepShortWaitMs},
        {CoilFactoryFlag3, 0xFF00, FcWriteCoil, t.RatingStepLastWaitMs},
    };
    // Both factory coils are cleared, the rating is written, then both are set with 0xFF00, the
    // Modbus coil-on value; the pause after each write is given by the Timings entry on that line.
    for (const auto& w : writes) {
        if (link.IsHalted())
            return SlotStopped;
        link.Request(w.reg, w.value, w.function);
        ResponsiveWait(w.pauseMs);
    }
    link.Request(RegApparentPowerRating, 1, FcReadHolding);
    // A usable read-back gives 1 or 2 by comparing it with the option; without one a halted link
    // gives SlotStopped and anything else gives 2.
    if (UsableReply(link, FcReadHolding))
        return link.ReplyWord(0) == option ? 1 : 2;
    return link.IsHalted() ? SlotStopped : 2;
}

void AutoIdPage::Btn_AutoID_MaxApparentPowClick()
{
    const int selected = rating_ ? rating_->currentIndex() : -1;
    // The index must fall within the three rating options, or nothing is sent.
    if (selected < 0 || selected >= static_cast<int>(std::size(RatingOptions))) {
        Dialogs::Current().Message(QStringLiteral("Please Select 'Apparent Power' Mode"));
        return;
    }
    setRating_->setEnabled(false);
    AutoIdSlotResults.fill(0);
    Modbus& link = form_.ModbusLink;
    for (int i = 0; i < AutoIdTable::AutoIdSlots && !link.IsHalted(); ++i) {
        if (!InRange(Slots.AutoIdAssignedIds[i]))
            continue;
        // Each slot with an in-range ID is addressed in turn; the link goes back to ID 1 after the
        // walk.
        link.SlaveId = static_cast<std::uint8_t>(Slots.AutoIdAssignedIds[i]);
        AutoIdSlotResults[i] = SetRatingOf(RatingOptions[selected]);
    }
    const bool stopped = link.IsHalted();
    bool failed = false;
    for (int i = 0; i < forms::AutoIdRows; ++i) {
        if (AutoIdSlotResults[i] == 1) {
            // A taken rating shows the combo's text in the row.
            SetLabelText(checkLabels_[i], rating_->currentText(), ColourBlue);
        } else if (AutoIdSlotResults[i] == 2) {
            SetLabelText(checkLabels_[i], CaptionLanguage::Text(QStringLiteral("Error")), ColourRed);
            failed = true;
        } else if (AutoIdSlotResults[i] == SlotStopped) {
            SetLabelText(checkLabels_[i], CaptionLanguage::Text(QStringLiteral("Stopped")), ColourRed);
        }
    }
    if (stopped)
        Status(QStringLiteral("Stopped - Max. Apparent Power"), true);
    else if (failed)
        Status(QStringLiteral("Fail - Max. Apparent Power"), true);
    else
        Status(QStringLiteral("Completed - Max. Apparent Power"), false);
    setRating_->setEnabled(true);
    link.SlaveId = 1;
}

void AutoIdPage::Btn_Load_ID_SNClick()
{
    Log(QStringLiteral("Load Excel(SN-ID)"));
    Status(QStringLiteral("Load Excel(ID)"), false);
    PumpMessages();
    OpenDialog* dialog = form_.OpenDialog_ID_SN;
    // A missing or cancelled dialog ends the step as completed, with no row changed.
    if (!dialog || !dialog->Execute()) {
        Status(QStringLiteral("Completed - Load Excel(ID)"), false);
        return;
    }
    QString why;
    IdSheetTable read;
    // The sheet is read into a local table first, so a failed read keeps the previous import in
    // SheetTable.
    if (!ReadIdSheet(dialog->FileName, read, &why)) {
        Log(why);
        Status(QStringLiteral("Fail - Load Excel(ID)"), true);
        Dialogs::Current().Message(QStringLiteral("Fail - Load Excel(ID)\n") + why);
        return;
    }
    SheetTable = std::move(read);

    const int amount = RowsInUse();
    // Rows past RowsInUse are hidden; each shown row's ID field is replaced with the ID that
    // MatchSheetId returns for that row's serial, and its match notes go to the event log.
    for (int i = 0; i < forms::AutoIdRows; ++i) {
        const bool shown = i < amount;
        SetShown(serialEdits_[i], shown);
        SetShown(idEdits_[i], shown);
        if (!shown || !idEdits_[i])
            continue;
        const std::uint8_t* serial = Slots.AutoIdSerials[i];
        const std::int32_t id = MatchSheetId(serial, SerialLength(serial), Slots.AutoIdSerialText(i), SheetTable,
                                             [this](const QString& line) { Log(line); });
        idEdits_[i]->setText(QString::number(id));
    }
    Status(QStringLiteral("Completed - Load Excel(ID)"), false);
}
