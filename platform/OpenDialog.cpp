/*
 * Shows a file-open dialog through Dialogs::Current, turning the "shown|patterns" filter into the
 * ";;"-separated form the dialog takes.
 */
#include "platform/OpenDialog.h"

#include "platform/Dialogs.h"

#include <QStringList>

OpenDialog::OpenDialog(const QString& filter, QObject* parent) : QObject(parent), Filter(filter) {}

bool OpenDialog::Execute()
{
    const QString chosen = Dialogs::Current().OpenFile(Title, FileDialogFilter(Filter), InitialDir);
    // A cancel leaves FileName as it was.
    if (chosen.isEmpty())
        return false;
    FileName = chosen;
    return true;
}

QString FileDialogFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // Takes the parts in pairs: a name, then its ';'-separated patterns, joined by spaces.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns)
            p = p.trimmed();
        entries << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(QLatin1Char(' ')));
    }
    // A trailing unpaired part, for example "Other" in "A|*.a|Other", is kept as it stands: "A
    // (*.a);;Other".
    if (parts.size() % 2 == 1 && !parts.back().isEmpty())
        entries << parts.back();
    return entries.join(QStringLiteral(";;"));
}
