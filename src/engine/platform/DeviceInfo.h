#pragma once
// Facts about the machine, as the game reports them to its server and analytics. Read once from
// the system; nothing here identifies the network (no MAC, no IP).
#include <string>
#include <string_view>

namespace engine {

class DeviceInfo {
public:
    static const std::string& deviceModel();      // the DMI product name, else "Linux PC"
    static const std::string& deviceName();       // the host name
    static const std::string& operatingSystem();  // "Linux <kernel release>"
    static const std::string& processorType();
    static int processorCount();
    static int processorFrequency();  // MHz, 0 when unknown
    static int systemMemorySize();    // MB

    // Empty until a renderer reports the device it opened.
    static const std::string& graphicsDeviceName();
    static void SetGraphicsDeviceName(std::string name);

    // 32 lowercase hex digits, random, made once per install and kept in the data folder (so a
    // test that points the data folder elsewhere gets a different one).
    static std::string deviceUniqueIdentifier();

    // The parsers of the /proc files, exposed so tests can feed them text.
    struct CpuInfo {
        std::string model;
        int mhz = 0;
    };
    static CpuInfo ParseCpuInfo(std::string_view text);
    static int ParseMemTotalMb(std::string_view text);
};

}  // namespace engine
