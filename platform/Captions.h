#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class QGroupBox;
class QLabel;
class QObject;

// The language of the window's captions: the rows of the language table and
// the column of the language chosen. The window sets it when it applies its
// language at start; until then every caption stays as the window defines it.
// Qt's own texts (the standard buttons of boxes and dialogs) follow the same
// language where Qt ships a translation for it (see UseStandardTexts).
namespace CaptionLanguage {
void Use(std::vector<QStringList> rows, int column);
void Reset();
// The caption in the chosen language when the table has a row for it (its
// cell in the chosen column, empty when the row has none); else as given.
QString Of(const QString& caption);
// A message's text in the chosen language: its cell when the table has a row
// with a cell for it; else as given (a message never shows empty).
QString Text(const QString& text);
}  // namespace CaptionLanguage

// Qt's translation of its own texts for column `column` of the language table
// (1 German, 2 French), read from `folder` (the Qt installation's translations
// when empty); any other column, or a file that is missing or unreadable,
// leaves them in English. True when a translation is in use.
bool UseStandardTexts(int column, const QString& folder = QString());

// The first row from 1 on whose cell 0 is `caption`; 0 when none is.
int FindLanguageRow(const std::vector<QStringList>& rows, const QString& caption);

// Whether a group panel's title takes the language table, as a caption label
// with Tag 1 does (the panel's own Tag is its height).
bool TitleTranslated(const QObject* panel);
void SetTitleTranslated(QObject* panel, bool translated);

// A caption the program sets while it runs (a label variant chosen by the
// mode, a reader or the design-mode menu): a label the language table
// translates (Tag 1) shows it in the chosen language. Null-safe.
void SetCaption(QLabel* label, const QString& caption);
