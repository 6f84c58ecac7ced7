#pragma once
// Forward declarations of every service type the service locator and start-up refer to. A service that a
// build does not contain yet stays an incomplete type here: its access object holds a null pointer and
// answers the documented defaults.
namespace Engine {
class Canvas;
class Transform;
}  // namespace Engine

namespace ZDCore {
class SaveDataManager;
class UseStatsManager;
class DeviceSettingsManager;
class LocalPushNotification;
class NetworkSettingsManager;
class CoreUI;
class CoreUIInterface;
}  // namespace ZDCore

namespace ZDAds::Ads {
class AdsManager;
}
namespace ZDAnalytics::Analytics {
class AnalyticsHandler;
}
namespace ZDAudio {
class AudioManager;
class AudioSoundList;
struct AudioClipReference;
class AudioInterface;
}  // namespace ZDAudio
namespace Engine {
class AudioClip;
}
namespace ZDCrossPromotion::CrossPromotion {
class CrossPromotionManager;
class CrossPromotionDisplay;
class CrossPromotionInterface;
}  // namespace ZDCrossPromotion::CrossPromotion
namespace ZDGameSettings {
class GameSettingsManager;
class GameSettings;
class GameSettingsInterface;
}  // namespace ZDGameSettings
namespace ZDGDPR::GDPR {
class GDPRManager;
class GDPRInterface;
}  // namespace ZDGDPR::GDPR
namespace ZDHaptics {
class HapticsManager;
}
namespace ZDLocalisation {
class TextManager;
}
namespace ZDMarket {
class MarketManager;
class MarketInterface;
}  // namespace ZDMarket
namespace ZDRating::Rating {
class RatingsManager;
class RatingInterface;
}  // namespace ZDRating::Rating
namespace ZDServer::Server {
class Server;
class ResponseObjectHandler;
class ServerInterface;
class Product;
}  // namespace ZDServer::Server
namespace ZDServer::Requests {
struct Request;
}
namespace ZDServer::ClientAB {
class ClientABTestSystem;
}
namespace ZDServer::Player {
class PlayerHandler;
}
