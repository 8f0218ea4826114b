#include "chunk_pipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace korvan {
namespace {

constexpr std::size_t kCapacity = 64;

// Chunk n holds the text "<n>;" repeated to some length that differs from one
// chunk to the next, so that a chunk lost, repeated or taken out of turn shows.
std::string ChunkText(std::size_t n) {
    std::string text;
    for (std::size_t i = 0; i <= n % 7; ++i) {
        text += std::to_string(n) + ";";
    }
    return text;
}

TEST(FillAndUse, EveryChunkIsUsedOnceInTheOrderItWasFilled) {
    for (const std::size_t chunks : {std::size_t{1}, std::size_t{2}, std::size_t{1000}}) {
        std::size_t filled = 0;
        std::string used;
        FillAndUse(
            [&](std::string& chunk) {
                EXPECT_TRUE(chunk.empty());
                chunk = ChunkText(filled++);
                return filled < chunks;
            },
            [&](std::string_view chunk) { used += chunk; }, kCapacity);
        std::string expected;
        for (std::size_t n = 0; n < chunks; ++n) {
            expected += ChunkText(n);
        }
        EXPECT_EQ(used, expected) << chunks << " chunks";
    }
}

// The failure stands where the chunk would have: the chunks before it are used
// first, as a run reports the first failure in the file's order.
TEST(FillAndUse, AFillFailureIsRaisedAfterEveryChunkFilledBeforeIt) {
    std::size_t filled = 0;
    std::atomic<bool> failing = false;
    std::size_t usedChunks = 0;
    std::string used;
    EXPECT_THROW(FillAndUse(
                     [&](std::string& chunk) {
                         if (filled == 10) {
                             failing = true;
                             throw std::runtime_error("no more");
                         }
                         chunk = ChunkText(filled++);
                         return true;
                     },
                     [&](std::string_view chunk) {
                         used += chunk;
                         // The filler runs a few chunks ahead: some still wait
                         // to be used when its failure comes.
                         if (++usedChunks == 8) {
                             for (int wait = 0; wait < 2000 && !failing; ++wait) {
                                 std::this_thread::sleep_for(std::chrono::milliseconds(1));
                             }
                             std::this_thread::sleep_for(std::chrono::milliseconds(20));
                         }
                     },
                     kCapacity),
                 std::runtime_error);
    std::string expected;
    for (std::size_t n = 0; n < 10; ++n) {
        expected += ChunkText(n);
    }
    EXPECT_EQ(used, expected);
}

// A write that fails must stop the gathering too, however much is left: the
// call returns with the failure rather than fill chunks nobody takes.
TEST(FillAndUse, AUseFailureStopsTheFillingAndIsRaised) {
    std::atomic<std::size_t> filled = 0;
    std::size_t used = 0;
    EXPECT_THROW(FillAndUse(
                     [&](std::string& chunk) {
                         chunk = ChunkText(filled++);
                         return true; // endless
                     },
                     [&](std::string_view) {
                         if (++used == 3) {
                             throw std::runtime_error("disk full");
                         }
                     },
                     kCapacity),
                 std::runtime_error);
    EXPECT_EQ(used, 3U);
    EXPECT_LT(filled.load(), 3U + 10U) << "filled far ahead of the chunks used";
}

} // namespace
} // namespace korvan
