// refuse_connect.c -- preloaded into the program: its first connect() to an X server's local
// socket fails with EAGAIN, as a busy X server's does under many concurrent connects. At exit writes
// "refused 1" to $VESTIGON_REFUSE_LOG once it has refused one.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>

static int refused;

// An X server's socket, by path or in the abstract namespace (a leading zero byte).
static int IsXSocket(const struct sockaddr* to, socklen_t length) {
  if (!to || to->sa_family != AF_UNIX || length <= offsetof(struct sockaddr_un, sun_path)) return 0;
  const struct sockaddr_un* local = (const struct sockaddr_un*)to;
  static const char kXSockets[] = "/.X11-unix/X";
  return memmem(local->sun_path, length - offsetof(struct sockaddr_un, sun_path), kXSockets,
                sizeof kXSockets - 1) != NULL;
}

// glibc declares the address as a transparent union under _GNU_SOURCE.
int connect(int fd, __CONST_SOCKADDR_ARG address, socklen_t length) {
  static int (*real)(int, __CONST_SOCKADDR_ARG, socklen_t);
  if (!real) *(void**)&real = dlsym(RTLD_NEXT, "connect");
  if (IsXSocket(address.__sockaddr__, length) && !__atomic_exchange_n(&refused, 1, __ATOMIC_SEQ_CST)) {
    errno = EAGAIN;
    return -1;
  }
  return real(fd, address, length);
}

__attribute__((destructor)) static void WriteLog(void) {
  const char* path = getenv("VESTIGON_REFUSE_LOG");
  FILE* log = path && refused ? fopen(path, "w") : NULL;
  if (!log) return;
  fprintf(log, "refused 1\n");
  fclose(log);
}
