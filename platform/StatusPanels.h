#pragma once

#include <QFrame>
#include <QString>
#include <array>

class QLabel;

// The status bar: eleven panels of fixed width, numbered from 0, each showing
// one plain text. It has no message line of its own, so nothing (status tips
// included) ever covers the panels. A panel is as wide as PanelWidths gives,
// or wider where its widest usual text needs more at the bar's font.
class StatusPanels : public QFrame {
    Q_OBJECT
public:
    static constexpr int PanelCount = 11;
    static constexpr std::array<int, PanelCount> PanelWidths = {45, 75, 85, 90, 100, 160,
                                                               250, 100, 120, 200, 50};

    // The widest text each panel shows in use.
    static constexpr std::array<const char*, PanelCount> WidestTexts = {
        "ID: 254",                                                // scanned ID
        "115200",                                                 // bit rate
        "No inverter selected",                                   // longer than any reader title
        "4294967295",                                             // requests sent
        "COM Close",
        "NoCon/NoRx/Error:99999/99999/99999",                     // three counters
        "Idc:100 ; P:1000 ; E:1000 ; Iac:100 ; V:100 ; EL:1000",  // scale divisors
        "Type:0xFFFF",
        "Processing... 100%",                                     // also "Ind+ 0.1% , Unlock"
        "Addr: 0x0003FFFF   Len: 512",                            // also "Report: " and the rows
        "",
    };

    explicit StatusPanels(QWidget* parent = nullptr);

    // Out-of-range indexes are ignored.
    void SetPanel(int index, const QString& text);
    QString Panel(int index) const;
    int PanelWidth(int index) const;
    QLabel* PanelLabel(int index) const;

private:
    std::array<QLabel*, PanelCount> panels_{};
};
