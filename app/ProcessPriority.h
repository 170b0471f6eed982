#pragma once

// The launcher's scheduling priority while games run. An unprivileged process can lower
// its priority but never raise it back, and every child it starts inherits the lowered
// value, so the launcher only lowers it when it can restore it, and the application keeps
// it normal whenever a game process is about to be started.
namespace ProcessPriority {

// The nice value the launcher takes while games run.
constexpr int kGameRunningNice = 5;

// Whether the calling thread could return from `kGameRunningNice` to its current value.
bool canRestore();

// Lowers (true) or restores (false) the calling thread's priority; lowering is skipped when
// it could not be undone or would not lower anything. Returns whether it is lowered now.
bool setLowered(bool lowered);

bool isLowered();

}  // namespace ProcessPriority
