#pragma once
// The main window's page tab strip: one row of tabs of a fixed width, each with a caption or a
// small picture, one of them selected. A press on a tab selects it before the host hears of the
// press; the host hears of presses, moves and releases with the button, the shift state and the
// position in screen twips, and finds the tab under the pointer from x itself. The host sets
// the strip's tooltip. Owned by the main window.

#include <QImage>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

namespace mainwin {

class PageTabStrip : public QWidget {
public:
    explicit PageTabStrip(QWidget* parent = nullptr);

    int32_t Tabs() const { return int32_t(tabs_.size()); }
    // Adds empty tabs at the end or drops tabs from the end; the selection stays within range.
    void LetTabs(int32_t count);
    // Kept for the strip's row layout; a single row is drawn whatever the value.
    int32_t TabsPerRow() const { return tabsPerRow_; }
    void LetTabsPerRow(int32_t count) { tabsPerRow_ = count; }
    // The selected tab.
    int32_t Tab() const { return selected_; }
    void LetTab(int32_t index);

    QString TabCaption(int32_t index) const;
    void LetTabCaption(int32_t index, const QString& caption);
    QImage TabPicture(int32_t index) const;
    void SetTabPicture(int32_t index, const QImage& picture);

    // Tab size in pixels.
    int32_t TabWidthPix() const { return tabWidth_; }
    int32_t TabHeightPix() const { return tabHeight_; }
    void SetTabSize(int32_t widthPix, int32_t heightPix);

    // Screen twips per pixel of the reported positions.
    void SetTwipsPerPixel(int32_t x, int32_t y) {
        twipsX_ = x;
        twipsY_ = y;
    }

    // The four arrow pictures of the navigation tabs (12 x 12, black on white).
    static QImage FirstPicture();
    static QImage PreviousPicture();
    static QImage NextPicture();
    static QImage LastPicture();

    // Handlers; an empty one is not called. x and y are twips from the strip's top-left corner.
    std::function<void(int button, int shift, float x, float y)> MouseDown;
    std::function<void(int button, int shift, float x, float y)> MouseMove;
    std::function<void(int button, int shift, float x, float y)> MouseUp;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    struct TabData {
        QString caption;
        QImage picture;
    };
    bool Valid(int32_t index) const { return index >= 0 && index < Tabs(); }

    std::vector<TabData> tabs_;
    int32_t selected_ = 0;
    int32_t tabsPerRow_ = 5;
    int32_t tabWidth_ = 25;
    int32_t tabHeight_ = 20;
    int32_t twipsX_ = 15;
    int32_t twipsY_ = 15;
};

}  // namespace mainwin
