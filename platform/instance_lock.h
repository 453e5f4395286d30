#pragma once
// The single-instance test: a lock file named from class name and title under
// $XDG_RUNTIME_DIR (or /tmp). The lock is an flock, so a crashed instance never
// leaves a stale one. Main thread only.
#include <string>

namespace plat {

// Tests point this at a temporary folder; empty means the default.
void SetInstanceLockFolder(const std::string& folder);
std::string InstanceLockPath(const char* className, const char* title);
// True when another holder (process or open handle) has the lock.
bool InstanceLockHeld(const char* className, const char* title);
// Takes the lock; returns a token (>= 0) or -1.
int AcquireInstanceLock(const char* className, const char* title);
void ReleaseInstanceLock(int token);

}  // namespace plat
