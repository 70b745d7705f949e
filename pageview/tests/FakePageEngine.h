#pragma once

#include "pageview/PageEngine.h"

#include <QStringList>
#include <QWidget>
#include <memory>

namespace pageview {

// Stands in for the web engine: records what the page view asks of it and lets a test play
// the engine's side (navigation starts, completions, errors, titles, new windows).
class FakePageEngine : public PageEngine
{
public:
    FakePageEngine() : m_widget(std::make_unique<QWidget>()) {}

    void SetClient(PageEngineClient* client) override { client_ = client; }
    QWidget* Widget() override { return m_widget.get(); }
    void Navigate(const QString& url) override
    {
        if (client_ && !client_->EngineBeforeNavigate(url, true, false)) {
            cancelled << url;
            return;
        }
        navigated << url;
    }
    void Discard() override { ++discards; }
    bool GoBack() override { ++backs; return canBack; }
    bool GoForward() override { ++forwards; return canForward; }
    bool Reload() override { ++reloads; return true; }
    bool Stop() override { ++stops; return true; }
    bool CanGoBack() const override { return canBack; }
    bool CanGoForward() const override { return canForward; }
    bool IsBusy() const override { return false; }
    QString Location() const override { return location; }
    QString Title() const override { return title; }
    QString SelectedText() const override { return selection; }
    void RunScript(const QString& script) override { scripts << script; }
    QPixmap Grab() override { return m_widget->grab(); }
    void PrintToPdf(const QString& file, std::function<void(bool)>) override { printed << file; }
    void SavePage(const QString& file) override { saved << file; }

    // The engine's side, as a test plays it.
    // A navigation the page starts by itself (a script, a redirect, a frame).
    bool Link(const QString& url, bool topLevel = true) { return client_->EngineBeforeNavigate(url, topLevel, false); }
    // A link of the page shown that the user clicked.
    bool Follow(const QString& url) { return client_->EngineBeforeNavigate(url, true, true); }
    void Complete(const QString& url)
    {
        location = url;
        client_->EngineNavigateComplete(url);
        client_->EngineDocumentComplete(url);
    }
    void Fail(const QString& url)
    {
        client_->EngineNavigateError(url);
        client_->EngineErrorPageComplete(url);
    }

    void RendererGone(bool wasLoading = false) { client_->EngineRendererGone(wasLoading); }

    PageEngineClient* client_ = nullptr;
    QStringList navigated;
    QStringList cancelled;
    QStringList scripts;
    QStringList printed; // the files asked for, as PrintToPdf and SavePage were called
    QStringList saved;
    QString location;
    QString title;
    QString selection;
    bool canBack = false;
    bool canForward = false;
    int backs = 0, forwards = 0, reloads = 0, stops = 0, discards = 0;

private:
    std::unique_ptr<QWidget> m_widget;
};

// Hands out fake engines and keeps a pointer to each, in creation order.
class FakeEngineFactory : public PageEngineFactory
{
public:
    std::unique_ptr<PageEngine> CreateEngine() override
    {
        auto engine = std::make_unique<FakePageEngine>();
        engines.push_back(engine.get());
        return engine;
    }
    std::vector<FakePageEngine*> engines;
};

} // namespace pageview
