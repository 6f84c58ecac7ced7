#include "ui/InterstitialFlow.h"

#include <memory>

#include "core/Umbrella.h"
#include "core/Zandor.h"

void InterstitialFlow::Run(const std::string& location, std::function<void()> finished) {
    // Without the ads service nobody would ever call back: the loop must not stall on a missing advert.
    auto* ads = ZDCore::Umbrella::Instance().Ads();
    if (ads == nullptr || ads->GetAdsManager() == nullptr) {
        if (finished) finished();
        return;
    }
    ++s_offered;
    struct Pending {
        std::function<void()> finished;
        bool requestReturned = false;
    };
    // The ads service promises one call; the guard keeps the continuation single even if it called twice.
    auto pending = std::make_shared<Pending>(Pending{std::move(finished)});
    Zandor::ShowInterstitialAd(location, [pending] {
        if (auto f = std::move(pending->finished)) {
            pending->finished = nullptr;
            if (pending->requestReturned) ++s_shown;
            f();
        }
    });
    pending->requestReturned = true;
}
