#pragma once

#include <QImage>
#include <QLine>
#include <QString>
#include <array>
#include <vector>

class Binder;
class TForm_Main;
class Wiring;

namespace service {

// The wiring picture chosen by the model word.
inline constexpr int WiringPresetA = 0x1000;  // two inputs of nine strings
inline constexpr int WiringPresetB = 0x4000;  // eighteen strings in columns of three

inline constexpr int StringImages = 64;
inline constexpr int WiringInputs = 16;

// Where one control goes and whether it is shown; text empty: keeps its caption.
struct Placement {
    bool shown = false;
    int left = -1;  // -1: stays where it is
    int top = -1;
    QString text;
};

// The whole wiring picture for one model word and the string counts of the
// inputs: string images (string n), display labels (string n), input labels
// (DC1 to DC16), column headers, and the widths of the two groups (0: unchanged).
struct WiringLayout {
    std::array<Placement, StringImages> images;
    std::array<Placement, StringImages> display;
    std::array<Placement, WiringInputs> inputs;
    std::array<QString, 6> headers;
    int wiringWidth = 0;
    int displayWidth = 0;
};

WiringLayout LayoutWiring(int modelWord, const std::array<int, WiringInputs>& stringCounts);

// The lines of the MPP connection picture: one stub per input and a joint to
// the next input on the same tracker. Empty when the counts do not make a
// picture (no tracker, more trackers than inputs).
std::vector<QLine> ConnectionLines(int dcInputs, int mppCount);

// The divisors of n in ascending order (none for n below 1).
std::vector<int> Divisors(int n);

// The 60 x 20 pictures of a string switched on and off.
QImage StringSwitchPicture(bool on);

// The wiring, display, MPP tracker and IV-curve groups: readers, drawings and editors.
void RegisterPvWiring(Wiring& wiring, Binder& bind, TForm_Main& form);

}  // namespace service
