// Every control that writes to an inverter, driven as a user drives it on the
// page of a shipped mode that shows it (or with its group opened from the
// design-mode menu when no shipped page does), through the polling loop, against
// the simulator: the frames the inverter receives are compared with the table
// of writers (writers.txt), one test per section of the table.
#include "layout/Designmode.h"
#include "layout/PopupMenu.h"
#include "platform/GroupPanel.h"
#include "platform/IndCapList.h"
#include "platform/IniFile.h"
#include "platform/PageControl.h"
#include "shell/Modes.h"
#include "tests/support/LoopHarness.h"
#include "tests/writers/WriterTable.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <map>

namespace {

using writers::Frame;
using writers::Row;
using writers::Section;
using writers::Step;

std::string& TableError()
{
    static std::string error;
    return error;
}

const std::vector<Section>& Table()
{
    static const std::vector<Section> table = writers::ReadTable(writers::TablePath(), &TableError());
    return table;
}

// The sections run in this many test suites (one instantiation each, below),
// each a process of its own, so that they run side by side: section i is in
// part i % TableParts.
constexpr int TableParts = 3;

// The names of the sections of one part. A table that does not read gives
// one section (in the first part) that fails with the reason.
std::vector<std::string> SectionNames(int part)
{
    std::vector<std::string> names;
    const std::vector<Section>& table = Table();
    for (std::size_t i = 0; i < table.size(); ++i)
        if (static_cast<int>(i % TableParts) == part)
            names.push_back(table[i].name);
    if (!TableError().empty() || table.empty())
        names = part == 0 ? std::vector<std::string>{"unreadable"} : std::vector<std::string>{};
    return names;
}

const QString Privileged = QStringLiteral("MegaPilot");
constexpr int PageCount = 7;  // Main, Config 1, Ctrl 1, Config 2, Ctrl 2, Config 3, Ctrl 3
const char* const LevelCodes[] = {"1111", "2222", "3333"};

// Where a row's control is driven: a mode, its page (visible tab) and the access
// level that shows it; in design mode the menu item that opened its group.
struct Place {
    QString mode;
    int tab = 0;
    int level = 0;
    int menuTag = 0;
    bool operator==(const Place&) const = default;
};

std::string Describe(const Place& p)
{
    return QStringLiteral("%1 page %2 level %3%4")
        .arg(p.mode)
        .arg(p.tab)
        .arg(p.level)
        .arg(p.menuTag ? QStringLiteral(" menu %1").arg(p.menuTag) : QString())
        .toStdString();
}

class Writers : public LoopFixture, public ::testing::WithParamInterface<std::string> {
protected:
    Writers() : savedAccess(AppSettings::Current().Access)
    {
        AccessSettings& access = AppSettings::Current().Access;
        for (int level = 0; level < 3; ++level)
            access.LevelCodes[level] =
                AccessCodeHash::Make(QString::fromLatin1(LevelCodes[level]), QByteArray("salt"), 100);
        access.ForgetLastCode();
        Timings& t = Timings::Current();
        t.SerialTurnWaitMs = 0;
        t.SerialPollMs = 1;
        t.CommandWaitMs = 1;
        t.RatingStepWaitMs = 1;
        t.TestPageWaitMs = 1;
        t.ErrorPageWaitMs = 1;
        t.RetryWaitMs = 1;
        t.StringEnableWaitMs = 1;
        t.PollCycleWaitMs = 1;
        t.SequencePauseMs = 1;
        t.StringSwitchWaitMs = 1;
        t.FanSettingWaitMs = 1;
        // The settled simulated line has every reply there at the first look,
        // and the table's inverters answer at once or never (the older line's
        // readers get no answer): short reply windows change nothing but the
        // time a request without an answer costs.
        t.SerialReplyUnitMs = 2;
        // A copy of the shipped base folder: design mode saves its layouts there.
        CopyFolder(QString::fromStdString((writers::SourceRoot() / "profiles").string()), base.path());
        window->BaseFolder = base.path() + QLatin1Char('/');
        window->ProgramFolderOverride = base.path();
        window->ListModes();
        // The wiring keeps its cycle-end steps; this one lives no longer than the test.
        window->Wires.OnCycleEnd([end = std::weak_ptr<std::function<void()>>(onCycleEnd)] {
            if (const auto run = end.lock(); run && *run)
                (*run)();
        });
    }
    ~Writers() override
    {
        EndProgram(modules, window);
        AppSettings::Current().Access = savedAccess;
        AppSettings::Current().Access.ForgetLastCode();
    }

    static void CopyFolder(const QString& from, const QString& to)
    {
        QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString target = to + file.mid(from.size());
            QDir().mkpath(QFileInfo(target).path());
            QFile::copy(file, target);
        }
    }

    // The outermost group panel that holds a control.
    static GroupPanel* OuterGroup(QWidget* control)
    {
        GroupPanel* outer = nullptr;
        for (QWidget* w = control; w; w = w->parentWidget())
            if (auto* panel = qobject_cast<GroupPanel*>(w); panel && Tag(panel) > 0)
                outer = panel;
        return outer;
    }

    // The mode's layout file of that number, read once: every row finds its
    // place before any row runs, so before design mode saves any layout.
    const IniFile& LayoutFile(const QString& mode, int file) const
    {
        const QString path = window->BaseFolder + mode + QStringLiteral("/MonitorSet%1.MMS").arg(file);
        auto found = layoutFiles.find(path);
        if (found == layoutFiles.end())
            found = layoutFiles.emplace(path, IniFile(FindFileNoCase(path))).first;
        return found->second;
    }

    // True when the mode's layout file of that number opens the panel.
    bool OpensGroup(const QString& mode, int file, const GroupPanel* panel) const
    {
        for (const LayoutSection& s : LayoutSections()) {
            if (panel->objectName() != QLatin1String(s.panel))
                continue;
            const IniFile& ini = LayoutFile(mode, file);
            const QString section = QString::fromLatin1(s.section);
            return DecodeLayoutHeight(ini.ReadString(section, QStringLiteral("Height")).toInt(), section) == Tag(panel);
        }
        return false;
    }

    // The first shipped page that opens the row's group; for a row marked
    // "design", design mode with the group opened from the menu.
    std::optional<Place> PlaceOf(const Row& row) const
    {
        QWidget* control = Named(row.control);
        if (!control)
            return std::nullopt;
        GroupPanel* group = OuterGroup(control);
        // The window's frame (toolbar) is the same on every page.
        if (!group)
            return Place{QStringLiteral("Service3P")};
        if (const Step* design = row.Find("design")) {
            Place p{Privileged};
            for (int tab = 0; tab < PageCount; ++tab)
                if (OpensGroup(Privileged, tab, group)) {
                    p.tab = tab;
                    break;
                }
            for (const PopupEntry& e : PopupEntries()) {
                const bool ofGroup = e.group && group->objectName() == QLatin1String(e.group);
                const bool wanted = design->text.isEmpty()
                                        ? ofGroup
                                        : e.caption && design->text == QString::fromUtf8(e.caption) && (ofGroup || !e.group);
                if (wanted && e.tag != 0) {
                    p.menuTag = e.tag;
                    return p;
                }
            }
            return std::nullopt;
        }
        for (const QString& mode : {QStringLiteral("Service3P"), QStringLiteral("Service1P"), QStringLiteral("ServiceJP")})
            for (const auto& [tab, level] : {std::pair{0, 0}, {1, 1}, {2, 1}, {1, 2}, {2, 2}, {1, 3}, {2, 3}})
                if (OpensGroup(mode, LayoutFileNumber(tab, level, false), group))
                    return Place{mode, tab, level};
        for (int tab = 0; tab < PageCount; ++tab)
            if (OpensGroup(Privileged, tab, group))
                return Place{Privileged, tab};
        return std::nullopt;
    }

    // Chooses the mode, enters the access code of the level and opens the page.
    void Enter(const Place& p)
    {
        dialogs.Messages.clear();
        const int index = window->Combo_SelectMode->findText(p.mode);
        ASSERT_GE(index, 0) << p.mode.toStdString();
        if (p.mode == Privileged && window->DesignMode == 0)
            dialogs.InputAnswers.push_back(QString::fromLatin1(LevelCodes[2]));
        window->Combo_SelectMode->setCurrentIndex(index);
        window->Combo_SelectModeChange();
        if (p.level > 0)
            dialogs.InputAnswers.push_back(QString::fromLatin1(LevelCodes[p.level - 1]));
        if (p.tab > 0) {
            window->PageControl->SetActiveVisibleIndex(p.tab);
            window->PageControlChange();
        }
        if (p.menuTag != 0) {
            QAction* item = nullptr;
            for (QAction* a : window->ScrollPopMenu->findChildren<QAction*>())
                if (Tag(a) == p.menuTag)
                    item = a;
            ASSERT_NE(item, nullptr) << p.menuTag;
            item->trigger();
        }
        dialogs.InputAnswers.clear();
        EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join(QLatin1Char('|')).toStdString();
        dialogs.Messages.clear();
    }

    // Before the cycle of the row: the simulator's registers and the mode options it names.
    void Prepare(const Row& row)
    {
        savedResolution = window->CosPhiResolution;
        savedPolarity = window->CosPhiPolarity;
        for (const Step& s : row.steps) {
            if (s.verb == QLatin1String("given")) {
                std::string error;
                EXPECT_TRUE(bus.LoadFixture("inverter 1\n" + s.text.toStdString() + "\n", &error))
                    << "line " << row.line << ": " << error;
            } else if (s.verb == QLatin1String("option")) {
                const QString name = s.text.section(QLatin1Char('='), 0, 0);
                const int value = s.text.section(QLatin1Char('='), 1).toInt();
                if (name == QLatin1String("CosPhiResolution"))
                    window->CosPhiResolution = value;
                else if (name == QLatin1String("CosPhiPolarity"))
                    window->CosPhiPolarity = value;
                else
                    ADD_FAILURE() << "line " << row.line << ": no option " << name.toStdString();
            }
        }
    }
    void Restore()
    {
        window->CosPhiResolution = savedResolution;
        window->CosPhiPolarity = savedPolarity;
        if (window->Radio_CmdBroadcast->isChecked())
            window->Radio_SendSingle->setChecked(true);
    }

    // Shown, and at least partly inside every box that holds it up to its group panel.
    bool InSight(const QWidget* control) const
    {
        if (!control->isVisibleTo(window.get()))
            return false;
        const QWidget* group = OuterGroup(const_cast<QWidget*>(control));
        for (const QWidget* box = control->parentWidget(); box && group; box = box->parentWidget()) {
            if (!box->rect().intersects(QRect(control->mapTo(box, QPoint(0, 0)), control->size())))
                return false;
            if (box == group)
                break;
        }
        return true;
    }

    static QPoint ClickPoint(QWidget* w)
    {
        QStyleOptionButton option;
        option.initFrom(w);
        if (qobject_cast<QCheckBox*>(w))
            return w->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, w).center();
        if (qobject_cast<QRadioButton*>(w))
            return w->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, w).center();
        return w->rect().center();
    }

    // The user's actions of the row, the last on the row's control.
    void Act(const Row& row)
    {
        for (const Step& s : row.steps) {
            const QString name = s.control.isEmpty() ? row.control : s.control;
            QWidget* w = Named(name);
            const std::string where = "line " + std::to_string(row.line) + " " + name.toStdString();
            if (s.verb == QLatin1String("answer")) {
                dialogs.YesNoAnswers.push_back(s.text == QLatin1String("yes"));
            } else if (s.verb == QLatin1String("code")) {
                dialogs.InputAnswers.push_back(s.text);
            } else if (s.verb == QLatin1String("type")) {
                auto* edit = qobject_cast<QLineEdit*>(w);
                ASSERT_NE(edit, nullptr) << where;
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(edit, Qt::Key_Backspace);
                QTest::keyClicks(edit, s.text);
                QTest::keyClick(edit, Qt::Key_Return);
            } else if (s.verb == QLatin1String("pick")) {
                auto* combo = qobject_cast<QComboBox*>(w);
                ASSERT_NE(combo, nullptr) << where;
                const int index = combo->findText(s.text, Qt::MatchExactly);
                ASSERT_GE(index, 0) << where << " has no item '" << s.text.toStdString() << "'";
                // The list opens, the user moves to the item and takes it with Enter.
                combo->showPopup();
                combo->view()->setCurrentIndex(combo->model()->index(index, combo->modelColumn()));
                QTest::keyClick(combo->view(), Qt::Key_Return);
                EXPECT_EQ(combo->currentIndex(), index) << where;
            } else if (s.verb == QLatin1String("click")) {
                ASSERT_NE(w, nullptr) << where;
                ASSERT_TRUE(w->isEnabled()) << where << " is disabled";
                QTest::mouseClick(w, Qt::LeftButton, {}, ClickPoint(w));
            } else if (s.verb == QLatin1String("scroll")) {
                if (auto* list = qobject_cast<IndCapList*>(w)) {
                    for (int i = 0; i < 2 && list->TopItem() != s.text; ++i)
                        QTest::keyClick(list, s.text == QLatin1String("Cap") ? Qt::Key_Down : Qt::Key_Up);
                    EXPECT_EQ(list->TopItem(), s.text) << where;
                } else if (auto* rows = qobject_cast<QListWidget*>(w)) {
                    const QList<QListWidgetItem*> found = rows->findItems(s.text, Qt::MatchExactly);
                    ASSERT_FALSE(found.isEmpty()) << where << " has no row '" << s.text.toStdString() << "'";
                    rows->verticalScrollBar()->setValue(rows->row(found.front()));
                } else {
                    ADD_FAILURE() << where << " is no list";
                }
            }
        }
    }

    static QStringList Texts(const std::vector<Frame>& frames)
    {
        QStringList texts;
        for (const Frame& f : frames)
            texts << writers::FrameText(f);
        return texts;
    }

    // What the inverters received from `from` on.
    QStringList Received(std::size_t from) const
    {
        std::vector<Frame> frames;
        const std::vector<sim::RequestRecord> log = bus.Requests();
        for (std::size_t i = from; i < log.size(); ++i) {
            const sim::RequestRecord& r = log[i];
            const char kind = r.function == 6 ? 'W' : r.function == 5 ? 'C' : r.function == 3 ? 'R'
                            : r.function == 4 ? 'I' : r.function == 1 ? 'Q' : '?';
            frames.push_back({r.id, kind, r.address + 1, r.countOrValue});
        }
        return Texts(frames);
    }

    // Drives the rows on one place in one connection. Every row starts from the
    // simulator's clean state plus its own given registers. A row with given
    // registers acts at the end of a cycle's reading, so that its group has read
    // them; any other acts as soon as the command before it has run, and the
    // next cycle's readers then leave the line to its command. The row's frames
    // are those sent from its action to the end of that cycle. A command it left
    // queued runs before anything else acts; the frames of the cycles that carry
    // such commands, up to the next quiet cycle, are the row's too, and none is
    // expected there.
    void Drive(const Place& place, const std::vector<const Row*>& rows)
    {
        Enter(place);
        const int n = static_cast<int>(rows.size());
        std::vector<QStringList> got(n), later(n), messages(n);
        std::vector<bool> done(n, false);
        std::size_t mark = 0;       // the running row's frames begin here
        std::size_t laterMark = 0;  // the frames after the finished row's cycle begin here
        int next = 0;               // the next row to act
        int running = -1;           // the row whose command this cycle carries out
        int finished = -1;          // the row whose command left another queued
        bool waiting = true;        // the next row acts after the cycle's reading
        const auto pending = [this] { return Link().PendingCommand.PendingAction > 0; };
        const auto finish = [&] {
            got[running] = Received(mark);
            messages[running] = dialogs.Messages;
            done[running] = true;
            if (pending()) {
                finished = running;
                laterMark = bus.Requests().size();
            }
            running = -1;
            Restore();
            bus.Rewind();
            if (next < n) {
                Prepare(*rows[next]);
                waiting = rows[next]->Has("given");
            }
        };
        const auto endLater = [&] {
            if (finished >= 0)
                later[finished] = Received(laterMark);
            finished = -1;
        };
        const auto act = [&] {
            const Row& row = *rows[next];
            if (QWidget* control = Named(row.control); control && !row.Has("hidden")) {
                EXPECT_TRUE(InSight(control))
                    << "line " << row.line << ": " << row.control.toStdString() << " out of sight on "
                    << Describe(place);
            }
            mark = bus.Requests().size();
            dialogs.Messages.clear();
            dialogs.YesNoAnswers.clear();
            dialogs.InputAnswers.clear();
            running = next++;
            Act(row);
            // Nothing queued: nothing goes out for this row.
            if (!pending())
                finish();
        };
        // Acts on the rows that need no new reading until one has queued a command.
        const auto advance = [&] {
            while (running < 0 && finished < 0 && next < n && !waiting)
                act();
        };
        *onCycleEnd = [&] {
            if (running >= 0)
                finish();
            else if (finished >= 0 && !pending())
                endLater();
            advance();
        };
        bus.Rewind();
        Prepare(*rows.front());
        int cycles = 0;
        window->CycleEndHook = [&](int) {
            if (running < 0 && finished < 0 && next < n && waiting) {
                waiting = false;
                act();
                advance();
            }
            if ((running < 0 && finished < 0 && next >= n) || ++cycles > 3 * n + 5) {
                endLater();
                window->ClosePortClick();
            }
        };
        window->OpenPortClick();
        *onCycleEnd = nullptr;
        window->CycleEndHook = nullptr;
        for (int i = 0; i < n; ++i) {
            const Row& row = *rows[i];
            const std::string where = "line " + std::to_string(row.line) + " " + row.control.toStdString();
            ASSERT_TRUE(done[i]) << where << ": the polling loop ended before it (" << Describe(place) << ")";
            EXPECT_EQ(got[i].join(QStringLiteral(", ")).toStdString(),
                      Texts(row.frames).join(QStringLiteral(", ")).toStdString())
                << where;
            EXPECT_EQ(later[i].join(QStringLiteral(", ")).toStdString(), "") << where << ": sent after its cycle";
            QStringList expected;
            for (const Step& s : row.steps)
                if (s.verb == QLatin1String("message"))
                    expected << s.text;
            EXPECT_EQ(messages[i].join(QLatin1Char('|')).toStdString(), expected.join(QLatin1Char('|')).toStdString())
                << where;
        }
    }

    AccessSettings savedAccess;
    QTemporaryDir base;
    mutable std::map<QString, IniFile> layoutFiles;
    std::shared_ptr<std::function<void()>> onCycleEnd = std::make_shared<std::function<void()>>();
    std::int32_t savedResolution = 0;
    std::int32_t savedPolarity = 0;
};

TEST_P(Writers, EveryRowSendsWhatTheTableSays)
{
    ASSERT_EQ(TableError(), "");
    const Section* section = nullptr;
    for (const Section& s : Table())
        if (s.name == GetParam())
            section = &s;
    ASSERT_NE(section, nullptr);
    std::string error;
    for (const QString& file : section->simFiles)
        EXPECT_TRUE(bus.LoadFixtureFile((writers::SourceRoot() / "sim" / "fixtures" / file.toStdString()).string(), &error))
            << error;
    EXPECT_TRUE(bus.LoadFixture(section->simLines.join(QLatin1Char('\n')).toStdString(), &error)) << error;
    // Every row starts from this state.
    bus.Checkpoint();
    Found({{1, 1}});
    ChooseSerial(window->Radio_ComRS485);

    // Rows on the same place run in one connection, in the table's order.
    std::vector<std::pair<Place, std::vector<const Row*>>> places;
    for (const Row& row : section->rows) {
        const std::optional<Place> place = PlaceOf(row);
        if (!place) {
            ADD_FAILURE() << "line " << row.line << ": " << row.control.toStdString()
                          << " is on no shipped page and no design-mode item opens it";
            continue;
        }
        auto at = std::find_if(places.begin(), places.end(), [&](const auto& p) { return p.first == *place; });
        if (at == places.end())
            places.push_back({*place, {&row}});
        else
            at->second.push_back(&row);
    }
    for (const auto& [place, rows] : places)
        Drive(place, rows);
}

const auto SectionName = [](const ::testing::TestParamInfo<std::string>& info) { return info.param; };
INSTANTIATE_TEST_SUITE_P(Table1, Writers, ::testing::ValuesIn(SectionNames(0)), SectionName);
INSTANTIATE_TEST_SUITE_P(Table2, Writers, ::testing::ValuesIn(SectionNames(1)), SectionName);
INSTANTIATE_TEST_SUITE_P(Table3, Writers, ::testing::ValuesIn(SectionNames(2)), SectionName);


}  // namespace
