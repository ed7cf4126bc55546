// How the simulated ad network behaves: the share of requests that get an ad (fill), how
// long a load takes, the share that fail outright, the countdowns of the shown ads, and the
// identifiers it serves. Read from content/ads.json and adjusted by the --ads flag.
#pragma once

#include "engine/ads/AdClient.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace engine::ads {

struct AdConfig {
    double fill = 1.0;        // 0..1: share of answered requests that carry an ad
    double delay = 1.0;       // seconds of real time before a load answers
    double fail = 0.0;        // 0..1: share of requests that fail with a network error
    double closeAfter = 3.0;  // seconds before an interstitial shows its close control
    double videoLength = 5.0; // seconds a rewarded video must be watched for its reward
    std::uint64_t seed = 1;   // the network's own draws, apart from the game's generator
    AdUnits units{"house-app-0001", "house-interstitial-0001", "house-rewarded-0001"};
};

// Reads the JSON text of an ads configuration over `out` (keys it does not give keep their
// value). False with "file: key: reason" in `error` when anything is wrong; `out` is then
// unchanged.
bool parseAdConfig(std::string_view json, const std::string& file, AdConfig& out,
                   std::string& error);

// Applies "fill=0.5,delay=1.5,fail=0.2" (any of fill, delay, fail, close, video, seed, each
// at most once) over `out`. False with a reason naming the item when anything is wrong;
// `out` is then unchanged.
bool parseAdFlag(std::string_view flag, AdConfig& out, std::string& error);

// An identifier the network accepts: 1..64 letters, digits, '-', '_' or '.'.
bool validAdId(std::string_view id);

} // namespace engine::ads
