#pragma once

#include <QString>

// Markdown to HTML, raw HTML kept and soft line breaks rendered as spaces. Never fails.
QString markdownToHTML(const QString& markdown);
