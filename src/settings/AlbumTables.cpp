/*
 * Hands one open database to the init function of twelve table modules in turn. The objects that
 * keep their values in these tables hold little more than a row ID and reach the row through the
 * module's functions, so this has to run before any of them loads.
 */
#include "src/settings/AlbumTables.h"

#include "src/db/tblAlbum.h"
#include "src/db/tblCaption.h"
#include "src/db/tblCaptionExtra.h"
#include "src/db/tblCaptionStyle.h"
#include "src/db/tblCaptionStyleFixed.h"
#include "src/db/tblImageClip.h"
#include "src/db/tblImageFrame.h"
#include "src/db/tblPage.h"
#include "src/db/tblPageElement.h"
#include "src/db/tblSourceImage.h"
#include "src/db/tblUnit.h"
#include "src/settings/tblUniqueInfo.h"

namespace AlbumTables {

// Nothing is caught here: an exception from one init call leaves the tables after it without their
// set-up. A new table module needs its call added to this list.
void InitAll(dao::Database& database) {
    tblAlbum::tblAlbumInit(database);
    tblCaption::tblCaptionInit(database);
    tblCaptionExtra::tblCaptionExtraInit(database);
    tblCaptionStyle::tblCaptionStyleInit(database);
    tblCaptionStyleFixed::tblCaptionStyleFixedInit(database);
    tblImageClip::tblImageClipInit(database);
    tblImageFrame::tblImageFrameInit(database);
    tblPage::tblPageInit(database);
    tblPageElement::tblPageElementInit(database);
    tblSourceImage::tblSourceImageInit(database);
    tblUnit::tblUnitInit(database);
    tblUniqueInfo::tblUniqueInfoInit(database);
}

}  // namespace AlbumTables
