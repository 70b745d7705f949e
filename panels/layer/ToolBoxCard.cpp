#include "panels/layer/ToolBoxCard.h"

#include "controls/button/mButton.h"
#include "imaging/control/PngImage.h"
#include "lists/history/kHisBox.h"
#include "panels/layer/nMenu.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <cmath>

namespace panels {

void ToolBoxCard::Build()
{
    Layer().BuildToolBox();
}

void ToolBoxCard::Close()
{
    nMenu& layer = Layer();
    imaging::PngImage* find = Image(QStringLiteral("Tol_SearchTextBj"));
    if (find && find->Opacity() != 0)
        FadeTo(QStringLiteral("Tol_SearchTextBj"), 49);
    layer.m_tolSlideTarget = int(std::nearbyint(double(layer.width())));
    layer.TolRestartSlide(); // the box slides out, then closes the layer
}

} // namespace panels
