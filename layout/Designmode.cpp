/*
 * Saves and restores where the group panels sit on a page, using one ini-style layout file per
 * page. For each LayoutSection whose panel the window has, writing stores an encoded Height, plus
 * Top and Left only for a panel that is open on the page. Reading decodes each height, resizes the
 * panel and moves the open ones. LoadCurrentPageLayout then hides every tagged panel and shows
 * again only those whose height equals their Tag, placing them in the active page's scroll box.
 * SaveCurrentPageLayout builds the page's file path and stores it in CurrentLayoutPath, which is
 * the path LoadCurrentPageLayout reads.
 */
#include "layout/Designmode.h"

#include "core/Myfunc.h"
#include "core/Settings.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/GroupPanel.h"
#include "platform/IniFile.h"
#include "platform/PageControl.h"
#include "platform/ScrollBox.h"
#include "platform/Files.h"
#include "shell/Main.h"

#include <QComboBox>
#include <QFileInfo>

#include <algorithm>
#include <climits>

namespace {

// Pages 0 to 6 are the ones with layout scroll boxes; every page index is checked against this
// bound before PageScrollBox is used.
constexpr int kLayoutPages = 7;

// The sum of the name's bytes taken as signed 8-bit numbers.
long long NameSum(const QString& section)
{
    // Bytes from 128 to 255 count as negative, so the sum can be below zero. For example, "Ab"
    // gives 65 + 98 = 163.
    long long sum = 0;
    for (const char c : section.toLatin1())
        sum += static_cast<signed char>(c);
    return sum;
}

// A height computed wide, held to the range of int.
int ToHeight(long long value)
{
    // The encoded value is computed in long long so that a large name sum or a stored value cannot
    // overflow. The result is clamped rather than narrowed, so anything beyond int becomes INT_MIN
    // or INT_MAX.
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Callers treat a null result as a group the window does not define.
QWidget* PanelOf(const TForm_Main& window, const LayoutSection& s)
{
    return FindControl<GroupPanel>(&window, QLatin1String(s.panel));
}

}  // namespace

// A panel counts as open only when it is at its full height (its Tag) and lies on this page's
// canvas. Example: section "Ab" (sum 163) with height 200 is stored as 200 + 7 × 163 = 1341.
int EncodeLayoutHeight(const QString& section, const QWidget* panel, const ScrollBox* box)
{
    // A panel that is not at its Tag height counts as closed, for instance one shrunk to 40 by
    // HideGroupPanel.
    if (!panel || panel->height() != Tag(panel))
        return ClosedPanelHeight;
    // A panel parented to another page's canvas is stored as closed for this page.
    if (!box || panel->parentWidget() != box->Canvas())
        return ClosedPanelHeight;
    return ToHeight(panel->height() + LayoutHeightFactor * NameSum(section));
}

// This is the inverse of EncodeLayoutHeight: 1341 for section "Ab" gives 1341 − 1141 = 200. A
// stored 40 always reads as closed and is not decoded.
int DecodeLayoutHeight(int stored, const QString& section)
{
    if (stored == ClosedPanelHeight)
        return ClosedPanelHeight;
    // A stored value from a file may be anything: beyond int it is no panel's height.
    return ToHeight(stored - LayoutHeightFactor * NameSum(section));
}

int WriteLayoutSection(const QString& section, const QWidget* panel, const ScrollBox* box, IniFile& ini)
{
    const int height = EncodeLayoutHeight(section, panel, box);
    ini.WriteNumber(section, QStringLiteral("Height"), height);
    // Closed panels get only Height; their Top and Left keys are not written.
    if (height != ClosedPanelHeight) {
        ini.WriteNumber(section, QStringLiteral("Top"), panel->y());
        ini.WriteNumber(section, QStringLiteral("Left"), panel->x());
    }
    return 0;
}

int ReadLayoutSection(const QString& section, QWidget* panel, const IniFile& ini)
{
    // A section whose panel the window lacks changes nothing.
    if (!panel)
        return 0;
    const int height = DecodeLayoutHeight(TextToInt(ini.ReadString(section, QStringLiteral("Height"))), section);
    // A height that is no panel's Tag leaves the panel closed; Qt takes no negative sizes.
    panel->resize(panel->width(), std::max(height, 0));
    // Only an open panel is moved; a closed one keeps its place.
    if (height != ClosedPanelHeight) {
        const int left = TextToInt(ini.ReadString(section, QStringLiteral("Left")));
        const int top = TextToInt(ini.ReadString(section, QStringLiteral("Top")));
        panel->move(left, top);
    }
    return 0;
}

int WriteLayoutFile(TForm_Main& window, const QString& path, const ScrollBox* box)
{
    // The file must already exist. This function only updates it and never creates it.
    if (!QFileInfo(path).isFile()) {
        Dialogs::Current().Message(QStringLiteral("No found Setting File"));
        return 1;
    }
    IniFile ini(path);
    if (!ini.Exists()) {
        Dialogs::Current().Message(QStringLiteral("No found Setting File"));
        return 1;
    }
    // A group the window does not define keeps what the file holds for it.
    for (const LayoutSection& s : LayoutSections()) {
        if (const QWidget* panel = PanelOf(window, s))
            WriteLayoutSection(QLatin1String(s.section), panel, box, ini);
    }
    // Sections are written to the IniFile first, and the file on disk changes only at Save. A
    // failed save is reported with ini.Error().
    if (!ini.Save()) {
        Dialogs::Current().Message(ini.Error());
        return 2;
    }
    return 0;
}

int ReadLayoutFile(TForm_Main& window, const QString& path)
{
    // A missing file is not reported here (result 1); the caller decides whether to show a
    // message.
    if (!QFileInfo(path).isFile())
        return 1;
    const IniFile ini(path);
    if (!ini.Exists())
        return 1;
    // Readability is checked before any section is read, so a result of 2 leaves every panel
    // untouched.
    if (!ini.Readable()) {
        Dialogs::Current().Message(ini.Error());
        return 2;
    }
    for (const LayoutSection& s : LayoutSections())
        ReadLayoutSection(QLatin1String(s.section), PanelOf(window, s), ini);
    return 0;
}

int ResetPageScrollPositions(TForm_Main& window)
{
    // Pages without a scroll box are skipped.
    for (int page = 0; page < kLayoutPages; ++page)
        if (ScrollBox* box = window.PageScrollBox(page))
            box->ResetScrollPosition();
    return 0;
}

int SaveCurrentPageLayout(TForm_Main& window)
{
    // With no mode combo, no selected mode or no current tab, nothing happens, not even the scroll
    // reset.
    if (!window.Combo_SelectMode || window.Combo_SelectMode->currentIndex() < 0 || window.CurrentTabIndex == -1)
        return 0;
    // The scroll positions are reset in every mode. Only design mode 1 goes on to write the file.
    ResetPageScrollPositions(window);
    if (window.DesignMode != 1)
        return 0;
    const QString folder = FindFileNoCase(window.BaseFolder + AppSettings::Current().Access.PrivilegedFolder);
    // Both the folder and the file name are looked up ignoring case. The path is kept in
    // CurrentLayoutPath even when the tab index is outside 0 to 6 and nothing is written.
    const QString path = FindFileNoCase(folder + QStringLiteral("/MonitorSet%1.MMS").arg(window.CurrentTabIndex));
    window.CurrentLayoutPath = path;
    if (window.CurrentTabIndex >= 0 && window.CurrentTabIndex < kLayoutPages)
        WriteLayoutFile(window, path, window.PageScrollBox(window.CurrentTabIndex));
    return 0;
}

int LoadCurrentPageLayout(TForm_Main& window)
{
    // An active page outside 0 to 6, or one without a scroll box, leaves everything as it was.
    const int page = window.PageControl->ActivePage();
    ScrollBox* target = page >= 0 && page < kLayoutPages ? window.PageScrollBox(page) : nullptr;
    if (!target)
        return 0;
    const int read = ReadLayoutFile(window, window.CurrentLayoutPath);
    // Result 1 is reported here, while result 2 was already reported by ReadLayoutFile. Either
    // result stops before any panel's visibility changes.
    if (read == 1)
        Dialogs::Current().Message(QStringLiteral("No Found Setting File2"));
    if (read != 0)
        return 0;
    const auto panels = window.findChildren<GroupPanel*>();
    // First every tagged panel is hidden, so panels open on another page disappear from view.
    for (GroupPanel* panel : panels)
        if (Tag(panel) > 0)
            panel->setVisible(false);
    for (GroupPanel* panel : panels) {
        // The second pass shows only panels that ReadLayoutSection left at their Tag height. Each
        // is moved into the target scroll box at the position just read from the file.
        if (Tag(panel) <= 0 || panel->height() != Tag(panel))
            continue;
        target->PlaceAt(panel, panel->x(), panel->y());
        panel->setVisible(true);
    }
    // The scroll range is recomputed after all panels are placed, so it covers the newly shown
    // ones.
    target->UpdateRange();
    return 0;
}
