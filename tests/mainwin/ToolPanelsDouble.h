#pragma once
// A tool window for the main window's tests, installed while it lives (what was installed before
// comes back when it goes): each call goes to the callback set for it, a call without one does
// nothing.

#include <QString>
#include <functional>

#include "src/core/Seat.h"
#include "src/mainwin/MainWindowHooks.h"

namespace mainwin_fixture {

class ToolPanelsDouble final : public mainwin::ToolWindowPanels {
public:
    std::function<void()> onSetPage, onShowLockUnlock, onNotifyAlbumChange, onClearImageClip, onClearCaption,
        onToTop, onCropToPrintable;
    std::function<void(clsImageClip* clip, bool force)> onSetImageClip;
    std::function<void(clsCaption* caption)> onSetCaption;
    std::function<void(double twips)> onExternalSetWidth;
    // The tab switches, with the tab's name ("Album", "Page", "Picture", "Caption", "Align", "FX",
    // "Printing").
    std::function<void(const QString& tab, bool bringToTop)> onToTab;
    QString currentTab;

    void SetPage() override { Call(onSetPage); }
    void ShowLockUnlock() override { Call(onShowLockUnlock); }
    void NotifyAlbumChange() override { Call(onNotifyAlbumChange); }
    void SetImageClip(clsImageClip* clip, bool force) override {
        if (onSetImageClip) onSetImageClip(clip, force);
    }
    void ClearImageClip() override { Call(onClearImageClip); }
    void SetCaption(clsCaption* caption) override {
        if (onSetCaption) onSetCaption(caption);
    }
    void ClearCaption() override { Call(onClearCaption); }
    void ToTop() override { Call(onToTop); }
    void CropToPrintable() override { Call(onCropToPrintable); }
    void ExternalSetWidth(double twips) override {
        if (onExternalSetWidth) onExternalSetWidth(twips);
    }
    void ToAlbumTab(bool top) override { Tab(QStringLiteral("Album"), top); }
    void ToPageTab(bool top) override { Tab(QStringLiteral("Page"), top); }
    void ToPictureTab(bool top) override { Tab(QStringLiteral("Picture"), top); }
    void ToCaptionTab(bool top) override { Tab(QStringLiteral("Caption"), top); }
    void ToAlignTab(bool top) override { Tab(QStringLiteral("Align"), top); }
    void ToFXTab(bool top) override { Tab(QStringLiteral("FX"), top); }
    void ToPrintingTab(bool top) override { Tab(QStringLiteral("Printing"), top); }
    QString CurrentTab() override { return currentTab; }

private:
    static void Call(const std::function<void()>& f) {
        if (f) f();
    }
    void Tab(const QString& tab, bool top) {
        if (onToTab) onToTab(tab, top);
    }
    core::ScopedInstall<mainwin::ToolWindowPanels> installed_{mainwin::ToolWindowSeat(), *this};
};

}  // namespace mainwin_fixture
