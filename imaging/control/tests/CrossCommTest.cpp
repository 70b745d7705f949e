// The shared object of a container: one hover holder, registration, the keeper of the layer.

#include "imaging/control/GdiKeeper.h"
#include "imaging/control/cCrossComm.h"
#include "imaging/control/tests/ControlFixture.h"
#include "imaging/core/cGDIPlus.h"

namespace imaging::test {
namespace {

// The smallest control the shared object can deal with: it counts how often it is told to give up
// the hover. It has no shared object of its own, so the tests call cCrossComm directly.
class FakeControl : public ICrossComm
{
public:
    cCrossComm* CrossTalkClass() const override { return nullptr; }
    void ReleaseMouseCapture() override { ++released; }
    int released = 0;
};

class CrossCommTest : public ControlTest
{
};

TEST_F(CrossCommTest, HolderIsReleasedBeforeTheNextIsRecorded)
{
    cCrossComm shared;
    FakeControl a, b;
    // Starts as a non-null value, so finding nullptr later proves that the release call really ran
    // and wrote to it.
    ICrossComm* seenDuringRelease = &b;
    // Looks up the current holder from inside its own release call, the moment at which the old
    // and the new holder could overlap.
    struct Watch : FakeControl
    {
        cCrossComm* shared = nullptr;
        ICrossComm** seen = nullptr;
        void ReleaseMouseCapture() override
        {
            FakeControl::ReleaseMouseCapture();
            *seen = shared->CapturedControl();
        }
    } watched;
    watched.shared = &shared;
    watched.seen = &seenDuringRelease;

    shared.SetCapturedControl(&watched);
    shared.SetCapturedControl(&watched); // the same holder again: nothing to release
    EXPECT_EQ(watched.released, 0);
    shared.SetCapturedControl(&a);
    EXPECT_EQ(watched.released, 1);
    EXPECT_EQ(seenDuringRelease, nullptr); // never two holders at once
    EXPECT_EQ(shared.CapturedControl(), &a);
    // Passing null releases the holder too; the second null finds nobody to release, so the count
    // stays at 1.
    shared.SetCapturedControl(nullptr);
    EXPECT_EQ(a.released, 1);
    shared.SetCapturedControl(nullptr);
    EXPECT_EQ(a.released, 1);
}

TEST_F(CrossCommTest, RegistrationIsASetAndRemovalDropsTheHoverQuietly)
{
    cCrossComm shared;
    FakeControl a, b;
    // Adding twice counts once and null is ignored, which leaves one entry.
    shared.AddRef(&a);
    shared.AddRef(&a);
    shared.AddRef(nullptr);
    EXPECT_EQ(shared.RegisteredCount(), 1);
    shared.SetCapturedControl(&b);
    shared.RemoveRef(&b); // never registered, but it holds the hover
    EXPECT_EQ(shared.CapturedControl(), nullptr);
    // Unlike SetCapturedControl(nullptr), RemoveRef clears the holder without calling it back.
    EXPECT_EQ(b.released, 0);
    EXPECT_EQ(shared.RegisteredCount(), 1);
    shared.SetCapturedControl(&a);
    shared.RemoveRef(&a);
    EXPECT_EQ(a.released, 0);
    EXPECT_EQ(shared.RegisteredCount(), 0);
}

TEST_F(CrossCommTest, OneKeeperPerTopLevelWindowEndsTheLayerLater)
{
    if (!cGDIPlus::IsAvailable())
        GTEST_SKIP() << "the layer is switched off";
    // Tokens are counted relative to this value, because others may already be active in the
    // process.
    const qint32 before = cGDIPlus::ActiveTokens();
    auto window = std::make_unique<QWidget>();
    auto* inner = new QWidget(window.get());
    auto* deeper = new QWidget(inner);
    auto* owned = new QWidget(window.get(), Qt::Window); // a window owned by the first
    auto* ownedChild = new QWidget(owned);

    cCrossComm first, second, third;
    // Only the first request in a window receives a real token. Later ones get -1, meaning a
    // keeper is already there, and a null widget gives 0.
    first.ManageGDIToken(deeper, &clock);
    EXPECT_NE(first.gdiToken(), 0);
    EXPECT_NE(first.gdiToken(), -1);
    ASSERT_NE(GdiKeeper::Find(window.get()), nullptr);
    EXPECT_EQ(GdiKeeper::Find(window.get())->objectName(), QStringLiteral("GDI+Safe Patch"));
    second.ManageGDIToken(inner, &clock);
    EXPECT_EQ(second.gdiToken(), -1);
    // ownedChild lives in a separate window, but that window's parent is the first one, so the
    // search must go on past the nearest window to find the existing keeper.
    third.ManageGDIToken(ownedChild, &clock);
    EXPECT_EQ(third.gdiToken(), -1);
    EXPECT_EQ(cGDIPlus::ActiveTokens(), before + 1);

    cCrossComm none;
    none.ManageGDIToken(nullptr, &clock);
    EXPECT_EQ(none.gdiToken(), 0);

    // Destroying the window does not end the layer at once: the token is still counted after 49 ms
    // and gone at 50.
    window.reset();
    clock.Advance(49);
    EXPECT_EQ(cGDIPlus::ActiveTokens(), before + 1);
    clock.Advance(1);
    EXPECT_EQ(cGDIPlus::ActiveTokens(), before);
}

TEST_F(CrossCommTest, ControlsOfOneWindowShareOneObject)
{
    auto host = MakeHost();
    // A plain widget between control and host does not start a group of its own, so the nested
    // control finds the host's object.
    auto* frame = new QWidget(host.get());
    auto* first = new PngImage(host.get());
    auto* nested = new PngImage(frame);
    EXPECT_EQ(first->CrossTalkClass(), nested->CrossTalkClass());
    EXPECT_TRUE(first->CrossTalkClass()->IsRegistered(nested));
    EXPECT_EQ(first->GDIplusInitialized(), cGDIPlus::IsAvailable());
    // The shared object must outlive the control that was made first, for as long as another
    // registered control uses it.
    delete first;
    EXPECT_NE(nested->CrossTalkClass(), nullptr);
    // A control made later still finds the object through the remaining one.
    auto* later = new PngImage(host.get());
    EXPECT_EQ(later->CrossTalkClass(), nested->CrossTalkClass());
}

} // namespace
} // namespace imaging::test
