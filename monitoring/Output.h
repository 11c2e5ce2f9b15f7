#pragma once

#include <array>
#include <memory>

class Binder;
template <class T>
class Later;
class GroupPanel;
class QLabel;
class QWidget;
class Wiring;

// The captions of the three output groups that the display options change.
class OutputCaptions {
public:
    // Bound at their first use (a mode change).
    OutputCaptions(Wiring& wiring, const Binder& bind);

    // Titles of the three output groups: style 0 "Output 1..3", 1 "VAB", "VBC",
    // "VAC"; other styles change nothing. Returns 0.
    int ApplyShowAcTitle(int style) const;
    // Voltage row titles and the engineer-only labels of the output groups:
    // -1 "Voltage", 0 "Voltage(L-N)", 1 "Voltage(L-L)" (engineer labels hidden),
    // 2 "Voltage(L-N)" with them shown; other types change nothing. Returns 0.
    int ApplyShowAcMode(int type) const;

private:
    struct Phase {
        QLabel* title;
        QLabel* voltageTitle;
        std::array<QWidget*, 7> engineerOnly;
    };
    std::shared_ptr<Later<std::array<Phase, 3>>> phases_;
};

// The AC output readers: the whole output block (display modes 0 and 1; follows
// the three-wire coil), one phase's measurement pages (grid side, output side and
// redundant values), the stand-alone pairs and the split-phase output. The mode
// change applies the captions (step 16). Returns the captions for the other
// places that change the display options.
std::shared_ptr<const OutputCaptions> RegisterOutputReaders(Wiring& wiring, Binder& bind);
