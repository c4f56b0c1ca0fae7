#pragma once
// Record types of the .xls (BIFF8) workbook stream that the reader and the room-sheet writer handle.
#include <QtGlobal>

namespace xls::record {

enum : quint16 {
  kFormula = 0x0006,
  kEof = 0x000A,
  kFilePass = 0x002F,
  kContinue = 0x003C,
  kBoundSheet = 0x0085,
  kMulRk = 0x00BD,
  kMulBlank = 0x00BE,
  kRString = 0x00D6,
  kDbCell = 0x00D7,
  kSst = 0x00FC,
  kLabelSst = 0x00FD,
  kDimensions = 0x0200,
  kBlank = 0x0201,
  kNumber = 0x0203,
  kLabel = 0x0204,
  kBoolErr = 0x0205,
  kString = 0x0207,
  kRow = 0x0208,
  kIndex = 0x020B,
  kArray = 0x0221,
  kTable = 0x0236,
  kWindow2 = 0x023E,
  kRk = 0x027E,
  kShrFmla = 0x04BC,
  kBof = 0x0809,
};

}  // namespace xls::record
