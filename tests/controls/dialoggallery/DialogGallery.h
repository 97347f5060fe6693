// The dialog gallery: every dialog of the program opened on its own, for people to look at.
// Each source file of this folder registers its dialogs with one GalleryRegistrar per dialog;
// the gallery shows them one after another, or with --shots FOLDER writes
// dialog-<name>.png for each into FOLDER and ends.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace gallery {

// One dialog of the gallery: its short name (the screenshot is dialog-<name>.png) and a function
// that builds it, filled with sample content, shown and ready to be photographed. The gallery
// owns the returned window and deletes it after the picture is taken.
struct GalleryEntry {
    QString name;
    std::function<QWidget*()> make;
};

std::vector<GalleryEntry>& GalleryEntries();

struct GalleryRegistrar {
    GalleryRegistrar(const QString& name, std::function<QWidget*()> make);
};

}  // namespace gallery
