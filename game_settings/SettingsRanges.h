#pragma once
// The value ranges the settings records accept for their numbers (see ZDServer::Requests::Range). They are
// wide: they keep out what no tuning means (negative counts and times, magnitudes that overflow the game's
// money, damage and allocations), not what a designer might try.
#include <cstdint>

#include "server/ServerObjectBase.h"

namespace ZDGameSettings::Ranges {

using ZDServer::Requests::Range;

/// A count of boots, games, levels, drops and the like.
inline constexpr Range<int32_t> COUNT{0, 1000000};
/// A duration or delay in ms: up to ten years.
inline constexpr Range<int64_t> DURATION_MS{0, 315360000000};
/// A price, health or damage coefficient: far beyond any tuning, small enough that a curve of it stays a
/// finite float.
inline constexpr Range<float> MONEY_CURVE{0.f, 1.0e15f};
/// A benefit coefficient (crane sections per level, money per minute away).
inline constexpr Range<float> BENEFIT_CURVE{0.f, 1.0e9f};
/// A health or money amount.
inline constexpr Range<int64_t> AMOUNT{0, 1000000000000000000};
/// A multiplier or factor.
inline constexpr Range<float> FACTOR{0.f, 1000.f};
/// A point of a normalised cycle.
inline constexpr Range<float> UNIT{0.f, 1.f};

}  // namespace ZDGameSettings::Ranges
