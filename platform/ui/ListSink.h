#pragma once
// A list that data code fills without knowing widgets: text and item data per entry, kept in
// the order given. List boxes and combo boxes adapt to it.

#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

namespace ui {

class ListSink {
public:
    virtual ~ListSink() = default;
    virtual void Clear() = 0;
    // Adds an entry at the end and returns its index.
    virtual int AddItem(const QString& text) = 0;
    virtual void SetItemData(int index, int32_t data) = 0;
};

// A plain in-memory list (tests, and callers that only want the entries).
class VectorListSink : public ListSink {
public:
    std::vector<std::pair<QString, int32_t>> Items;
    void Clear() override { Items.clear(); }
    int AddItem(const QString& text) override {
        Items.emplace_back(text, 0);
        return int(Items.size()) - 1;
    }
    void SetItemData(int index, int32_t data) override { Items.at(size_t(index)).second = data; }
};

}  // namespace ui
