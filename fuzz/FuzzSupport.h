#pragma once
#include <QString>
#include <cstddef>
#include <cstdint>

// Shared by the fuzz harnesses, linked both into the libFuzzer targets and into the replay driver.
namespace fuzzsupport {
// A folder of this process's own, kept until the process ends.
QString workDir();
// Writes the input to `name` inside workDir() and returns the file's path.
QString writeInput(const QString& name, const uint8_t* data, size_t size);
// One offscreen QApplication and a message-box service that answers every box with OK; each call
// forgets the boxes shown before it.
void ensureApp();
// Queues the path the next file dialog answers with.
void answerFileDialog(const QString& path);
}  // namespace fuzzsupport
