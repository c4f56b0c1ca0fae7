/*
 * Parses an OLE2 compound file held in memory. The constructor checks the header, builds the FAT
 * from the header's slots and the DIFAT chain, reads the directory chain into entries, then loads
 * the mini FAT and the root's mini stream. stream() finds an entry by walking the root's sibling
 * tree, and data() picks the big or mini table by size, with chain() copying sector by sector.
 * Each sector number and length is bounds-checked, and a failure throws Damaged naming the part.
 * file_ is a reference, so the caller's bytes must outlive the Container.
 */
#include "platform/XlsContainer.h"

#include <QtEndian>
#include <cstring>
#include <algorithm>

namespace xls {

namespace {
// Marks the end of a sector chain; kFree marks an unused slot, and in the directory a missing
// sibling or child.
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFree = 0xFFFFFFFF;
constexpr int kMiniSector = 64;
constexpr int kEntrySize = 128;
const char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

quint16 u16(const uchar* p) { return qFromLittleEndian<quint16>(p); }
quint32 u32(const uchar* p) { return qFromLittleEndian<quint32>(p); }
quint64 u64(const uchar* p) { return qFromLittleEndian<quint64>(p); }

[[noreturn]] void damaged(const char* what) { throw Damaged(what); }
}  // namespace

bool Container::hasSignature(const QByteArray& file) { return file.startsWith(QByteArray(kSignature, 8)); }

Container::Container(const QByteArray& file) : file_(file) {
  // The header fields read below all lie within the first 512 bytes.
  if (file.size() < 512 || !hasSignature(file)) damaged("header");
  const auto* h = reinterpret_cast<const uchar*>(file.constData());
  if (u16(h + 0x1C) != 0xFFFE) damaged("byte order");
  // The sector size is stored as a power of two: 9 gives 512-byte sectors and 12 gives 4096. The
  // mini shift must be 6, matching kMiniSector.
  const quint16 shift = u16(h + 0x1E);
  if (shift != 9 && shift != 12) damaged("sector size");
  if (u16(h + 0x20) != 6) damaged("mini sector size");
  sectorSize_ = 1 << shift;
  v3_ = shift == 9;
  // With 4096-byte sectors the header takes a whole sector, so the file must be at least that
  // long.
  if (file.size() < sectorSize_) damaged("header");
  // Sectors are numbered from the one after the header, and a trailing partial sector is not
  // counted. For example, a 5120-byte file with 512-byte sectors has (5120-512)/512 = 9 sectors,
  // numbered 0 to 8.
  sectorCount_ = quint32((file.size() - sectorSize_) / sectorSize_);
  miniCutoff_ = u32(h + 0x38);

  // The FAT must be read first, because the directory chain and the mini FAT are followed through
  // fat_.
  readFat(h, u32(h + 0x2C), u32(h + 0x44));
  readDirectory(u32(h + 0x30));

  // The mini FAT and the mini stream (held by the root entry) serve the streams under the cutoff.
  const quint32 miniFatStart = u32(h + 0x3C), miniFatSectors = u32(h + 0x40);
  // Either end of chain or free means there is no mini FAT.
  if (miniFatStart != kEndOfChain && miniFatStart != kFree && miniFatSectors > 0) {
    // Capping the count at the file's sectors keeps the allocation within what the file can hold.
    if (miniFatSectors > sectorCount_) damaged("mini FAT size");
    const QByteArray bytes = chain(fat_, miniFatStart, quint64(miniFatSectors) * quint64(sectorSize_), false);
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    miniFat_.resize(size_t(bytes.size() / 4));
    for (size_t i = 0; i < miniFat_.size(); ++i) miniFat_[i] = u32(p + 4 * i);
  }
  const Entry& root = entries_.front();
  if (root.type != 5) damaged("root entry");
  // The mini stream is always read through the big FAT. front() exists because readDirectory
  // throws on an empty chain.
  if (root.size > 0) miniStream_ = chain(fat_, root.start, root.size, false);
}

void Container::readFat(const uchar* h, quint32 fatSectors, quint32 difatStart) {
  if (fatSectors == 0 || fatSectors > sectorCount_) damaged("FAT size");
  std::vector<quint32> ids;
  ids.reserve(fatSectors);
  for (int i = 0; i < 109 && ids.size() < fatSectors; ++i) ids.push_back(u32(h + 0x4C + 4 * i));
  // Further FAT sector numbers come from the DIFAT chain, its last entry in each sector pointing on.
  const int perSector = sectorSize_ / 4 - 1;
  quint32 next = difatStart;
  // Each DIFAT sector gives sectorSize_/4 - 1 numbers, which is 127 for 512-byte sectors. The
  // steps cap makes a looping chain throw.
  for (quint32 steps = 0; ids.size() < fatSectors; ++steps) {
    if (next >= sectorCount_ || steps >= sectorCount_) damaged("DIFAT chain");
    // Sector n starts at (n + 1) * sectorSize_ because the header fills the first sector-sized
    // slot.
    const auto* p = reinterpret_cast<const uchar*>(file_.constData()) + qint64(next + 1) * sectorSize_;
    for (int i = 0; i < perSector && ids.size() < fatSectors; ++i) ids.push_back(u32(p + 4 * i));
    next = u32(p + 4 * perSector);
  }
  fat_.resize(size_t(fatSectors) * size_t(sectorSize_ / 4));
  size_t k = 0;
  for (const quint32 id : ids) {
    if (id >= sectorCount_) damaged("FAT sector");
    const auto* p = reinterpret_cast<const uchar*>(file_.constData()) + qint64(id + 1) * sectorSize_;
    for (int i = 0; i < sectorSize_ / 4; ++i) fat_[k++] = u32(p + 4 * i);
  }
}

void Container::readDirectory(quint32 start) {
  // The directory's length is its chain's: as many sectors as the chain has before its end.
  std::vector<quint32> sectors;
  for (quint32 id = start; id != kEndOfChain;) {
    // No chain can hold more distinct sectors than the file, so the length cap stops a loop.
    if (id >= fat_.size() || id >= sectorCount_ || sectors.size() >= sectorCount_) damaged("directory chain");
    sectors.push_back(id);
    id = fat_[id];
  }
  if (sectors.empty()) damaged("directory");
  const int perSector = sectorSize_ / kEntrySize;
  entries_.reserve(sectors.size() * size_t(perSector));
  for (const quint32 id : sectors) {
    const auto* s = reinterpret_cast<const uchar*>(file_.constData()) + qint64(id + 1) * sectorSize_;
    for (int i = 0; i < perSector; ++i) {
      const uchar* e = s + i * kEntrySize;
      Entry entry;
      entry.type = e[0x42];
      // The stored length counts bytes including the terminating zero. A length of 18 gives 9
      // UTF-16 units, so the loop takes 8 characters.
      const int nameBytes = std::min<int>(u16(e + 0x40), 64);
      for (int c = 0; c + 1 < nameBytes / 2; ++c) entry.name += QChar(u16(e + 2 * c));
      entry.left = u32(e + 0x44);
      entry.right = u32(e + 0x48);
      entry.child = u32(e + 0x4C);
      entry.start = u32(e + 0x74);
      // Version 3 keeps only the low 32 bits of the size.
      entry.size = v3_ ? u32(e + 0x78) : u64(e + 0x78);
      entry.at = qint64(id + 1) * sectorSize_ + i * kEntrySize;
      entries_.push_back(std::move(entry));
    }
  }
}

QByteArray Container::chain(const std::vector<quint32>& table, quint32 start, quint64 size, bool mini) const {
  const QByteArray& source = mini ? miniStream_ : file_;
  // The requested size must fit within the whole source, which also caps the allocation.
  if (size > quint64(source.size())) damaged("stream size");
  const qint64 unit = mini ? kMiniSector : sectorSize_;
  const qint64 base = mini ? 0 : sectorSize_;  // the big sectors start after the header
  QByteArray out;
  out.resize(qsizetype(size));
  // Each step copies a whole sector, so a looping chain ends when the size is reached.
  qint64 done = 0;
  // The loop stops on the byte count, not on an end mark. An early end mark exceeds the table size
  // and throws.
  for (quint32 id = start; done < qint64(size); id = table[id]) {
    if (id >= table.size()) damaged("sector chain");
    const qint64 at = base + qint64(id) * unit;
    // Only the last step is partial: 1000 bytes in 512-byte sectors copy 512, then 488.
    const qint64 take = std::min<qint64>(unit, qint64(size) - done);
    if (at + take > source.size()) damaged("sector beyond the end");
    std::memcpy(out.data() + done, source.constData() + at, size_t(take));
    done += take;
  }
  return out;
}

QByteArray Container::data(const Entry& e) const {
  const bool mini = e.size < miniCutoff_;
  return chain(mini ? miniFat_ : fat_, e.start, e.size, mini);
}

int Container::streamEntry(const char* name) const {
  // The root's children form a tree through their left and right siblings; a file may make it loop.
  std::vector<bool> seen(entries_.size());
  std::vector<quint32> todo{entries_.front().child};
  const QString wanted = QString::fromLatin1(name);
  while (!todo.empty()) {
    const quint32 id = todo.back();
    todo.pop_back();
    if (id == kFree) continue;
    if (id >= entries_.size() || seen[id]) damaged("directory tree");
    seen[id] = true;
    const Entry& e = entries_[id];
    // Only streams match. A storage with the wanted name is skipped, and its children are never
    // searched.
    if (e.type == 2 && e.name.compare(wanted, Qt::CaseInsensitive) == 0) return int(id);
    todo.push_back(e.left);
    todo.push_back(e.right);
  }
  return -1;
}

bool Container::stream(const char* name, QByteArray& out) const {
  const int id = streamEntry(name);
  if (id < 0) return false;
  out = data(entries_[size_t(id)]);
  return true;
}

}  // namespace xls
