// The Japan pages of the shipped Japan mode as a user sees them: every text fits
// its control and every control its panel. With LUMENFOLD_SCREENSHOTS naming a
// folder, the pages are also saved there as images (run under xvfb-run).
#include "tests/market/JapanFixture.h"

#include "platform/GroupPanel.h"
#include "platform/PageControl.h"
#include "platform/ScrollBox.h"
#include "tests/support/SourceTree.h"

#include <QAbstractButton>
#include <QDir>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>

namespace {

class JapanPages : public JapanFixture {
protected:
    // Texts wider than their control, and controls that stick out of their parent,
    // in the open Japan panels.
    QStringList Clipped(const QStringList& panels) const
    {
        QStringList clipped;
        for (const QString& name : panels) {
            const QWidget* panel = Named(name);
            // A panel that carries a Tag property is judged against that value instead of its own
            // height. The Tag only matters for the panel's direct children (see parentHeight
            // below); deeper children are judged against their own parent's height.
            const int tag = panel->property("Tag").isValid() ? panel->property("Tag").toInt() : panel->height();
            for (const QWidget* w : panel->findChildren<QWidget*>()) {
                if (w->isHidden() || w->parentWidget() == nullptr)
                    continue;
                const QWidget* parent = w->parentWidget();
                // Direct children of the panel use the Tag as their height limit, so a row whose
                // top lies at or below the Tag counts as placed outside and is skipped by the next
                // check.
                const int parentHeight = parent == panel ? tag : parent->height();
                if (w->y() >= parentHeight || w->x() >= parent->width())
                    continue;  // placed outside on purpose (rows a variant hides)
                // Widgets other than labels, buttons and titled group boxes keep need at 0, so
                // only the sticking-out check applies to them.
                int need = 0;
                // The width each text needs is measured with the widget's own font. Push buttons
                // get 8 pixels of margin and titled group boxes 8 pixels over their title. Other
                // buttons (radio, check) take their size hint less 4 pixels. For example, a label
                // whose text measures 120 px in a 100 px wide label is reported as "needs 120 px,
                // has 100".
                if (const auto* label = qobject_cast<const QLabel*>(w))
                    need = label->fontMetrics().horizontalAdvance(label->text());
                else if (const auto* push = qobject_cast<const QPushButton*>(w))
                    need = push->fontMetrics().horizontalAdvance(push->text()) + 8;
                else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
                    need = button->sizeHint().width() - 4;
                else if (const auto* box = qobject_cast<const QGroupBox*>(w); box && !box->title().isEmpty())
                    need = box->fontMetrics().horizontalAdvance(box->title()) + 8;
                // A widget is named in the report as panel/objectName, or panel/class name when it
                // has no object name.
                const QString id = name + QLatin1Char('/') +
                    (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
                if (need > w->width())
                    clipped << id + QStringLiteral(" needs %1 px, has %2").arg(need).arg(w->width());
                // One pixel of overhang is allowed. A child ending at the parent's width plus 1
                // passes; one ending at plus 2 is reported.
                if (w->x() + w->width() > parent->width() + 1)
                    clipped << id + QStringLiteral(" sticks out of %1").arg(parent->objectName());
            }
        }
        // An empty list means every checked text fits and no child sticks out.
        return clipped;
    }
};

TEST_F(JapanPages, TheJapanModesPagesShowEveryTextWhole)
{
    // Points the window at the source tree's profiles folder, with a trailing slash, so the
    // shipped layout files are the ones loaded.
    const QString shipped = QString::fromStdString(SourceFile("profiles").string()) + QLatin1Char('/');
    window->BaseFolder = shipped;
    // The mode list is reduced to ServiceJP alone, so the change handler below loads exactly that
    // mode.
    window->Combo_SelectMode->clear();
    window->Combo_SelectMode->addItem(QStringLiteral("ServiceJP"));
    window->Combo_SelectMode->setCurrentIndex(0);
    window->Combo_SelectModeChange();
    // The shipped ServiceJP mode must select user-setting variant 10 before any layout is judged.
    ASSERT_EQ(window->JapanUserSettingVariant, 10);
    ConnectSerial(1);
    ShowJapan();
    // Every group is read from the simulated inverter first, so labels hold read values rather
    // than their initial texts when widths are measured.
    ASSERT_TRUE(ReadAll());

    const QStringList panels = {
        "Group_JapanSet",        "Group_JapanVersion",   "Group_JapanSet3P",       "Group_UserSetJapan3P",
        "Group_JapanProtectSet", "Group_AntiIsland",     "Group_NightMode",        "Group_AntiIslandingSetting",
        "Group_JapUserSet_Old",  "Group_JapUserSet",     "Group_Japan_RemoteCtrl", "Group_JapanActivePower",
        "Group_RPR_OVGR",        "Group_KestrelMM",      "Group_KRL_ThermalEvent", "Group_KRL_OpvEvent",
        "Group_KRL_VinEvent",    "Group_KRL_OpvloEvent", "Group_KRL_SetPoint",     "Group_KRL_Energy"};
    const QStringList clipped = Clipped(panels);
    // On failure every clipped entry is printed, one per line.
    EXPECT_TRUE(clipped.isEmpty()) << clipped.join(QLatin1Char('\n')).toStdString();

    // Without the variable the test ends after the layout check, and no images are written.
    const QString folder = qEnvironmentVariable("LUMENFOLD_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    // The pages as the mode's layout files open them, at access levels 1 and 2.
    const struct {
        int level;
        int tab;
        const char* file;
    } pages[] = {{1, 1, "screenshot-japan-config1.png"},
                 {1, 2, "screenshot-japan-ctrl1.png"},
                 {2, 1, "screenshot-japan-monitor.png"}};
    // A fixed window size keeps the saved images the same size from run to run.
    window->resize(1600, 1100);
    for (const auto& p : pages) {
        // Each entered password must give exactly the page's access level, which is checked before
        // the tab is switched.
        window->EnteredPassword = p.level == 1 ? QStringLiteral("9953") : QStringLiteral("9942");
        ASSERT_EQ(window->AccessLevel(), p.level);
        window->PageControl->SetActiveVisibleIndex(p.tab);
        // The change handler is run by hand after setting the visible index. processEvents then
        // lets the new page lay out and paint before grab() captures it.
        window->PageControlChange();
        QCoreApplication::processEvents();
        // save() returns false when the file cannot be written, which fails the test.
        ASSERT_TRUE(window->grab().save(QDir(folder).filePath(QString::fromLatin1(p.file))));
    }
}

}  // namespace
