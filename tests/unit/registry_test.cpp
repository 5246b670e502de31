// The registry of loaded modules: found by name however many modules it holds, and kept in load
// order, which the final phase follows; and a run whose modules outnumber the registry's first
// hash, loaded as a chain with loads back to modules already there.
#include <gtest/gtest.h>

#include <string>

#include "api/driver.h"
#include "base/state.h"
#include "eval/lookup.h"
#include "memory/arena.h"
#include "memory/heap.h"
#include "memory/names.h"
#include "parse/records.h"
#include "support.h"

namespace {

struct RegistryTest : testing::Test {
    void SetUp() override {
        heap_fail_countdown = 0;
        begin_run_state(nullptr, nullptr);
    }
    void TearDown() override {
        end_run_state();
        EXPECT_EQ(heap_live_blocks(), 0);
    }
};

Name interned(const std::string& text) {
    return intern_name(text.data(), static_cast<int32_t>(text.size()));
}

TEST_F(RegistryTest, FindsEveryModuleByNameAndKeepsLoadOrder) {
    constexpr int32_t count = 1000; // several times the first hash's slots
    Unit* units[count];
    for (int32_t k = 0; k < count; k++) {
        Name name = interned("m" + std::to_string(k));
        ASSERT_EQ(find_registered_module(name), nullptr) << "m" << k << " before it is registered";
        units[k] = arena_new<Unit>();
        units[k]->name = name;
        register_module(units[k]);
        // Every module so far is still found after the hash has grown.
        for (int32_t j = 0; j <= k; j += 1 + k / 16) {
            ASSERT_EQ(find_registered_module(units[j]->name), units[j]) << j << " after " << k;
        }
    }
    for (int32_t k = 0; k < count; k++) {
        ASSERT_EQ(find_registered_module(units[k]->name), units[k]) << k;
    }
    EXPECT_EQ(find_registered_module(interned("m1000")), nullptr);
    EXPECT_EQ(find_registered_module(interned("state")), nullptr);

    int32_t position = 0;
    for (Unit* unit = InterpState.units; unit != nullptr; unit = unit->next_loaded) {
        ASSERT_LT(position, count);
        EXPECT_EQ(unit, units[position]) << position;
        position++;
    }
    EXPECT_EQ(position, count);
    EXPECT_EQ(InterpState.units_tail, units[count - 1]);
}

// A chain of modules mK.nuv, each loading the next and the first (already loaded, so it does
// not start again), and saying when it starts and when its final phase runs.
TEST(RegistryRun, ChainOfModulesStartsEachOnceAndEndsInLoadOrder) {
    constexpr int32_t count = 300;
    for (int32_t k = 0; k < count; k++) {
        std::string name = "rc" + std::to_string(k);
        std::string text = "module " + name + ":\n";
        if (k + 1 < count) {
            text += "    load rc" + std::to_string(k + 1) + ".nuv\n";
        }
        if (k > 0) {
            text += "    load rc0.nuv\n";
        }
        text += "    if state == \"start\":\n        print \"start " + name + "\"\n";
        text += "    if state == none:\n        print \"final " + name + "\"\n";
        write_program(name + ".nuv", text);
    }
    std::string app =
        write_program("rcapp.nuv", "app rcapp:\n    load rc0.nuv\n    print \"app\"\n");
    RunRecord record = run_recorded(app);
    ASSERT_EQ(record.result, 0);
    ASSERT_EQ(record.calls.size(), static_cast<size_t>(2 * count + 1));
    for (int32_t k = 0; k < count; k++) {
        // Each module starts inside its loader's start, so the starts run from the last one.
        EXPECT_EQ(record.calls[k].text, "start rc" + std::to_string(count - 1 - k));
        EXPECT_EQ(record.calls[count + 1 + k].text, "final rc" + std::to_string(k));
    }
    EXPECT_EQ(record.calls[count].text, "app");
    EXPECT_EQ(heap_live_blocks(), 0);
}

} // namespace
