// The group engine on a group of the test's own, against the simulator: every
// kind of field and its colours, and every kind of editor and what it queues.
#include "shell/GroupEngine.h"
#include "platform/IndCapList.h"
#include "tests/monitoring/LiveFixture.h"

#include "platform/ScrollBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

namespace {

using namespace groups;

constexpr Item kModes[] = {{0, "Off"}, {1, "On"}};
// Register values by combo index for Combo_M, so item 2 writes 8.
constexpr std::uint16_t kModeValues[] = {0, 1, 8};

// A group of the kinds the market, storage and service pages use.
constexpr Request kRequests[] = {
    Holding(100, 4),
    Input(200, 2).EndsPassWhenInvalid(),
    Coil(300),
    Holding(400).Selected(800, 5, true),
    Holding(500).If(When::Resolution1),
    Holding(501).If(When::Resolution0),
    Holding(600).After("Note"),
};

// A field names a request by its index into kRequests and a word within that reply. Label_D reads
// request 1 (input 200), words 0x86A0 and 0x0001 low first, giving 0x000186A0 = 100000. The two
// Label_F entries read requests 4 and 5, and the If condition on each request decides which one is
// sent.
constexpr Field kFields[] = {
    FixedField("Label_A", 0, 0, 10, " V"),
    IntField("Label_B", 0, 1).From(Source::ByteSum),
    IntField("Label_C", 0, 2, " W").From(Source::SignMagnitude),
    IntField("Label_D", 1, 0, " Wh").From(Source::U32LowFirst).Painted(PaintWhen::AtEnd),
    RadioField("Radio_On", "Radio_Off", 2, 0),
    CheckField("Check_X", 2, 0),
    {.control = "Label_E", .request = 3, .text = Text::Version},
    {.control = "Label_F", .request = 4, .source = Source::SignedWord, .text = Text::CosPhi, .divisor = 1000},
    {.control = "Label_F", .request = 5, .source = Source::SignedWord, .text = Text::CosPhi, .divisor = 100},
    EnumField("Label_G", 6, 0, kModes).Otherwise(Unknown::Text, "??"),
    HookField("Label_H", 6, 0, "Twice").Painted(PaintWhen::Never),
};

// Each editor names its register, its scale and the label it paints red. Edit_A scales by 10, so
// typing 230 queues 2300, and its range is 0.0 to 6553.5, which is 65535 over 10.
constexpr Editor kEditors[] = {
    FloatEdit("Edit_A", 100, 10, "Label_A"),
    FloatEdit("Edit_Q", 501, 100, "Label_F").Fine(500).SignedBy("List_Q"),
    StrictIntEdit("Edit_S", 600, "Label_G").Range(0, 9),
    IntEdit("Edit_C", 101, "Label_A").Signed().Confirm("Are you sure to set %1Hz?"),
    ComboEdit("Combo_M", 601, "Label_G").Values(kModeValues),
    ComboEdit("Combo_O", 602, "Label_G").Offset(2),
    RadioEdit("Radio_On", 300, 0xFF00, ActWriteCoil),
    RadioEdit("Radio_Off", 300, 0, ActWriteCoil),
    CheckEdit("Check_X", 700, 1, 0, ActWriteRegister),
    ActionClick("Btn_R", ActRefreshLogicIds),
};

// Names the read step, the panel, and the text the panel shows while it reads ("Test..."),
// followed by the three tables.
constexpr GroupSpec kSpec = {"ReadGroup_Test", "Group_Test", "Test...", kRequests, kFields, kEditors};

class GroupEngine : public LiveFixture {
protected:
    // The simulator data below feeds the worked values checked in the tests: holding 100 gives
    // four words, input 200 two, and page 800 5 holds 0x0105.
    GroupEngine()
        : LiveFixture("holding 100 2530 0x2D2E 0x0064 0x8000\n"
                      "input 200 0x86A0 0x0001\n"
                      "coil 300 1\n"
                      "selector 800 holding 400 1\n"
                      "page 800 5 0x0105\n"
                      "holding 500 950\n"
                      "holding 501 0xFFA6\n"
                      "holding 600 7\n")
    {
        // The panel sits on page 1's scroll canvas and takes the group's object name, so
        // RegisterGroup and ShowOnly can find it.
        panel = new GroupPanel(QStringLiteral("Test"), window->Scroll_Page1->Canvas());
        panel->setObjectName(QStringLiteral("Group_Test"));
        for (const char* name :
             {"Label_A", "Label_B", "Label_C", "Label_D", "Label_E", "Label_F", "Label_G", "Label_H"})
            Make<::Label>(name)->setText(QStringLiteral("??"));
        for (const char* name : {"Edit_A", "Edit_Q", "Edit_S", "Edit_C"})
            Make<QLineEdit>(name);
        for (const char* name : {"Combo_M", "Combo_O"})
            Make<QComboBox>(name)->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        for (const char* name : {"Radio_On", "Radio_Off", "Check_X", "Btn_R"}) {
            // Check_X and Btn_R get their own classes; every other name here becomes a radio
            // button.
            QAbstractButton* button = std::string_view(name) == "Check_X"
                ? static_cast<QAbstractButton*>(Make<QCheckBox>(name))
                : std::string_view(name) == "Btn_R" ? static_cast<QAbstractButton*>(Make<QPushButton>(name))
                                                    : Make<QRadioButton>(name);
            button->setText(QString::fromLatin1(name));
            // Gives the button a size so Click has a centre point inside it.
            button->resize(90, 20);
        }
        list = Make<IndCapList>("List_Q");

        Binder bind = window->Wires.Bind(window.get(), QStringLiteral("test"));
        GroupHooks hooks;
        // Runs after request 6, the one marked After("Note"), and records that reply's usable flag
        // and first word, which gives "1 7" on a good pass.
        hooks.after["Note"] = [this](ReaderContext&, const Pass& pass) {
            notes << QStringLiteral("%1 %2").arg(pass.replies[6].usable).arg(pass.replies[6].Word(0));
            return 0;
        };
        // A text from the value and the whole reply.
        hooks.text["Twice"] = [](std::int64_t v, Words words, const StationState&) {
            // For Label_H this gives 2 * 7 = 14 and a one-word reply: "14/1".
            return QStringLiteral("%1/%2").arg(2 * v).arg(words.size());
        };
        // Unresolved lists the names the tables refer to that the window lacks. It must be empty,
        // so every control in kFields and kEditors exists on the panel.
        RegisterGroup(window->Wires, bind, kSpec, {Link().PendingCommand, *window}, std::move(hooks));
        EXPECT_TRUE(window->Wires.Unresolved().isEmpty()) << window->Wires.Unresolved().join(',').toStdString();
        ShowOnly({"Group_Test"});
    }

    template <class T>
    T* Make(const char* name)
    {
        auto* control = new T(panel);
        control->setObjectName(QString::fromLatin1(name));
        return control;
    }

    void Key(const char* edit, int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        // Delivers the key straight to the edit with sendEvent, without focus.
        QCoreApplication::sendEvent(Named(QString::fromLatin1(edit)), &press);
    }
    // Sets the text, then presses Return, the key the editors act on.
    void Enter(const char* edit, const char* text)
    {
        Named<QLineEdit>(QString::fromLatin1(edit))->setText(QString::fromUtf8(text));
        Key(edit, Qt::Key_Return);
    }
    // A press and release at the button's centre make Qt count a click. For a checkable button, Qt
    // toggles the state before emitting clicked.
    void Click(const char* name)
    {
        auto* button = Named<QAbstractButton>(QString::fromLatin1(name));
        const QPointF at(button->width() / 2.0, button->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, button->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(button, &press);
        QCoreApplication::sendEvent(button, &release);
    }

    // (register, value, action) of the pending command.
    std::tuple<int, int, int> Pending() const
    {
        const PendingCommandRecord& p = window->ModbusLink.PendingCommand;
        return {p.PendingRegister, p.PendingValue, p.PendingAction};
    }

    GroupPanel* panel = nullptr;
    IndCapList* list = nullptr;
    QStringList notes;
};

TEST_F(GroupEngine, ReadsEveryKindOfFieldAndPaintsByItsPolicy)
{
    EXPECT_EQ(Read("ReadGroup_Test"), 0);
    // Each entry is a Modbus function code, an address and a count or value. 3 reads holding
    // registers, 4 input registers and 1 coils; 6 writes 5 to 800 before 400 is read. Of 500 and
    // 501, only 501 is read at resolution 0.
    EXPECT_EQ(
        SentRequests(),
        (std::vector<Sent>{{3, 100, 4}, {4, 200, 2}, {1, 300, 1}, {6, 800, 5}, {3, 400, 1}, {3, 501, 1}, {3, 600, 1}}));
    EXPECT_EQ(Panel(2), "Test...");
    // 253.0 V is 2530 over 10. 91 is 0x2D + 0x2E = 45 + 46. V1.05 comes from page word 0x0105. Cap
    // 0.90 is 0xFFA6 = -90 over 100, since a negative value shows as Cap.
    ExpectTexts({{"Label_A", "253.0 V"},
                 {"Label_B", "91"},
                 {"Label_C", "-100 W"},
                 {"Label_D", "100000 Wh"},
                 {"Label_E", "V1.05"},
                 {"Label_F", "Cap 0.90"},
                 {"Label_G", "??"}});
    EXPECT_EQ(TextOf("Label_H"), "14/1");
    EXPECT_EQ(ColourOf("Label_H"), ColourBlack);  // never painted
    // Coil 300 reads 1, so Radio_On and Check_X are checked from the same reply.
    EXPECT_TRUE(Named<QRadioButton>("Radio_On")->isChecked());
    EXPECT_TRUE(Named<QCheckBox>("Check_X")->isChecked());
    EXPECT_EQ(notes, QStringList({"1 7"}));

    // The fine resolution reads the other register; a stale page leaves its label.
    window->CosPhiResolution = 1;
    ASSERT_TRUE(bus.SetPage(1, 800, 5, 0, {0x0007}));
    bus.SetCoil(1, 300, false);
    bus.ClearRequests();
    EXPECT_EQ(Read("ReadGroup_Test"), 0);
    // Entry 5 is now the read of 500, the resolution-1 register, and 950 over 1000 shows as the
    // positive "Ind 0.950".
    EXPECT_EQ(SentRequests()[5], Sent(3, 500, 1));
    EXPECT_EQ(TextOf("Label_F"), "Ind 0.950");
    EXPECT_EQ(TextOf("Label_E"), "V1.05");
    // With the coil cleared, Radio_Off is checked and Check_X is unchecked.
    EXPECT_TRUE(Named<QRadioButton>("Radio_Off")->isChecked());
    EXPECT_FALSE(Named<QCheckBox>("Check_X")->isChecked());
}

TEST_F(GroupEngine, UnusableRepliesKeepTheirLabelsAndMayEndThePass)
{
    // Red "old" texts let the test see which labels a failed reply leaves alone.
    SetLabelText(Named<QLabel>("Label_A"), QStringLiteral("old"), ColourRed);
    SetLabelText(Named<QLabel>("Label_D"), QStringLiteral("old"), ColourRed);
    // Block 100 is refused: its labels stay; the pass goes on.
    bus.SetFault(1, {sim::FaultKind::Exception, 1});
    EXPECT_EQ(Read("ReadGroup_Test"), 0);
    EXPECT_EQ(TextOf("Label_A"), "old");
    EXPECT_EQ(ColourOf("Label_A"), ColourRed);
    EXPECT_EQ(ColourOf("Label_D"), ColourBlue);  // painted at the end of every pass
    EXPECT_EQ(notes.size(), 1);

    // Input 200 ends the pass: nothing after it is sent, nothing painted at the end.
    bus.ClearRequests();
    SetLabelText(Named<QLabel>("Label_D"), QStringLiteral("old"), ColourRed);
    // The fault now hits the second request, input 200, and its EndsPassWhenInvalid stops the pass
    // there.
    bus.SetFault(1, {sim::FaultKind::Exception, 2});
    EXPECT_EQ(Read("ReadGroup_Test"), 0);
    EXPECT_EQ(SentRequests(), (std::vector<Sent>{{3, 100, 4}, {4, 200, 2}}));
    // Label_D is painted AtEnd, and since the pass ended early it stays red.
    EXPECT_EQ(ColourOf("Label_D"), ColourRed);

    // A transport failure ends the cycle; nothing is read while a command waits.
    Link().PendingCommand.PendingAction = ActWriteRegister;
    bus.ClearRequests();
    EXPECT_EQ(Read("ReadGroup_Test"), 0);
    EXPECT_TRUE(bus.Requests().empty());
    Link().PendingCommand.PendingAction = ActNone;
    Link().SerialPort.Close();
    // The transport is RS485 with its port closed, so the first request fails and Read returns 1.
    Link().TransportMode = TransportRs485;
    EXPECT_EQ(Read("ReadGroup_Test"), 1);
}

TEST_F(GroupEngine, EditorsQueueTheirCommandsAndPaintTheirLabelsRed)
{
    using P = std::tuple<int, int, int>;
    // 230 times 10 gives 2300 for register 100, and Label_A stays red until the group is read
    // again.
    Enter("Edit_A", "230");
    EXPECT_EQ(Pending(), P(100, 2300, ActWriteRegister));
    EXPECT_EQ(ColourOf("Label_A"), ColourRed);

    // The Ind/Cap list's top item signs the value; the resolution picks the register.
    list->SetTopIndex(1);
    Enter("Edit_Q", "0.95");
    EXPECT_EQ(Pending(), P(501, 0xFFA1, ActWriteRegister));
    window->CosPhiResolution = 1;
    list->SetTopIndex(0);
    Enter("Edit_Q", "0.95");
    EXPECT_EQ(Pending(), P(500, 950, ActWriteRegister));

    // activated is emitted directly. Combo_M maps index 2 through kModeValues to 8, and Combo_O
    // adds its Offset of 2 to index 1, giving 3.
    Named<QComboBox>("Combo_M")->activated(2);
    EXPECT_EQ(Pending(), P(601, 8, ActWriteRegister));
    Named<QComboBox>("Combo_O")->activated(1);
    EXPECT_EQ(Pending(), P(602, 3, ActWriteRegister));

    // Radio buttons and the check box paint nothing; the check box acts on its state before the click.
    SetLabelText(Named<QLabel>("Label_G"), QStringLiteral("x"), ColourBlue);
    Click("Radio_Off");
    EXPECT_EQ(Pending(), P(300, 0, ActWriteCoil));
    Click("Radio_On");
    EXPECT_EQ(Pending(), P(300, 0xFF00, ActWriteCoil));
    // CheckEdit writes 0 when the box was checked before the click and 1 when it was not; the
    // click itself toggles the box.
    Named<QCheckBox>("Check_X")->setChecked(true);
    Click("Check_X");
    EXPECT_EQ(Pending(), P(700, 0, ActWriteRegister));
    EXPECT_FALSE(Named<QCheckBox>("Check_X")->isChecked());
    Click("Check_X");
    EXPECT_EQ(Pending(), P(700, 1, ActWriteRegister));
    EXPECT_EQ(ColourOf("Label_G"), ColourBlue);

    // A button sets only the action; the fields keep what the last command left.
    Click("Btn_R");
    EXPECT_EQ(Pending(), P(700, 1, ActRefreshLogicIds));
    // None of these editors raised a message.
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join('|').toStdString();
}

TEST_F(GroupEngine, RefusedInputQueuesNothingAndSaysWhy)
{
    using P = std::tuple<int, int, int>;
    // The pending command stays all zero whenever input is refused.
    const P none(0, 0, 0);
    // Each refused entry leaves nothing pending and raises at most one message.
    const struct {
        const char* edit;
        const char* text;
        const char* message;  // nullptr: nothing is said
    } cases[] = {
        {"Edit_A", "abc", "'abc' is not a valid floating point value"},
        {"Edit_A", "", "'' is not a valid floating point value"},
        {"Edit_A", "7000", "'7000' is out of range: 0.0 to 6553.5"},
        {"Edit_A", "-1", "'-1' is out of range: 0.0 to 6553.5"},
        {"Edit_S", "1.5", "'1.5' is not a valid integer value"},
        {"Edit_S", "10", "'10' is out of range: 0 to 9"},
        {"Edit_C", "-5", nullptr},  // the question is answered No
    };
    for (const auto& c : cases) {
        dialogs.Messages.clear();
        Enter(c.edit, c.text);
        EXPECT_EQ(Pending(), none) << c.edit << " " << c.text;
        EXPECT_EQ(dialogs.Messages, c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList())
            << c.edit << " " << c.text;
    }
    // Only the Edit_C case asked its Confirm question, with %1 replaced by the typed -5.
    EXPECT_EQ(dialogs.Questions, QStringList({"Are you sure to set -5Hz?"}));
    // Refused input never paints the editor's label red.
    EXPECT_NE(ColourOf("Label_A"), ColourRed);

    // Other keys than Enter, no combo item, and an unknown resolution do nothing.
    Named<QLineEdit>("Edit_A")->setText(QStringLiteral("230"));
    Key("Edit_A", Qt::Key_A);
    // An index of -1 selects no value and queues nothing.
    Named<QComboBox>("Combo_M")->activated(-1);
    // Resolution 2 picks no register for Edit_Q, so it gives one message and no command.
    window->CosPhiResolution = 2;
    dialogs.Messages.clear();
    Enter("Edit_Q", "0.9");
    EXPECT_EQ(Pending(), none);
    EXPECT_EQ(dialogs.Messages.size(), 1);

    // Answering Yes lets -5 through as the 16-bit value 0xFFFB = 65536 - 5.
    dialogs.YesNoAnswers.push_back(true);
    Enter("Edit_C", "-5");
    EXPECT_EQ(Pending(), P(101, 0xFFFB, ActWriteRegister));
}

TEST_F(GroupEngine, TheNewerCommandReplacesTheOlderOneBeforeTheCycleEnds)
{
    // Two editors queue in turn; only one command stays pending, yet both labels turn red.
    Enter("Edit_A", "230");
    Named<QComboBox>("Combo_O")->activated(0);
    EXPECT_EQ(ColourOf("Label_A"), ColourRed);
    EXPECT_EQ(ColourOf("Label_G"), ColourRed);
    bus.ClearRequests();
    // Only the newer command is sent: function 6 writes 2 to 602, from Combo_O index 0 plus its
    // offset of 2.
    EXPECT_EQ(window->ExecutePendingCommand(), 0);
    EXPECT_EQ(SentRequests(), (std::vector<Sent>{{6, 602, 2}}));
    // The first editor's label stays red until its group is read again.
    EXPECT_EQ(ColourOf("Label_A"), ColourRed);
    // A fresh read repaints Label_A from the device, in blue.
    EXPECT_EQ(Read("ReadGroup_Test"), 0);
    EXPECT_EQ(ColourOf("Label_A"), ColourBlue);
    EXPECT_EQ(TextOf("Label_A"), "253.0 V");
}

}  // namespace
