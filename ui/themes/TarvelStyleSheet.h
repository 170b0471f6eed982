#pragma once

#include <QString>

// The application style sheet of the default theme, as a template with four placeholders that
// the theme fills from its accent colour each time it is applied.
namespace TarvelStyleSheet {
QString templateText();
}
