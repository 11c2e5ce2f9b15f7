#pragma once

#include <memory>

class Module;

// The files the service work leaves behind: the data log of every polling
// cycle, the temperature-difference log, the on-site repair report, and the
// grid settings saved to and applied from CSV files.
std::unique_ptr<Module> MakeLoggingModule();
