// Channel shifts and swaps, mosaic blocks and the keyed row scramble: exact pixels, argument
// errors with their texts and sources, undo texts and the progress of the pixel walks.

#include "platform/isource/ISPixelOps.h"
#include "tests/imaging/EffectsExtraFixture.h"

namespace {

using ChannelTest = EffectsExtraTest;

// The picture is checked before the arguments: SwapChannels(9) passes a code out of range and
// Encrypt("abc") a key that is too short, yet both are refused with the text about missing image
// data.
TEST_F(ChannelTest, EmptyImagesAreRefused) {
    ImgX img;
    const struct {
        const char* member;
        std::function<void()> call;
    } cases[] = {
        {"ShiftChannels", [&] { img.Effects().ShiftChannels(1, 1, 0); }},
        {"SwapChannels", [&] { img.Effects().SwapChannels(9); }},
        {"Mosaic", [&] { img.Effects().Mosaic(1, 1); }},
        {"Encrypt", [&] { img.Effects().Encrypt("abc"); }},
        {"Decrypt", [&] { img.Effects().Decrypt("abc"); }},
    };
    for (const auto& c : cases)
        EXPECT_PROGRAM_ERROR(c.call(), 5, QStringLiteral("ImgX.Effects.") + c.member, "No Image Data");
    img.Effects().ShiftChannels(1, 0, 0);  // no offset: returns before looking at the picture
    EXPECT_TRUE(img.IsEmpty());
}

TEST_F(ChannelTest, ShiftChannelsMovesTheSelectedChannels) {
    // Each row holds a channel mask, 1 for red, 2 for green and 4 for blue, then the offset. Mask
    // 6 moves green and blue together, and 20 columns on a picture 12 wide push all three channels
    // out, so that case ends black.
    const struct {
        int32_t channels, dx, dy;
    } cases[] = {{1, 5, 0}, {4, 0, -2}, {6, -3, 2}, {7, 20, 0}, {2, 1, 1}};
    for (const auto& c : cases) {
        ImgX img;
        WithUndo(img);
        MakeCoord(img, 12, 7);
        img.Effects().ShiftChannels(c.channels, c.dx, c.dy);
        const ImgXByteArray a = Pixels(img);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 12; ++x) {
                // The expected value is worked back from the target pixel, so a positive dx moves
                // a channel right and a positive dy moves it down. With dx 5, x = 7 takes column
                // 2, while x = 4 would need column -1 and becomes 0: nothing wraps round and no
                // edge is repeated.
                const int sx = x - c.dx, sy = y - c.dy;
                const bool inside = sx >= 0 && sx < 12 && sy >= 0 && sy < 7;
                const Rgb here = Coord(x, y), moved = inside ? Coord(sx, sy) : Rgb{0, 0, 0};
                const Rgb want{(c.channels & 1) ? moved.r : here.r, (c.channels & 2) ? moved.g : here.g,
                               (c.channels & 4) ? moved.b : here.b};
                ASSERT_EQ((Rgb{a(0, x, y), a(1, x, y), a(2, x, y)}), want)
                    << c.channels << " by " << c.dx << "," << c.dy << " at " << x << "," << y;
            }
        EXPECT_EQ(img.UndoText(0), "Shift Channels");
    }
    // No channel selected: the same picture, still a new undo level.
    ImgX none;
    WithUndo(none);
    MakeCoord(none, 4, 4);
    const auto before = All(none);
    // Bit 8 is none of the three colour bits, and the offset of 5 keeps the call clear of the
    // early return for a zero offset, so a level is recorded although no pixel changes.
    none.Effects().ShiftChannels(8, 5, 0);
    EXPECT_EQ(All(none), before);
    EXPECT_EQ(none.UndoCount(), 1);
}

TEST_F(ChannelTest, SwapChannelsCodesAndMeans) {
    ImgX img;
    WithUndo(img);
    Make(img, 3, 1, [](int x, int) {
        static const Rgb c[3] = {{2, 3, 9}, {3, 4, 200}, {10, 20, 31}};
        return c[x];
    });
    const auto original = All(img);
    // The default codes leave each channel where it is; the level is recorded all the same.
    img.Effects().SwapChannels();
    EXPECT_EQ(All(img), original);
    EXPECT_EQ(img.UndoText(0), "Swap Channels");
    // Codes 4, 2, 1 give red the blue value and blue the red one. This swap is its own inverse, so
    // the second call restores the values from which the means below are worked out.
    img.Effects().SwapChannels(4, 2, 1);
    EXPECT_EQ(PixelAt(img, 0, 0), (Rgb{9, 3, 2}));
    img.Effects().SwapChannels(4, 2, 1);  // back again
    // 3: red-green mean (2.5 -> 2, 3.5 -> 4); 5 red-blue; 6 green-blue.
    img.Effects().SwapChannels(3, 5, 6);
    // A code is a sum of channel bits and yields the mean of those channels, halves going to the
    // even neighbour. For the pixel (10, 20, 31), code 3 gives 15, code 5 gives 20.5 -> 20 and
    // code 6 gives 25.5 -> 26.
    EXPECT_EQ(All(img), (std::vector<Rgb>{{2, 6, 6}, {4, 102, 102}, {15, 20, 26}}));

    ImgX grey;
    Make(grey, 2, 1, [](int x, int) { return x == 0 ? Rgb{1, 2, 4} : Rgb{10, 20, 31}; });
    // Code 7 averages all three channels: 7 / 3 = 2.33 -> 2 and 61 / 3 = 20.33 -> 20.
    grey.Effects().SwapChannels(7, 7, 7);
    EXPECT_EQ(All(grey), (std::vector<Rgb>{{2, 2, 2}, {20, 20, 20}}));
    // Code 0 selects no channel, so the fourth argument supplies the value instead.
    grey.Effects().SwapChannels(0, 0, 0, 128);
    EXPECT_EQ(All(grey), (std::vector<Rgb>(2, Rgb{128, 128, 128})));
}

TEST_F(ChannelTest, SwapChannelsRefusesCodesOutsideZeroToSeven) {
    ImgX img;
    MakeFew(img);
    const QString source = "ImgX.Effects.SwapChannels";
    EXPECT_PROGRAM_ERROR(img.Effects().SwapChannels(8), 5, source, "Invalid Red Parameter");
    // Green and blue are wrong here too; the red text shows that the codes are checked in the
    // order red, green, blue and the first bad one is reported.
    EXPECT_PROGRAM_ERROR(img.Effects().SwapChannels(-1, 9, 9), 5, source, "Invalid Red Parameter");
    EXPECT_PROGRAM_ERROR(img.Effects().SwapChannels(1, 9, 9), 5, source, "Invalid Green Parameter");
    EXPECT_PROGRAM_ERROR(img.Effects().SwapChannels(1, 2, -1), 5, source, "Invalid Blue Parameter");
}

TEST_F(ChannelTest, MosaicBlocksAndCutEdges) {
    ImgX img;
    WithUndo(img);
    MakeCoord(img, 10, 10);
    // A block of one pixel would change nothing, so the call returns without recording a level.
    img.Effects().Mosaic(1, 1);
    EXPECT_EQ(img.UndoCount(), 0);
    // Only whole blocks are kept: 10 / 4 leaves two blocks each way, so the picture shrinks to 8 x
    // 8 and the last two columns and rows are lost.
    img.Effects().Mosaic(4, 4);
    ASSERT_EQ(img.Width(), 8);
    ASSERT_EQ(img.Height(), 8);
    EXPECT_EQ(img.UndoText(0), "Mosaic 4 X 4");
    // Block (1, 0): columns 4..7, rows 0..3; red is x: row means 5.5 -> 6, then 12, 18, 24 -> 6.
    for (int y = 0; y < 4; ++y)
        for (int x = 4; x < 8; ++x) {
            const Rgb p = PixelAt(img, x, y);
            EXPECT_EQ(p.r, 6);
            EXPECT_EQ(p.g, 2);  // green is y: rows 0, 1, 2, 3 -> 6 / 4 = 1.5 -> 2
        }

    ImgX keep;
    MakeCoord(keep, 8, 8);
    // Both block sides divide 8 exactly, so nothing is cut even though the block is not square.
    keep.Effects().Mosaic(4, 2);
    EXPECT_EQ(keep.Width(), 8);
    EXPECT_EQ(keep.Height(), 8);
}

TEST_F(ChannelTest, MosaicRoundsEachRowThenTheBlock) {
    // A 2 x 2 block with red rows 0, 1 and 1, 1: 0.5 -> 0, then 1 + 0 = 1, then 0.5 -> 0.
    ImgX img;
    Make(img, 2, 2, [](int x, int y) { return Rgb{uint8_t(x + y > 0 ? 1 : 0), 0, 0}; });
    // The plain mean of 0, 1, 1, 1 is 0.75 and would round to 1, so a result of 0 can only come
    // from rounding after each row.
    img.Effects().Mosaic(2, 2, 1);
    EXPECT_EQ(All(img), std::vector<Rgb>(4, Rgb{0, 0, 0}));
    // Row means 1.5 -> 2 and 2 + 2.5 = 4.5 -> 4, then 2: the running sum is rounded, not each mean.
    ImgX odd;
    Make(odd, 2, 2, [](int x, int y) { return Rgb{uint8_t(y == 0 ? 1 + x : 2 + x), 0, 0}; });
    // This also pins halves going to even: with halves rounded up the steps would be 2, then 4.5
    // -> 5, then 2.5 -> 3.
    odd.Effects().Mosaic(2, 2);
    EXPECT_EQ(PixelAt(odd, 1, 1).r, 2);
}

TEST_F(ChannelTest, MosaicChannelMaskAndRefusals) {
    ImgX img;
    WithUndo(img);
    MakeCoord(img, 10, 10);
    const auto before = All(img);
    img.Effects().Mosaic(2, 2, 0);  // averages nothing, still records the level
    EXPECT_EQ(All(img), before);
    EXPECT_EQ(img.UndoText(0), "Mosaic 2 X 2");
    // The block is 2 wide and 5 high, so green averages rows 0 to 4: 10 / 5 = 2. Red and blue keep
    // the values of their own pixel.
    img.Effects().Mosaic(2, 5, 2);  // green only
    EXPECT_EQ(PixelAt(img, 1, 1), (Rgb{1, 2, Coord(1, 1).b}));

    const QString source = "ImgX.Effects.Mosaic";
    EXPECT_PROGRAM_ERROR(img.Effects().Mosaic(20, 2), 5, source,
                         "Mosaic block size cannot be larger than the image.");
    // The picture is 10 x 10, so 11 is the first height that is refused.
    EXPECT_PROGRAM_ERROR(img.Effects().Mosaic(2, 11), 5, source,
                         "Mosaic block size cannot be larger than the image.");
    EXPECT_PROGRAM_ERROR(img.Effects().Mosaic(0, 2), 5, source, "Invalid Mosaic block size.");
    EXPECT_PROGRAM_ERROR(img.Effects().Mosaic(2, -1), 5, source, "Invalid Mosaic block size.");
    EXPECT_PROGRAM_ERROR(img.Effects().Mosaic(2, 2, 9), 5, "ImgX.Effects.Moasic",
                         "Invalid Channels Parameter");
    EXPECT_PROGRAM_ERROR(img.Effects().Mosaic(2, 2, -1), 5, "ImgX.Effects.Moasic",
                         "Invalid Channels Parameter");
}

TEST_F(ChannelTest, EncryptKnownAnswer) {
    // Key "ABCDEF": bytes 65..70, total 405, chained to 65, 24, 240, 201, 163, 126.
    // Red 10, 20: P0 = (65 + 20) xor 10 = 95, then P1 = (24 + 95) xor 20 = 99.
    // Green 0, 0: P0 = 65, P1 = (24 + 65) xor 0 = 89.
    ImgX img;
    WithUndo(img);
    Make(img, 2, 1, [](int x, int) { return Rgb{uint8_t(10 + 10 * x), 0, 0}; });
    img.Effects().Encrypt("ABCDEF");
    // Green and blue are both 0 and end equal, because each channel is scrambled by itself with
    // the same chained key bytes.
    EXPECT_EQ(All(img), (std::vector<Rgb>{{95, 65, 65}, {99, 89, 89}}));
    EXPECT_EQ(img.UndoText(0), "Encrypt");
    // Decryption has to undo the steps in reverse, since P0 was made from the plain second pixel.
    // For red, (24 + 95) xor 99 = 20 comes first, and only then (65 + 20) xor 95 = 10.
    img.Effects().Decrypt("ABCDEF");
    EXPECT_EQ(All(img), (std::vector<Rgb>{{10, 0, 0}, {20, 0, 0}}));
    EXPECT_EQ(img.UndoText(0), "Decrypt");
}

TEST_F(ChannelTest, DecryptRestoresWhatEncryptScrambled) {
    const QString guid = "{3F2504E0-4F89-11D3-9A0C-0305E82C3301}";
    const struct {
        // The two keys of a pair may be written differently: blanks around a key do not count, so
        // the first pair still matches. The last pair has characters outside ASCII.
        QString encryptKey, decryptKey;
    } keys[] = {{"secret key", "  secret key "},
                {guid, guid},
                {QString::fromUtf8("Schlüssel€ΩЖ"), QString::fromUtf8("Schlüssel€ΩЖ")}};
    for (const auto& k : keys) {
        ImgX img;
        MakeRich(img, 41, 17);
        const auto original = All(img);
        img.Effects().Encrypt(k.encryptKey);
        EXPECT_NE(All(img), original);
        img.Effects().Decrypt(k.decryptKey);
        EXPECT_EQ(All(img), original) << k.encryptKey.toStdString();
    }
    // Another key does not restore it; a GUID key is its 16 bytes, not its 38 characters.
    ImgX img, asText;
    MakeRich(img, 20, 5);
    MakeRich(asText, 20, 5);
    const auto original = All(img);
    img.Effects().Encrypt("secret key");
    // One differing character at the very end of the key is enough to spoil the result.
    img.Effects().Decrypt("secret kez");
    EXPECT_NE(All(img), original);
    img.Effects().Encrypt(guid);
    asText.Effects().Encrypt(guid.mid(1, 36));  // not a braced GUID: used as its characters
    EXPECT_NE(All(img), All(asText));
}

TEST_F(ChannelTest, ScrambleKeysAndNarrowPictures) {
    ImgX img;
    MakeCoord(img, 1, 6);
    const auto original = All(img);
    img.Effects().Encrypt("abcdef");  // rows are not mixed: one column stays as it was
    EXPECT_EQ(All(img), original);
    // Six characters passed above, so five is the longest ASCII key refused. The padded key has
    // ten characters but is measured after trimming, and the null string counts as empty. The key
    // is checked even though a picture one column wide would not change.
    for (const QString& key : {QString("abcde"), QString("   abcde  "), QString()}) {
        EXPECT_PROGRAM_ERROR(img.Effects().Encrypt(key), 5, "ImgX.Effects.Encrypt",
                             "Key must be at least 6 bytes long");
        EXPECT_PROGRAM_ERROR(img.Effects().Decrypt(key), 5, "ImgX.Effects.Decrypt",
                             "Key must be at least 6 bytes long");
    }
}

TEST_F(ChannelTest, ScrambleOfAnEightBitPicture) {
    ImgX img;
    MakeFew(img);
    const auto original = All(img);
    // Encrypt turns the palette picture into 24 bits before scrambling, so the round trip is
    // compared by colour and the depth stays at 24.
    img.f_Buffer().ChangeColorDepth(8, false);
    img.Effects().Encrypt("0123456789");
    EXPECT_EQ(Depth(img), 24);
    img.Effects().Decrypt("0123456789");
    EXPECT_EQ(All(img), original);
}

TEST_F(ChannelTest, CancelEndsWithOrWithoutAHundred) {
    const struct {
        const char* member;
        std::function<void(ImgX&)> call;
        // True where the member still reports 100 after a cancel, as the two scrambling calls do.
        bool hundred;
    } cases[] = {
        {"Mosaic", [](ImgX& i) { i.Effects().Mosaic(1, 2); }, false},
        {"ShiftChannels", [](ImgX& i) { i.Effects().ShiftChannels(1, 1, 0); }, false},
        {"SwapChannels", [](ImgX& i) { i.Effects().SwapChannels(); }, false},
        {"Encrypt", [](ImgX& i) { i.Effects().Encrypt("abcdefg"); }, true},
        {"Decrypt", [](ImgX& i) { i.Effects().Decrypt("abcdefg"); }, true},
    };
    for (const auto& c : cases) {
        ImgX img;
        WithUndo(img);
        // With 100 rows one row is one percent, so a cancel at 4 falls in the middle of the walk.
        MakeCoord(img, 4, 100);
        const auto before = All(img);
        ProgressLog log;
        log.cancelAt = 4;
        // Attach puts the address of the log into the image's callback, so the log must live as
        // long as calls that may report progress.
        log.Attach(img);
        EXPECT_PROGRAM_ERROR(c.call(img), ImgXErr::Aborted, QStringLiteral("ImgX.Effects.") + c.member,
                             "Operation Aborted");
        std::vector<int32_t> want{0, 1, 2, 3, 4};
        // The member is a plain char pointer; without the std::string the comparison would look at
        // addresses and not at the text.
        if (c.member == std::string("Mosaic")) want = {0, 2, 4};  // block rows of 2 of 100 rows
        if (c.hundred) want.push_back(100);
        EXPECT_EQ(log.percents, want) << c.member;
        // A cancelled walk must leave neither changed pixels nor an undo level behind.
        EXPECT_EQ(All(img), before) << c.member;
        EXPECT_EQ(img.UndoCount(), 0) << c.member;
    }
}

TEST_F(ChannelTest, ProgressTextsAndCompleteRuns) {
    ImgX img;
    MakeCoord(img, 6, 40);
    ProgressLog log;
    log.Attach(img);
    img.Effects().Mosaic(3, 4);
    EXPECT_EQ(img.Attrib(ixaProgressText).toString(), "Applying 3 by 4 mosaic.");
    // The 40 rows make ten block rows of 4, so each report is ten percent further on.
    EXPECT_EQ(log.percents, (std::vector<int32_t>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    img.Effects().ShiftChannels(1, 1, 1);
    EXPECT_EQ(img.Attrib(ixaProgressText).toString(), "Shifting color channels.");
    img.Effects().SwapChannels();
    EXPECT_EQ(img.Attrib(ixaProgressText).toString(), "Swapping color channels.");
    img.Effects().Encrypt("abcdefgh");
    EXPECT_EQ(img.Attrib(ixaProgressText).toString(), "Encrypting image.");
    img.Effects().Decrypt("abcdefgh");
    EXPECT_EQ(img.Attrib(ixaProgressText).toString(), "Decrypting image.");
}

TEST_F(ChannelTest, WalksDoNotDependOnTheNumberOfThreads) {
    ExpectSameOnAnyNumberOfThreads(
        [](ImgX& img) {
            // Each effect works on the output of the one before it. The mosaic comes last because
            // it may cut the picture: 700 columns hold 233 blocks of 3, which leaves 699.
            img.Effects().Encrypt("a fairly long key");
            img.Effects().SwapChannels(6, 3, 7);
            img.Effects().ShiftChannels(5, -7, 3);
            img.Effects().Mosaic(3, 5);
        },
        700, 500);
}

}  // namespace
