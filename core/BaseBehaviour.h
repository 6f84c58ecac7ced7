#pragma once
// BaseBehaviour: base component of views that show web images (the promotion views, popups). It remembers
// the cancel keys it loaded under and cancels them when it is destroyed, so no image callback can reach it
// afterwards. A subclass that overrides OnDestroy must call BaseBehaviour::OnDestroy.
//
// Ownership: owned by its object. Main thread.
#include <optional>
#include <string>
#include <vector>

#include "core/WebImage.h"
#include "engine/Component.h"

namespace ZDCore {

/// A component that loads web images and cancels them with its life.
class BaseBehaviour : public Engine::Component {
public:
    /// Records `cancelKey` (when not empty), then WebImage::Request with the same arguments.
    void ImageRequest(const std::string& url, WebImage::SuccessCallback callback, WebImage::FailedCallback failedCallback,
                      WebImage::ProgressCallback progressCallback, const std::string& cancelKey,
                      float requestTimeout = -1.f);
    /// Cancels every recorded key, in order, and forgets them.
    void CancelRequests();
    /// Cancels the image requests.
    void OnDestroy() override { CancelRequests(); }

protected:
    /// The cancel keys used so far (made on first use; a key may appear more than once).
    std::optional<std::vector<std::string>> m_imageRequests;
};

}  // namespace ZDCore
