/*
 * Translates captions through one process-wide language table and installs Qt's standard German or
 * French translations to match. The table is a list of rows: row 0 is never matched, the first
 * cell of each row is the caption to look for, and the current column picks the translation. Use
 * and Reset replace the table and swap the standard translator in the same call. SetCaption
 * translates only labels tagged 1, then grows them to fit. Whether a panel's title was translated
 * is kept in GroupPanel's own field, or in a dynamic property for any other object.
 */
#include "platform/Captions.h"

#include "platform/Controls.h"
#include "platform/GroupPanel.h"
#include "platform/Label.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QTranslator>
#include <QVariant>

#include <memory>

namespace {

// Dynamic property used for objects that are not GroupPanels.
constexpr const char* TitleProperty = "titleTranslated";

struct Language {
    std::vector<QStringList> rows;
    int column = 0;
};

Language& Current()
{
    // Function-local statics are created on first use and shared by the whole process.
    static Language language;
    return language;
}

std::unique_ptr<QTranslator>& StandardTexts()
{
    static std::unique_ptr<QTranslator> installed;
    return installed;
}

}  // namespace

bool UseStandardTexts(int column, const QString& folder)
{
    std::unique_ptr<QTranslator>& installed = StandardTexts();
    // Any earlier translator is removed first, so column 0 simply removes it without installing
    // another.
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    // Column 1 loads German and column 2 French. Any other column, or no application instance,
    // returns false with nothing installed.
    const char* name = column == 1 ? "qtbase_de" : column == 2 ? "qtbase_fr" : nullptr;
    if (!name || !QCoreApplication::instance())
        return false;
    auto translator = std::make_unique<QTranslator>();
    // An empty folder means Qt's own translations path.
    const QString from = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    if (!translator->load(QString::fromLatin1(name), from) || !QCoreApplication::installTranslator(translator.get()))
        return false;
    // Kept only after a successful install; on failure the unique_ptr destroys the translator.
    installed = std::move(translator);
    return true;
}

namespace CaptionLanguage {

void Use(std::vector<QStringList> rows, int column)
{
    Current() = {std::move(rows), column};
    UseStandardTexts(column);
}

void Reset()
{
    Current() = {};
    UseStandardTexts(0);
}

QString Of(const QString& caption)
{
    const Language& language = Current();
    // A column of 0 or below means no translation.
    if (language.column <= 0)
        return caption;
    const int row = FindLanguageRow(language.rows, caption);
    // Row 0 means the caption was not found; the header row is never matched.
    if (row == 0)
        return caption;
    const QStringList& cells = language.rows[static_cast<std::size_t>(row)];
    // A row shorter than the column yields an empty string.
    return language.column < cells.size() ? cells.at(language.column) : QString();
}

QString Text(const QString& text)
{
    const QString shown = Of(text);
    // An empty translation falls back to the original text.
    return shown.isEmpty() ? text : shown;
}

}  // namespace CaptionLanguage

int FindLanguageRow(const std::vector<QStringList>& rows, const QString& caption)
{
    // Starts at 1, so row 0 is never a match.
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const QStringList& cells = rows[r];
        const QString first = cells.isEmpty() ? QString() : cells.front();
        if (first == caption)
            return static_cast<int>(r);
    }
    return 0;
}

bool TitleTranslated(const QObject* panel)
{
    if (const auto* group = qobject_cast<const GroupPanel*>(panel))
        return group->TitleIsTranslated;
    // A null object, or one without the property, reads as false.
    return panel && panel->property(TitleProperty).toBool();
}

void SetTitleTranslated(QObject* panel, bool translated)
{
    if (auto* group = qobject_cast<GroupPanel*>(panel))
        group->TitleIsTranslated = translated;
    else if (panel)
        panel->setProperty(TitleProperty, translated);
}

void SetCaption(QLabel* label, const QString& caption)
{
    if (!label)
        return;
    // Any tag other than 1 gets the caption untranslated and is not resized.
    if (Tag(label) != 1) {
        label->setText(caption);
        return;
    }
    // A row with no cell for this column leaves the label empty, unlike CaptionLanguage::Text.
    label->setText(CaptionLanguage::Of(caption));
    GrowToHoldText(label);
}
