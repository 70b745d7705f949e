#pragma once

#include "imaging/control/PngImage.h"
#include "pages/welcome/FrmWelPage.h"
#include "pages/welcome/mWelpage.h"
#include "resources/Resources.h"
#include "shell/Settings.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace welcome::testing {

// A program folder of its own with twelve default wallpapers, each of one colour, so that the
// picture on view tells which file was read.
class WelcomeFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static bool resources = false;
        if (!resources) {
            InitVeltranaResources();
            resources = true;
        }
        qputenv("VELTRANA_ADDRESS_WEATHER", QByteArray()); // nothing reaches the outside
        ASSERT_TRUE(m_dir.isValid());
        m_appPath = m_dir.path() + QLatin1Char('/');
        QDir().mkpath(m_appPath + QStringLiteral("Theme/default"));
        for (int i = 0; i < 12; ++i) {
            QImage picture(900, 563, QImage::Format_RGB32);
            picture.fill(QColor(10 * i, 100, 200));
            picture.save(m_appPath + QStringLiteral("Theme/default/wallpaper%1.jpg").arg(i));
        }
        settings.Theme = QStringLiteral("默认蓝雅");
        settings.SearchUrl = QStringLiteral("http://127.0.0.1/s?wd=[URL]");
    }

    std::unique_ptr<FrmWelPage> MakeForm(const QSize& size = QSize(1280, 800))
    {
        auto form = std::make_unique<FrmWelPage>(settings, m_appPath);
        form->resize(size);
        return form;
    }

    // Shows the form and waits until the Home box has faded in and rests.
    static bool ShowAndSettle(FrmWelPage& form)
    {
        form.show();
        return QTest::qWaitForWindowExposed(&form)
            && QTest::qWaitFor([&] { return form.PageHome()->ImgUrlBj()->Opacity() == 60; }, 5000);
    }

    static bool SlideEnds(FrmWelPage& form)
    {
        return QTest::qWaitFor([&] { return !form.Sliding(); }, 5000);
    }

    // A mouse event straight to a widget, with the buttons held as given.
    static void SendMouse(QWidget* widget, QEvent::Type type, const QPoint& at, Qt::MouseButtons held)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }

    // Types `text` into `widget` one character at a time, key press and release (any script).
    static void TypeText(QWidget* widget, const QString& text)
    {
        for (const QChar c : text) {
            const int key = c.isLetterOrNumber() && c.unicode() < 128 ? c.toUpper().unicode() : 0;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &release);
        }
    }

    const QString& AppPath() const { return m_appPath; }

    shell::Settings settings;

private:
    QTemporaryDir m_dir;
    QString m_appPath;
};

} // namespace welcome::testing
