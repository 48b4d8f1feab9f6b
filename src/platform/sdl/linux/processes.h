// processes.h -- a process's descriptors and children read with system calls alone, so that a
// child forked from a process with other threads (whose locks it copied, held or not) may use them.
#pragma once

#include <sys/types.h>

#include <initializer_list>

// Closes every descriptor but those in `keep` (at most 8; negative ones are ignored).
void CloseInheritedExcept(std::initializer_list<int> keep);

// The processes whose parent is `parent` now, as /proc shows them, at most `size` into
// `children`; the calling process itself is never one. Returns how many.
int ChildrenOf(pid_t parent, pid_t* children, int size);
