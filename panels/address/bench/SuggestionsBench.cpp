// Rebuilding the address box's suggestions on a key with 100,000 history entries: texts that
// match nothing (every address is searched), one that matches early (the walk stops at five
// rows), the first key after a page was added to the list (the joined text is made again), and
// the very first key without the opening's preparation (every address lowered).

#include "panels/address/UrlSuggestions.h"

#include <benchmark/benchmark.h>

namespace {

struct History
{
    QStringList names;
    QStringList urls;
    QStringList empty;
    History()
    {
        for (int i = 0; i < 100000; ++i) {
            names << QStringLiteral("示例页面 %1").arg(i);
            urls << QStringLiteral("https://Www.Site%1.Example.cn/news/2026/12/article-%2.html").arg(i % 997).arg(i);
        }
    }
    std::array<panels::HistoryColumns, 3> Lists() const
    {
        return { panels::HistoryColumns { &names, &urls }, panels::HistoryColumns { &empty, &empty },
            panels::HistoryColumns { &empty, &empty } };
    }
};

const History& Data()
{
    static const History h;
    return h;
}

void BM_KeyNoMatch(benchmark::State& state)
{
    panels::UrlSuggestions s;
    const auto lists = Data().Lists();
    s.Build(QStringLiteral("x"), lists); // lowers the addresses once
    for (auto _ : state)
        benchmark::DoNotOptimize(s.Build(QStringLiteral("veltrana"), lists));
}
BENCHMARK(BM_KeyNoMatch)->Unit(benchmark::kMillisecond);

// The first keys of a word: one or two characters that match nothing.
void BM_ShortKeyNoMatch(benchmark::State& state)
{
    panels::UrlSuggestions s;
    const auto lists = Data().Lists();
    const QString text = state.range(0) == 1 ? QStringLiteral("q") : QStringLiteral("qz");
    s.Build(QStringLiteral("x"), lists);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.Build(text, lists));
}
BENCHMARK(BM_ShortKeyNoMatch)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// No match, every character frequent in addresses: many places to compare.
void BM_CommonKeysNoMatch(benchmark::State& state)
{
    panels::UrlSuggestions s;
    const auto lists = Data().Lists();
    s.Build(QStringLiteral("x"), lists);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.Build(QStringLiteral("n/w"), lists));
}
BENCHMARK(BM_CommonKeysNoMatch)->Unit(benchmark::kMillisecond);

void BM_KeyEarlyMatch(benchmark::State& state)
{
    panels::UrlSuggestions s;
    const auto lists = Data().Lists();
    s.Build(QStringLiteral("x"), lists);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.Build(QStringLiteral("SITE1"), lists));
}
BENCHMARK(BM_KeyEarlyMatch)->Unit(benchmark::kMillisecond);

void BM_KeyAfterTheListChanged(benchmark::State& state)
{
    panels::UrlSuggestions s;
    QStringList names = Data().names;
    QStringList urls = Data().urls;
    const QStringList empty;
    s.Build(QStringLiteral("x"),
        { panels::HistoryColumns { &names, &urls }, panels::HistoryColumns { &empty, &empty },
            panels::HistoryColumns { &empty, &empty } });
    for (auto _ : state) {
        urls.append(QStringLiteral("https://new.example.cn/"));
        names.append(QStringLiteral("新"));
        benchmark::DoNotOptimize(s.Build(QStringLiteral("veltrana"),
            { panels::HistoryColumns { &names, &urls }, panels::HistoryColumns { &empty, &empty },
                panels::HistoryColumns { &empty, &empty } }));
    }
}
BENCHMARK(BM_KeyAfterTheListChanged)->Unit(benchmark::kMillisecond);

void BM_FirstKey(benchmark::State& state)
{
    const auto lists = Data().Lists();
    for (auto _ : state) {
        panels::UrlSuggestions s;
        benchmark::DoNotOptimize(s.Build(QStringLiteral("veltrana"), lists));
    }
}
BENCHMARK(BM_FirstKey)->Unit(benchmark::kMillisecond);

// What the box's opening does before the first key, the first time.
void BM_FirstPrepare(benchmark::State& state)
{
    const auto lists = Data().Lists();
    for (auto _ : state) {
        panels::UrlSuggestions s;
        s.Prepare(lists);
    }
}
BENCHMARK(BM_FirstPrepare)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
