#pragma once
// The keyed texts that travel with a picture file: JPEG comments and PNG text chunks. Every image
// object owns one collection (created with it, cleared and released when it ends); a block that
// a caller keeps holds its collection alive through a counted reference.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class ImgX_TextBlocks;

// One keyed piece of text. Key: 0 to 79 plain printable characters, unique in its collection
// without regard to case (the empty key may repeat). Text: any length, plain printable only.
class ImgX_TextBlock {
public:
    // Records the collection the block belongs to; called before its key is set.
    void f_SetParent(std::shared_ptr<ImgX_TextBlocks> parent) { parent_ = std::move(parent); }

    // Raises error 5 for characters that are not allowed or a key another block has; a key
    // longer than 79 characters is stored cut to 79 and then raises error 5.
    void LetKey(const QString& newKey);
    const QString& Key() const { return key_; }

    // Stores the text with every character that is not allowed replaced by a space.
    void LetText(const QString& newText);
    const QString& Text() const { return text_; }

private:
    std::shared_ptr<ImgX_TextBlocks> parent_;
    QString key_;
    QString text_;
};

// The ordered collection of an image's text blocks (positions count from 1).
class ImgX_TextBlocks : public std::enable_shared_from_this<ImgX_TextBlocks> {
public:
    using Block = std::shared_ptr<ImgX_TextBlock>;

    static std::shared_ptr<ImgX_TextBlocks> Create() {
        return std::shared_ptr<ImgX_TextBlocks>(new ImgX_TextBlocks);
    }

    // Appends a new block; raises error 5 (and adds nothing) for a key the rules refuse.
    Block Add(const QString& key, const QString& text);
    int32_t Count() const { return int32_t(blocks_.size()); }
    // By key (first match without regard to case) or by 1-based position; null when none.
    Block Item(const QString& key) const;
    Block Item(int32_t position) const;
    void Remove(const QString& key);
    void Remove(int32_t position);
    void Clear() { blocks_ = {}; }

    // Enumeration in the order of adding.
    std::vector<Block>::const_iterator begin() const { return blocks_.begin(); }
    std::vector<Block>::const_iterator end() const { return blocks_.end(); }

    // True when the character may appear in a key or a text.
    static bool IsAllowed(QChar c);

private:
    ImgX_TextBlocks() = default;
    std::vector<Block> blocks_;
};
