#include "platform/Shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QProcess>
#include <QUrl>

namespace {
Shell* installed = nullptr;
}

Shell& Shell::Current()
{
    static QtShell qt;
    return installed ? *installed : qt;
}

void Shell::Install(Shell* s)
{
    installed = s;
}

bool DesktopHasApplicationFor(const QString& mimeType, const QStringList& dataFolders,
                              const QStringList& configFolders)
{
    QStringList lists;
    for (const QString& folder : dataFolders)
        lists << QDir(folder).filePath(QStringLiteral("applications/mimeinfo.cache"))
              << QDir(folder).filePath(QStringLiteral("applications/mimeapps.list"));
    for (const QString& folder : configFolders)
        lists << QDir(folder).filePath(QStringLiteral("mimeapps.list"));
    const QString key = mimeType + QLatin1Char('=');
    for (const QString& list : lists) {
        QFile file(list);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QString section;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            if (line.startsWith(QLatin1Char('[')))
                section = line;
            else if (section != QLatin1String("[Removed Associations]") && line.startsWith(key) &&
                     !line.mid(key.size()).remove(QLatin1Char(';')).trimmed().isEmpty())
                return true;
        }
    }
    return false;
}

bool QtShell::OpenDocument(const QString& path)
{
    const QString mimeType = QMimeDatabase().mimeTypeForFile(path).name();
    if (!DesktopHasApplicationFor(mimeType, QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation),
                                  QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation)))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool QtShell::StartProgram(const QString& path, const QStringList& arguments)
{
    return QProcess::startDetached(path, arguments);
}

bool RecordingShell::OpenDocument(const QString& path)
{
    Calls.push_back({Call::Open, path, {}});
    return Result;
}

bool RecordingShell::StartProgram(const QString& path, const QStringList& arguments)
{
    Calls.push_back({Call::Start, path, arguments});
    return Result;
}
