// The calibration views: the gain window of one channel, the two-point
// calibration of the inputs, outputs and buses, the string currents and the
// string-current check. The steps themselves are cases of the processor.
#include "service/Calibration.h"

#include "core/LogViews.h"
#include "core/Modbus.h"
#include "core/Myfunc.h"
#include "core/Settings.h"
#include "platform/Colours.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Label.h"
#include "shell/Binder.h"
#include "shell/GroupEngine.h"
#include "shell/Station.h"
#include "shell/Wiring.h"

#include <QLineEdit>
#include <array>

namespace service {
namespace {

using namespace groups;

// ---- V, I, P Gain -------------------------------------------------------------

// Channel codes by item of Combo_GainIndex.
constexpr std::uint16_t kGainChannelCodes[] = {48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58,
                                               59, 0,  1,  2,  64, 65, 16, 17, 18, 66};

// Each entry pairs a channel code with the text Label_GainIndex shows for it. The codes are the
// same as in kGainChannelCodes and in the same order. A code read back that is not in this table
// goes to the Otherwise rule and its "Error(%1)" text.
constexpr Item kGainChannelNames[] = {
    {48, "Input1"},    {49, "Input2"},  {50, "Input3"},       {51, "Input4"},       {52, "Input5"},
    {53, "Input6"},    {54, "Input7"},  {55, "Input8"},       {56, "Input9"},       {57, "Input10"},
    {58, "Input11"},   {59, "Input12"}, {0, "Output1"},       {1, "Output2"},       {2, "Output3"},
    {64, "Pbus"},      {65, "Nbus"},    {16, "Output1(out)"}, {17, "Output2(out)"}, {18, "Output3(out)"},
    {66, "Total Bus"},
};

// One holding read of 13 words from RegGainIndex. Word 0 is the channel code and words 1 to 12 are
// the gains and boundaries, so field offset n and editor register RegGainIndex + n always refer to
// the same word.
constexpr Request kVipGainRequests[] = {Holding(RegGainIndex, 13)};

// Every field reads request 0 at its own word. The editor below that writes the same word names
// this field's label, so a field and its editor must be moved together if the layout of the words
// changes.
constexpr Field kVipGainFields[] = {
    EnumField("Label_GainIndex", 0, 0, kGainChannelNames).Otherwise(Unknown::Numbered, "Error(%1)"),
    IntField("Label_VoltHighGain", 0, 1),
    IntField("Label_VoltBoundary", 0, 2),
    IntField("Label_VoltLowGain", 0, 3),
    IntField("Label_CurrHighGain", 0, 4),
    IntField("Label_CurrBoundary", 0, 5),
    IntField("Label_CurrLowGain", 0, 6),
    IntField("Label_PowerHighGain", 0, 7),
    IntField("Label_PowertBoundary", 0, 8),
    IntField("Label_PowerLowGain", 0, 9),
    IntField("Label_VoltHighGainRed", 0, 10),
    IntField("Label_VoltBoundaryRed", 0, 11),
    IntField("Label_VoltLowGainRed", 0, 12),
};

// The combo writes the code at its item's position, not the item index. For example, item 12
// writes 0 (Output1) and item 20 writes 66 (Total Bus), so the combo's items must stay in the
// order of kGainChannelCodes.
constexpr Editor kVipGainEditors[] = {
    ComboEdit("Combo_GainIndex", RegGainIndex, "Label_GainIndex").Values(kGainChannelCodes),
    StrictIntEdit("Edit_VoltHighGain", RegGainIndex + 1, "Label_VoltHighGain"),
    StrictIntEdit("Edit_VoltBoundary", RegGainIndex + 2, "Label_VoltBoundary"),
    StrictIntEdit("Edit_VoltLowGain", RegGainIndex + 3, "Label_VoltLowGain"),
    StrictIntEdit("Edit_CurrHighGain", RegGainIndex + 4, "Label_CurrHighGain"),
    StrictIntEdit("Edit_CurrBoundary", RegGainIndex + 5, "Label_CurrBoundary"),
    StrictIntEdit("Edit_CurrLowGain", RegGainIndex + 6, "Label_CurrLowGain"),
    StrictIntEdit("Edit_PowerHighGain", RegGainIndex + 7, "Label_PowerHighGain"),
    StrictIntEdit("Edit_PowertBoundary", RegGainIndex + 8, "Label_PowertBoundary"),
    StrictIntEdit("Edit_PowerLowGain", RegGainIndex + 9, "Label_PowerLowGain"),
    StrictIntEdit("Edit_VoltHighGainRed", RegGainIndex + 10, "Label_VoltHighGainRed"),
    StrictIntEdit("Edit_VoltBoundaryRed", RegGainIndex + 11, "Label_VoltBoundaryRed"),
    StrictIntEdit("Edit_VoltLowGainRed", RegGainIndex + 12, "Label_VoltLowGainRed"),
};

// Ties the read group, the panel and its caption to the request, field and editor tables above.
constexpr GroupSpec kVipGain = {"ReadGroup_VIPGain", "Group_VIPGain", "Gain...",
                                kVipGainRequests,    kVipGainFields,  kVipGainEditors};

// ---- Calibration ----------------------------------------------------------------

constexpr Request kCalibrateRequests[] = {Coil(CoilRepairMode).After("ChosenChannels")};

// The repair-mode radio pair follows the coil: it shows ON when the coil reads as set. The
// request's After("ChosenChannels") runs the hook of that name, registered in
// RegisterCalibrationViews, after the coil read.
constexpr Field kCalibrateFields[] = {
    RadioField("Radio_Cali_RepairON", "Radio_Cali_RepairOFF", 0, 0).From(Source::CoilOn),
};

// A reading typed at a calibration point: the value of its action, no register.
constexpr Editor Point(const char* edit, int scale, std::int32_t action, const char* caption)
{
    // Register 0 means the typed value travels with the action and no register is written. The
    // scale goes to FloatEdit as given; the Pdc and Pac points use scale 1 and get their value
    // from the TensOfWatts hook instead.
    return FloatEdit(edit, 0, scale, caption).Action(action);
}

// The three combos send the chosen input, output or bus channel through their actions. Each Low
// and High pair of points shares one caption label, which the ChosenChannels hook paints black
// again after each read.
constexpr Editor kCalibrateEditors[] = {
    ComboEdit("Combo_GainSelectInput", 0, "Label_GainSelectInput").Action(ActGainSelectInput),
    ComboEdit("Combo_GainSelectOutput", 0, "Label_GainSelectOutput").Action(ActGainSelectOutput),
    ComboEdit("Combo_GainSelectVbus", 0, "Label_GainSelectVbus").Action(ActGainSelectBus),
    Point("Edit_GainCaliVdcLow", 10, ActGainVdcLow, "Label_CalibrateVdc"),
    Point("Edit_GainCaliVdcHigh", 10, ActGainVdcHigh, "Label_CalibrateVdc"),
    Point("Edit_GainCaliIdcLow", 100, ActGainIdcLow, "Label_CalibrateIdc"),
    Point("Edit_GainCaliIdcHigh", 100, ActGainIdcHigh, "Label_CalibrateIdc"),
    Point("Edit_GainCaliPdcLow", 1, ActGainPdcLow, "Label_CalibratePdc").Hooked("TensOfWatts"),
    Point("Edit_GainCaliPdcHigh", 1, ActGainPdcHigh, "Label_CalibratePdc").Hooked("TensOfWatts"),
    Point("Edit_GainCaliVacLow", 10, ActGainVacLow, "Label_CalibrateVac"),
    Point("Edit_GainCaliVacHigh", 10, ActGainVacHigh, "Label_CalibrateVac"),
    Point("Edit_GainCaliIacLow", 100, ActGainIacLow, "Label_CalibrateIac"),
    Point("Edit_GainCaliIacHigh", 100, ActGainIacHigh, "Label_CalibrateIac"),
    Point("Edit_GainCaliPacLow", 1, ActGainPacLow, "Label_CalibratePac").Hooked("TensOfWatts"),
    Point("Edit_GainCaliPacHigh", 1, ActGainPacHigh, "Label_CalibratePac").Hooked("TensOfWatts"),
    Point("Edit_GainCaliPbusLow", 10, ActGainPbusLow, "Label_CalibrateBusP"),
    Point("Edit_GainCaliPbusHigh", 10, ActGainPbusHigh, "Label_CalibrateBusP"),
    RadioEdit("Radio_Cali_RepairON", 0, 0, ActCaliRepairOn),
    RadioEdit("Radio_Cali_RepairOFF", 0, 0, ActCaliRepairOff),
};

// The repair coil is the only word read for this group; everything else in it is sent as actions.
constexpr GroupSpec kCalibrateAll = {"ReadGroup_CalibrateAll", "Group_CalibrateAll", "Cali...",
                                     kCalibrateRequests,       kCalibrateFields,     kCalibrateEditors};

// These are the seven captions the ChosenChannels hook repaints. Their order does not matter,
// since all of them get the same colour.
constexpr const char* kCaptionLabels[] = {"Label_CalibrateVdc", "Label_CalibrateIdc", "Label_CalibratePdc",
                                          "Label_CalibrateVac", "Label_CalibrateIac", "Label_CalibratePac",
                                          "Label_CalibrateBusP"};

// ---- Calibrate SC ---------------------------------------------------------------

constexpr Request kScRequests[] = {Input(RegStringCurrents1, 24)};

// Painted blue after a usable reply only, as every value label.
constexpr Field kScFields[] = {
    HookField("Label_CaliStringCurr1", 0, 0, "StringCurrent").From(Source::SignedWord),
    HookField("Label_CaliStringCurr2", 0, 1, "StringCurrent").From(Source::SignedWord),
    HookField("Label_CaliStringCurr3", 0, 2, "StringCurrent").From(Source::SignedWord),
    HookField("Label_CaliStringCurr4", 0, 3, "StringCurrent").From(Source::SignedWord),
    HookField("Label_CaliStringCurr5", 0, 4, "StringCurrent").From(Source::SignedWord),
    HookField("Label_CaliStringCurr6", 0, 5, "StringCurrent").From(Source::SignedWord),
    HookField("Label_CaliStringCurr7", 0, 6, "StringCurrent").From(Source::SignedWord),
    HookField("Label_CaliStringCurr8", 0, 7, "StringCurrent").From(Source::SignedWord),
    HookField("Label_CaliStringCurr9", 0, 8, "StringCurrent").From(Source::SignedWord),
    HookField("Label_CaliStringCurr10", 0, 9, "StringCurrent").From(Source::SignedWord),
    HookField("Label_CaliStringCurr11", 0, 10, "StringCurrent").From(Source::SignedWord),
    HookField("Label_CaliStringCurr12", 0, 11, "StringCurrent").From(Source::SignedWord),
    HookField("Label_CaliStringCurr13", 0, 12, "StringCurrent").From(Source::SignedWord),
    HookField("Label_CaliStringCurr14", 0, 13, "StringCurrent").From(Source::SignedWord),
    HookField("Label_CaliStringCurr15", 0, 14, "StringCurrent").From(Source::SignedWord),
    HookField("Label_CaliStringCurr16", 0, 15, "StringCurrent").From(Source::SignedWord),
    HookField("Label_CaliStringCurr17", 0, 16, "StringCurrent").From(Source::SignedWord),
    HookField("Label_CaliStringCurr18", 0, 17, "StringCurrent").From(Source::SignedWord),
    HookField("Label_CaliStringCurr19", 0, 18, "StringCurrent").From(Source::SignedWord),
    HookField("Label_CaliStringCurr20", 0, 19, "StringCurrent").From(Source::SignedWord)};

// This group has no editors, so it is read only. Its fields show words 0 to 19 of the 24-word
// input read as signed words, and the StringCurrent text hook formats them.
constexpr GroupSpec kCalibrateSc = {"ReadGroup_CalibrateSC", "Group_CalibrateSC", "SC...", kScRequests, kScFields};

// The Low and High edits of the string rows, row 1 first.
constexpr const char* kScLowEdits[] = {"Edit_CalibrateSC_Low",
                                       "Edit4",
                                       "Edit7",
                                       "Edit9",
                                       "Edit11",
                                       "Edit13",
                                       "Edit15",
                                       "Edit17",
                                       "Edit19",
                                       "Edit21",
                                       "Edit23",
                                       "Edit25",
                                       "Edit27",
                                       "Edit29",
                                       "Edit31",
                                       "Edit33",
                                       "Edit35",
                                       "Edit37",
                                       "Edit39",
                                       "Edit41"};
// Each list holds 20 names, but the row a command is sent for comes from the edit's Tag, not from
// its place in these lists. An edit whose tag is outside 1 to 20 is refused when Return is
// pressed.
constexpr const char* kScHighEdits[] = {"Edit1",  "Edit2",  "Edit6",  "Edit8",  "Edit10", "Edit12", "Edit14",
                                        "Edit16", "Edit18", "Edit20", "Edit22", "Edit24", "Edit26", "Edit28",
                                        "Edit30", "Edit32", "Edit34", "Edit36", "Edit38", "Edit40"};

// ---- String Current Setting and the save button -----------------------------------

constexpr Editor kSaveData = {.control = "Btn_SaveData",
                              .event = Event::Click,
                              .convert = Convert::Hook,
                              .reg = RegSaveSettings,
                              .red = "Label_SaveData",
                              .hook = "SaveWord"};

// The string current of row k, typed in amperes, as the pending command of its row.
void QueueStringCurrent(PendingCommandRecord& pending, const QLineEdit* edit, const std::vector<QLabel*>& labels)
{
    // The row is the edit's tag, so a High edit and a Low edit with the same tag send the same
    // row.
    const long long row = Tag(edit);
    // The text is scaled by 100 and must fit a 16-bit word. For example, "1.25" A becomes 125,
    // while anything above 655.35 A or below 0 is refused.
    Conversion c = WithinRange(ScaledNumber(edit->text(), 100), 0, 0xFFFF, 100, edit->text());
    // A refused value only shows its reason; the pending command and the row label are left as
    // they were.
    if (!c.ok) {
        Dialogs::Current().Message(c.refusal);
        return;
    }
    // This check keeps labels[row - 1] in range before any field of the pending command is
    // changed.
    if (row < 1 || row > static_cast<long long>(labels.size())) {
        Dialogs::Current().Message(QStringLiteral("String row %1 is not known: nothing is sent").arg(row));
        return;
    }
    // One pending command carries the row in PendingValue and the current in PendingValue2. The
    // action is ActCalibrateScLow whether the edit is a Low or a High one.
    pending.PendingRegister = RegScCalibCurrent;
    pending.PendingValue = static_cast<std::uint16_t>(row);
    pending.PendingValue2 = static_cast<std::uint16_t>(c.value & 0xFFFF);
    pending.PendingAction = ActCalibrateScLow;
    // The row's label turns red once the command is queued. The next usable read of the group
    // paints it blue again.
    Paint(labels[static_cast<std::size_t>(row - 1)], ColourRed);
}

}  // namespace

// The groups must be registered before their panels are made, because the label bindings and the
// hooks below are only attached through these registrations. Each hook holds shared pointers and
// copies, so it can run long after this function returns.
void RegisterCalibrationViews(Wiring& wiring, Binder& bind, EditorTarget target,
                              std::function<std::int32_t()> chosenChannel)
{
    // The gain window needs no hooks; its fields and editors say all it does.
    RegisterGroup(wiring, bind, kVipGain, target);

    // The channel labels, bound when the group makes its controls.
    struct Chosen {
        // These are the input, output and bus labels, kept in the order the ChosenChannels hook
        // indexes them as 0, 1 and 2.
        std::array<QLabel*, 3> chosen{};
        std::vector<QLabel*> captions;
    };
    // The labels are looked up only when the calibration panel makes its controls. The hook
    // captures the shared pointer by value, so it sees them once they are bound.
    const std::shared_ptr<const Chosen> labels =
        BindWhenMade<Chosen>(bind, bind.Group(kCalibrateAll.panel), [](Binder& b) {
            Chosen c;
            c.chosen = {b.Label("Label_GainSelectInput"), b.Label("Label_GainSelectOutput"),
                        b.Label("Label_GainSelectVbus")};
            for (const char* name : kCaptionLabels)
                c.captions.push_back(b.Label(name));
            return c;
        });
    GroupHooks calibrate;
    // The last chosen code is shown on the one label whose range holds it, and the other two show
    // OFF. For example, 50 shows "3" as an input, 1 shows "2" as an output, and 65 shows "N" as a
    // bus. The Total Bus code 66 leaves all three labels at OFF.
    calibrate.after["ChosenChannels"] = [labels, chosenChannel](ReaderContext&, const Pass&) {
        const auto& chosen = labels->chosen;
        const std::int32_t code = chosenChannel();
        SetLabelText(chosen[0], code >= 48 && code <= 63 ? QString::number(code - 47) : QStringLiteral("OFF"),
                     ColourBlue);
        SetLabelText(chosen[1], code >= 0 && code <= 2 ? QString::number(code + 1) : QStringLiteral("OFF"), ColourBlue);
        SetLabelText(chosen[2],
                     code == 64       ? QStringLiteral("P")
                         : code == 65 ? QStringLiteral("N")
                                      : QStringLiteral("OFF"),
                     ColourBlue);
        // Painting the captions black after every read clears any red left by a point sent before
        // it.
        for (QLabel* caption : labels->captions)
            Paint(caption, ColourBlack);
        return 0;
    };
    // Pdc and Pac are typed in watts and sent in tens of watts.
    calibrate.edit["TensOfWatts"] = [](const EditInput& in) {
        const Conversion c = ScaledNumber(in.text, 1);
        return EditResult{c.ok, 0, c.value / 10, c.refusal};
    };
    RegisterGroup(wiring, bind, kCalibrateAll, target, std::move(calibrate));

    GroupHooks sc;
    // The signed word is divided by the station's DC current divisor at the time of each read,
    // then " A" is added.
    sc.text["StringCurrent"] = [](std::int64_t value, Words, const StationState& s) -> std::optional<QString> {
        return ScaledFloatText(static_cast<float>(value), s.DcCurrentDivisor) + QStringLiteral(" A");
    };
    RegisterGroup(wiring, bind, kCalibrateSc, target, std::move(sc));

    // This binds the 20 row labels Label_CaliStringCurr1 to Label_CaliStringCurr20.
    // QueueStringCurrent indexes them by row, from 1.
    const std::shared_ptr<const std::vector<QLabel*>> rows = BindWhenMade<std::vector<QLabel*>>(
        bind, bind.Group(kCalibrateSc.panel), [](Binder& b) { return b.Labels("Label_CaliStringCurr%1", 20, 1); });
    // All 40 edits get the same handler: pressing Return queues the string current of the edit's
    // tagged row.
    for (const auto* names : {&kScLowEdits, &kScHighEdits}) {
        for (const char* name : *names) {
            PendingCommandRecord* pending = &target.pending;
            bind.WhenThere<QLineEdit>(name, [pending, rows](QLineEdit* edit) {
                // When a named edit does not exist, it is simply not connected, but its Queues
                // entry below is still made.
                if (edit)
                    QObject::connect(edit, &QLineEdit::returnPressed, edit,
                                     [pending, edit, rows] { QueueStringCurrent(*pending, edit, *rows); });
            });
            // This declares that the control queues ActCalibrateScLow, the one action
            // QueueStringCurrent sets.
            wiring.Queues(QString::fromLatin1(name), {ActCalibrateScLow});
        }
    }

    // The string-current check has no reader; its button and the factory group's save button.
    static constexpr Editor kCheckEditors[] = {ActionClick("Btn_CheckScGain", ActCheckScGain), kSaveData};
    // The names and requests are empty because the check button and the save button only send;
    // RegisterEditors wires their editors without any read.
    static constexpr GroupSpec kButtons = {"", "", "", {}, {}, kCheckEditors};
    GroupHooks save;
    // The typed text is ignored. The word written to the editor's register is read from the
    // settings at click time, so the device's current SaveConfirmWord is always the one sent.
    save.edit["SaveWord"] = [](const EditInput& in) {
        return EditResult{true, in.reg, AppSettings::Current().Device.SaveConfirmWord, {}};
    };
    RegisterEditors(wiring, bind, kButtons, target, std::move(save));
}

}  // namespace service
