#pragma once
// The server's now: seconds since the epoch, read through a function that tests replace, so that
// sessions and sign-in tokens can be made to expire without waiting.
#include <cstdint>
#include <functional>
#include <string>

namespace server {

using Clock = std::function<std::int64_t()>;

std::int64_t SystemSeconds();

// "yyyy-MM-dd HH:mm:ss" in the machine's local time: the game shows these dates as they are.
std::string DateTimeText(std::int64_t seconds);

// The start of the machine's local day that holds `seconds`: the day of the daily limits (levels
// published, rewards taken, play time).
std::int64_t DayStart(std::int64_t seconds);

}  // namespace server
