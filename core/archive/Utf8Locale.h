#pragma once

#include <langinfo.h>
#include <locale.h>

#include <cstring>

namespace ZVTZip {

// libarchive converts entry names through the C library's character set, and in a non-UTF-8
// locale (plain "C", as some sessions start programs) it loses every name that is not ASCII.
// While one of these lives, the calling thread converts as UTF-8; other threads are untouched.
class Utf8Locale {
public:
    Utf8Locale()
    {
        if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0)
            return;
        locale_t base = duplocale(uselocale(nullptr));
        if (!base)
            return;
        m_utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", base);
        if (m_utf8)
            m_previous = uselocale(m_utf8);
        else
            freelocale(base);
    }
    ~Utf8Locale()
    {
        if (m_utf8) {
            uselocale(m_previous);
            freelocale(m_utf8);
        }
    }
    Utf8Locale(const Utf8Locale&) = delete;
    Utf8Locale& operator=(const Utf8Locale&) = delete;

private:
    locale_t m_utf8 = nullptr;
    locale_t m_previous = nullptr;
};

}  // namespace ZVTZip
