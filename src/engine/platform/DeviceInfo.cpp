/*
 * Collects facts about the Linux machine and keeps an identifier for it. Gather reads the system
 * files and calls once, on the first use of Cached, and the simple getters return references into
 * that one Facts object. The graphics name is not gathered but supplied through
 * SetGraphicsDeviceName. The identifier is separate: it is stored in the data folder and made anew
 * when absent or damaged. The parsers take text rather than paths, so they can run on any sample.
 */
#include "engine/platform/DeviceInfo.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/log/Log.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Random.h"

namespace engine {
namespace {

std::string_view Trim(std::string_view s) {
    const char* kSpace = " \t\r\n";
    auto first = s.find_first_not_of(kSpace);
    // Blank input must leave here, since the length below is computed from a found position.
    if (first == std::string_view::npos) return {};
    auto last = s.find_last_not_of(kSpace);
    return s.substr(first, last - first + 1);
}

// "key<tabs>: value" lines of /proc/cpuinfo and /proc/meminfo; the first match wins.
std::string_view FieldValue(std::string_view text, std::string_view key) {
    while (!text.empty()) {
        auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack a newline; emptying the text then ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        auto colon = line.find(':');
        // The whole key must match, so "model" does not pick up "model name". Only the first colon
        // splits, and later ones stay in the value.
        if (colon != std::string_view::npos && Trim(line.substr(0, colon)) == key) return Trim(line.substr(colon + 1));
    }
    return {};
}

// A file that cannot be read and a blank one both give an empty string, which callers treat as
// unknown.
std::string ReadTrimmed(const std::string& path) {
    auto text = ReadTextFile(path);
    return text ? std::string(Trim(*text)) : std::string();
}

struct Facts {
    std::string deviceModel, deviceName, operatingSystem, processorType, graphicsDeviceName;
    int processorCount = 1, processorFrequency = 0, systemMemorySize = 0;
};

Facts Gather() {
    Facts f;
    f.deviceModel = ReadTrimmed("/sys/devices/virtual/dmi/id/product_name");
    if (f.deviceModel.empty()) f.deviceModel = "Linux PC";

    char host[256] = {};
    // The last byte is kept out of the call and stays zero, so even a cut-off name is terminated.
    if (gethostname(host, sizeof host - 1) == 0) f.deviceName = host;

    utsname uts{};
    f.operatingSystem = uname(&uts) == 0 ? std::string("Linux ") + uts.release : "Linux";

    auto cpu = DeviceInfo::ParseCpuInfo(ReadTextFile("/proc/cpuinfo").value_or(""));
    f.processorType = cpu.model;
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf gives -1 when it cannot tell; at least one processor is reported.
    f.processorCount = online > 0 ? static_cast<int>(online) : 1;
    // The rated maximum where the kernel knows it; /proc/cpuinfo only has the momentary clock.
    std::string maxKhz = ReadTrimmed("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
    // Stays 0 when the file is missing or not a number, which selects the cpuinfo clock below.
    // Otherwise kHz become MHz: 4200000 gives 4200.
    long khz = 0;
    std::from_chars(maxKhz.data(), maxKhz.data() + maxKhz.size(), khz);
    f.processorFrequency = khz > 0 ? static_cast<int>(khz / 1000) : cpu.mhz;

    f.systemMemorySize = DeviceInfo::ParseMemTotalMb(ReadTextFile("/proc/meminfo").value_or(""));
    return f;
}

Facts& Cached() {
    // Later changes to the machine, such as a new host name, are not seen during this run.
    static Facts facts = Gather();
    return facts;
}

// Accepts 32 lower-case hex digits. RandomHex(16) must produce this form, or a stored identifier
// would be rejected and replaced at the next run.
bool IsIdentifier(std::string_view s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

const std::string& DeviceInfo::deviceModel() { return Cached().deviceModel; }
const std::string& DeviceInfo::deviceName() { return Cached().deviceName; }
const std::string& DeviceInfo::operatingSystem() { return Cached().operatingSystem; }
const std::string& DeviceInfo::processorType() { return Cached().processorType; }
int DeviceInfo::processorCount() { return Cached().processorCount; }
int DeviceInfo::processorFrequency() { return Cached().processorFrequency; }
int DeviceInfo::systemMemorySize() { return Cached().systemMemorySize; }
const std::string& DeviceInfo::graphicsDeviceName() { return Cached().graphicsDeviceName; }
// Calling this first also triggers Gather; the name is then set on the finished facts and not
// overwritten.
void DeviceInfo::SetGraphicsDeviceName(std::string name) { Cached().graphicsDeviceName = std::move(name); }

std::string DeviceInfo::deviceUniqueIdentifier() {
    // Cached per data folder: the file is read once, but a moved data folder is honoured.
    static std::string cachedFolder, cachedId;
    // Asked at each call, because a changed folder must bypass the cached identifier.
    std::string folder = Paths::DataDir();
    if (folder == cachedFolder && !cachedId.empty()) return cachedId;
    std::string path = folder + "/device_id";
    std::string id;
    if (auto text = ReadTextFile(path)) {
        id = std::string(Trim(*text));
        if (!IsIdentifier(id)) {
            LogWarning(fmt::format("[DeviceInfo.deviceUniqueIdentifier] '{}' is damaged; making a new id", path));
            // Emptying it sends a damaged file down the same path as a missing one.
            id.clear();
        }
    }
    if (id.empty()) {
        id = Random::RandomHex(16);
        // Kept for this run even if it cannot be stored (the failure is logged by the write).
        AtomicWriteFile(path, id + "\n");
    }
    // Folder and identifier are stored together, so the check at the top never pairs an identifier
    // with the wrong folder.
    cachedFolder = folder;
    cachedId = id;
    return id;
}

DeviceInfo::CpuInfo DeviceInfo::ParseCpuInfo(std::string_view text) {
    CpuInfo info;
    // x86 names the model; ARM kernels name the processor or the board instead.
    for (std::string_view key : {"model name", "Processor", "Hardware"}) {
        auto v = FieldValue(text, key);
        // A key that is present but blank counts as missing, and the next one is tried.
        if (!v.empty()) {
            info.model = std::string(v);
            break;
        }
    }
    // Only the first processor's clock is used, as FieldValue stops at the first match. It is
    // rounded: 3599.998 gives 3600.
    auto mhz = FieldValue(text, "cpu MHz");
    double value = 0;
    // A damaged file may hold any number; one that no int holds is as unknown as none.
    if (std::from_chars(mhz.data(), mhz.data() + mhz.size(), value).ec == std::errc() && value > 0 &&
        value < static_cast<double>(std::numeric_limits<int>::max()))
        info.mhz = static_cast<int>(std::lround(value));
    return info;
}

int DeviceInfo::ParseMemTotalMb(std::string_view text) {
    auto v = FieldValue(text, "MemTotal");  // "24678068 kB"
    long long kb = 0;
    // Parsing stops at the blank before "kB". Missing, malformed or non-positive values give 0,
    // meaning unknown.
    if (std::from_chars(v.data(), v.data() + v.size(), kb).ec != std::errc() || kb <= 0) return 0;
    if (kb / 1024 > std::numeric_limits<int>::max()) return 0;
    // Rounds down: 24678068 kB becomes 24099 MB.
    return static_cast<int>(kb / 1024);
}

}  // namespace engine
