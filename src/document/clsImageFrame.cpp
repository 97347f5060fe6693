/*
 * Keeps one frame record in memory in step with its table row. The column getters and setters take
 * no ID and work on the table's current row, so GoToMe has to come before them. Load does this
 * once and then fills the members, while each setter hands the same step to LetWriteThrough
 * together with its member and column.
 */
#include "src/document/clsImageFrame.h"

#include "platform/common/ProgramError.h"
#include "src/core/Traced.h"
#include "src/db/tblImageFrame.h"
#include "src/settings/WriteThrough.h"

using namespace tblImageFrame;
using settings_detail::LetWriteThrough;
using settings_detail::LoadOrRepair;

void clsImageFrame::GoToMe() {
    Traced(QStringLiteral("clsImageFrame.GoToMe"), [&] { tblImageFrame::tblImageFrameGoToID(m_ID); });
}

void clsImageFrame::Load(int32_t myID) {
    Traced(QStringLiteral("clsImageFrame.Load"), [&] {
        // Set before GoToMe, which finds the row by m_ID.
        m_ID = myID;
        GoToMe();
        bool isNull = false;
        m_ImageClipID = tblImageFrameGetImageClipID(isNull);
        // The owning clip has no sensible default, so a Null here is an error, unlike the fields
        // below.
        if (isNull) settings_detail::RaiseNullField("ImageClipID", m_ID);
        // A frame whose colour was never stored is black; one without a width has none.
        m_Red = LoadOrRepair<int16_t>(tblImageFrameGetRed, tblImageFramePutRed, 0);
        m_Green = LoadOrRepair<int16_t>(tblImageFrameGetGreen, tblImageFramePutGreen, 0);
        m_Blue = LoadOrRepair<int16_t>(tblImageFrameGetBlue, tblImageFramePutBlue, 0);
        m_Thickness = LoadOrRepair<double>(tblImageFrameGetThickness, tblImageFramePutThickness, 0);
    });
}

// Each use makes one setter: Red with int16_t gives LetRed, which works on m_Red and
// tblImageFramePutRed. Member must therefore match the header and the table function exactly.
#define TY_FRAME_LET(Member, Type)                                                                 \
    void clsImageFrame::Let##Member(Type newValue) {                                               \
        LetWriteThrough(                                                                           \
            QStringLiteral("clsImageFrame.Let " #Member), m_##Member, newValue, [&] { GoToMe(); }, \
            tblImageFramePut##Member);                                                             \
    }
TY_FRAME_LET(ImageClipID, int32_t)
TY_FRAME_LET(Red, int16_t)
TY_FRAME_LET(Green, int16_t)
TY_FRAME_LET(Blue, int16_t)
TY_FRAME_LET(Thickness, double)
#undef TY_FRAME_LET

void clsImageFrame::Delete() {
    // Deletes by ID, so no GoToMe is needed. The members keep their old values afterwards.
    Traced(QStringLiteral("clsImageFrame.Delete"), [&] { tblImageFrame::tblImageFrameDeleteByID(m_ID); });
}
