#pragma once

#include <QChar>
#include <QMap>
#include <QString>
#include <QStringList>
#include <utility>

// A set of relative paths kept as a tree of their components, which also answers whether a path
// or any folder above it is a member. Keys are compared exactly; nothing is normalised.
template <char Separator>
class SeparatorPrefixTree {
public:
    enum class RemovalResult { Failed, Succeeded, HasChildren };

    SeparatorPrefixTree() = default;

    bool contained() const { return m_contained; }
    void setContained(bool contained) { m_contained = contained; }
    bool leaf() const { return m_children.isEmpty(); }
    const QMap<QString, SeparatorPrefixTree>& children() const { return m_children; }

    // Makes the path a member, replacing whatever lay below it.
    SeparatorPrefixTree* insert(const QString& path)
    {
        const qsizetype sep = path.indexOf(QChar::fromLatin1(Separator));
        if (sep == -1) {
            SeparatorPrefixTree node;
            node.m_contained = true;
            return &(m_children[path] = node);
        }
        const QString first = path.left(sep);
        return m_children[first].insert(path.mid(sep + 1));
    }

    bool exists(const QString& path) const { return find(path) != nullptr; }

    const SeparatorPrefixTree* find(const QString& path) const
    {
        const qsizetype sep = path.indexOf(QChar::fromLatin1(Separator));
        const auto it = m_children.constFind(sep == -1 ? path : path.left(sep));
        if (it == m_children.cend())
            return nullptr;
        if (sep == -1)
            return &it.value();
        return it->find(path.mid(sep + 1));
    }

    SeparatorPrefixTree* find(const QString& path) { return const_cast<SeparatorPrefixTree*>(std::as_const(*this).find(path)); }

    // The path or one of its ancestors is a member.
    bool covers(const QString& path) const
    {
        if (m_contained)
            return true;
        const qsizetype sep = path.indexOf(QChar::fromLatin1(Separator));
        const auto it = m_children.constFind(sep == -1 ? path : path.left(sep));
        if (it == m_children.cend())
            return false;
        return it->covers(sep == -1 ? QString() : path.mid(sep + 1));
    }

    // The shortest member that is the path or an ancestor of it; null when there is none.
    QString cover(const QString& path) const
    {
        if (m_contained)
            return QStringLiteral("");
        const qsizetype sep = path.indexOf(QChar::fromLatin1(Separator));
        const QString key = sep == -1 ? path : path.left(sep);
        const auto it = m_children.constFind(key);
        if (it == m_children.cend())
            return QString();
        const QString below = it->cover(sep == -1 ? QString() : path.mid(sep + 1));
        if (below.isNull())
            return QString();
        if (below.isEmpty())
            return key;
        return key + QChar::fromLatin1(Separator) + below;
    }

    // Every member below this node, deeper members before their folders.
    QStringList toStringList() const
    {
        QStringList result;
        for (auto it = m_children.cbegin(); it != m_children.cend(); ++it) {
            const QString prefix = it.key() + QChar::fromLatin1(Separator);
            for (const QString& entry : it->toStringList())
                result.append(prefix + entry);
            if (it->m_contained)
                result.append(it.key());
        }
        return result;
    }

    RemovalResult removeInternal(const QString& path)
    {
        if (path.isEmpty()) {
            if (m_contained) {
                m_contained = false;
                return leaf() ? RemovalResult::Succeeded : RemovalResult::HasChildren;
            }
            // A folder that is no member itself: every member below it goes.
            m_children.clear();
            return RemovalResult::Succeeded;
        }
        const qsizetype sep = path.indexOf(QChar::fromLatin1(Separator));
        const QString key = sep == -1 ? path : path.left(sep);
        const auto it = m_children.find(key);
        if (it == m_children.end())
            return RemovalResult::Failed;
        switch (it->removeInternal(sep == -1 ? QString() : path.mid(sep + 1))) {
            case RemovalResult::Succeeded:
                m_children.erase(it);
                return (m_contained || !leaf()) ? RemovalResult::HasChildren : RemovalResult::Succeeded;
            case RemovalResult::HasChildren:
                return RemovalResult::HasChildren;
            case RemovalResult::Failed:
                break;
        }
        return RemovalResult::Failed;
    }

    bool remove(const QString& path) { return removeInternal(path) != RemovalResult::Failed; }

    // Drops every child; this node's own mark stays.
    void clear() { m_children.clear(); }

private:
    QMap<QString, SeparatorPrefixTree> m_children;
    bool m_contained = false;
};
