#pragma once

#include <string>
#include <string_view>

// The names of controls that a holder makes later (see DeferredControls):
// Latin-1 names, each ended by a zero byte, in one buffer.
class ControlNames {
public:
    void Add(std::string_view name)
    {
        text_.append(name);
        text_.push_back('\0');
    }
    // Appends the bytes of a name piece by piece; End() closes it.
    std::string& Open() { return text_; }
    void End() { text_.push_back('\0'); }

    std::string Take() { return std::move(text_); }

private:
    std::string text_;
};
