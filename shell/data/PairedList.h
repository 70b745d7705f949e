#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

namespace shell {

// Two text lists used side by side: item i of Names() belongs to item i of Urls(). The
// browsing-data tables (favourites, the three history lists, closed pages, search extensions)
// are each one of these. Every change goes through the methods, so both lists keep the same
// count and the lookup index beside them stays true.
//
// IndexOfName/IndexOfUrl answer "the first item equal to" (exact comparison) through a hash
// built on first use and kept up to date by Append; other changes drop it until the next
// lookup, so lists that are never searched pay nothing.
class PairedList : public QObject
{
    Q_OBJECT
public:
    explicit PairedList(QObject* parent = nullptr);

    int Count() const { return static_cast<int>(m_names.size()); }
    bool IsEmpty() const { return m_names.isEmpty(); }
    const QStringList& Names() const { return m_names; }
    const QStringList& Urls() const { return m_urls; }
    // Out-of-range indexes give an empty text.
    QString Name(int i) const { return m_names.value(i); }
    QString Url(int i) const { return m_urls.value(i); }

    void Append(const QString& name, const QString& url);
    // Replaces both lists; lists of unequal length are cut to the shorter one.
    void Assign(QStringList names, QStringList urls);
    // Out-of-range indexes change nothing and give false.
    bool SetName(int i, const QString& name);
    bool SetUrl(int i, const QString& url);
    bool RemoveAt(int i);
    void Clear();

    // Index of the first item equal to the text, or -1.
    int IndexOfName(const QString& name) const;
    int IndexOfUrl(const QString& url) const;

Q_SIGNALS:
    // Any change of either list.
    void Changed();
    // Clear() is about to empty the lists (the items are still there).
    void AboutToClear();

private:
    void DropIndex();
    void BuildIndex() const;

    QStringList m_names;
    QStringList m_urls;
    mutable QHash<QString, int> m_nameIndex;
    mutable QHash<QString, int> m_urlIndex;
    mutable bool m_indexed = false;
};

} // namespace shell
