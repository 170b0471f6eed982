#pragma once

#include <QString>
#include <cstdint>

// Questions about the machine the launcher runs on: its Java platform name and how much
// heap a game should get when the user lets the launcher choose.
namespace SysInfo {

// The Java runtime catalogue's name for this platform (e.g. "linux-x64"), empty when unknown.
QString getSupportedJavaArchitecture();

// The same for a given system name ("linux", "windows", "osx") and processor name.
QString javaArchitectureFor(const QString& system, const QString& cpu);

// Suggested maximum Java heap in MiB for this machine.
uint64_t automaticMaxJvmMem();

// The suggestion for a machine with the given total memory in MiB; 0 means unknown.
uint64_t maxJvmMemFor(uint64_t totalMiB);

// Heap suggested when the total memory cannot be read.
constexpr uint64_t kUnknownMemoryMaxJvmMem = 4096;

}  // namespace SysInfo
