/*
 * Ties web image requests to the component's life by remembering their cancel keys until
 * CancelRequests runs.
 */
#include "core/BaseBehaviour.h"

namespace ZDCore {

void BaseBehaviour::ImageRequest(const std::string& url, WebImage::SuccessCallback callback,
                                 WebImage::FailedCallback failedCallback, WebImage::ProgressCallback progressCallback,
                                 const std::string& cancelKey, float requestTimeout) {
    if (!m_imageRequests) m_imageRequests.emplace();
    // Recorded before the request starts, so CancelRequests covers it; a request with an empty key
    // is not recorded and cannot be cancelled from here.
    if (!cancelKey.empty()) m_imageRequests->push_back(cancelKey);
    WebImage::Request(url, std::move(callback), std::move(failedCallback), std::move(progressCallback), cancelKey,
                      requestTimeout);
}

void BaseBehaviour::CancelRequests() {
    if (!m_imageRequests) return;
    for (const auto& key : *m_imageRequests) WebImage::CancelRequest(key);
    m_imageRequests->clear();
}

}  // namespace ZDCore
