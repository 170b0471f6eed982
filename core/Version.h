#pragma once

#include <QList>
#include <QString>
#include <compare>

// A free-form version text ordered the way people read it: 1.10 after 1.9, 1.0-beta before
// 1.0, and everything from a "+" on ignored. Parsed once, on construction; immutable.
class Version {
public:
    struct Section {
        enum class Kind : quint8 {
            Absent = 0,  // only stands for the missing section of the shorter version
            Text = 1,
            Numeric = 2,
            PreRelease = 3,
        };
        Kind kind = Kind::Absent;
        QString text;  // leading zeros removed for Numeric
    };

    Version(QString text = QString());
    Version(const Version& other) = default;
    Version& operator=(const Version& other) = default;

    QString toString() const { return m_text; }

    std::strong_ordering operator<=>(const Version& other) const;
    bool operator==(const Version& other) const { return (*this <=> other) == std::strong_ordering::equal; }

private:
    void parse();

    QString m_text;
    QList<Section> m_sections;
};
