#pragma once
#include <QString>
#include <cstddef>
#include <cstdint>

// Puts the input into one of the energy window's data files and lets the window read its files again
// as at creation. The main window (and with it the energy window) is made once per process.
void fuzzEnergyFile(const QString& fileName, const uint8_t* data, size_t size);
