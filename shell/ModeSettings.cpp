/*
 * Reads and writes a mode's settings file. The rows of the four poll groups go into and out of
 * line edits and combos, found by name from a group-and-row suffix. The options go through
 * kOptions, a table of member pointers that both directions walk in the same order. Reading also
 * loads the NTC titles and the scale factors, which writing leaves as the file holds them. Writing
 * changes an IniFile in memory and saves it once at the end.
 */
#include "shell/ModeSettings.h"

#include "core/Myfunc.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "shell/Main.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

namespace {

// Tells which member pointer of an OptionKey is used; the Int and Flag helpers below set the other
// one to null.
enum class Kind { Int, Flag };

// One option key of the file and the member it fills.
struct OptionKey {
    const char* section;
    const char* key;
    Kind kind;
    std::int32_t TForm_Main::*intMember;
    std::uint8_t TForm_Main::*flagMember;
};

constexpr OptionKey Int(const char* section, const char* key, std::int32_t TForm_Main::*m)
{
    return {section, key, Kind::Int, m, nullptr};
}
constexpr OptionKey Flag(const char* section, const char* key, std::uint8_t TForm_Main::*m)
{
    return {section, key, Kind::Flag, nullptr, m};
}

// The options that are read and written, in the file's order.
const OptionKey kOptions[] = {
    Int("reclosureTime", "Rate", &TForm_Main::ReclosureRate),
    Int("Reactive", "CosPhiSet", &TForm_Main::CosPhiResolution),
    Int("Inverter", "State", &TForm_Main::SinglePhaseLayout),
    Flag("ConstVlot", "show", &TForm_Main::ShowConstVolt),
    Int("JapanUserSettingMode", "Mode", &TForm_Main::JapanUserSettingVariant),
    Int("VacProtect", "set", &TForm_Main::VacProtectLayout),
    Flag("ActiveSlope", "show", &TForm_Main::ShowActiveSlope),
    Flag("Language", "Select", &TForm_Main::ShowLanguageRow),
    Flag("StartUpTime", "Select", &TForm_Main::ShowStartUpTimeRow),
    Flag("Write", "Permission", &TForm_Main::WriteLock),
    Int("Write", "ShowAcMode", &TForm_Main::AcDisplayMode),
    Int("Write", "ShowAcTitle", &TForm_Main::AcTitleStyle),
    Int("Write", "ShowGsFacMode", &TForm_Main::FreqProtectLabelStyle),
    Int("Write", "ShowQofUMode", &TForm_Main::QofULabelStyle),
    Int("Write", "ReactivePowerMode", &TForm_Main::ReactiveModeStyle),
    Int("Write", "VersionShowDateCode", &TForm_Main::ShowVersionDateCode),
    Int("Write", "PowerMeterMode", &TForm_Main::PowerMeterPhases),
    Int("Write", "FanFailOption", &TForm_Main::FanFailRange),
};

// Index i fills ProfileScaleFactors[i], so this order has to match that array.
const char* const kScaleKeys[6] = {"Power", "Idc", "Iac", "Voltage", "Energy", "EnergyLog"};

int ReadInt(const IniFile& ini, const char* section, const char* key)
{
    return TextToInt(ini.ReadString(QLatin1String(section), QLatin1String(key)));
}

// Group 3 gives "Poll03"; the fixed "0" only suits the single-digit groups 1..4.
QString PollSection(int group)
{
    return QStringLiteral("Poll0%1").arg(group);
}

}  // namespace

// The group counts from 0 and the row from 1: group 1, row 1 gives "01"; group 2, row 10 gives "1"
// + "10" = "110".
QString PollRowSuffix(int group, int row)
{
    return QString::number(group - 1) + QString::number(row);
}

int ReadModeSettings(TForm_Main& form, const QString& path)
{
    // Checked before the file is opened, so a missing path returns 1 with the window untouched.
    if (!QFileInfo(path).isFile())
        return 1;
    const IniFile ini(path);
    if (!ini.Exists())
        return 1;
    // An unreadable file is reported, and 0 is returned before any control or member is changed.
    if (!ini.Readable()) {
        Dialogs::Current().Message(ini.Error());
        return 0;
    }

    // The poll rows: per group the ten addresses, the ten types, the ten values.
    for (int group = 1; group <= 4; ++group) {
        const QString section = PollSection(group);
        for (int row = 1; row <= 10; ++row) {
            const QString s = PollRowSuffix(group, row);
            if (auto* edit = FindControl<QLineEdit>(&form, QStringLiteral("Edit_PollAddr") + s))
                edit->setText(ini.ReadString(section, QStringLiteral("Addr") + s));
        }
        for (int row = 1; row <= 10; ++row) {
            const QString s = PollRowSuffix(group, row);
            const int type = TextToInt(ini.ReadString(section, QStringLiteral("Type") + s));
            if (auto* combo = FindControl<QComboBox>(&form, QStringLiteral("Combo_PollType") + s))
                combo->setCurrentIndex(type >= 0 && type < combo->count() ? type : -1);
        }
        for (int row = 1; row <= 10; ++row) {
            const QString s = PollRowSuffix(group, row);
            if (auto* edit = FindControl<QLineEdit>(&form, QStringLiteral("Edit_PollVal") + s))
                edit->setText(ini.ReadString(section, QStringLiteral("Value") + s));
        }
    }

    // The options, in the file's order; the temperature titles come after the
    // cos phi resolution and the single-phase layout.
    for (const OptionKey& option : kOptions) {
        // Flags are reduced to 0 or 1, so any non-zero text in the file turns the option on.
        const int value = ReadInt(ini, option.section, option.key);
        if (option.kind == Kind::Flag)
            form.*option.flagMember = value != 0 ? 1 : 0;
        else
            form.*option.intMember = value;
        // A rate read as 0 becomes 10. Flag entries have a null intMember, so they never match
        // this check.
        if (option.intMember == &TForm_Main::ReclosureRate && form.ReclosureRate == 0)
            form.ReclosureRate = 10;
        // Right after the single-phase layout, keys "Labe21".."Labe28" of section "Temperature"
        // become the eight NTC titles. A later mode step hides each row whose title is "None".
        if (option.intMember == &TForm_Main::SinglePhaseLayout) {
            for (int k = 1; k <= 8; ++k) {
                const QString text = ini.ReadString(QStringLiteral("Temperature"),
                                                    QStringLiteral("Labe2%1").arg(k));
                if (auto* title = FindControl<QLabel>(&form, QStringLiteral("Label_TemperTitle2%1").arg(k)))
                    title->setText(text);
            }
        }
    }
    // Read after all the options. WriteModeSettings never writes these keys back.
    form.UseProfileScale = ReadInt(ini, "ScaleFactor", "Work");
    for (int i = 0; i < 6; ++i)
        form.ProfileScaleFactors[static_cast<std::size_t>(i)] = ReadInt(ini, "ScaleFactor", kScaleKeys[i]);
    return 0;
}

// The file's existence is checked before writeFlag, so a missing file is reported and returns 1
// even when nothing would be written.
int WriteModeSettings(TForm_Main& form, const QString& path, std::uint8_t writeFlag)
{
    if (!QFileInfo(path).isFile()) {
        Dialogs::Current().Message(QStringLiteral("No found Setting File"));
        return 1;
    }
    if (writeFlag != 1)
        return 0;
    // Every write below changes only this in-memory copy; Save writes the file once.
    IniFile ini(path);
    if (!ini.Exists()) {
        Dialogs::Current().Message(QStringLiteral("No found Setting File"));
        return 1;
    }
    // A poll row whose controls the window does not have keeps what the file holds.
    for (const OptionKey& option : kOptions) {
        // Flags go out as 0 or 1, matching how they are read.
        const int value = option.kind == Kind::Flag ? (form.*option.flagMember != 0 ? 1 : 0)
                                                    : form.*option.intMember;
        ini.WriteNumber(QLatin1String(option.section), QLatin1String(option.key), value);
    }
    for (int group = 1; group <= 4; ++group) {
        const QString section = PollSection(group);
        for (int row = 1; row <= 10; ++row) {
            const QString s = PollRowSuffix(group, row);
            // A row whose edit the window lacks is skipped, so that key keeps its value in the
            // file.
            if (const auto* edit = FindControl<QLineEdit>(&form, QStringLiteral("Edit_PollAddr") + s))
                ini.WriteString(section, QStringLiteral("Addr") + s, edit->text());
        }
        for (int row = 1; row <= 10; ++row) {
            const QString s = PollRowSuffix(group, row);
            // A kind typed over an item is no item.
            if (const auto* combo = FindControl<QComboBox>(&form, QStringLiteral("Combo_PollType") + s))
                ini.WriteNumber(section, QStringLiteral("Type") + s,
                                combo->isEditable() ? combo->findText(combo->currentText(), Qt::MatchExactly)
                                                    : combo->currentIndex());
        }
        for (int row = 1; row <= 10; ++row) {
            const QString s = PollRowSuffix(group, row);
            if (const auto* edit = FindControl<QLineEdit>(&form, QStringLiteral("Edit_PollVal") + s))
                ini.WriteString(section, QStringLiteral("Value") + s, edit->text());
        }
    }
    // When saving fails, the error is shown and 2 is returned; the file on disk is as it was.
    if (!ini.Save()) {
        Dialogs::Current().Message(ini.Error());
        return 2;
    }
    return 0;
}
