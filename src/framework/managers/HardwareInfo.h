#pragma once
// A first video quality level (0 to 2; 2 casts the longest shadows) recommended from the
// device's figures, and the device description that goes with it in the log.
#include <string>
#include <string_view>

#include "engine/platform/Application.h"

namespace game {

class HardwareInfo {
public:
    // From this device's figures; logs the level with the device description (its identifier
    // masked, as every device identifier in the log is).
    static int RecommondQualityLevel();
    // The rule itself, from given figures. iPhone and iPad builds go by the model's generation,
    // every other platform by memory (MB), processor frequency (MHz) and processor count.
    static int RecommondQualityLevel(engine::RuntimePlatform platform, std::string_view deviceModel, int systemMemoryMb,
                                     int processorMhz, int processorCount);
    // "iPhone12,1" with the type word "iPhone" is 12: the part before the first "," without the
    // type word. 0, with an error line, when that is not a whole number.
    static int GetiOSModelGeneration(std::string_view iOSModel, std::string_view iOSType);
    static std::string MySystemInfo();
    static int RecommondApplicationFrameFate() { return 30; }

private:
    static std::string SystemInfo(std::string_view deviceId);
};

}  // namespace game
