/*
 * Checks the memory size that the device reports: first against the running system and an
 * override, then by parsing fixed meminfo texts.
 */
#include "platform/Device.h"

#include "PlatformTestSupport.h"

using platform::Device;

TEST(Device, MemoryMatchesTheSystemUnlessOverridden) {
  Device device;
  const int from_meminfo = Device::meminfo_total_mb(platform_test::read_file("/proc/meminfo"));
  ASSERT_GT(from_meminfo, 0);
  EXPECT_NEAR(device.memory_mb(), from_meminfo, 1);
  device.set_memory_mb_override(1024);
  EXPECT_EQ(device.memory_mb(), 1024);
  // Zero removes the override, so the system's figure comes back.
  device.set_memory_mb_override(0);
  EXPECT_NEAR(device.memory_mb(), from_meminfo, 1);
}

// Kilobytes are divided by 1024 and rounded down: 16314532 kB gives 15932. An unknown unit, a
// missing number or no MemTotal line gives 0.
TEST(Device, ReadsMemTotalFromMeminfoText) {
  const std::pair<const char*, int> cases[] = {
      {"MemTotal:       16314532 kB\nMemFree:         1234 kB\n", 15932},
      {"MemFree:         1234 kB\nMemTotal:  2097152 kB", 2048},
      {"MemTotal:\t4096 MB\n", 4096},
      {"MemTotal: 8 GB\r\n", 8192},
      {"MemAvailable: 99999 kB\n", 0},
      {"MemTotal: lots kB\n", 0},
      {"MemTotal: 1024 parsecs\n", 0},
      {"", 0},
  };
  for (const auto& [text, mb] : cases) EXPECT_EQ(Device::meminfo_total_mb(text), mb) << text;
}
