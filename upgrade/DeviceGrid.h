#pragma once

class QTableWidget;
class UpgradeTool;

// Draws the device grid: fixed cells in row 0 and column 0, a tick in the
// tick column of every selected inverter, and the SW cell of a selected
// inverter coloured by its state ("0.00" red, "Done" green, else yellow).
void InstallDeviceGridDrawing(QTableWidget* grid, const UpgradeTool& tool);

// Widens each column of the device grid to its texts in the grid's font,
// never below its designed width (`widths`, one per column).
void FitDeviceGridColumns(QTableWidget& grid, const int* widths);
