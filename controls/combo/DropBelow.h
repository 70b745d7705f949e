#pragma once

class QComboBox;

namespace controls {

// Makes the box's list drop below the box, as a drop-down does, instead of opening over it with
// the chosen entry in the box's place (which covers the box and whatever stands above it). The
// style goes with the box.
void DropListBelow(QComboBox* box);

} // namespace controls
