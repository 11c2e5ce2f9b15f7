// The hybrid system setting, its debug view, the battery unit's test and the
// AC-coupling test against the simulated inverter: what the readers show, what
// the controls queue and what the processor writes.
#include "market/Hybrid.h"
#include "market/StorageModule.h"
#include "tests/market/StorageFixture.h"

#include <QPushButton>

namespace {

using Written = std::vector<std::pair<int, int>>;

// Every test starts with the serial link connected and only the hybrid setting, the debug view,
// the battery unit and the AC-coupling groups shown. The tests below drive only the readers and
// controls of these four groups.
class Hybrid : public StorageFixture {
protected:
    void SetUp() override
    {
        ConnectSerial(1);
        ShowOnly({"Group_HybridSystemSetPQN", "Group_PQN_DebugMode", "Group_VarnelEX_PQN", "Group_AcCouplingTest"});
    }
};

TEST_F(Hybrid, ReadersShowEveryLabelOfTheFixture)
{
    // Each case pairs a reader with the texts its labels must show after reading the fixture's
    // words. The reader's name is passed along as context, so a failure names the group that went
    // wrong.
    const struct {
        const char* reader;
        Texts texts;
    } cases[] = {
        {"ReadGroup_HybridSystemSetPQN",
         {{"Label_HybridSystem_ModelType", "OmbrixJ_AC"},
          {"Label_HybridSystem_BT_OperateMode", "Discharge"},
          {"Label_HybridSystem_RecoverTime", "60 sec"},
          {"Label_Hybrid_BackupPowerType", "N//A"},
          {"Label_Hybrid_SOCLimit", "50"}}},
        {"ReadGroup_PQN_DebugMode",
         {{"Label_PQN_DebugSetting", "Varnel DD Info"},
          {"Label_PQN_1120", "3456"},
          {"Label_PQN_1128", "3800"},
          {"Label_PQN_1131", "0"},
          {"Label_PQN_1120_Note", "Varnel DD Max Cell Voltage"},
          {"Label_PQN_1123_Note", "Varnel EX Min Cell Voltage"},
          {"Label_PQN_1124_Note", ""},
          {"Label_PQN_1129_Note", "Varnel DD Status"}}},
        {"ReadGroup_VarnelEX_PQN",
         {{"Label_VarnelEX_TestStatus", "Communication Test"},
          {"Label_VarnelEX_BT_Volt", "52.3 V"},
          {"Label_VarnelEX_MaxCell", "3.456 V"},
          {"Label_VarnelEX_MinCell", "3.201 V"},
          {"Label_VarnelEX_MaxTemp", "-10\u00B0C"},
          {"Label_VarnelEX_MinTemp", "25\u00B0C"}}},
        {"ReadGroup_AcCouplingTest",
         {{"Label_AcCoupling_DcMode", "OFF"},
          {"Label_AcCoupling_C87152TestMode", "ON"},
          {"Label_AcCoupling_ReleasePermanentFault", "ON"},
          {"Label_JapanPowerRating", "OmbrixJ_AC"},
          {"Label_ExtCommProtectMode", "OFF"}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Read(c.reader), 0) << c.reader;
        ExpectTexts(c.texts, c.reader);
    }
    // After all four reads, one or two labels per group are sampled for blue, which marks text
    // that came from a usable reply.
    for (const char* label : {"Label_HybridSystem_ModelType", "Label_Hybrid_SOCLimit", "Label_PQN_DebugSetting",
                              "Label_AcCoupling_DcMode", "Label_JapanPowerRating"})
        EXPECT_EQ(ColourOf(QString::fromLatin1(label)), ColourBlue) << label;

    // Another debug page shows its number and empties the notes; a value that
    // no item names leaves its label's text.
    bus.SetHolding(1, 832, 7);
    // Only three words change here. The fixture's other words stay as they were, so the recover
    // time and the battery unit's test status must keep their earlier texts.
    bus.SetHolding(1, 25350, 2);
    bus.SetHolding(1, 32785, 0);
    EXPECT_EQ(Read("ReadGroup_PQN_DebugMode"), 0);
    EXPECT_EQ(Read("ReadGroup_HybridSystemSetPQN"), 0);
    EXPECT_EQ(Read("ReadGroup_VarnelEX_PQN"), 0);
    ExpectTexts({{"Label_PQN_DebugSetting", "7"},
                 {"Label_PQN_1131", "65535"},
                 {"Label_PQN_1120_Note", ""},
                 {"Label_HybridSystem_RecoverTime", "60 sec"},
                 {"Label_VarnelEX_TestStatus", "Communication Test"}},
                "changed");
}

TEST_F(Hybrid, ModelTypeIsKnownOnlyFromThreeUsableWords)
{
    // The model needs all three words to match. A rating alone names a model only when setting and
    // battery are both 0, and 55403 with setting 1 needs battery 30010 or 60020. So {55403, 1,
    // 30011}, {55403, 0, 30010} and {30210, 1, 0} all come out as "unknown", while {0, 0, 0} gets
    // its own default text.
    const struct {
        market::HybridModel words;
        const char* text;
    } models[] = {
        {{0, 0, 0}, "VarnelJ_AC Default"}, {{30210, 0, 0}, "OmbrixJ_AC"},    {{45220, 0, 0}, "FenzorJ_AC"},
        {{55403, 0, 0}, "Vantor_230"},     {{55403, 1, 30010}, "QuilvexB1"}, {{55403, 1, 60020}, "QuilvexB2"},
        {{55403, 1, 30011}, "unknown"},    {{55403, 0, 30010}, "unknown"},   {{30210, 1, 0}, "unknown"},
    };
    for (const auto& m : models)
        EXPECT_EQ(market::HybridModelText(m.words), QString::fromLatin1(m.text))
            << m.words.rating << " " << m.words.setting << " " << m.words.battery;

    // The inverter does not answer the model words: no default model is claimed,
    // and the label does not turn blue; the rest of the group still reads.
    SetLabelText(Named<QLabel>(QStringLiteral("Label_HybridSystem_ModelType")), QStringLiteral("x"), ColourRed);
    bus.SetFault(1, {sim::FaultKind::Exception, 3});
    EXPECT_EQ(Read("ReadGroup_HybridSystemSetPQN"), 0);
    // The text is still replaced when the model words fail, so only the colour tells a failed read
    // apart from a usable one.
    EXPECT_EQ(TextOf("Label_HybridSystem_ModelType"), "unknown");
    EXPECT_EQ(ColourOf("Label_HybridSystem_ModelType"), ColourRed);
    EXPECT_EQ(TextOf("Label_Hybrid_SOCLimit"), "50");

    // Unusable replies everywhere: the other labels keep text and colour.
    SetLabelText(Named<QLabel>(QStringLiteral("Label_Hybrid_SOCLimit")), QStringLiteral("y"), ColourRed);
    SetLabelText(Named<QLabel>(QStringLiteral("Label_AcCoupling_DcMode")), QStringLiteral("z"), ColourRed);
    // This time the fault covers every request, so each label primed as red text just above must
    // come through both readers unchanged.
    bus.SetFault(1, {sim::FaultKind::Exception, -1});
    EXPECT_EQ(Read("ReadGroup_HybridSystemSetPQN"), 0);
    EXPECT_EQ(Read("ReadGroup_AcCouplingTest"), 0);
    EXPECT_EQ(TextOf("Label_Hybrid_SOCLimit"), "y");
    EXPECT_EQ(ColourOf("Label_Hybrid_SOCLimit"), ColourRed);
    EXPECT_EQ(TextOf("Label_AcCoupling_DcMode"), "z");
    EXPECT_EQ(ColourOf("Label_AcCoupling_DcMode"), ColourRed);
}

// Picking combo index 7 writes 30210 to 33597, then 0 to 25659 and 0 to 24896. That is the
// OmbrixJ_AC triple from the model table, and the read that follows must show that name in blue.
TEST_F(Hybrid, ChoosingAModelWritesItsTripleAndReadsItBack)
{
    ChooseSerial(window->Radio_ComRS485);
    Written written;
    Connect(2, [&](int cycle) {
        if (cycle == 1) {
            // Requests from before the pick are dropped, so the writes collected in the next cycle
            // are only the ones the pick caused.
            bus.ClearRequests();
            Pick("Combo_HybridSystem_ModelType", 7);
        } else {
            written = Writes();
        }
    });
    EXPECT_EQ(written, Written({{33597, 30210}, {25659, 0}, {24896, 0}}));
    EXPECT_EQ(TextOf("Label_HybridSystem_ModelType"), "OmbrixJ_AC");
    EXPECT_EQ(ColourOf("Label_HybridSystem_ModelType"), ColourBlue);
}

TEST_F(Hybrid, ControlsQueueTheirCommandsAndRefuseWhatCannotBeSent)
{
    // Each case runs one control and names the command it must queue as (action, register, value,
    // 0). The clear-max-value and permanent-fault buttons queue the same write of 0x8000 to 25675.
    // DC mode index 1 queues coil value 0 and index 0 queues 0xFF00. Debug list index 0 queues
    // 4293, while a typed page queues its own number.
    const struct {
        std::function<void()> act;
        std::tuple<int, int, int, int> pending;
        // This names the label the control must paint red. Buttons have no label and leave it
        // null, which skips both colour steps in the loop.
        const char* red;
    } cases[] = {
        {[&] { Pick("Combo_HybridSystem_ModelType", 8); },
         {ActHybridModelType, 0, 8, 0},
         "Label_HybridSystem_ModelType"},
        {[&] { Pick("Combo_HybridSystem_BT_OperateMode", 1); },
         {ActWriteRegister, 25627, 5, 0},
         "Label_HybridSystem_BT_OperateMode"},
        {[&] { Pick("Combo_HybridSystem_RecoverTime", 2); },
         {ActWriteRegister, 25350, 3, 0},
         "Label_HybridSystem_RecoverTime"},
        {[&] { Pick("Combo_Hybrid_BackupPowerType", 3); },
         {ActWriteRegister, 25374, 3, 0},
         "Label_Hybrid_BackupPowerType"},
        {[&] { Enter("Edit_Hybrid_SOCLimit", "60"); }, {ActWriteRegister, 25617, 60, 0}, "Label_Hybrid_SOCLimit"},
        {[&] { Named<QPushButton>("Btn_HybridSystem_ClearEventlog")->click(); },
         {ActWriteCoil, 24624, 0xFF00, 0},
         nullptr},
        {[&] { Named<QPushButton>("Btn_HybridSystem_ClearMaxVal")->click(); },
         {ActWriteRegister, 25675, 0x8000, 0},
         nullptr},
        {[&] { Named<QPushButton>("Btn_Hybrid_PermanentFault")->click(); },
         {ActWriteRegister, 25675, 0x8000, 0},
         nullptr},
        {[&] { Named<QPushButton>("Btn_HybridSystem_ClearEnergy")->click(); }, {ActEnergyReset, 0, 0, 0}, nullptr},
        {[&] { Pick("Combo_PQN_DebugSetting", 0); }, {ActWriteRegister, 832, 4293, 0}, "Label_PQN_DebugSetting"},
        {[&] { Enter("Edit_PQN_DebugSetting", "31920"); }, {ActWriteRegister, 832, 31920, 0}, "Label_PQN_DebugSetting"},
        {[&] { Named<QPushButton>("Btn_VarnelEX_InitSet")->click(); }, {ActHybridInitSet, 0, 0, 0}, nullptr},
        {[&] { Named<QPushButton>("Btn_VarnelEX_CommTest")->click(); }, {ActHybridCommTest, 0, 0, 0}, nullptr},
        {[&] { Named<QPushButton>("Btn_VarnelEX_RelayTest")->click(); }, {ActHybridRelayTest, 0, 0, 0}, nullptr},
        {[&] { Named<QPushButton>("Btn_Varnel_Reset")->click(); }, {ActHybridReset, 0, 0, 0}, nullptr},
        {[&] { Pick("Combo_AcCoupling_DcMode", 1); }, {ActWriteCoil, 24594, 0, 0}, "Label_AcCoupling_DcMode"},
        {[&] { Pick("Combo_AcCoupling_DcMode", 0); }, {ActWriteCoil, 24594, 0xFF00, 0}, "Label_AcCoupling_DcMode"},
        {[&] { Pick("Combo_AcCoupling_C87152TestMode", 0); },
         {ActAcCouplingTestMode, 25675, 0, 0},
         "Label_AcCoupling_C87152TestMode"},
        {[&] { Pick("Combo_JapanPowerRating", 1); }, {ActWriteRegister, 33597, 45220, 0}, "Label_JapanPowerRating"},
        {[&] { Pick("Combo_ExtCommProtectMode", 1); }, {ActWriteRegister, 25412, 1, 0}, "Label_ExtCommProtectMode"},
        {[&] { Pick("Combo_AcCoupling_ReleasePermanentFault", 1); },
         {ActReleasePermanentFault, 25675, 1, 0},
         "Label_AcCoupling_ReleasePermanentFault"},
    };
    // Each case starts from an empty record and a blue label. A red label or a matching record can
    // then only come from this action, not from an earlier case.
    for (const auto& c : cases) {
        ClearPending();
        if (c.red)
            Paint(Named<QLabel>(QString::fromLatin1(c.red)), ColourBlue);
        c.act();
        // The whole record is compared, so register and value must both match, and an action that
        // queues nothing fails against the cleared record.
        EXPECT_EQ(Pending(), c.pending) << std::get<0>(c.pending) << " " << std::get<1>(c.pending);
        if (c.red) {
            EXPECT_EQ(ColourOf(QString::fromLatin1(c.red)), ColourRed) << c.red;
        }
    }

    // Nothing that cannot be sent as typed is queued: text, nothing, more than 16
    // bits, text typed into the debug list (it names no page).
    ClearPending();
    // Messages are cleared so that the count at the end covers only the refused entries below.
    dialogs.Messages.clear();
    for (const char* bad : {"abc", "", "70000", "-1"})
        Enter("Edit_PQN_DebugSetting", QString::fromLatin1(bad));
    Enter("Edit_Hybrid_SOCLimit", QString());
    auto* debugList = Named<QComboBox>(QStringLiteral("Combo_PQN_DebugSetting"));
    debugList->setEditText(QStringLiteral("abc"));
    // Both activations run while the combo's edit text is "abc". Index -1 points at no item.
    emit debugList->activated(-1);
    emit debugList->activated(1);
    EXPECT_EQ(Pending(), std::make_tuple(0, 0, 0, 0));
    // Seven refused attempts are made and five messages are expected, so not every refusal shows a
    // message, and none of them leaves a command queued.
    EXPECT_EQ(dialogs.Messages.size(), 5);
}

// RunCase runs the processor for one action and must return 0. The writes must then match in
// order. The reset writes fifteen registers, from 33597 = 0 to 25374 = 0. The model action with
// value 5 writes 55403, 1 and 60020 to 33597, 25659 and 24896, the triple the model table names
// QuilvexB2.
TEST_F(Hybrid, ResetAndModelWriteTheirRegistersInOrder)
{
    const struct {
        int action;
        Written written;
    } cases[] = {
        {ActHybridReset,
         {{33597, 0},
          {25617, 0},
          {25619, 0},
          {25620, 1},
          {25621, 30000},
          {48496, 0},
          {48497, 0},
          {48498, 0},
          {48499, 0},
          {25627, 0},
          {25367, 1},
          {25368, 1},
          {25369, 1},
          {25372, 0},
          {25374, 0}}},
        {ActHybridModelType, {{33597, 55403}, {25659, 1}, {24896, 60020}}},
    };
    for (const auto& c : cases) {
        bus.ClearRequests();
        EXPECT_EQ(RunCase(c.action, 0, 5), 0) << c.action;
        EXPECT_EQ(Writes(), c.written) << c.action;
    }
    // The holding register itself is checked, so the reset's value must reach the simulated
    // inverter, not only the request log.
    EXPECT_EQ(bus.Holding(1, 25621), 30000);
}

TEST_F(Hybrid, AcCouplingBitsAreWrittenOnlyFromAUsableRead)
{
    // The processor reads 25675 and writes it back with one bit changed, keeping the others. Test
    // mode with choice 0 on 0x8800 clears 0x0800 and gives 0x8000, while choice 1 on 0x0000 sets
    // it and gives 0x0800. Release with choice 1 on 0x0001 sets 0x8000 and gives 0x8001, and
    // choice 0 on 0x8001 clears it and gives 0x0001.
    const struct {
        std::uint16_t word;
        int action;
        std::uint16_t choice;
        Written written;
    } cases[] = {
        {0x8800, ActAcCouplingTestMode, 0, {{25675, 0x8000}}},
        {0x0001, ActReleasePermanentFault, 1, {{25675, 0x8001}}},
        {0x8001, ActReleasePermanentFault, 0, {{25675, 0x0001}}},
        {0x0000, ActAcCouplingTestMode, 1, {{25675, 0x0800}}},
    };
    for (const auto& c : cases) {
        // The word is set before each case, so every case starts from its own value and not from
        // what the previous case wrote.
        bus.SetHolding(1, 25675, c.word);
        bus.ClearRequests();
        EXPECT_EQ(RunCase(c.action, 25675, c.choice), 0);
        EXPECT_EQ(Writes(), c.written) << c.word;
    }

    // An unusable read of the word writes nothing.
    bus.SetHolding(1, 25675, 0x8800);
    bus.ClearRequests();
    bus.SetFault(1, {sim::FaultKind::Exception, 1});
    EXPECT_EQ(RunCase(ActAcCouplingTestMode, 25675, 0), 0);
    EXPECT_TRUE(Writes().empty());
    // The register is still 0x8800, which shows that no write reached the simulator, not merely
    // that none was logged.
    EXPECT_EQ(bus.Holding(1, 25675), 0x8800);
}

}  // namespace

namespace {

// The device-setting list stands in the Japanese user settings' panel: once that
// panel is in the window, the list writes the device setting.
TEST(HybridDeviceSetting, TheListOfTheJapanesePanelQueuesItsWrite)
{
    // This test builds its own window with no fixture. Registering the storage module wires its
    // controls into that window before any lookup.
    TForm_Main window;
    const std::unique_ptr<Module> storage = MakeStorageModule();
    storage->Register(window.Wires, window);
    // The panel's controls, made when they are looked up.
    auto* combo = FindControl<QComboBox>(&window, QStringLiteral("Combo_Hybrid_System_Device_Setting"));
    auto* label = FindControl<QLabel>(&window, QStringLiteral("Label_Hybrid_System_Device_Setting"));
    ASSERT_TRUE(combo && label);
    // The activation below relies on item 1 being this text. It must queue a write of 1 to 25659,
    // the register that also holds the model triple's second word, and paint the label red.
    ASSERT_EQ(combo->itemText(1), QStringLiteral("PV+BS"));
    emit combo->activated(1);
    const PendingCommandRecord& p = window.ModbusLink.PendingCommand;
    EXPECT_EQ(std::make_tuple(p.PendingAction, p.PendingRegister, p.PendingValue),
              std::make_tuple(int(ActWriteRegister), 25659, std::uint16_t(1)));
    EXPECT_EQ(LabelColour(label), ColourRed);
}

}  // namespace
