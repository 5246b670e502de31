// The memory limit of a cgroup as the POSIX platform reads it, from hierarchies of both versions
// laid out in a scratch folder, and the bounds it tells for this process.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "memory/heap.h"
#include "platform/platform.h"
#include "platform/platform_posix.h"

namespace {

namespace fs = std::filesystem;

constexpr uint64_t NONE = NO_MEMORY_BOUND;

// A scratch folder holding a unified hierarchy (v2) and a memory hierarchy (v1).
struct CgroupTree : testing::Test {
    fs::path root;
    std::string unified;
    std::string memory;
    void SetUp() override {
        root = fs::temp_directory_path() / ("nuv-cgroup-" + std::to_string(getpid()));
        fs::remove_all(root);
        unified = (root / "unified").string();
        memory = (root / "memory").string();
        fs::create_directories(unified);
        fs::create_directories(memory);
    }
    void TearDown() override { fs::remove_all(root); }

    // Writes text to the file at relative path under the hierarchy, making its folders.
    void put(const std::string& hierarchy, const std::string& path, const std::string& text) {
        fs::path file = fs::path(hierarchy) / path;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    uint64_t limit(const std::string& membership) {
        return platform_cgroup_memory_limit(unified.c_str(), memory.c_str(), membership.c_str());
    }
};

TEST_F(CgroupTree, UnifiedHierarchyTakesTheLeastLimitOnTheWayUp) {
    put(unified, "a/memory.max", "1073741824\n");
    put(unified, "a/b/memory.max", "max\n");
    put(unified, "a/b/c/memory.max", "2147483648\n");
    EXPECT_EQ(limit("0::/a/b/c\n"), 1073741824u);
    EXPECT_EQ(limit("0::/a/b\n"), 1073741824u);
    EXPECT_EQ(limit("0::/a\n"), 1073741824u);
    put(unified, "a/b/memory.max", "536870912\n");
    EXPECT_EQ(limit("0::/a/b/c\n"), 536870912u);
    // No limit anywhere, or a cgroup the hierarchy does not hold (seen from inside a container
    // whose own cgroup is the root): the folders that are there decide.
    EXPECT_EQ(limit("0::/\n"), NONE);
    EXPECT_EQ(limit("0::/elsewhere/x\n"), NONE);
    put(unified, "memory.max", "300000000\n");
    EXPECT_EQ(limit("0::/elsewhere/x\n"), 300000000u);
    EXPECT_EQ(limit("0::/\n"), 300000000u);
}

TEST_F(CgroupTree, MemoryHierarchyOfVersionOne) {
    // Without a limit, version 1 shows the largest page count in bytes.
    put(memory, "memory.limit_in_bytes", "9223372036854771712\n");
    put(memory, "docker/abc/memory.limit_in_bytes", "268435456\n");
    EXPECT_EQ(limit("12:pids:/docker/abc\n4:memory:/docker/abc\n1:name=systemd:/docker/abc\n"
                    "0::/docker/abc\n"),
              268435456u);
    EXPECT_EQ(limit("4:cpu,memory:/docker/abc"), 268435456u) << "controllers listed together";
    EXPECT_EQ(limit("4:memory:/other\n"), NONE);
    EXPECT_EQ(limit("4:memoryx:/docker/abc\n3:xmemory:/docker/abc\n"), NONE)
        << "only the memory controller counts";
    // Both hierarchies at once: the lesser limit.
    put(unified, "docker/abc/memory.max", "134217728\n");
    EXPECT_EQ(limit("4:memory:/docker/abc\n0::/docker/abc\n"), 134217728u);
}

TEST_F(CgroupTree, UnreadableMembershipsAndFiles) {
    put(unified, "a/memory.max", "");
    put(unified, "b/memory.max", "lots\n");
    put(unified, "c/memory.max", "99999999999999999999999\n");
    const char* memberships[] = {"",        "\n",      "garbage", "0:/a",
                                 "0::/a\n", "0::/b\n", "0::/c\n", "1:memory\n"};
    for (const char* membership : memberships) {
        EXPECT_EQ(limit(membership), NONE) << membership;
    }
}

TEST(PlatformMemoryBounds, TellsThisProcess) {
    MemoryBounds bounds = {0, 0, 0};
    platform_memory_bounds(&bounds);
    EXPECT_EQ(bounds.physical, static_cast<uint64_t>(sysconf(_SC_PHYS_PAGES)) *
                                   static_cast<uint64_t>(sysconf(_SC_PAGESIZE)));
    EXPECT_NE(bounds.container, 0u);
    EXPECT_NE(bounds.address_left, 0u);
    EXPECT_GT(heap_budget_for(&bounds), 0u);
}

} // namespace
