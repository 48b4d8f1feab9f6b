// refuse_connect.c -- preloaded into the program: its first local-socket connect() fails with
// EAGAIN, as a busy X server's does under many concurrent connects. At exit writes
// "refused 1" to $VESTIGON_REFUSE_LOG once it has refused one.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>

static int refused;

// glibc declares the address as a transparent union under _GNU_SOURCE.
int connect(int fd, __CONST_SOCKADDR_ARG address, socklen_t length) {
  static int (*real)(int, __CONST_SOCKADDR_ARG, socklen_t);
  if (!real) *(void**)&real = dlsym(RTLD_NEXT, "connect");
  const struct sockaddr* to = address.__sockaddr__;
  if (to && to->sa_family == AF_UNIX && !__atomic_exchange_n(&refused, 1, __ATOMIC_SEQ_CST)) {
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
