#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <map>
#include <vector>

// Opening documents and starting programs through the desktop. The program
// uses Shell::Current(); tests install a RecordingShell.
class Shell {
public:
    virtual ~Shell() = default;
    // Opens a local file with the desktop's application for it; false on failure.
    virtual bool OpenDocument(const QString& path) = 0;
    // Starts a program by its path, detached; false when it cannot be started.
    // *pid (when given): the started program's process ID, 0 when not known.
    virtual bool StartProgram(const QString& path, const QStringList& arguments, qint64* pid = nullptr) = 0;
    // Asks a program that StartProgram started (by the ID it gave) to end;
    // false when it has ended already or the ID no longer names it.
    virtual bool EndProgram(qint64 pid) = 0;

    static Shell& Current();
    // Installs s (not owned); nullptr goes back to the desktop.
    static void Install(Shell* s);
};

// True when the desktop names an application for files of `mimeType` (in the
// "applications/mimeinfo.cache" or "applications/mimeapps.list" of a data
// folder, or the "mimeapps.list" of a configuration folder).
bool DesktopHasApplicationFor(const QString& mimeType, const QStringList& dataFolders,
                              const QStringList& configFolders);

class QtShell : public Shell {
public:
    // False, opening nothing, when the desktop has no application for the file's kind.
    bool OpenDocument(const QString& path) override;
    bool StartProgram(const QString& path, const QStringList& arguments, qint64* pid = nullptr) override;
    // Only a process that still runs the very command line started for that
    // ID is asked to end (SIGTERM): an ID the system gave to another process
    // since is left alone.
    bool EndProgram(qint64 pid) override;

private:
    // The command line of each program started, by its process ID.
    std::map<qint64, QStringList> started_;
};

// Records every request and answers with `Result`.
class RecordingShell : public Shell {
public:
    struct Call {
        enum Kind { Open, Start, End } kind;
        QString path;
        QStringList arguments;
        qint64 pid = 0;
    };
    bool OpenDocument(const QString& path) override;
    // Starts nothing: the process ID is 0.
    bool StartProgram(const QString& path, const QStringList& arguments, qint64* pid = nullptr) override;
    bool EndProgram(qint64 pid) override;

    std::vector<Call> Calls;
    bool Result = true;
};

// Installs a RecordingShell for the life of the object.
class ScopedRecordingShell : public RecordingShell {
public:
    ScopedRecordingShell() { Shell::Install(this); }
    ~ScopedRecordingShell() override { Shell::Install(nullptr); }
};
