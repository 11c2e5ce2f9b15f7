#include "platform/Shell.h"

#include <QDesktopServices>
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

bool QtShell::OpenDocument(const QString& path)
{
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
