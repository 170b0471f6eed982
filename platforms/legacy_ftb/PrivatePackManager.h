#pragma once

#include <QSet>
#include <QString>

namespace LegacyFTB {

// The private pack codes the user added, kept one per line in "private_packs.txt" of the data
// folder. Changes reach the file when the manager is saved or destroyed.
class PrivatePackManager {
public:
    explicit PrivatePackManager(const QString& fileName = QStringLiteral("private_packs.txt")) : m_fileName(fileName) {}
    ~PrivatePackManager() { save(); }

    PrivatePackManager(const PrivatePackManager&) = delete;
    PrivatePackManager& operator=(const PrivatePackManager&) = delete;

    void load();
    void save();

    QSet<QString> packCodes() const { return m_codes; }
    void add(const QString& code)
    {
        m_codes.insert(code);
        m_dirty = true;
    }
    void remove(const QString& code)
    {
        m_codes.remove(code);
        m_dirty = true;
    }

private:
    QSet<QString> m_codes;
    QString m_fileName;
    bool m_dirty = false;
};

}  // namespace LegacyFTB
