/*
 * Opens documents and starts or ends programs through the desktop behind the Shell interface.
 * Current returns an installed Shell when there is one, else one QtShell. QtShell remembers each
 * program it starts by process ID and command line, and ends only a process whose /proc command
 * line still matches. RecordingShell starts nothing and keeps each request in Calls.
 */
#include "platform/Shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QProcess>
#include <QUrl>

#include <csignal>
#include <sys/types.h>

namespace {
Shell* installed = nullptr;
}

Shell& Shell::Current()
{
    // Made on first use and kept for the program's life; Install only points past it.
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
    // Lines look like "type=app;app;" under a "[section]" header.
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
    // Checked first, so a file of a kind no application handles returns false instead of reaching
    // openUrl.
    if (!DesktopHasApplicationFor(mimeType, QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation),
                                  QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation)))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool QtShell::StartProgram(const QString& path, const QStringList& arguments, qint64* pid)
{
    qint64 started = 0;
    if (pid)
        *pid = 0;
    if (!QProcess::startDetached(path, arguments, QString(), &started))
        return false;
    // A zero ID is not recorded, so EndProgram can never match it.
    if (started > 0) {
        started_[started] = QStringList{path} + arguments;
        if (pid)
            *pid = started;
    }
    return true;
}

namespace {
// The command line the process with this ID runs now; empty when none runs
// (or it is a zombie, which has ended).
QStringList CommandLineOf(qint64 pid)
{
    const QString proc = QStringLiteral("/proc/%1/").arg(pid);
    QFile stat(proc + QStringLiteral("stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray fields = stat.readAll();
    // The state field follows the ")" that ends the command name. The last ")" is used because the
    // name itself may hold one; a 'Z' there is a zombie.
    const qsizetype close = fields.lastIndexOf(')');
    if (close < 0 || close + 2 >= fields.size() || fields[close + 2] == 'Z')
        return {};
    QFile cmdline(proc + QStringLiteral("cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = cmdline.readAll();
    // The arguments are NUL-separated with a NUL after the last, chopped so that no empty argument
    // appears.
    if (bytes.endsWith('\0'))
        bytes.chop(1);
    QStringList line;
    for (const QByteArray& part : bytes.split('\0'))
        line << QString::fromLocal8Bit(part);
    return line;
}
}  // namespace

bool QtShell::EndProgram(qint64 pid)
{
    const auto it = started_.find(pid);
    if (it == started_.end())
        return false;
    const QStringList line = it->second;
    // Dropped before the check, so a second EndProgram for the same ID returns false.
    started_.erase(it);
    // Compared against the path and arguments that StartProgram recorded.
    if (CommandLineOf(pid) != line)
        return false;
    return ::kill(static_cast<pid_t>(pid), SIGTERM) == 0;
}

bool RecordingShell::OpenDocument(const QString& path)
{
    Calls.push_back({Call::Open, path, {}});
    return Result;
}

bool RecordingShell::StartProgram(const QString& path, const QStringList& arguments, qint64* pid)
{
    Calls.push_back({Call::Start, path, arguments});
    if (pid)
        *pid = 0;
    return Result;
}

bool RecordingShell::EndProgram(qint64 pid)
{
    // Always answers false, whatever Result holds.
    Calls.push_back({Call::End, QString(), {}, pid});
    return false;
}
