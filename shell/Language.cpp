// The language table and the switch of the user-interface language.
#include "shell/Main.h"

#include "core/LogViews.h"
#include "platform/Controls.h"
#include "platform/Files.h"
#include "platform/GroupPanel.h"
#include "platform/Label.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRadioButton>
#include <QStringDecoder>

namespace {

constexpr const char* ProfileFolder = "profile";
constexpr const char* LanguageTableFile = "LangTable.MMS";

// The profile folder's file `name` beside the program, its names matched
// without regard to case (profile folders made on other systems).
QString ProfileFile(const QString& base, const char* name)
{
    return FindFileNoCase(QDir(base).filePath(QString::fromLatin1(ProfileFolder) + QLatin1Char('/') +
                                             QString::fromLatin1(name)));
}

// Splits decoded text into lines as a text list does: CR LF, LF and CR end a
// line, and a break at the very end adds no empty line.
QStringList SplitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << text.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

void TranslateCaption(TForm_Main& form, const std::vector<QStringList>& rows, std::int32_t column,
                      const QString& caption, const std::function<void(const QString&)>& set)
{
    const int row = FindLanguageRow(rows, caption);
    if (row == 0) {
        AppendLogLineCapped(form.List_Event, caption + QStringLiteral(" Search Error"));
        return;
    }
    const QStringList& cells = rows[static_cast<std::size_t>(row)];
    set(column >= 0 && column < cells.size() ? cells.at(column) : QString());
}

}  // namespace

std::vector<QStringList> ParseLanguageTable(const QByteArray& bytes)
{
    QByteArray data = bytes;
    if (data.size() >= 2 && static_cast<unsigned char>(data[0]) == 0xFF &&
        static_cast<unsigned char>(data[1]) == 0xFE)
        data.remove(0, 2);
    // A lone last byte is half a character: left out.
    if (data.size() % 2 != 0)
        data.chop(1);
    QStringDecoder decode(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless);
    const QString text = decode(data);

    std::vector<QStringList> rows;
    for (const QString& line : SplitLines(text))
        rows.push_back(line.split(QLatin1Char('\t')));
    if (rows.empty())
        rows.push_back(QStringList(QString()));
    return rows;
}

QString TForm_Main::ProgramFolder() const
{
    return ProgramFolderOverride.isEmpty() ? QCoreApplication::applicationDirPath()
                                           : ProgramFolderOverride;
}

void TForm_Main::LanguageChange(std::int32_t column)
{
    const QString path = ProfileFile(ProgramFolder(), LanguageTableFile);
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return;
    Grid_MultiLang = ParseLanguageTable(file.readAll());
    file.close();

    // Captions the program sets from now on follow the same column.
    CaptionLanguage::Use(Grid_MultiLang, column);

    // Every label and radio button of the window with Tag 1, and every group
    // panel's title that stands for a title label, in the window's order; each
    // grows to hold its translation. Panels that make their controls later
    // translate them then.
    TranslateControls(findChildren<QWidget*>(), column);
    OnControlsMade([this, column](const QList<QWidget*>& made) { TranslateControls(made, column); });
}

void TForm_Main::TranslateControls(const QList<QWidget*>& controls, std::int32_t column)
{
    for (QWidget* control : controls) {
        if (auto* panel = qobject_cast<GroupPanel*>(control); panel && TitleTranslated(panel))
            TranslateCaption(*this, Grid_MultiLang, column, panel->title(),
                             [panel](const QString& text) { panel->setTitle(text); });
        if (Tag(control) != 1)
            continue;
        if (auto* label = qobject_cast<QLabel*>(control))
            TranslateCaption(*this, Grid_MultiLang, column, label->text(),
                             [label](const QString& text) {
                                 label->setText(text);
                                 GrowToHoldText(label);
                             });
        if (auto* radio = qobject_cast<QRadioButton*>(control))
            TranslateCaption(*this, Grid_MultiLang, column, radio->text(),
                             [radio](const QString& text) {
                                 radio->setText(text);
                                 GrowToHoldText(radio);
                             });
    }
}

void TForm_Main::ApplyLanguage()
{
    if (LanguageIndex > 0)
        LanguageChange(LanguageIndex);
    // The language's own name from the table's header row; without a table, or
    // a header cell for it, its name in English.
    const QStringList header = Grid_MultiLang.empty() ? QStringList() : Grid_MultiLang.front();
    const QString own = LanguageIndex > 0 && LanguageIndex < header.size() ? header.at(LanguageIndex).trimmed()
                                                                          : QString();
    if (!own.isEmpty() && (LanguageIndex == 1 || LanguageIndex == 2))
        Label_SelectLanguage->setText(own);
    else if (LanguageIndex == 1)
        Label_SelectLanguage->setText(QStringLiteral("German"));
    else if (LanguageIndex == 2)
        Label_SelectLanguage->setText(QStringLiteral("French"));
}

void TForm_Main::Image_Country_USAClick()
{
    RestartInLanguage(0);
}

void TForm_Main::Image_Country_GenmanClick()
{
    RestartInLanguage(1);
}

void TForm_Main::Image_Country_FrenchClick()
{
    RestartInLanguage(2);
}

void TForm_Main::RestartInLanguage(std::int32_t index)
{
    LanguageIndex = index;
    // The close handler writes the settings of the run with the language, then
    // starts the program again; while a polling loop runs, both wait until it
    // has unwound.
    RestartAfterClose = true;
    close();
}
