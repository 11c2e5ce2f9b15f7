#pragma once

#include <utility>

// Choices that change the line, the inverter or the page, made while the
// polling loop runs: they wait until the exchange under way is over; the loop
// then ends its cycle without another request and takes them. -1 when none
// waits.
class LoopChoices {
public:
    void ChooseMode(int index) { mode_ = index; }
    void ChooseTreeInverter(int index) { tree_ = index; }
    void HandOverTo(int page) { page_ = page; }

    [[nodiscard]] bool Waiting() const { return mode_ >= 0 || tree_ >= 0 || page_ >= 0; }

    int TakeMode() { return std::exchange(mode_, -1); }
    int TakeTreeInverter() { return std::exchange(tree_, -1); }
    int TakeHandOverPage() { return std::exchange(page_, -1); }

    // A page that took the line over stays: what was chosen for the pages meanwhile is not taken.
    void DropPageChoices()
    {
        mode_ = -1;
        tree_ = -1;
    }
    // A new loop starts with nothing waiting.
    void Clear()
    {
        DropPageChoices();
        page_ = -1;
    }

private:
    int mode_ = -1;
    int tree_ = -1;
    int page_ = -1;
};
