/*
 * Builds a new compound file of 512-byte sectors in which one stream is replaced and every other
 * reachable stream is copied out and laid down again. It first marks the entries the root's tree
 * reaches. Then Layout places the big streams, the mini stream, the mini FAT and the directory one
 * after another. The FAT and DIFAT are sized last by repeating until they cover themselves, and
 * the header in front points at all of them.
 */
#include "platform/XlsContainer.h"

#include <QtEndian>

namespace xls {

namespace {
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFree = 0xFFFFFFFF;
constexpr quint32 kFatSector = 0xFFFFFFFD;
constexpr quint32 kDifatSector = 0xFFFFFFFC;
constexpr int kSector = 512;
constexpr int kPerSector = kSector / 4;
constexpr int kMiniSector = 64;
constexpr int kCutoff = 4096;
constexpr int kEntrySize = 128;
constexpr int kHeaderFat = 109;  // FAT sector numbers the header holds

void put16(QByteArray& b, qsizetype at, quint16 v) { qToLittleEndian<quint16>(v, b.data() + at); }
void put32(QByteArray& b, qsizetype at, quint32 v) { qToLittleEndian<quint32>(v, b.data() + at); }

[[noreturn]] void damaged(const char* what) { throw Damaged(what); }

QByteArray unusedEntry() {
  QByteArray e(kEntrySize, '\0');
  for (const int at : {0x44, 0x48, 0x4C}) put32(e, at, kFree);
  return e;
}

// Sectors in file order after the header, each with its successor in the FAT.
struct Layout {
  std::vector<quint32> fat;
  QByteArray body;
  // Appends whole, chained sectors and returns the first sector's number. For example, 1000 bytes
  // take sectors first and first+1, padded with 24 zeros. Empty input places nothing and returns
  // end of chain.
  quint32 place(const QByteArray& bytes) {
    if (bytes.isEmpty()) return kEndOfChain;
    const auto first = quint32(fat.size());
    const auto n = quint32((bytes.size() + kSector - 1) / kSector);
    for (quint32 k = 0; k < n; ++k) fat.push_back(k + 1 < n ? first + k + 1 : kEndOfChain);
    body += bytes;
    body.append(qsizetype(n) * kSector - bytes.size(), '\0');
    return first;
  }
};
}  // namespace

QByteArray Container::withStream(int id, const QByteArray& replacement) const {
  if (id <= 0 || size_t(id) >= entries_.size() || entries_[size_t(id)].type != 2) damaged("stream entry");
  // The entries the root reaches; any other is written as unused.
  std::vector<bool> used(entries_.size());
  // The root follows only its child. Other entries add their siblings, and storages also add their
  // child.
  std::vector<quint32> todo{0};
  while (!todo.empty()) {
    const quint32 at = todo.back();
    todo.pop_back();
    if (at == kFree) continue;
    if (at >= entries_.size() || used[at]) damaged("directory tree");
    used[at] = true;
    const Entry& e = entries_[at];
    if (at != 0 && e.type != 1 && e.type != 2) damaged("directory entry");
    if (at != 0) {
      todo.push_back(e.left);
      todo.push_back(e.right);
    }
    if (e.type != 2) todo.push_back(e.child);
  }
  // The replaced stream must be reached, or it would be written as unused.
  if (!used[size_t(id)]) damaged("stream entry");

  // Small streams go to the mini stream, the others to sectors of their own.
  Layout out;
  QByteArray miniStream;
  std::vector<quint32> miniFat;
  std::vector<quint32> start(entries_.size(), kEndOfChain);
  std::vector<quint32> size(entries_.size(), 0);
  for (size_t i = 1; i < entries_.size(); ++i) {
    if (!used[i] || entries_[i].type != 2) continue;
    const QByteArray bytes = int(i) == id ? replacement : data(entries_[i]);
    // Sizes are written as 32 bits because the output is always version 3.
    if (quint64(bytes.size()) > 0xFFFFFFFFu) damaged("stream size");
    size[i] = quint32(bytes.size());
    // This matches the reader's test against the cutoff, so a stream of exactly 4096 bytes gets
    // sectors of its own.
    if (bytes.size() >= kCutoff) {
      start[i] = out.place(bytes);
    } else if (!bytes.isEmpty()) {
      // Mini sectors are numbered by their place in the mini stream.
      start[i] = quint32(miniFat.size());
      const auto n = quint32((bytes.size() + kMiniSector - 1) / kMiniSector);
      for (quint32 k = 0; k < n; ++k) miniFat.push_back(k + 1 < n ? start[i] + k + 1 : kEndOfChain);
      miniStream += bytes;
      miniStream.append(qsizetype(n) * kMiniSector - bytes.size(), '\0');
    }
  }
  start[0] = out.place(miniStream);
  size[0] = quint32(miniStream.size());
  // Padding of 0xFF bytes reads as free entries. With no small streams the mini FAT is empty, so
  // it is placed as end of chain with a count of zero.
  QByteArray miniFatBytes(qsizetype((miniFat.size() + kPerSector - 1) / kPerSector) * kSector, '\xFF');
  for (size_t i = 0; i < miniFat.size(); ++i) put32(miniFatBytes, qsizetype(4 * i), miniFat[i]);
  const quint32 miniFatStart = out.place(miniFatBytes);

  // Every entry keeps its place, name, tree links, class and times; streams get their new sectors.
  QByteArray dir;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (!used[i]) {
      dir += unusedEntry();
      continue;
    }
    // Names, links, class and times survive because the old 128 bytes are copied whole.
    QByteArray e = file_.mid(entries_[i].at, kEntrySize);
    if (e.size() != kEntrySize) damaged("directory entry");
    // Streams and the root get their new start and size. The high half of the size at 0x7C is
    // cleared.
    if (entries_[i].type != 1) {
      put32(e, 0x74, start[i]);
      put32(e, 0x78, size[i]);
      put32(e, 0x7C, 0);
    }
    dir += e;
  }
  while (dir.size() % kSector) dir += unusedEntry();
  const quint32 dirStart = out.place(dir);

  // The FAT covers itself and the DIFAT sectors that list it beyond the header's 109.
  const auto dataSectors = quint32(out.fat.size());
  // Adding FAT and DIFAT sectors adds sectors the FAT must cover, so the counts are repeated until
  // they stop changing. With 300 data sectors, 301 sectors need 3 FAT sectors, and 303 still need
  // 3.
  quint32 fatSectors = 1, difatSectors = 0;
  for (;;) {
    const quint32 all = dataSectors + fatSectors + difatSectors;
    const quint32 needFat = (all + kPerSector - 1) / kPerSector;
    const quint32 needDifat = needFat > kHeaderFat ? (needFat - kHeaderFat + kPerSector - 2) / (kPerSector - 1) : 0;
    if (needFat == fatSectors && needDifat == difatSectors) break;
    fatSectors = needFat;
    difatSectors = needDifat;
  }
  // The FAT sectors follow the data, then the DIFAT sectors follow them, in the same order as the
  // output bytes.
  for (quint32 k = 0; k < fatSectors; ++k) out.fat.push_back(kFatSector);
  for (quint32 k = 0; k < difatSectors; ++k) out.fat.push_back(kDifatSector);
  out.fat.resize(size_t(fatSectors) * kPerSector, kFree);
  QByteArray fatBytes(qsizetype(fatSectors) * kSector, '\0');
  for (size_t i = 0; i < out.fat.size(); ++i) put32(fatBytes, qsizetype(4 * i), out.fat[i]);
  QByteArray difat(qsizetype(difatSectors) * kSector, '\xFF');
  // FAT sector k beyond the header's 109 goes to DIFAT sector (k-109)/127, slot (k-109)%127.
  for (quint32 k = kHeaderFat; k < fatSectors; ++k) {
    const quint32 j = k - kHeaderFat;
    put32(difat, qsizetype((j / (kPerSector - 1)) * kSector + (j % (kPerSector - 1)) * 4), dataSectors + k);
  }
  // The last slot of each DIFAT sector chains to the next one.
  for (quint32 s = 0; s < difatSectors; ++s)
    put32(difat, qsizetype(s * kSector + (kPerSector - 1) * 4),
          s + 1 < difatSectors ? dataSectors + fatSectors + s + 1 : kEndOfChain);

  QByteArray h(kSector, '\0');
  h.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
  put16(h, 0x18, 0x3E);
  put16(h, 0x1A, 3);
  put16(h, 0x1C, 0xFFFE);
  // These shifts give 512-byte sectors and 64-byte mini sectors, the values the reader accepts.
  put16(h, 0x1E, 9);
  put16(h, 0x20, 6);
  put32(h, 0x2C, fatSectors);
  put32(h, 0x30, dirStart);
  put32(h, 0x38, kCutoff);
  put32(h, 0x3C, miniFatStart);
  put32(h, 0x40, quint32(miniFatBytes.size() / kSector));
  put32(h, 0x44, difatSectors ? dataSectors + fatSectors : kEndOfChain);
  put32(h, 0x48, difatSectors);
  for (int i = 0; i < kHeaderFat; ++i) put32(h, 0x4C + 4 * i, quint32(i) < fatSectors ? dataSectors + quint32(i) : kFree);
  // The order of these parts matches the sector numbers assigned above.
  return h + out.body + fatBytes + difat;
}

}  // namespace xls
