#pragma once

// The arrangements of the newer Japan user-setting panel: title, the caption of
// the OFR/UFR setting-time row, the Top of every row and the frequency lists.

#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <span>

class Binder;
class QComboBox;
class QLabel;
class QWidget;

namespace market {

// A row of the panel: its stem names the caption label (stem + "_Name"), the
// value label and the combo or edit box.
struct VariantRow {
    const char* stem;
    const char* control;
    // Top of the labels under A, N, O, AC Coupling, E; 0: below the panel.
    std::array<int, 5> top;
};

std::span<const VariantRow> VariantRows();
// The column of a variant in the row table (A 10, N 0, O 1, AC Coupling 2, E 3); -1 for any other.
int VariantColumn(int variant);
// The Top of a row under a variant's column.
int RowTop(const VariantRow& row, int column);
// The lists of the four frequency combos (OFR60, UFR60, OFR50, UFR50) under a variant's column.
std::array<QStringList, 4> FrequencyLists(int column);

// The panel's controls, bound once.
class JapanVariants {
public:
    explicit JapanVariants(Binder& bind);
    // Arranges the panel for the variant; any other value changes nothing.
    void Apply(int variant);

private:
    struct Bound {
        QWidget* caption;
        QWidget* value;
        QWidget* control;
    };
    std::vector<Bound> rows_;
    QLabel* title_;
    QLabel* fstCaption_;
    std::array<QComboBox*, 4> frequency_;
};

}  // namespace market
