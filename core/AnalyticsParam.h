#pragma once
// One named analytics parameter: the element of an event's parameter list (the analytics handler's Param).
#include <string>
#include <utility>
#include <vector>

#include "core/Json.h"

namespace ZDAnalytics::Analytics {

/// A parameter of an analytics event: a name and a value (string, int32, int64, float or bool).
struct AnalyticsParam {
    /// Builds a parameter from its name and value.
    AnalyticsParam(std::string paramName, ZDCore::Utils::JsonValue paramValue)
        : name(std::move(paramName)), value(std::move(paramValue)) {}
    std::string name;                ///< parameter name
    ZDCore::Utils::JsonValue value;  ///< parameter value
};

/// An event's parameters, in order.
using AnalyticsParams = std::vector<AnalyticsParam>;

}  // namespace ZDAnalytics::Analytics
