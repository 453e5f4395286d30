#pragma once
// The single-instance test: a lock file named from class name and title under
// $XDG_RUNTIME_DIR, or /tmp where that folder cannot hold it. The lock is an flock, so
// a crashed instance never leaves a stale one. Main thread only.
#include <string>
#include <vector>

namespace plat {

// Tests point this at temporary folders, tried in order; empty means the defaults.
void SetInstanceLockFolders(const std::vector<std::string>& folders);
void SetInstanceLockFolder(const std::string& folder);
// The lock file's name inside each folder.
std::string InstanceLockName(const char* className, const char* title);
// True when another holder (process or open handle) has the lock in any of the folders.
bool InstanceLockHeld(const char* className, const char* title);
// Takes the lock in the first folder that can hold it; returns a token (>= 0), or -1
// when another holder has it or no folder can hold one (the game then starts
// unlocked, and says so on stderr).
int AcquireInstanceLock(const char* className, const char* title);
void ReleaseInstanceLock(int token);

}  // namespace plat
