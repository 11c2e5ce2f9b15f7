/*
 * Lays out the newer Japan user-setting panel for one of five variants. kRows gives each row's top
 * under each variant column. VariantColumn maps a variant number to its column, RowTop sends a 0
 * top to a slot below the panel, and FrequencyLists builds the items of the four frequency combos.
 * JapanVariants binds every row's widgets once, in kRows order, and Apply moves them, sets the
 * title and caption, and refills the frequency combos.
 */
#include "market/JapanVariants.h"

#include "forms/JapanRows.h"
#include "shell/Binder.h"

#include <QComboBox>
#include <QLabel>

namespace market {
namespace {

// A top of 0 hides the row under that column: JapGroundFault is hidden under O and E.
constexpr VariantRow kRows[] = {
    {"JapOVR", "Combo_JapOVR", {50, 50, 50, 50, 50}},
    {"JapUVR", "Combo_JapUVR", {80, 80, 80, 80, 80}},
    {"JapVST", "Combo_JapVST", {110, 0, 110, 110, 110}},
    {"JapOFR60", "Combo_JapOFR60", {140, 170, 140, 140, 170}},
    {"JapUFR60", "Combo_JapUFR60", {170, 200, 170, 170, 230}},
    {"JapFST", "Combo_JapFST", {200, 230, 200, 200, 260}},
    {"JapRT", "Combo_JapRT", {230, 290, 230, 260, 350}},
    {"JapSuppVolt", "Combo_JapSuppVolt", {260, 320, 260, 0, 560}},
    {"JapOFR50", "Combo_JapOFR50", {290, 350, 290, 290, 140}},
    {"JapUFR50", "Combo_JapUFR50", {320, 380, 320, 320, 200}},
    {"JapRCMU", "Combo_JapRCMU", {350, 410, 350, 350, 680}},
    {"JapConstPF", "Combo_JapConstPF", {380, 440, 380, 0, 470}},
    {"JapQU_PU", "Combo_JapQU_PU", {410, 470, 410, 0, 500}},
    {"JapQU_PF", "Combo_JapQU_PF", {440, 500, 440, 0, 530}},
    {"JapPMM", "Combo_JapPMM", {470, 530, 470, 380, 380}},
    {"JapAPP", "Edit_JapAPP", {500, 560, 500, 410, 410}},
    {"JapAPS", "Combo_JapAPS", {530, 590, 530, 440, 440}},
    {"JapIDsetting", "Edit_JapIDsetting", {560, 620, 560, 0, 620}},
    {"JapRPRStandbyTime", "Combo_JapRPRStandbyTime", {590, 710, 0, 470, 710}},
    {"JapGroundFault", "Combo_JapGroundFault", {620, 740, 0, 500, 0}},
    {"JapanSetMainLoadCal", "Combo_JapanSetMainLoadCal", {650, 770, 0, 530, 800}},
    {"JapIslandPass", "Combo_JapIslandPass", {680, 0, 590, 0, 320}},
    {"JapSupLevel", "Combo_JapSupLevel", {710, 0, 620, 0, 590}},
    {"JapInOutDoor", "Combo_JapInOutDoor", {740, 0, 650, 0, 650}},
    {"JapanCurrBackflowProtect", "Combo_JapanCurrBackflowProtect", {770, 800, 0, 560, 830}},
    {"JapanTraceLoad", "Combo_JapanTraceLoad", {800, 830, 0, 590, 860}},
    {"JapUFRDelayTime", "Combo_JapUFRDelayTime", {830, 260, 0, 230, 290}},
    {"JapanFreqFBGain", "Edit_JapanFreqFBGain", {860, 650, 0, 620, 740}},
    {"JapanMaxInjReactivePow", "Edit_JapanMaxInjReactivePow", {890, 680, 0, 650, 770}},
    {"JapanStandaloneOperation", "Combo_JapanStandaloneOperation", {920, 0, 0, 680, 0}},
    {"JapanStandaloneAutoSwitch", "Combo_JapanStandaloneAutoSwitch", {950, 860, 0, 0, 0}},
    {"JapanStandaloneLineSet", "Combo_JapanStandaloneLineSet", {980, 890, 0, 0, 0}},
    {"Hybrid_System_Device_Setting", "Combo_Hybrid_System_Device_Setting", {1010, 920, 0, 0, 0}},
    {"JapanOVR_SetTime", "Combo_JapanOVR_SetTime", {0, 110, 0, 0, 0}},
    {"JapanUVR_SetTime", "Combo_JapanUVR_SetTime", {0, 140, 0, 0, 0}},
};

// The position of a variant here is its column in kRows.top, kTitles and kFstCaptions: variant 10
// is column 0 (A) and variant 3 is column 4 (E).
constexpr int kVariants[] = {10, 0, 1, 2, 3};
constexpr const char* kTitles[] = {"Japan User Setting(A)", "Japan User Setting(N)", "Japan User Setting(O)",
                                   "Japan User Setting(AC Coupling)", "Japan User Setting(E)"};
constexpr const char* kFstCaptions[] = {"OFR・UFR 整定時間", "OFR 整定時間", "OFR・UFR 整定時間", "OFR 整定時間",
                                        "OFR整定時間"};
constexpr int ColumnO = 2, ColumnE = 4;

// "first", "first + 0.1" .. "last" with one decimal.
QStringList Steps(int firstTenths, int lastTenths)
{
    QStringList list;
    // Values are in tenths: Steps(571, 595) gives "57.1" to "59.5", 25 items.
    for (int t = firstTenths; t <= lastTenths; ++t)
        list << QString::asprintf("%d.%d", t / 10, t % 10);
    return list;
}

QStringList Split(const char* items)
{
    return QString::fromUtf8(items).split(QLatin1Char('|'));
}

}  // namespace

std::span<const VariantRow> VariantRows()
{
    return kRows;
}

int VariantColumn(int variant)
{
    // 5 is the number of entries in kVariants.
    for (int i = 0; i < 5; ++i)
        if (kVariants[i] == variant)
            return i;
    return -1;
}

int RowTop(const VariantRow& row, int column)
{
    const int top = row.top[static_cast<std::size_t>(column)];
    // Hidden rows go below the panel, one under the other.
    if (top == 0)
        return forms::japan::HiddenRowTop + 30 * static_cast<int>(&row - kRows);
    return top;
}

std::array<QStringList, 4> FrequencyLists(int column)
{
    if (column == ColumnO) {
        // The list starts "57", "57.1", so index w shows 57.0 + w x 0.1, the base
        // UserFrequencyText uses for variant 1.
        QStringList ufr60 = Steps(571, 595);
        ufr60.prepend(QStringLiteral("57"));
        return {Steps(605, 620), ufr60, Steps(505, 520), Steps(470, 495)};
    }
    if (column == ColumnE)
        return {Steps(606, 618), Steps(582, 595) + Steps(570, 581), Steps(505, 515), Steps(485, 495) + Steps(470, 484)};
    // Columns A, N and AC Coupling use the form's initial '|'-separated lists.
    return {Split(forms::japan::InitialOfr60), Split(forms::japan::InitialUfr60), Split(forms::japan::InitialOfr50),
            Split(forms::japan::InitialUfr50)};
}

JapanVariants::JapanVariants(Binder& bind)
    : title_(bind.Label("Label_JapanUserSet")),
      fstCaption_(bind.Label("Label_JapFST_Name")), frequency_{bind.Get<QComboBox>("Combo_JapOFR60"),
                                                               bind.Get<QComboBox>("Combo_JapUFR60"),
                                                               bind.Get<QComboBox>("Combo_JapOFR50"),
                                                               bind.Get<QComboBox>("Combo_JapUFR50")}
{
    for (const VariantRow& r : kRows) {
        const QString stem = QString::fromLatin1(r.stem);
        // rows_ keeps kRows order, so rows_[i] belongs to kRows[i] in Apply.
        rows_.push_back({bind.Get(QStringLiteral("Label_") + stem + QStringLiteral("_Name")),
                         bind.Get(QStringLiteral("Label_") + stem), bind.Get(r.control)});
    }
}

void JapanVariants::Apply(int variant)
{
    const int column = VariantColumn(variant);
    // An unknown variant returns before anything is moved or refilled.
    if (column < 0)
        return;
    Show(title_, QString::fromUtf8(kTitles[column]));
    Show(fstCaption_, QString::fromUtf8(kFstCaptions[column]));
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const int y = RowTop(kRows[i], column);
        for (QWidget* w : {rows_[i].caption, rows_[i].value})
            if (w)
                w->move(w->x(), y);
        if (QWidget* c = rows_[i].control)
            c->move(c->x(), y - 2);
    }
    // Refilling a list queues nothing: the combos' handlers run only on a user's choice.
    const std::array<QStringList, 4> lists = FrequencyLists(column);
    for (std::size_t i = 0; i < frequency_.size(); ++i) {
        if (!frequency_[i])
            continue;
        frequency_[i]->clear();
        frequency_[i]->addItems(lists[i]);
        // After the refill no item is selected.
        frequency_[i]->setCurrentIndex(-1);
    }
}

}  // namespace market
