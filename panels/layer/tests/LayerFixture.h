/*
 * Each test starts with a newly built host and reaches its layer's images and controls by name.
 * Presses are emitted or sent straight to their target, and fades are moved by stepping the clock
 * instead of waiting.
 */
#pragma once

// A shown stand-in host on a stepped clock, with helpers to press and to step the fades.

#include "controls/button/mButton.h"
#include "imaging/control/PngImage.h"
#include "panels/layer/tests/StandInHost.h"

#include <QLabel>
#include <QMouseEvent>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace panels::test {

class LayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        imaging::RegisterCodecs();
        imaging::PngImageClock::SetDefault(&clock);
        host = std::make_unique<StandInHost>(&clock);
        host->show();
        // A failure here ends SetUp with layer still null; GoogleTest then skips the test body but
        // still runs TearDown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        layer = host->layer;
    }
    void TearDown() override
    {
        // The host goes while its clock is still the default, and layer dangles from here on.
        host.reset();
        imaging::PngImageClock::SetDefault(nullptr);
    }

    void Advance(int ms) { clock.Advance(ms); }
    int Opacity(const char* name) { return layer->Image(QLatin1String(name))->Opacity(); }
    bool Shown(const char* name) { return layer->Shown(QLatin1String(name)); }
    void Press(const char* button) { emit layer->Button(QLatin1String(button))->Click(); }
    // A press of `button` on the bare layer.
    void PressLayer(Qt::MouseButton button = Qt::LeftButton, QPoint at = QPoint(3, 3))
    {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(at), QPointF(layer->mapToGlobal(at)), button, button,
            Qt::NoModifier);
        QCoreApplication::sendEvent(layer, &e);
    }
    QPixmap Picture() { return host->ScreenPicture(); }

    // Declared before host, which is given its address, so it is destroyed later.
    imaging::test::SteppedClock clock;
    std::unique_ptr<StandInHost> host;
    nMenu* layer = nullptr;
};

} // namespace panels::test
