// What the POSIX platform source offers beyond platform.h, for its tests: the parts of its work
// that read system files, given those files' places and contents.
#pragma once

#include <cstdint>

// The memory limit of the cgroups that membership (the text of /proc/self/cgroup: one line
// ID:CONTROLLERS:PATH per hierarchy) names, and of every cgroup above them: memory.max of the
// unified hierarchy (version 2) mounted at unified_root, and memory.limit_in_bytes of the memory
// controller's hierarchy (version 1) mounted at memory_root; the least limit found, or
// NO_MEMORY_BOUND (memory/heap.h) when none is set. Never raises.
uint64_t platform_cgroup_memory_limit(const char* unified_root, const char* memory_root,
                                      const char* membership);
