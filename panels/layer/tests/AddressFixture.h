#pragma once

// The layer over the stand-in host with a browsing-data store of its own, a pointer and a touch
// setting the test sets, and long presses counted instead of clicked.

#include "lists/rows/mURLList.h"
#include "panels/layer/AddressBoxCard.h"
#include "panels/layer/BookmarkCard.h"
#include "panels/layer/HistoryCard.h"
#include "panels/layer/tests/LayerFixture.h"
#include "resources/Resources.h"
#include "shell/data/BrowsingData.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace panels::test {

// Types any text, one key press and release per character (QTest's own typing knows only
// Latin-1 keys).
inline void TypeInto(QWidget* target, const QString& text)
{
    for (const QChar ch : text) {
        const int key = ch.unicode() < 128 ? QChar(ch).toUpper().unicode() : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    }
}

using Entries = std::vector<std::pair<const char*, const char*>>;

class AddressTest : public LayerTest
{
protected:
    void SetUp() override
    {
        InitVeltranaResources();
        LayerTest::SetUp();
        data = std::make_unique<shell::BrowsingData>();
        layer->SetBrowsingData(data.get());
        layer->AddressBox().SetPointerSource([this] { return pointer; });
        layer->SetTouchModeSource([this] { return touchMode; });
        layer->AddressBox().SetLongPressAction([this] { ++longPresses; });
    }
    void TearDown() override
    {
        LayerTest::TearDown();
        data.reset();
    }

    // Entries oldest first, as the lists keep them.
    static void Fill(shell::PairedList& list, const Entries& entries)
    {
        for (const auto& e : entries)
            list.Append(QString::fromUtf8(e.first), QString::fromUtf8(e.second));
    }

    QLineEdit* Text() { return layer->AddressBox().UrlText(); }
    void OpenBox(const QString& text = QString(), int width = 500)
    {
        layer->aShowUrlBox(Picture(), qint16(width), text);
    }
    void Type(const QString& keys) { TypeInto(Text(), keys); }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(Text(), key, modifiers);
    }
    QStringList RowUrls()
    {
        QStringList urls;
        for (int k = 0; k < layer->AddressBox().UrlRowCount(); ++k)
            urls << layer->AddressBox().UrlRow(k)->URL();
        return urls;
    }

    std::unique_ptr<shell::BrowsingData> data;
    QPoint pointer { 5, 5 };
    QString touchMode = QStringLiteral("开");
    int longPresses = 0;
};

} // namespace panels::test
