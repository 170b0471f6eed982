/*
 * Answers size requests from a hash of sizes measured earlier. Each request fills a fresh style
 * option, packs its fields into a key and asks the style to measure only when that key is new. A
 * size given by the model itself is returned before any of this and never stored.
 */
#include "SizeKeepingDelegate.h"

#include <QApplication>
#include <QStyle>

#include <tuple>

bool SizeKeepingDelegate::Key::operator==(const Key& other) const
{
    return std::tie(text, font, features, decorationSize, decorationPosition, alignment, width, noIcon, style) ==
           std::tie(other.text, other.font, other.features, other.decorationSize, other.decorationPosition, other.alignment, other.width,
                    other.noIcon, other.style);
}

size_t qHash(const SizeKeepingDelegate::Key& key, size_t seed)
{
    // Three of the nine compared fields are hashed: equal keys still hash alike, and keys that
    // differ only in, say, their font are told apart by operator==.
    return qHashMulti(seed, key.text, key.width, key.features);
}

QSize SizeKeepingDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QVariant given = index.data(Qt::SizeHintRole);
    if (given.isValid())
        return given.toSize();
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    // A changed font or style gives a new key rather than clearing the old ones. An option without
    // a valid rectangle is keyed with width -1.
    const Key key{opt.text,
                  opt.font.key(),
                  int(opt.features),
                  opt.decorationSize,
                  int(opt.decorationPosition),
                  int(opt.displayAlignment),
                  opt.rect.isValid() ? opt.rect.width() : -1,
                  opt.icon.isNull(),
                  style};
    const auto known = m_sizes.constFind(key);
    if (known != m_sizes.cend())
        return *known;
    // Long lists bring many texts; the kept sizes are only a shortcut.
    if (m_sizes.size() > 20000)
        m_sizes.clear();
    const QSize size = style->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), widget);
    m_sizes.insert(key, size);
    return size;
}
