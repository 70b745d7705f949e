/*
 * Keeps two text lists in step and finds the first equal item through one hash per list. The first
 * lookup builds both hashes in one pass; Append() extends them once built, and the other changes
 * drop them. Changed() goes out last, when lists and hashes agree again, so a connected slot can
 * search at once.
 */
#include "shell/data/PairedList.h"

#include <utility>

namespace shell {
namespace {

// A plain insert would overwrite the earlier index: for the texts a, b, a the hash has to give 0
// for a, not 2.
void KeepFirst(QHash<QString, int>& index, const QString& key, int at)
{
    if (!index.contains(key))
        index.insert(key, at);
}

} // namespace

PairedList::PairedList(QObject* parent)
    : QObject(parent)
{
}

void PairedList::Append(const QString& name, const QString& url)
{
    const int at = Count();
    m_names.append(name);
    m_urls.append(url);
    if (m_indexed) {
        // Keep the first index of an equal text, as a front-to-back scan would.
        KeepFirst(m_nameIndex, name, at);
        KeepFirst(m_urlIndex, url, at);
    }
    Q_EMIT Changed();
}

void PairedList::Assign(QStringList names, QStringList urls)
{
    const qsizetype n = std::min(names.size(), urls.size());
    names.resize(n);
    urls.resize(n);
    m_names = std::move(names);
    m_urls = std::move(urls);
    DropIndex();
    Q_EMIT Changed();
}

bool PairedList::SetName(int i, const QString& name)
{
    if (i < 0 || i >= Count())
        return false;
    m_names[i] = name;
    // The old name may have hidden a later duplicate that is now the first match, and the hash
    // does not know that one.
    DropIndex();
    Q_EMIT Changed();
    return true;
}

bool PairedList::SetUrl(int i, const QString& url)
{
    if (i < 0 || i >= Count())
        return false;
    m_urls[i] = url;
    DropIndex();
    Q_EMIT Changed();
    return true;
}

bool PairedList::RemoveAt(int i)
{
    if (i < 0 || i >= Count())
        return false;
    m_names.removeAt(i);
    m_urls.removeAt(i);
    // Items after i have moved down by one, so their stored indexes no longer hold.
    DropIndex();
    Q_EMIT Changed();
    return true;
}

void PairedList::Clear()
{
    // Clearing an empty list emits neither signal.
    if (m_names.isEmpty() && m_urls.isEmpty())
        return;
    Q_EMIT AboutToClear();
    m_names.clear();
    m_urls.clear();
    DropIndex();
    Q_EMIT Changed();
}

int PairedList::IndexOfName(const QString& name) const
{
    BuildIndex();
    return m_nameIndex.value(name, -1);
}

int PairedList::IndexOfUrl(const QString& url) const
{
    BuildIndex();
    return m_urlIndex.value(url, -1);
}

void PairedList::DropIndex()
{
    m_indexed = false;
    m_nameIndex.clear();
    m_urlIndex.clear();
}

// Fills mutable members from const lookups, so even two lookups must not run in different threads
// at once.
void PairedList::BuildIndex() const
{
    if (m_indexed)
        return;
    m_nameIndex.reserve(m_names.size());
    m_urlIndex.reserve(m_urls.size());
    for (int i = 0; i < Count(); ++i) {
        KeepFirst(m_nameIndex, m_names.at(i), i);
        KeepFirst(m_urlIndex, m_urls.at(i), i);
    }
    m_indexed = true;
}

} // namespace shell
