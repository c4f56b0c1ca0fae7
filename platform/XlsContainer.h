#pragma once
#include <QByteArray>
#include <QString>
#include <stdexcept>
#include <vector>

// Reading one stream out of an OLE2 compound file (the container of an .xls workbook). Every offset,
// sector number and size is checked against the file: a damaged file throws, never reads out of bounds,
// never loops and never allocates more than the file holds.
namespace xls {

// Thrown for a file that breaks the format; the reader turns it into the user's message.
struct Damaged : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Container {
 public:
  static bool hasSignature(const QByteArray& file);
  explicit Container(const QByteArray& file);  // throws Damaged
  // The stream named `name` (ASCII, letter case ignored) directly under the root; false when missing.
  bool stream(const char* name, QByteArray& out) const;
  // The directory entry of that stream; -1 when missing.
  int streamEntry(const char* name) const;
  // The whole file again with the stream of entry `id` holding `data`: every other stream and storage
  // (summary information, macros) keeps its bytes and its directory entry. Sectors of 512 bytes.
  QByteArray withStream(int id, const QByteArray& data) const;  // throws Damaged

 private:
  struct Entry {
    QString name;
    int type = 0;
    quint32 left = 0, right = 0, child = 0, start = 0;
    quint64 size = 0;
    qint64 at = 0;  // where its 128 bytes lie in the file
  };
  QByteArray data(const Entry& e) const;
  QByteArray chain(const std::vector<quint32>& table, quint32 start, quint64 size, bool mini) const;
  void readFat(const uchar* header, quint32 fatSectors, quint32 difatStart);
  void readDirectory(quint32 start);

  const QByteArray& file_;
  int sectorSize_ = 512;
  quint32 miniCutoff_ = 4096;
  quint32 sectorCount_ = 0;  // whole sectors the file holds after its header
  bool v3_ = true;
  std::vector<quint32> fat_, miniFat_;
  std::vector<Entry> entries_;
  QByteArray miniStream_;
};

}  // namespace xls
