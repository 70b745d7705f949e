// Opening a card over a full-HD page form, and painting the frames of its fade; the first
// opening of each card on a layer whose cards were built up front and on one that left them to
// their first need (the page form's, until its window is on the screen and they are built).

#include "imaging/control/PngImage.h"
#include "panels/layer/tests/StandInHost.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>
#include <functional>
#include <vector>

namespace {

using panels::test::StandInHost;

struct FullHd
{
    FullHd()
    {
        imaging::RegisterCodecs();
        imaging::PngImageClock::SetDefault(&clock);
        host = std::make_unique<StandInHost>(&clock, QSize(1920, 1080));
        host->show();
        QApplication::processEvents();
        frame = QImage(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    }
    ~FullHd()
    {
        host.reset();
        imaging::PngImageClock::SetDefault(nullptr);
    }
    // One frame of the layer as the screen gets it.
    void Paint() { host->layer->render(&frame, QPoint(), QRegion(), QWidget::DrawChildren); }

    imaging::test::SteppedClock clock;
    std::unique_ptr<StandInHost> host;
    QImage frame;
};

// From the call to the first frame: the screen picture of the page form taken, the box opened
// (its first fade step is taken within the call) and the layer painted once.
void BM_OpenMessageBoxFullHd(benchmark::State& state)
{
    FullHd f;
    for (auto _ : state) {
        const QPixmap picture = f.host->grab();
        f.host->layer->aShowMsgBox(picture, QStringLiteral("提示"), QStringLiteral("正文"), true, "exit");
        f.Paint();
        benchmark::DoNotOptimize(f.frame.constBits());
        state.PauseTiming();
        f.host->layer->HideControl();
        f.host->layer->Image(QStringLiteral("Msg_Bj"))->SetOpacity(0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenMessageBoxFullHd)->Unit(benchmark::kMillisecond);

// One frame of a fade: the clock steps one fade interval and the layer is painted.
void BM_FadeFrameFullHd(benchmark::State& state)
{
    FullHd f;
    const QPixmap picture = f.host->ScreenPicture();
    panels::nMenu* layer = f.host->layer;
    for (auto _ : state) {
        state.PauseTiming();
        if (!layer->Shown(QStringLiteral("Msg_Bj"))
            || layer->Image(QStringLiteral("Msg_Bj2"))->Opacity() == 100)
            layer->aShowMsgBox(picture, QStringLiteral("提示"), QStringLiteral("正文"), true, "exit");
        state.ResumeTiming();
        f.clock.Advance(30);
        f.Paint();
        benchmark::DoNotOptimize(f.frame.constBits());
    }
}
BENCHMARK(BM_FadeFrameFullHd)->Unit(benchmark::kMillisecond);

// The cards a person opens, each with the call that opens it.
struct Opening
{
    const char* name;
    std::function<void(panels::nMenu*, const QPixmap&)> open;
};

const std::vector<Opening>& Openings()
{
    static const std::vector<Opening> openings = {
        { "message box", [](panels::nMenu* l, const QPixmap& p) { l->aShowMsgBox(p, QStringLiteral("提示"), QStringLiteral("正文"), true, "exit"); } },
        { "notice", [](panels::nMenu* l, const QPixmap& p) { l->aShowNwd(p, QStringLiteral("http://127.0.0.1/a.zip"), QStringLiteral("文件{URL}已经下载完毕，现在打开它么？"), QStringLiteral("dwn")); } },
        { "page properties", [](panels::nMenu* l, const QPixmap& p) { l->aShowPagePPg(p, QStringLiteral("标题"), QStringLiteral("http://127.0.0.1/")); } },
        { "privacy banner", [](panels::nMenu* l, const QPixmap& p) { l->aShowYSM(p); } },
        { "tool box", [](panels::nMenu* l, const QPixmap& p) { l->aShowToolBox(p, 1); } },
        { "search chooser", [](panels::nMenu* l, const QPixmap& p) { l->aShowSearchMenu(p, QStringLiteral("百度")); } },
        { "downloads", [](panels::nMenu* l, const QPixmap& p) { l->aShowDownload(p); } },
        { "new download", [](panels::nMenu* l, const QPixmap& p) { l->aShowNewDw(p, QStringLiteral("http://127.0.0.1/a.zip")); } },
        { "address box", [](panels::nMenu* l, const QPixmap& p) { l->aShowUrlBox(p, 600, QStringLiteral("127.0.0.1")); } },
        { "history", [](panels::nMenu* l, const QPixmap& p) { l->aShowHistory(p); } },
        { "bookmark", [](panels::nMenu* l, const QPixmap& p) { l->aShowAddFav(p, QStringLiteral("标题"), QStringLiteral("http://127.0.0.1/")); } },
        { "quick-link editor", [](panels::nMenu* l, const QPixmap& p) { l->aShowQLEdit(p, 0, QString(), QString()); } },
        { "quick menu", [](panels::nMenu* l, const QPixmap& p) { l->aShowQMenu(p); } },
        { "app box", [](panels::nMenu* l, const QPixmap& p) { l->aShowAppBox(p); } },
    };
    return openings;
}

// From the call to the first frame of a card's first opening on a fresh page form: range(0)
// chooses the card, range(1) whether the layer left its cards to their first need.
void BM_FirstOpening(benchmark::State& state)
{
    const Opening& opening = Openings().at(size_t(state.range(0)));
    const auto build = state.range(1) ? panels::nMenu::Build::OnFirstNeed : panels::nMenu::Build::Now;
    state.SetLabel(std::string(opening.name) + (state.range(1) ? ", cards left to their first need" : ", cards built up front"));
    imaging::RegisterCodecs();
    imaging::test::SteppedClock clock;
    imaging::PngImageClock::SetDefault(&clock);
    QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        state.PauseTiming();
        auto host = std::make_unique<StandInHost>(&clock, QSize(1920, 1080), build);
        host->show();
        QApplication::processEvents();
        const QPixmap picture = host->ScreenPicture();
        state.ResumeTiming();
        opening.open(host->layer, picture);
        host->layer->render(&frame, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(frame.constBits());
        state.PauseTiming();
        host.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    imaging::PngImageClock::SetDefault(nullptr);
}
BENCHMARK(BM_FirstOpening)
    ->ArgsProduct({ benchmark::CreateDenseRange(0, 13, 1), { 0, 1 } })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Building every card of a layer at once: what the page form does once its window is on the
// screen, or a first opening before that.
void BM_BuildCards(benchmark::State& state)
{
    imaging::RegisterCodecs();
    imaging::test::SteppedClock clock;
    imaging::PngImageClock::SetDefault(&clock);
    for (auto _ : state) {
        state.PauseTiming();
        auto host = std::make_unique<StandInHost>(&clock, QSize(1920, 1080), panels::nMenu::Build::OnFirstNeed);
        host->show();
        QApplication::processEvents();
        state.ResumeTiming();
        host->layer->BuildCards();
        state.PauseTiming();
        host.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    imaging::PngImageClock::SetDefault(nullptr);
}
BENCHMARK(BM_BuildCards)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
