#pragma once

#include <QString>

// The application style sheet of the default theme, as a template with three placeholders that
// the theme fills with its accent colour each time it is applied.
namespace TarvelStyleSheet {
QString templateText();
}
