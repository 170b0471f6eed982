#pragma once

// Log settings for tests that check what reaches the log.
namespace TestLogging {

// Turns debug output of every category on, whatever QT_LOGGING_RULES says (CTest turns it off),
// so that a check sees the debug lines as well.
void enableDebugOutput();

}  // namespace TestLogging
