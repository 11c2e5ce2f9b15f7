#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// Opening documents and starting programs through the desktop. The program
// uses Shell::Current(); tests install a RecordingShell.
class Shell {
public:
    virtual ~Shell() = default;
    // Opens a local file with the desktop's application for it; false on failure.
    virtual bool OpenDocument(const QString& path) = 0;
    // Starts a program by its path, detached; false when it cannot be started.
    virtual bool StartProgram(const QString& path, const QStringList& arguments) = 0;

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
    bool StartProgram(const QString& path, const QStringList& arguments) override;
};

// Records every request and answers with `Result`.
class RecordingShell : public Shell {
public:
    struct Call {
        enum Kind { Open, Start } kind;
        QString path;
        QStringList arguments;
    };
    bool OpenDocument(const QString& path) override;
    bool StartProgram(const QString& path, const QStringList& arguments) override;

    std::vector<Call> Calls;
    bool Result = true;
};

// Installs a RecordingShell for the life of the object.
class ScopedRecordingShell : public RecordingShell {
public:
    ScopedRecordingShell() { Shell::Install(this); }
    ~ScopedRecordingShell() override { Shell::Install(nullptr); }
};
