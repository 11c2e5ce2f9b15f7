/*
 * Loads and saves the window's remembered settings through an IniFile: the search range, language,
 * hide-tabs switch, the four PLC address fields and a baud code for each of IDs 1 to kLastSavedId.
 * Reading fills the form's edits and the link's two scan tables, then rebuilds the found-ID list
 * from those tables. Writing takes the same values back from the form and saves them. Both
 * functions need an existing file and never create one.
 */
#include "shell/PreviousSet.h"

#include "core/Myfunc.h"
#include "platform/Captions.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "shell/Main.h"
#include "shell/Modes.h"

#include <QFileInfo>
#include <QLineEdit>

namespace {

// ID 254 has a key too, so that an inverter found there is kept across runs.
constexpr int kLastSavedId = 254;

// Fills the caller's array in order, so index i pairs with INI key IP(i+1) in both reading and
// writing.
void PlcEdits(TForm_Main& form, QLineEdit* (&edits)[4])
{
    edits[0] = form.Edit_PLC_IP1;
    edits[1] = form.Edit_PLC_IP2;
    edits[2] = form.Edit_PLC_IP3;
    edits[3] = form.Edit_PLC_IP4;
}

}  // namespace

int ReadPreviousSettings(TForm_Main& form, const QString& path)
{
    const QString file = FindFileNoCase(path);
    if (!QFileInfo(file).isFile())
        return 1;
    const IniFile ini(file);
    if (!ini.Exists())
        return 1;
    // A file we cannot read is reported and read as empty (it still marks the base folder).
    if (!ini.Readable())
        Dialogs::Current().Message(ini.Error());
    const QString search = QStringLiteral("Search");
    form.Edit_StartID->setText(ini.ReadString(search, QStringLiteral("StartID")));
    form.Edit_EndID->setText(ini.ReadString(search, QStringLiteral("EndID")));
    form.LanguageIndex = TextToInt(ini.ReadString(QStringLiteral("Language"), QStringLiteral("Set")));
    // HideTab is only read: WritePreviousSettings writes no key for it.
    form.HideConfigTabs = TextToInt(ini.ReadString(search, QStringLiteral("HideTab")));
    QLineEdit* edits[4];
    PlcEdits(form, edits);
    for (int i = 0; i < 4; ++i)
        edits[i]->setText(ini.ReadString(QStringLiteral("PLC"), QStringLiteral("IP%1").arg(i + 1)));

    Modbus& link = form.ModbusLink;
    // Slot 0 of both tables is left as it was. A stored code of 1 or more marks the ID as found:
    // ID7=3 gives ScanBaudCodes[7]=3 and ScanFoundIds[7]=7, while ID7=0 gives ScanFoundIds[7]=0.
    for (int id = 1; id <= kLastSavedId; ++id) {
        const int code = TextToInt(ini.ReadString(QStringLiteral("InvExist"), QStringLiteral("ID%1").arg(id)));
        link.ScanBaudCodes[id] = code;
        link.ScanFoundIds[id] = code >= 1 ? id : 0;
    }
    BuildFoundIdList(form, link.ScanFoundIds, link.ScanBaudCodes);
    return 0;
}

int WritePreviousSettings(TForm_Main& form, const QString& path)
{
    const QString file = FindFileNoCase(path);
    const QFileInfo info(file);
    // Something that is no file in its place (a folder) is not written, and
    // the user is told, as of every other save that fails.
    if (info.exists() && !info.isFile()) {
        Dialogs::Current().Message(
            CaptionLanguage::Text(QStringLiteral("Can't write %1: it is a folder, not a file. The folder is left as it is."))
                .arg(file));
        return 2;
    }
    if (!info.isFile())
        return 1;
    IniFile ini(file);
    if (!ini.Exists())
        return 1;
    ini.WriteNumber(QStringLiteral("Language"), QStringLiteral("Set"), form.LanguageIndex);
    ini.WriteString(QStringLiteral("Search"), QStringLiteral("StartID"), form.Edit_StartID->text());
    ini.WriteString(QStringLiteral("Search"), QStringLiteral("EndID"), form.Edit_EndID->text());
    QLineEdit* edits[4];
    PlcEdits(form, edits);
    for (int i = 0; i < 4; ++i)
        ini.WriteString(QStringLiteral("PLC"), QStringLiteral("IP%1").arg(i + 1), edits[i]->text());
    const Modbus& link = form.ModbusLink;
    for (int id = 1; id <= kLastSavedId; ++id) {
        // A baud code is saved only for an ID marked found at its own slot; every other ID is
        // saved as 0, so the next read does not mark it found even if a code was left in
        // ScanBaudCodes.
        const int code = link.ScanFoundIds[id] == id ? link.ScanBaudCodes[id] : 0;
        ini.WriteNumber(QStringLiteral("InvExist"), QStringLiteral("ID%1").arg(id), code);
    }
    if (!ini.Save()) {
        Dialogs::Current().Message(ini.Error());
        return 2;
    }
    return 0;
}
