// processes.cpp -- a process's descriptors and children read with system calls alone.
#include "platform/sdl/linux/processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <climits>

void CloseInheritedExcept(std::initializer_list<int> keep) {
  int kept[8];
  int count = 0;
  for (const int fd : keep) {
    if (fd < 0 || count == 8) continue;
    int at = count++;  // insertion in order: the ranges between them are closed
    for (; at > 0 && kept[at - 1] > fd; --at) kept[at] = kept[at - 1];
    kept[at] = fd;
  }
  unsigned from = 0;
  for (int i = 0; i < count; ++i) {
    const auto fd = static_cast<unsigned>(kept[i]);
    if (fd > from) close_range(from, fd - 1, 0);
    from = fd + 1;
  }
  close_range(from, UINT_MAX, 0);
}

namespace {

// A number made of digits only; 0 for anything else.
pid_t Number(const char* text) {
  pid_t n = 0;
  for (; *text >= '0' && *text <= '9'; ++text) n = n * 10 + (*text - '0');
  return *text ? 0 : n;
}

// The parent named in /proc/PID/stat; 0 where it cannot be read.
pid_t ParentOf(int proc, const char* pid) {
  const int dir = openat(proc, pid, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int fd = dir < 0 ? -1 : openat(dir, "stat", O_RDONLY | O_CLOEXEC);
  if (dir >= 0) close(dir);
  if (fd < 0) return 0;
  char line[512];
  const ssize_t got = read(fd, line, sizeof line - 1);
  close(fd);
  if (got <= 0) return 0;
  line[got] = 0;
  // "pid (name) state ppid ...": the name may hold anything, the last ')' ends it.
  const char* end = nullptr;
  for (const char* c = line; *c; ++c) end = *c == ')' ? c : end;
  pid_t ppid = 0;
  if (end && end[1] == ' ' && end[2] && end[3] == ' ') {
    for (const char* c = end + 4; *c >= '0' && *c <= '9'; ++c) ppid = ppid * 10 + (*c - '0');
  }
  return ppid;
}

}  // namespace

int ChildrenOf(pid_t parent, pid_t* children, int size) {
  const int proc = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (proc < 0) return 0;
  int count = 0;
  alignas(dirent64) char entries[4096];
  for (ssize_t n; count < size && (n = getdents64(proc, entries, sizeof entries)) > 0;) {
    for (ssize_t at = 0; at < n && count < size;) {
      const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
      at += entry->d_reclen;
      const pid_t pid = Number(entry->d_name);
      if (pid <= 0 || pid == getpid()) continue;  // not a process, or this one
      if (ParentOf(proc, entry->d_name) == parent) children[count++] = pid;
    }
  }
  close(proc);
  return count;
}
