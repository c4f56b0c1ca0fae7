// Runs a fuzz harness over saved inputs, so the normal build replays the corpus without libFuzzer.
//   fuzz_replay_<target> DIR_OR_FILE...
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {
int replay(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
    return 1;
  }
  const QByteArray bytes = f.readAll();
  std::fprintf(stderr, "%s\n", qPrintable(path));
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  int failed = 0, count = 0;
  for (int i = 1; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    if (QFileInfo(arg).isDir()) {
      QDirIterator it(arg, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
      while (it.hasNext()) {
        const QString file = it.next();
        if (QFileInfo(file).fileName() == QLatin1String(".gitkeep")) continue;
        failed += replay(file);
        ++count;
      }
    } else {
      failed += replay(arg);
      ++count;
    }
  }
  std::fprintf(stderr, "%d inputs replayed\n", count);
  if (count == 0) std::fprintf(stderr, "no input to replay: the seeds or the corpus are missing\n");
  return failed || count == 0 ? 1 : 0;
}
