#pragma once

#include <QString>
#include <span>

class IniFile;
class QWidget;
class ScrollBox;
class TForm_Main;

// Page layout files "MonitorSet<N>.MMS": for every group section whether its
// panel is open on the page and, if so, where. Heights are stored encoded,
// Height + LayoutHeightFactor x (sum of the section name's character codes);
// 40 marks a group that is not open on the page.

struct LayoutSection {
    const char* section;
    const char* panel;
};

// The 175 sections with their panels, in the writer's order.
std::span<const LayoutSection> LayoutSections();

inline constexpr int LayoutHeightFactor = 7;
inline constexpr int ClosedPanelHeight = 40;

int EncodeLayoutHeight(const QString& section, const QWidget* panel, const ScrollBox* box);
int DecodeLayoutHeight(int stored, const QString& section);
int WriteLayoutSection(const QString& section, const QWidget* panel, const ScrollBox* box, IniFile& ini);
int ReadLayoutSection(const QString& section, QWidget* panel, const IniFile& ini);

// One write of the file. 0 written, 1 the file does not exist ("No found
// Setting File", nothing created), 2 it could not be written (reported with
// the file's name; the file is as it was).
int WriteLayoutFile(TForm_Main& window, const QString& path, const ScrollBox* box);
// 0 read, 1 the file does not exist, 2 it is no text we read (reported; no
// panel changed).
int ReadLayoutFile(TForm_Main& window, const QString& path);

// Resets the scroll positions, and in design mode writes the layout of page
// CurrentTabIndex into the privileged folder's file of that page. Result 0.
int SaveCurrentPageLayout(TForm_Main& window);
// Reads CurrentLayoutPath onto the page shown: every tagged panel hidden, those
// open on the page moved into its scroll box and shown; a file that cannot be
// read leaves every panel as it was. Result 0.
int LoadCurrentPageLayout(TForm_Main& window);
// Scroll positions of the seven pages to 0. Result 0.
int ResetPageScrollPositions(TForm_Main& window);
