#pragma once

#include <QObject>
#include <QString>

// A file-open dialog as the window holds it: a filter of "shown|patterns"
// pairs, and the file chosen last.
class OpenDialog : public QObject {
    Q_OBJECT
public:
    OpenDialog(const QString& filter, QObject* parent = nullptr);

    QString Filter;
    QString Title;
    QString FileName;
    // The folder the dialog starts in (empty: the platform's choice).
    QString InitialDir;

    // Asks through the dialogs of the program; false when cancelled.
    bool Execute();
};

// "Hex|*.hex;*.bin|All|*.*" as a file dialog filter: "Hex (*.hex *.bin);;All (*.*)".
QString FileDialogFilter(const QString& filter);
