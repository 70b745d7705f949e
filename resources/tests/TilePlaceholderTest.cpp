// The tiles' placeholder faces keep their sign and word above the title band the tile lays over
// its lowest part once it names a page.

#include "resources/Resources.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

TEST(TilePlaceholder, SignAndWordStayAboveTheTitleBand)
{
    InitVeltranaResources();
    // The tile is 204 × 146 with its band from 110 down; the 202 × 142 face is stretched onto it.
    const double bandTop = 110.0 * 142 / 146;
    for (const char* name : {"HISTORY", "ADDQL"}) {
        SCOPED_TRACE(name);
        const QImage face = QImage(resources::ResourcePath(QStringLiteral("WELPAGE"), QString::fromLatin1(name)))
                                .convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(face.size(), QSize(202, 142));
        int lowest = -1;
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x) {
                const QRgb c = face.pixel(x, y);
                // The grey word and the blue sign, darker than the pale face.
                if (qRed(c) + qGreen(c) + qBlue(c) < 3 * 200)
                    lowest = y;
            }
        ASSERT_GE(lowest, 0);
        EXPECT_LT(lowest, bandTop - 2) << "the face's lowest mark at row " << lowest << " lies under the band";
    }
}

} // namespace
