/*
 * Converts through cmark, which works on UTF-8 and returns a heap buffer that is copied before
 * being freed.
 */
#include "Markdown.h"

#include <cmark.h>

#include <cstdlib>

QString markdownToHTML(const QString& markdown)
{
    const QByteArray input = markdown.toUtf8();
    char* html = cmark_markdown_to_html(input.constData(), size_t(input.size()), CMARK_OPT_UNSAFE | CMARK_OPT_NOBREAKS);
    if (!html)
        return {};
    const QString result = QString::fromUtf8(html);
    std::free(html);
    return result;
}
