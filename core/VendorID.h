#pragma once
// VendorID: the device identity sent when the player registers. Made once and kept in the save store
// ("vendor_id", bucket "BUCKET_DEVICE"): the upper-case MD5 of the engine's device identifier, or, when the
// device has none ("n/a"), "com.zandor.plommerix:" + the upper-case MD5 of the epoch ms and a random number.
#include <string>

namespace ZDCore {

class SaveDataManager;

/// The device identity (static). Main thread.
class VendorID {
public:
    /// The stored id, or a new one (stored when the core access has a save store). Never empty.
    static std::string get();
    /// The same over an explicit store (may be null: the id is made but not kept).
    static std::string get(SaveDataManager* store);
};

}  // namespace ZDCore
