#pragma once

#include <QString>
#include <cstdint>

// Figures about the machine's hardware, read from the kernel's reports on every call.
namespace HardwareInfo {

// Total physical memory in MiB, 0 when the memory report cannot be read.
uint64_t totalRamMiB();

// One field of the kernel's memory report (e.g. "MemTotal") in MiB, remainder dropped;
// 0 (with a warning) when the file, the field or its value cannot be read. The report
// path is a parameter so that tests can hand in their own report.
uint64_t readMemInfo(const QString& field, const QString& reportPath = QStringLiteral("/proc/meminfo"));

}  // namespace HardwareInfo
