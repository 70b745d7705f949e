#include "mainwindow/form/FavouriteStar.h"

#include <gtest/gtest.h>

namespace mainwindow {
namespace {

TEST(FavouriteStar, MatchRule)
{
    const QStringList favs = { "http://a.example/", "[工作]http://b.example/", "[x]y]http://c.example/",
        "http://d.example/]tail" };
    struct { const char* url; bool match; } rows[] = {
        { "http://a.example/", true },
        { "http://b.example/", true },           // the part after the folder prefix
        { "[工作]http://b.example/", true },     // the whole entry as well
        { "y]http://c.example/", true },         // only the first "]" ends the prefix
        { "http://c.example/", false },
        { "tail", true },                        // an entry with "]" anywhere is split there
        { "http://d.example/", false },
        { "http://A.example/", false },          // exact comparison
        { "", false },
    };
    for (const auto& r : rows)
        EXPECT_EQ(IsFavouriteUrl(QString::fromUtf8(r.url), favs), r.match) << r.url;
    EXPECT_FALSE(IsFavouriteUrl(QStringLiteral("http://a.example/"), {}));
}

} // namespace
} // namespace mainwindow
