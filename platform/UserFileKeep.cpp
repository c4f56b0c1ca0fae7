// What a replaced file keeps of the old one: owner and group, permissions, ACL, user attributes.
#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/acl.h>
#include <acl/libacl.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "platform/UserFile.h"
#include "platform/UserFileParts.h"

namespace userfile::parts {

namespace {

std::atomic<bool> traitsRefused{false};  // the test seam

QString userName(uid_t uid) {
  const struct passwd* p = getpwuid(uid);
  return p ? QString::fromLocal8Bit(p->pw_name) : QString::number(uid);
}

QString groupName(gid_t gid) {
  const struct group* g = getgrgid(gid);
  return g ? QString::fromLocal8Bit(g->gr_name) : QString::number(gid);
}

// The owner where allowed, else the group alone: the others of the group keep writing the file.
// A notice when neither could be kept of a file the group could write and everybody else could not.
QString keepOwner(int fd, const struct stat& st, const QString& path) {
  struct stat now {};
  if (fstat(fd, &now) != 0 || (now.st_uid == st.st_uid && now.st_gid == st.st_gid)) return {};
  if (fchown(fd, st.st_uid, st.st_gid) == 0) return {};
  if (now.st_gid == st.st_gid || fchown(fd, gid_t(-1), st.st_gid) == 0) return {};
  // Only the group's members lose writing, and only where the file's mode did not let everybody write.
  if ((st.st_mode & S_IWGRP) == 0 || (st.st_mode & S_IWOTH) != 0) return {};
  if (now.st_uid == st.st_uid)
    return QStringLiteral("%1 を保存しましたが、グループ(%2)を元のままにできませんでした。"
                          "ほかの人がこのファイルに書き込めなくなっていることがあります。")
        .arg(path, groupName(st.st_gid));
  return QStringLiteral("%1 を保存しましたが、持ち主(%2)とグループ(%3)を元のままにできず、%4 のファイルになりました。"
                        "ほかの人がこのファイルに書き込めなくなっていることがあります。")
      .arg(path, userName(st.st_uid), groupName(st.st_gid), userName(geteuid()));
}

// The old file's ACL; a new file that inherited one from its folder where the old file had none
// gets the plain permissions again. False when it could not be set.
bool keepAcl(int fd, const QByteArray& dest, mode_t mode) {
  const int extended = acl_extended_file_nofollow(dest.constData());
  if (extended < 0) return errno == ENOTSUP || errno == EOPNOTSUPP;  // a file system without ACLs
  acl_t acl = nullptr;
  if (extended == 1) acl = acl_get_file(dest.constData(), ACL_TYPE_ACCESS);
  else if (acl_extended_fd(fd) == 1) acl = acl_from_mode(mode);
  else return true;
  const bool set = acl && acl_set_fd(fd, acl) == 0;
  if (acl) acl_free(acl);
  return set;
}

// The user.* attributes (other name spaces belong to the system). False when one could not be carried.
bool keepAttributes(int fd, const QByteArray& dest) {
  const ssize_t size = llistxattr(dest.constData(), nullptr, 0);
  if (size < 0) return errno == ENOTSUP || errno == EOPNOTSUPP;
  if (size == 0) return true;
  std::vector<char> names(size_t(size) + 1);
  const ssize_t got = llistxattr(dest.constData(), names.data(), names.size());
  if (got < 0) return false;
  for (ssize_t at = 0; at < got;) {
    const char* name = names.data() + at;
    at += ssize_t(strlen(name)) + 1;
    if (strncmp(name, "user.", 5) != 0) continue;
    const ssize_t length = lgetxattr(dest.constData(), name, nullptr, 0);
    if (length < 0) return false;
    std::vector<char> value(size_t(length) + 1);
    const ssize_t read = lgetxattr(dest.constData(), name, value.data(), value.size());
    if (read < 0 || fsetxattr(fd, name, value.data(), size_t(read), 0) != 0) return false;
  }
  return true;
}

}  // namespace

Carried carryOver(int fd, const QByteArray& dest, const struct stat& st, const QString& path) {
  Carried c;
  // The owner first: changing it may clear set-id bits that the mode then puts back.
  c.notice = keepOwner(fd, st, path);
  if (fchmod(fd, st.st_mode & 07777) != 0) {
    c.error = errno;
    return c;
  }
  // After the mode: setting an ACL sets the group bits to its mask, as the old file had them.
  c.whole = !traitsRefused && keepAcl(fd, dest, st.st_mode) && keepAttributes(fd, dest);
  return c;
}

}  // namespace userfile::parts

void userfile::seam::refuseTraitCopies(bool refuse) { userfile::parts::traitsRefused = refuse; }
