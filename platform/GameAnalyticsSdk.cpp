/*
 * Records the start of the SDK as one fixed JSON line.
 */
#include "platform/GameAnalyticsSdk.h"

#include "platform/AnalyticsSdkLog.h"

namespace Platform {

void GameAnalyticsSdk::Initialize() { AnalyticsSdkLog::Append("gameanalytics", R"({"call":"Initialize"})"); }

}  // namespace Platform
