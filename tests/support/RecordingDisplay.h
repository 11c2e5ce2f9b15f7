#pragma once

#include "core/LinkDisplay.h"

#include <QStringList>
#include <map>
#include <vector>

// Stands in for the main window: keeps the status panels, the two logs and a
// set of labels that the master's colour walk works on.
class RecordingDisplay : public LinkDisplay {
public:
    struct Label {
        QString text;
        ColourValue colour;
    };

    void SetStatusPanel(int index, const QString& text) override { Panels[index] = text; }
    int MonitorHeight() const override { return Height; }
    void AppendLog(Log log, const QString& line) override
    {
        (log == Log::Event ? EventLog : CommissionLog).push_back(line);
    }
    void RecolourLabels(ColourValue from, ColourValue to, const QString& text) override
    {
        ++RecolourCalls;
        for (Label& l : Labels) {
            if (l.colour == from) {
                l.text = text;
                l.colour = to;
            }
        }
    }

    int Height = 100;
    std::map<int, QString> Panels;
    QStringList EventLog;
    QStringList CommissionLog;
    std::vector<Label> Labels;
    int RecolourCalls = 0;
};
