#pragma once

#include "platform/Colours.h"

#include <QString>

// What the Modbus master needs of the main window: the status bar, the height
// of the monitor panel, the two log views, and the walk over every label.
class LinkDisplay {
public:
    enum class Log { Event, Commission };

    virtual ~LinkDisplay() = default;
    virtual void SetStatusPanel(int index, const QString& text) = 0;
    // Height in pixels of the Tx/Rx monitor panel.
    virtual int MonitorHeight() const = 0;
    // Appends with the 5000-line cap of the communication logs.
    virtual void AppendLog(Log log, const QString& line) = 0;
    // Every label whose font colour is exactly `from` gets `text` and colour `to`.
    virtual void RecolourLabels(ColourValue from, ColourValue to, const QString& text) = 0;
    virtual void Pump();
};

// Shows nothing; the master's display until a window connects one.
class NullDisplay : public LinkDisplay {
public:
    void SetStatusPanel(int, const QString&) override {}
    int MonitorHeight() const override { return 0; }
    void AppendLog(Log, const QString&) override {}
    void RecolourLabels(ColourValue, ColourValue, const QString&) override {}
};
