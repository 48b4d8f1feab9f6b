// access_shim.c -- preloaded in the emulated arm64 root (tools/arm64/root.sh): access() and its
// kin answered from stat(). Every form of the call reaches this machine as faccessat2 (qemu's own
// glibc makes it so), whose path proot does not translate into the root: the compiler could not
// find its own cc1 there.
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int faccessat(int dirfd, const char* path, int mode, int flags) {
  struct stat info;
  if (fstatat(dirfd, path, &info, flags & AT_SYMLINK_NOFOLLOW) != 0) return -1;
  if (mode == F_OK) return 0;
  const uid_t uid = (flags & AT_EACCESS) ? geteuid() : getuid();
  const gid_t gid = (flags & AT_EACCESS) ? getegid() : getgid();
  mode_t granted;
  if (uid == 0) {
    // Root reads and writes anything, and runs what anyone may run.
    granted = R_OK | W_OK | ((info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) || S_ISDIR(info.st_mode) ? X_OK : 0);
  } else if (info.st_uid == uid) {
    granted = (info.st_mode >> 6) & 7;
  } else if (info.st_gid == gid) {
    granted = (info.st_mode >> 3) & 7;
  } else {
    granted = info.st_mode & 7;
  }
  if ((mode & granted) == (mode_t)mode) return 0;
  errno = EACCES;
  return -1;
}

int access(const char* path, int mode) { return faccessat(AT_FDCWD, path, mode, 0); }
int eaccess(const char* path, int mode) { return faccessat(AT_FDCWD, path, mode, AT_EACCESS); }
int euidaccess(const char* path, int mode) { return faccessat(AT_FDCWD, path, mode, AT_EACCESS); }
