#pragma once

#include "core/AutoId.h"
#include "logging/IdSheet.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class Binder;
class Modbus;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class TForm_Main;
struct StationState;

// The Auto ID page: commissions a new RS-485 line of unnumbered inverters.
// Step 1 finds them by the Auto ID broadcast, step 2 gives each an ID (typed
// or taken from the site's spreadsheet), step 3 sets clock and country and
// logs serial number, ID and country, step 4 sets the apparent-power rating.
class AutoIdPage {
public:
    // Builds the supported-country list, probing the page's slots.
    using CountryLoader = std::function<int(Modbus&, StationState&, const AutoIdTable*)>;

    AutoIdPage(TForm_Main& form, Binder& bind, CountryLoader loadCountries);

    // The toolbar image: ends polling with the link open and shows only this page.
    void Image_AutoIDClick();
    void Btn_AutoID_ScanInvClick();
    void Btn_AutoID_SetIDClick();
    void Btn_AutoID_SetCountryClick();
    void Btn_AutoID_MaxApparentPowClick();
    void Btn_Load_ID_SNClick();

    AutoIdTable Slots;
    std::int32_t AutoIdInverterAmount = 0;
    // Per slot: 0 not done, 1 done, 2 not taken, 3 the log row not written,
    // 4 stopped there by the user (`SlotStopped`).
    static constexpr std::int32_t SlotStopped = 4;
    std::array<std::int32_t, AutoIdTable::AutoIdSlots> AutoIdSlotResults{};
    // The rows of the last spreadsheet import.
    IdSheetTable SheetTable;

private:
    // The rows the scan showed: every inverter that answered, at least the amount.
    int RowsInUse() const;
    void ShowRows(int count);
    void Status(const QString& text, bool error);
    void Log(const QString& line);
    // An inverter whose clock was not set is added to `clockFailed`.
    int SetCountryOf(int slot, std::int32_t code, const QString& country, std::vector<int>& clockFailed);
    int SetRatingOf(std::int32_t option);

    TForm_Main& form_;
    CountryLoader loadCountries_;
    QGroupBox* rowsBox_;
    std::vector<QLineEdit*> serialEdits_;
    std::vector<QLineEdit*> idEdits_;
    std::vector<QLabel*> checkLabels_;
    QLabel* status_;
    QLineEdit* amount_;
    QComboBox* baud_;
    QComboBox* country_;
    QComboBox* rating_;
    QWidget* ratingStep_;
    QPushButton* scan_;
    QPushButton* setId_;
    QPushButton* loadSheet_;
    QPushButton* setCountry_;
    QPushButton* setRating_;
    QPlainTextEdit* log_;
};
