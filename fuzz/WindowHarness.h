#pragma once
#include <QString>
#include <cstddef>
#include <cstdint>

class MainWindow;

// The main window (and with it the energy window), made once per process in the work folder with the
// sample master as its master workbook, so that a harness reaches what the program does with a file: the
// master tables filled and the energy window's lists built. Ends the process when the master cannot be read.
MainWindow& fuzzMainWindow();

// Puts the input into one of the energy window's data files and lets the window read its files again
// as at creation.
void fuzzEnergyFile(const QString& fileName, const uint8_t* data, size_t size);
