#pragma once

class Binder;
class TForm_Main;
class Wiring;

namespace service {

// The four user poll groups: their readers, the Enter handlers of the value
// edits and the "Clean All" buttons.
void RegisterPolls(Wiring& wiring, Binder& bind, TForm_Main& form);

}  // namespace service
