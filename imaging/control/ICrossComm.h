#pragma once

namespace imaging {

class cCrossComm;

// What the image controls of one container offer each other through their shared object:
// the shared object itself, and letting go of the hover when another control takes it.
class ICrossComm
{
public:
    virtual ~ICrossComm() = default;
    // The shared object of this control, or null before it joined a container.
    virtual cCrossComm* CrossTalkClass() const = 0;
    // This control stops holding the hover (it stops its hover timer and raises MouseExit).
    virtual void ReleaseMouseCapture() = 0;
};

} // namespace imaging
