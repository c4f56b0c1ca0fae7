#pragma once
// Small .xls files built byte by byte, for what LibreOffice never writes: damaged containers, hostile
// records, strings split in every way the format allows.
#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace xlsbuild {

constexpr quint32 kEnd = 0xFFFFFFFE;   // end of a sector chain
constexpr quint32 kFree = 0xFFFFFFFF;  // free sector, no directory entry

inline QByteArray le16(int v) {
  char c[2];
  qToLittleEndian<quint16>(quint16(v), c);
  return QByteArray(c, 2);
}
inline QByteArray le32(quint32 v) {
  char c[4];
  qToLittleEndian<quint32>(v, c);
  return QByteArray(c, 4);
}
inline QByteArray leDouble(double v) {
  quint64 bits;
  std::memcpy(&bits, &v, sizeof v);
  char c[8];
  qToLittleEndian<quint64>(bits, c);
  return QByteArray(c, 8);
}
inline void set16(QByteArray& b, int at, int v) { b.replace(at, 2, le16(v)); }
inline void set32(QByteArray& b, int at, quint32 v) { b.replace(at, 4, le32(v)); }

inline QByteArray record(int type, const QByteArray& data) { return le16(type) + le16(int(data.size())) + data; }
inline QByteArray bof(int kind, int version = 0x0600) {
  return record(0x0809, le16(version) + le16(kind) + QByteArray(12, '\0'));
}
inline QByteArray eof() { return record(0x000A, {}); }
inline QByteArray cell(int row, int col) { return le16(row) + le16(col) + le16(15); }  // with a cell format
inline QByteArray utf16(const QString& s) {
  QByteArray out;
  for (const QChar c : s) out += le16(c.unicode());
  return out;
}

// Cell records: a text of its own, a number, ="<a>"&"<b>" with its text result after it, =NOW() with
// its last result.
inline QByteArray label(int row, int col, const QString& text) {
  return record(0x0204, cell(row, col) + le16(int(text.size())) + '\1' + utf16(text));
}
inline QByteArray number(int row, int col, double value) { return record(0x0203, cell(row, col) + leDouble(value)); }
inline QByteArray textFormula(int row, int col, const QByteArray& a, const QByteArray& b) {
  const QByteArray tokens = '\x17' + QByteArray(1, char(a.size())) + '\0' + a + '\x17' + char(b.size()) + '\0' + b + '\x08';
  return record(0x0006, cell(row, col) + QByteArray(6, '\0') + le16(0xFFFF) + le16(0) + le32(0) +
                            le16(int(tokens.size())) + tokens) +
         record(0x0207, le16(int(a.size() + b.size())) + '\0' + a + b);
}
inline QByteArray nowFormula(int row, int col, double last) {
  return record(0x0006, cell(row, col) + leDouble(last) + le16(0x0001) + le32(0) + le16(3) + QByteArray("\x21\x4A\x00", 3));
}

struct Sheet {
  QByteArray name;   // 8-bit
  QByteArray cells;  // the records between the sheet's BOF and EOF
  char visibility = 0;  // 0 visible, 1 hidden, 2 very hidden
  QString wideName = {};  // when set, the name in UTF-16 in place of `name`
};

// A workbook stream: globals (BOF, `globals`, one BOUNDSHEET per sheet, EOF), then each sheet's substream.
// `offsets` replaces the computed substream offsets when given.
inline QByteArray workbook(const std::vector<Sheet>& sheets, const QByteArray& globals = {},
                           const std::vector<quint32>& offsets = {}) {
  QByteArray head = bof(0x0005) + globals;
  qint64 at = head.size() + 4;  // + EOF
  for (const Sheet& s : sheets) at += 4 + 8 + (s.wideName.isEmpty() ? s.name.size() : 2 * s.wideName.size());
  QByteArray bounds, subs;
  for (size_t i = 0; i < sheets.size(); ++i) {
    const Sheet& s = sheets[i];
    const quint32 offset = i < offsets.size() ? offsets[i] : quint32(at + subs.size());
    const QByteArray name = s.wideName.isEmpty() ? char(s.name.size()) + QByteArray(1, '\0') + s.name
                                                 : char(s.wideName.size()) + QByteArray(1, '\1') + utf16(s.wideName);
    bounds += record(0x0085, le32(offset) + s.visibility + '\0' + name);
    subs += bof(0x0010) + s.cells + eof();
  }
  return head + bounds + eof() + subs;
}

// Byte positions inside the compound file below.
constexpr int kFatAt = 512, kDirAt = 1024, kStreamAt = 1536;
inline int entryAt(int i) { return kDirAt + 128 * i; }

// The fixed fields of a compound file's header (version 3, 512-byte sectors, 64-byte mini sectors).
inline QByteArray compoundHeader() {
  QByteArray h(512, '\0');
  h.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
  set16(h, 0x18, 0x3E);
  set16(h, 0x1A, 3);
  set16(h, 0x1C, 0xFFFE);
  set16(h, 0x1E, 9);
  set16(h, 0x20, 6);
  return h;
}

// An OLE2 compound file of 512-byte sectors: sector 0 the FAT, sector 1 the directory (root, the
// stream, a spare storage entry "X"), the stream's sectors from sector 2 on. Without `mini` the mini
// stream cutoff is 0, so the stream lives in ordinary sectors whatever its size; with it, sector 2 is
// the mini FAT and the stream lies in the mini stream (64-byte sectors) held by the root entry.
inline QByteArray compound(const QByteArray& stream, const QString& name = QStringLiteral("Workbook"),
                           bool mini = false) {
  const int miniSectors = int((stream.size() + 63) / 64);
  const QByteArray data = mini ? stream + QByteArray(miniSectors * 64 - stream.size(), '\0') : stream;
  const int first = mini ? 3 : 2;  // first sector of the data
  const int sectors = int((data.size() + 511) / 512);
  QByteArray h = compoundHeader();
  set32(h, 0x2C, 1);  // FAT sectors
  set32(h, 0x30, 1);  // directory start
  set32(h, 0x38, mini ? 4096 : 0);  // mini stream cutoff
  set32(h, 0x3C, mini ? 2 : kEnd);  // mini FAT
  set32(h, 0x40, mini ? 1 : 0);
  set32(h, 0x44, kEnd);
  set32(h, 0x4C, 0);
  for (int i = 1; i < 109; ++i) set32(h, 0x4C + 4 * i, kFree);

  QByteArray fat;
  fat += le32(0xFFFFFFFD) + le32(kEnd);
  if (mini) fat += le32(kEnd);
  for (int i = 0; i < sectors; ++i) fat += le32(i + 1 < sectors ? quint32(first + 1 + i) : kEnd);
  fat += QByteArray(512 - fat.size(), '\xFF');

  const auto entry = [](const QString& n, int type, quint32 child, quint32 start, quint32 size) {
    QByteArray e(128, '\0');
    e.replace(0, 2 * n.size(), utf16(n));
    set16(e, 0x40, n.isEmpty() ? 0 : 2 * int(n.size()) + 2);
    e[0x42] = char(type);
    e[0x43] = 1;
    set32(e, 0x44, kFree);
    set32(e, 0x48, kFree);
    set32(e, 0x4C, child);
    set32(e, 0x74, start);
    set32(e, 0x78, size);
    return e;
  };
  QByteArray dir = entry("Root Entry", 5, 1, mini ? quint32(first) : kEnd, mini ? quint32(data.size()) : 0) +
                   entry(name, 2, kFree, mini ? 0 : quint32(first), quint32(stream.size())) +
                   entry("X", 1, kFree, 0, 0) + entry("", 0, kFree, 0, 0);
  set32(dir, 128 + 0x48, 2);  // the stream's right sibling: the storage "X"

  QByteArray miniFat;
  if (mini) {
    for (int i = 0; i < miniSectors; ++i) miniFat += le32(i + 1 < miniSectors ? quint32(i + 1) : kEnd);
    miniFat += QByteArray(512 - miniFat.size(), '\xFF');
  }
  QByteArray body = data;
  body += QByteArray(sectors * 512 - data.size(), '\0');
  return h + fat + dir + miniFat + body;
}

// A stream (data) or a storage (children) of compoundTree().
struct Node {
  QString name;
  QByteArray data;
  bool storage = false;
  std::vector<Node> children;
};
inline Node streamNode(const QString& name, const QByteArray& data) { return Node{name, data, false, {}}; }
inline Node storageNode(const QString& name, std::vector<Node> children) { return Node{name, {}, true, std::move(children)}; }

// An OLE2 compound file of 512-byte sectors with storages, as a workbook with macros is: the FAT
// first, then the directory, then every stream in sectors of its own (mini stream cutoff 0). Siblings
// are sorted as the format sorts names and linked through their right siblings.
inline QByteArray compoundTree(const std::vector<Node>& top) {
  struct Flat {
    const Node* node;
    quint32 child = kFree, right = kFree;
  };
  std::vector<Flat> flat{{nullptr}};
  const std::function<quint32(const std::vector<Node>&)> add = [&](const std::vector<Node>& nodes) -> quint32 {
    std::vector<const Node*> sorted;
    for (const Node& n : nodes) sorted.push_back(&n);
    std::sort(sorted.begin(), sorted.end(), [](const Node* a, const Node* b) {
      return a->name.size() != b->name.size() ? a->name.size() < b->name.size() : a->name.toUpper() < b->name.toUpper();
    });
    std::vector<quint32> ids;
    for (const Node* n : sorted) {
      ids.push_back(quint32(flat.size()));
      flat.push_back({n});
    }
    for (size_t i = 0; i + 1 < ids.size(); ++i) flat[ids[i]].right = ids[i + 1];
    for (size_t i = 0; i < ids.size(); ++i)
      if (sorted[i]->storage) flat[ids[i]].child = add(sorted[i]->children);
    return ids.empty() ? kFree : ids.front();
  };
  flat[0].child = add(top);
  const int dirSectors = int((flat.size() + 3) / 4);
  int dataSectors = 0;
  for (const Flat& f : flat)
    if (f.node && !f.node->storage) dataSectors += int((f.node->data.size() + 511) / 512);
  const int fatSectors = (dirSectors + dataSectors + 127 + 1) / 127;  // the FAT's own sectors included
  QByteArray fat, dir, body;
  for (int i = 0; i < fatSectors; ++i) fat += le32(0xFFFFFFFD);
  int next = fatSectors;
  for (int i = 0; i < dirSectors; ++i, ++next) fat += le32(i + 1 < dirSectors ? quint32(next + 1) : kEnd);
  for (const Flat& f : flat) {
    QByteArray e(128, '\0');
    const QString name = f.node ? f.node->name : QStringLiteral("Root Entry");
    e.replace(0, 2 * name.size(), utf16(name));
    set16(e, 0x40, 2 * int(name.size()) + 2);
    e[0x42] = char(!f.node ? 5 : f.node->storage ? 1 : 2);
    e[0x43] = 1;
    set32(e, 0x44, kFree);
    set32(e, 0x48, f.right);
    set32(e, 0x4C, f.child);
    set32(e, 0x74, kEnd);
    if (f.node && !f.node->storage && !f.node->data.isEmpty()) {
      const int n = int((f.node->data.size() + 511) / 512);
      set32(e, 0x74, quint32(next));
      set32(e, 0x78, quint32(f.node->data.size()));
      for (int i = 0; i < n; ++i, ++next) fat += le32(i + 1 < n ? quint32(next + 1) : kEnd);
      body += f.node->data + QByteArray(n * 512 - f.node->data.size(), '\0');
    }
    dir += e;
  }
  while (dir.size() % 512) {
    QByteArray e(128, '\0');
    for (const int at : {0x44, 0x48, 0x4C}) set32(e, at, kFree);
    dir += e;
  }
  fat += QByteArray(fatSectors * 512 - fat.size(), '\xFF');
  QByteArray h = compoundHeader();
  set32(h, 0x2C, quint32(fatSectors));
  set32(h, 0x30, quint32(fatSectors));
  set32(h, 0x38, 0);
  set32(h, 0x3C, kEnd);
  set32(h, 0x44, kEnd);
  for (int i = 0; i < 109; ++i) set32(h, 0x4C + 4 * i, i < fatSectors ? quint32(i) : kFree);
  return h + fat + dir + body;
}

}  // namespace xlsbuild
