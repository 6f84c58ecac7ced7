#pragma once
// GET "cross-promotion": the promotion ads as hits (in file order) and their locations as helper objects
// keyed by their ids. Both come from the file "cross_promotion.json" in the content folder:
//   {"ads": [{"object_id": id, "location_id": id, "name", "ad_index", "video_url", "loop_count", "status",
//             "actioned_url", "backup_image_url", "timer_ms"}, ...],
//    "locations": [{"object_id": id, "name", "mute", "show_ads", "daily_reset", "custom_settings": {...}}, ...]}
// No file means no promotions. Promotion media are served from the folder "media" under the content folder
// at the URL path "/content/".
//
// Ownership: owns its content source (through ContentEndpoint); borrows the record store. Thread-safe.
#include <string>

#include "backend/Api.h"
#include "backend/Content/ContentSource.h"
#include "backend/Storage/RecordStore.h"

namespace Nimbo {

/// The cross-promotion endpoint: Load (false when the file exists but is invalid), Reload, and Get for
/// GET "cross-promotion".
class CrossPromotionHandler : public ContentEndpoint {
public:
    /// The list's file name inside the content folder.
    static constexpr const char* FILE_NAME = "cross_promotion.json";

    CrossPromotionHandler(RecordStore& records, const std::string& contentDir);
};

}  // namespace Nimbo
