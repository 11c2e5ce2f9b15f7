#pragma once

#include <memory>
#include <vector>

class Module;
class TForm_Main;

// The subsystems of the program, in the order they are wired.
std::vector<std::unique_ptr<Module>> ProgramModules();

// Wires every module of the program into the window, as the program starts it;
// the modules returned must outlive the window's use of its wiring.
std::vector<std::unique_ptr<Module>> WireProgram(TForm_Main& form);

// Ends what WireProgram began: the modules first, since what they hold (the
// line among it) refers to the window's link, then the window.
void EndProgram(std::vector<std::unique_ptr<Module>>& modules, std::unique_ptr<TForm_Main>& window);
