/*
 * Lays the Auto ID page out on a canvas. It uses a fixed table of boxes, captions, combos and
 * buttons, plus a run of generated rows, each a serial number edit, an ID edit and a result label.
 * With Controls::Deferred it only registers the names of everything it would create, along with a
 * callback that calls it again with the default Controls::Now. With Now it builds the table first,
 * then adds the rows into the table's Group_AutoID_FillID box. RowName produces the row names on
 * both paths, so the deferred name list matches the widgets that are built.
 */
#include "forms/AutoIdPage.h"

#include "forms/FormTable.h"
#include "platform/Controls.h"
#include "platform/GroupPanel.h"
#include "platform/Label.h"

#include <QGroupBox>
#include <QLineEdit>

namespace forms {
namespace {

// A row's serial number box, ID box and result label.
enum RowColumn { SerialColumn, IdColumn, CheckColumn };

// Formats a row's object name from the stem at the column's enum index, with the row number
// replacing %1 and no padding: IdColumn with row 7 gives Edit_AutoID_InputID7. The stems must stay
// in RowColumn order.
QString RowName(RowColumn column, int row)
{
    constexpr const char* stems[] = {"Edit_AutoID_InputSN%1", "Edit_AutoID_InputID%1", "Label_AutoID_Check%1"};
    return QString::fromLatin1(stems[column]).arg(row);
}

// With AutoIdRows at 32, rows 1..16 fill the first column and rows 17..32 the second. The second
// column is 300 px to the right, where the second SN/ID heading sits (12 + 300 = 312).
constexpr int RowsPerColumn = 16;
constexpr int RowTop = 40;
constexpr int RowStep = 24;
constexpr int ColumnStep = 300;

constexpr Control kAutoIdSteps[] = {
    Box("Group_AutoID_FillID", "", 8, 8, 610, 440),
    Caption("Label1107", "SN                          ID", 12, 18).In("Group_AutoID_FillID").With(Fixed),
    Caption("Label1111", "SN                          ID", 312, 18).In("Group_AutoID_FillID").With(Fixed),

    Box("GroupBox95", "", 8, 452, 610, 36),
    Caption("Label1117", "Status:", 10, 12).In("GroupBox95").With(Fixed),
    Caption("Label_AutoID_Status", "...", 70, 12, 520).In("GroupBox95").With(Fixed).Colour(ColourBlue),

    Box("GroupBox92", "Step1", 8, 494, 200, 112),
    Caption("Label1113", "Inv Amount", 10, 22).In("GroupBox92").With(Fixed),
    Edit("Edit_AutoID_InvNum", "", 100, 20, 80).In("GroupBox92"),
    Caption("Label1248", "Baud Rate", 10, 50).In("GroupBox92").With(Fixed),
    Combo("Combo_AutoID_BR", "9600|19200|38400", 100, 48, 80).In("GroupBox92").Text("19200"),
    Button("Btn_AutoID_ScanInv", "Scan", 100, 78, 80).In("GroupBox92"),

    Box("GroupBox94", "Step 2", 214, 494, 130, 112),
    Button("Btn_AutoID_SetID", "Set ID", 10, 22, 110).In("GroupBox94").Disable(),
    Button("Btn_Load_ID_SN", "Load  ID-SN", 10, 56, 110).In("GroupBox94").Disable(),

    Box("GroupBox93", "Step 3", 350, 494, 268, 112),
    Caption("Label1120", "Country", 10, 22).In("GroupBox93"),
    Combo("Combo_AutoID_SetCountry", "", 70, 20, 186).In("GroupBox93"),
    Button("Btn_AutoID_SetCountry", "Set", 176, 56, 80).In("GroupBox93").Disable(),

    Box("Group_AutoID_MaxApparentPow", "Step 4", 8, 612, 610, 60).Hide(),
    Caption("Label1239", "Max. Apparent Power Setting", 10, 24).In("Group_AutoID_MaxApparentPow"),
    Combo("Combo_AutoID_MaxApparentPow", "125KW/140KVA/135.0A|125KW/132KVA/127.5A|125KW/125KVA/120.0A", 200, 22, 220)
        .In("Group_AutoID_MaxApparentPow"),
    Button("Btn_AutoID_MaxApparentPow", "Set", 430, 20, 80).In("Group_AutoID_MaxApparentPow"),
};

}  // namespace

void BuildAutoIdPage(QWidget* canvas, Controls when)
{
    if (when == Controls::Deferred) {
        // The row names are added to the table's names, so looking up any row control by name also
        // triggers the deferred build.
        ControlNames names = NamesOf(kAutoIdSteps);
        for (int n = 1; n <= AutoIdRows; ++n)
            for (const RowColumn column : {SerialColumn, IdColumn, CheckColumn})
                names.Add(RowName(column, n).toStdString());
        DeferControlsOf(canvas, [canvas] { BuildAutoIdPage(canvas); }, std::move(names));
        return;
    }
    BuildControls(kAutoIdSteps, canvas);
    // Without the row box the rows would have no parent, so the function stops after building the
    // table.
    auto* rows = FindControl<QGroupBox>(canvas, QStringLiteral("Group_AutoID_FillID"));
    if (!rows)
        return;
    for (int n = 1; n <= AutoIdRows; ++n) {
        // Row 17 gives left = 12 + (16 / 16) × 300 = 312 and top = 40 + (16 % 16) × 24 = 40. Row
        // 16 stays in the first column at top 40 + 15 × 24 = 400.
        const int left = 12 + ((n - 1) / RowsPerColumn) * ColumnStep;
        const int top = RowTop + ((n - 1) % RowsPerColumn) * RowStep;
        auto* serial = new QLineEdit(rows);
        serial->setObjectName(RowName(SerialColumn, n));
        // Serial boxes take the row number as Tag and ID boxes take 100 plus it, so row 5 gives 5
        // and 105. The two ranges cannot meet while there are fewer than 100 rows.
        SetTag(serial, n);
        serial->setGeometry(left, top, 150, EditHeight);
        auto* id = new QLineEdit(rows);
        id->setObjectName(RowName(IdColumn, n));
        SetTag(id, 100 + n);
        id->setGeometry(left + 156, top, 40, EditHeight);
        auto* check = new ::Label(QStringLiteral("..."), rows);
        check->setObjectName(RowName(CheckColumn, n));
        // No Tag: the language table translates labels of Tag 1.
        check->setGeometry(left + 202, top + 2, 84, CaptionHeight);
    }
}

}  // namespace forms
