#pragma once
// The folders our offices' connection sockets are made in. The office makes a pipe `name` as
// <base>/OSL_PIPE_<uid>_<name>; a name "<folder>/socket" puts the socket in a folder of the user's alone
// (mode 700), which no one else may pass through. A folder stays after its office when the office is
// killed or ends after this program: those of ended offices are removed.
#include <QByteArray>
#include <QString>

namespace automation::lo::pipefolders {

// Where the office makes its pipes: /tmp, else /var/tmp.
QString base();
// The folder's name for pipe folder `name` ("tolvernaxis_<pid>_<n>").
QString folderName(const QString& name);
// Makes the folder for `name` in base, or takes one already there when it is the user's own folder (not
// a link, mode 700), with any socket of an earlier office removed; "" when it cannot be had.
QString make(const QString& base, const QString& name);
// The office's argument to listen on the socket in folder `name`.
QByteArray acceptArgument(const QString& name);
// Removes the user's own pipe folders in base whose program has ended and on which no office listens
// any more. Never follows a link.
void removeEnded(const QString& base);

}  // namespace automation::lo::pipefolders
