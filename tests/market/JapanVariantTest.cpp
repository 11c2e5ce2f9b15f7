// The arrangements of the newer Japan user-setting panel: what each variant
// shows, that an unknown one changes nothing, and that none queues a write.
#include "forms/JapanRows.h"
#include "market/JapanVariants.h"
#include "tests/market/JapanFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using market::VariantRows;

// Adds helpers that apply a variant and read back where the newer user-setting panel put its rows
// and what its frequency lists hold.
class JapanVariants : public JapanFixture {
protected:
    void Apply(int variant)
    {
        // Runs only step 7 of the mode steps (from 7 to 7). The tests then read the panel exactly
        // as that step leaves it.
        window->JapanUserSettingVariant = variant;
        window->Wires.RunModeSteps(*window, 7, 7);
    }
    QWidget* Shown(const QString& name) const { return Named(name); }
    QWidget* CaptionOf(const market::VariantRow& r) const
    {
        // A row's caption is the label named Label_<stem>_Name; its value label is Label_<stem>.
        return Shown(QStringLiteral("Label_%1_Name").arg(QString::fromLatin1(r.stem)));
    }
    // Rows whose caption lies within the open panel's height.
    int VisibleRows() const
    {
        // The panel's Tag height is the visibility limit, the same value JapanPages uses for
        // direct children.
        const int height = forms::japan::JapUserSetTag;
        int n = 0;
        // The bool adds 1 when the caption's top plus 16 pixels fits within the limit. A caption
        // that starts inside but ends past the limit is not counted.
        for (const auto& r : VariantRows())
            n += CaptionOf(r)->y() + 16 <= height;
        return n;
    }
    // Returns the combo's item texts in list order, so tests can check both the contents and the
    // positions.
    QStringList Items(const char* combo) const
    {
        QStringList items;
        const auto* box = Named<QComboBox>(QString::fromLatin1(combo));
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }
};

// Each variant is applied in turn on top of the previous one, so the loop also checks switching
// between variants, not only a fresh start.
TEST_F(JapanVariants, EachVariantGivesItsTitleCaptionRowsAndLists)
{
    const struct {
        int variant;
        const char* title;
        const char* fst;
        int rows;
        std::vector<std::pair<const char*, int>> tops;  // row stem -> label Top
        // The expected first item of the 60 Hz OFR list, and the expected item count of the 60 Hz
        // UFR list.
        const char* ofr60First;
        int ufr60Count;
    } variants[] = {
        {10,
         "Japan User Setting(A)",
         "OFR・UFR 整定時間",
         33,
         {{"Hybrid_System_Device_Setting", 1010}, {"JapVST", 110}},
         "60.5",
         26},
        {0,
         "Japan User Setting(N)",
         "OFR 整定時間",
         30,
         {{"JapanOVR_SetTime", 110}, {"JapUFRDelayTime", 260}},
         "60.5",
         26},
        {1,
         "Japan User Setting(O)",
         "OFR・UFR 整定時間",
         21,
         {{"JapInOutDoor", 650}, {"JapIslandPass", 590}},
         "60.5",
         26},
        {2,
         "Japan User Setting(AC Coupling)",
         "OFR 整定時間",
         22,
         {{"JapanStandaloneOperation", 680}, {"JapPMM", 380}},
         "60.5",
         26},
        {3, "Japan User Setting(E)", "OFR整定時間", 28, {{"JapOFR50", 140}, {"JapanTraceLoad", 860}}, "60.6", 26},
    };
    for (const auto& v : variants) {
        Apply(v.variant);
        // Title and FST caption texts are compared as UTF-8, since some captions hold Japanese
        // text.
        EXPECT_EQ(TextOf(QStringLiteral("Label_JapanUserSet")), QString::fromUtf8(v.title));
        EXPECT_EQ(TextOf(QStringLiteral("Label_JapFST_Name")), QString::fromUtf8(v.fst));
        // A count of captions only. The grid check below also pins where those rows stand.
        EXPECT_EQ(VisibleRows(), v.rows) << v.title;
        // Every row: both labels at its Top, the control 2 pixels above. The rows
        // shown stand 30 pixels apart from 50 on; the others from 1260 down.
        std::vector<int> shown, grid;
        for (const auto& r : VariantRows()) {
            const int top = CaptionOf(r)->y();
            EXPECT_EQ(Shown(QStringLiteral("Label_%1").arg(QString::fromLatin1(r.stem)))->y(), top) << r.stem;
            EXPECT_EQ(Shown(QString::fromLatin1(r.control))->y(), top - 2) << r.control;
            // Rows at or beyond HiddenRowTop are the ones parked out of view; they are kept out of
            // the grid.
            if (top < forms::japan::HiddenRowTop)
                shown.push_back(top);
        }
        std::sort(shown.begin(), shown.end());
        for (int i = 0; i < v.rows; ++i)
            grid.push_back(50 + 30 * i);
        // The shown tops must form an unbroken 30-pixel grid from 50. For variant 10 with 33 rows
        // the last is 50 + 30 × 32 = 1010, the Top given for Hybrid_System_Device_Setting.
        EXPECT_EQ(shown, grid) << v.title;
        // Spot checks that pin particular rows, shown or parked, to their exact Top under this
        // variant.
        for (const auto& [stem, top] : v.tops) {
            const QString s = QString::fromLatin1(stem);
            EXPECT_EQ(Shown(QStringLiteral("Label_%1_Name").arg(s))->y(), top) << stem;
            EXPECT_EQ(Shown(QStringLiteral("Label_%1").arg(s))->y(), top) << stem;
        }
        EXPECT_EQ(Items("Combo_JapOFR60").front(), QString::fromLatin1(v.ofr60First));
        EXPECT_EQ(Items("Combo_JapUFR60").size(), v.ufr60Count);
    }
    // The row's control stands 2 pixels above its labels.
    EXPECT_EQ(Shown(QStringLiteral("Combo_JapanTraceLoad"))->y(), 858);
    // The loop ends on variant 3 (E), where Edit_JapanFreqFBGain's labels stand at 740, so its
    // control stands at 738.
    EXPECT_EQ(Shown(QStringLiteral("Edit_JapanFreqFBGain"))->y(), 738);

    // E orders its lists as its reader decodes them; O ends in "62.0" and "52.0".
    EXPECT_EQ(Items("Combo_JapUFR60").indexOf(QStringLiteral("57.0")), 14);
    // Still under E: these positions and sizes follow E's own list order, not a sorted one.
    EXPECT_EQ(Items("Combo_JapUFR50").indexOf(QStringLiteral("47.0")), 11);
    EXPECT_EQ(Items("Combo_JapOFR60").size(), 13);
    EXPECT_EQ(Items("Combo_JapOFR50").size(), 11);
    // Switches from E to O, whose 50 Hz OFR list is longer and ends in "52.0" at index 15.
    Apply(1);
    EXPECT_EQ(Items("Combo_JapOFR50").size(), 16);
    EXPECT_EQ(Items("Combo_JapOFR50").indexOf(QStringLiteral("52.0")), 15);
    EXPECT_EQ(Items("Combo_JapUFR50").front(), "47.0");
    // Back from E to N: the first UFR60 item again stands for 57 Hz.
    Apply(3);
    // Applied straight after E (variant 3), so N must rebuild its lists and not keep E's items.
    Apply(0);
    EXPECT_EQ(Items("Combo_JapUFR60").front(), "57");
    EXPECT_EQ(Items("Combo_JapUFR60").size(), 26);
    EXPECT_EQ(Items("Combo_JapUFR50").front(), "47");
    // The active-islanding row stays right of the panel under every variant.
    EXPECT_GE(Shown(QStringLiteral("Combo_JapActiveIslanding"))->x(), Shown(QStringLiteral("Group_JapUserSet"))->width());
}

TEST_F(JapanVariants, AnUnknownVariantChangesNothingAndNoSwitchQueues)
{
    // Starts from a known variant (2), so the snapshot has real content to compare against.
    Apply(2);
    const auto snapshot = [this] {
        // The snapshot holds the title, the FST caption, every caption's top and the four
        // frequency lists. Any change an unknown variant made to these would show.
        QStringList s{TextOf(QStringLiteral("Label_JapanUserSet")), TextOf(QStringLiteral("Label_JapFST_Name"))};
        for (const auto& r : VariantRows())
            s << QString::number(CaptionOf(r)->y());
        for (const char* combo : {"Combo_JapOFR60", "Combo_JapUFR60", "Combo_JapOFR50", "Combo_JapUFR50"})
            s << Items(combo).join(QLatin1Char('|'));
        return s;
    };
    const QStringList before = snapshot();
    // Values just outside the known ones (0 to 3 and 10), on both sides.
    for (int unknown : {5, -1, 4, 11})
        Apply(unknown);
    EXPECT_EQ(snapshot(), before);
    // Every known variant, with a repeat of 3 and a return to 0. Switching the layout must neither
    // queue a command nor raise a dialog.
    for (int v : {10, 0, 1, 2, 3, 3, 0})
        Apply(v);
    // (0, 0, 0) is the empty pending command.
    EXPECT_EQ(Pending(), std::make_tuple(0, 0, 0));
    EXPECT_TRUE(dialogs.Messages.isEmpty());
}

// The mode change applies the variant its settings file names.
TEST_F(JapanVariants, TheModeChangeAppliesTheModesVariant)
{
    // A throwaway base folder holding only Japan/MonitorSet.MMS, so the mode's variant comes from
    // this file alone.
    QTemporaryDir base;
    ASSERT_TRUE(QDir(base.path()).mkpath(QStringLiteral("Japan")));
    QFile settings(base.filePath(QStringLiteral("Japan/MonitorSet.MMS")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    // An INI-style section with CRLF line endings that names variant 3.
    settings.write("[JapanUserSettingMode]\r\nMode=3\r\n");
    settings.close();
    // BaseFolder is given with a trailing slash, as in the screenshot test.
    window->BaseFolder = base.path() + QLatin1Char('/');
    window->Combo_SelectMode->clear();
    window->Combo_SelectMode->addItem(QStringLiteral("Japan"));
    window->Combo_SelectMode->setCurrentIndex(0);
    window->Combo_SelectModeChange();
    EXPECT_EQ(window->JapanUserSettingVariant, 3);
    EXPECT_EQ(TextOf(QStringLiteral("Label_JapanUserSet")), "Japan User Setting(E)");
    // 58.2 is E's first 60 Hz UFR item, as the earlier test's ordering shows; N's first item is
    // "57".
    EXPECT_EQ(Named<QComboBox>(QStringLiteral("Combo_JapUFR60"))->itemText(0), "58.2");
}

}  // namespace
