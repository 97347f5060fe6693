#include "src/document/clsImageFrame.h"

#include "platform/common/ProgramError.h"
#include "src/core/Traced.h"
#include "src/db/tblImageFrame.h"

void clsImageFrame::GoToMe() {
    Traced(QStringLiteral("clsImageFrame.GoToMe"), [&] { tblImageFrame::tblImageFrameGoToID(m_ID); });
}

void clsImageFrame::Load(int32_t myID) {
    Traced(QStringLiteral("clsImageFrame.Load"), [&] {
        m_ID = myID;
        GoToMe();
        bool isNull = false;
        m_ImageClipID = tblImageFrame::tblImageFrameGetImageClipID(isNull);
        if (isNull)
            throw ProgramError(-1,
                               QStringLiteral("Null value for Field 'ImageClipID', for Record with ID = ") +
                                   QString::number(m_ID) + QStringLiteral("."),
                               QStringLiteral("Load"));
        // A frame whose colour was never stored is black; one without a width has none.
        m_Red = tblImageFrame::tblImageFrameGetRed(isNull);
        if (isNull) tblImageFrame::tblImageFramePutRed(m_Red = 0);
        m_Green = tblImageFrame::tblImageFrameGetGreen(isNull);
        if (isNull) tblImageFrame::tblImageFramePutGreen(m_Green = 0);
        m_Blue = tblImageFrame::tblImageFrameGetBlue(isNull);
        if (isNull) tblImageFrame::tblImageFramePutBlue(m_Blue = 0);
        m_Thickness = tblImageFrame::tblImageFrameGetThickness(isNull);
        if (isNull) tblImageFrame::tblImageFramePutThickness(m_Thickness = 0);
    });
}

#define TY_FRAME_LET(Member, Type)                                 \
    void clsImageFrame::Let##Member(Type newValue) {               \
        Traced(QStringLiteral("clsImageFrame.Let " #Member), [&] { \
            if (newValue == m_##Member) return;                    \
            m_##Member = newValue;                                 \
            GoToMe();                                              \
            tblImageFrame::tblImageFramePut##Member(m_##Member);   \
        });                                                        \
    }
TY_FRAME_LET(ImageClipID, int32_t)
TY_FRAME_LET(Red, int16_t)
TY_FRAME_LET(Green, int16_t)
TY_FRAME_LET(Blue, int16_t)
TY_FRAME_LET(Thickness, double)
#undef TY_FRAME_LET

void clsImageFrame::Delete() {
    Traced(QStringLiteral("clsImageFrame.Delete"), [&] { tblImageFrame::tblImageFrameDeleteByID(m_ID); });
}
