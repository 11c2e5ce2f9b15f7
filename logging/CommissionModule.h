#pragma once

#include <memory>

class Module;

// Commissioning and spreadsheets: the Auto ID page with its spreadsheet import
// of IDs, the export of every found inverter's history to a workbook, the
// IV-curve run and the power meter's history files.
std::unique_ptr<Module> MakeCommissionModule();
