/*
 * Sends integers from several threads through one channel, then checks that none is lost, repeated
 * or reordered within a sender, and what sending does once the receiver has closed.
 */
#include "shell/channel.h"

#include <thread>

#include <gtest/gtest.h>

namespace {
using IntChannel = shell::Channel<int>;

TEST(Channel, EveryMessageOnceInEachSendersOrder) {
    auto [tx, rx] = IntChannel::make();
    constexpr int per = 2000;
    std::vector<std::thread> senders;
    for (int s = 0; s < 4; ++s)
        senders.emplace_back([tx = tx, s]() mutable {
            for (int i = 0; i < per; ++i) ASSERT_TRUE(tx.send(s * per + i));
        });
    // The test's own sender must go, or recv would wait on after the four threads finish.
    tx.reset();
    std::vector<int> last(4, -1);
    int count = 0;
    while (auto v = rx.recv()) {
        // The value encodes its sender: 4321 / 2000 is sender 2.
        int s = *v / per;
        EXPECT_GT(*v, last[s]);
        last[s] = *v;
        ++count;
    }
    for (auto& t : senders) t.join();
    EXPECT_EQ(count, 4 * per);
    EXPECT_TRUE(rx.finished());
}

TEST(Channel, SendFailsOnceTheReceiverIsGoneAndWakeRuns) {
    auto [tx, rx] = IntChannel::make();
    int woken = 0;
    rx.set_on_send([&] { ++woken; });
    EXPECT_TRUE(tx.send(1));
    EXPECT_EQ(woken, 1);
    EXPECT_EQ(rx.try_recv(), 1);
    EXPECT_FALSE(rx.try_recv().has_value());
    rx.close();
    EXPECT_FALSE(tx.receiver_alive());
    EXPECT_FALSE(tx.send(2));
    // A refused send does not run the wake callback.
    EXPECT_EQ(woken, 1);
}

}  // namespace
