// Text blocks of an image: the key rules and the collection's lookups.

#include "src/imaging/ImgX_TextBlocks.h"

#include "platform/common/ProgramError.h"

namespace {

// PNG text chunks allow a keyword at most this many characters.
constexpr int kMaxKey = 79;

bool SameKey(const QString& a, const QString& b) { return a.toLower() == b.toLower(); }

[[noreturn]] void KeyError(const QString& description) {
    throw ProgramError(ErrNo::InvalidCall, description, QStringLiteral("ImgX_TextBlock.Key"));
}

}  // namespace

// Works on single UTF-16 units: space to tilde plus line feed and carriage return pass, a tab does
// not. A character outside the basic plane is two units, so LetText turns it into two spaces.
bool ImgX_TextBlocks::IsAllowed(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 32 && u <= 126) || u == 10 || u == 13;
}

void ImgX_TextBlock::LetKey(const QString& newKey) {
    // Comparing with the block's own key first means that a change of case alone keeps the stored
    // spelling.
    if (SameKey(newKey, key_)) return;
    QString key = newKey;
    const bool cut = key.size() > kMaxKey;
    if (cut) key.truncate(kMaxKey);
    for (QChar c : key) {
        if (!ImgX_TextBlocks::IsAllowed(c))
            KeyError(QStringLiteral("Invalid Characters.  Only plain printable ASCII characters are valid."));
    }
    // The check sees the key after cutting, so two long keys that share their first 79 characters
    // count as duplicates.
    if (!key.isEmpty() && parent_) {
        for (const auto& other : *parent_) {
            if (other.get() != this && SameKey(other->Key(), key))
                KeyError(QStringLiteral("There is already a textblock with a key of ") + key);
        }
    }
    key_ = key;
    // Raised only after the cut key is stored, so the block has a usable key although the caller
    // gets an error.
    if (cut)
        KeyError(
            QStringLiteral("Key must be between 1 and 79 characters in length.  Key was truncated to fit."));
}

void ImgX_TextBlock::LetText(const QString& newText) {
    QString text = newText;
    for (QChar& c : text) {
        if (!ImgX_TextBlocks::IsAllowed(c)) c = QLatin1Char(' ');
    }
    text_ = text;
}

ImgX_TextBlocks::Block ImgX_TextBlocks::Add(const QString& key, const QString& text) {
    // Refusing long keys here keeps LetKey from cutting one and throwing halfway through.
    if (key.size() > kMaxKey)
        throw ProgramError(ErrNo::InvalidCall,
                           QStringLiteral("Key must be between 1 and 79 characters in length."),
                           QStringLiteral("ImgX_TextBlock.Add"));
    auto block = std::make_shared<ImgX_TextBlock>();
    block->f_SetParent(shared_from_this());
    block->LetKey(key);
    block->LetText(text);
    // Appended last, so a key that LetKey refuses leaves the collection unchanged.
    blocks_.push_back(block);
    return block;
}

ImgX_TextBlocks::Block ImgX_TextBlocks::Item(const QString& key) const {
    for (const auto& b : blocks_) {
        if (SameKey(b->Key(), key)) return b;
    }
    return nullptr;
}

ImgX_TextBlocks::Block ImgX_TextBlocks::Item(int32_t position) const {
    // Position 1 is blocks_[0]; 0, negative values and anything above Count() give null.
    if (position < 1 || position > Count()) return nullptr;
    return blocks_[size_t(position - 1)];
}

void ImgX_TextBlocks::Remove(const QString& key) {
    for (auto it = blocks_.begin(); it != blocks_.end(); ++it) {
        if (SameKey((*it)->Key(), key)) {
            blocks_.erase(it);
            // Erasing invalidates the iterator, so the loop must end here; with repeated empty
            // keys only the first block goes.
            return;
        }
    }
}

void ImgX_TextBlocks::Remove(int32_t position) {
    if (position < 1 || position > Count()) return;
    blocks_.erase(blocks_.begin() + (position - 1));
}
