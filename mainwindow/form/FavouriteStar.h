#pragma once

#include <QString>
#include <QStringList>

namespace mainwindow {

// Whether `url` is a favourite: an entry matches as a whole, or, when it carries a folder
// prefix ending in "]", by the part after its first "]".
bool IsFavouriteUrl(const QString& url, const QStringList& favUrls);

} // namespace mainwindow
