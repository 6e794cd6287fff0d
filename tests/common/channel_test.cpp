#include "common/channel.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {
using IntChannel = common::Channel<int>;
using namespace std::chrono_literals;

TEST(Channel, EveryMessageOnceInEachSendersOrder) {
    auto [tx, rx] = IntChannel::make();
    constexpr int per = 2000;
    std::vector<std::thread> senders;
    for (int s = 0; s < 4; ++s)
        senders.emplace_back([tx = tx, s]() mutable {
            for (int i = 0; i < per; ++i) ASSERT_TRUE(tx.send(s * per + i));
        });
    tx.reset();
    std::vector<int> last(4, -1);
    int count = 0;
    while (auto v = rx.receive()) {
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
    EXPECT_EQ(rx.try_receive(), 1);
    EXPECT_FALSE(rx.try_receive().has_value());
    rx.close();
    EXPECT_FALSE(tx.receiver_alive());
    EXPECT_FALSE(tx.send(2));
    EXPECT_FALSE(tx.try_send(3));
    EXPECT_EQ(woken, 1);
}

// An event loop that waits on its own wake-up rather than on the channel must also hear that
// the last sender went, or it would never learn that the channel ended.
TEST(Channel, QueuedValuesOutliveTheSendersAndTheEndWakesTheLoop) {
    auto [tx, rx] = IntChannel::make();
    int woken = 0;
    rx.set_on_send([&] { ++woken; });
    auto second = tx;
    EXPECT_TRUE(tx.send(1));
    EXPECT_TRUE(second.send(2));
    tx.reset();
    EXPECT_FALSE(rx.senders_gone());
    second.reset();
    EXPECT_EQ(woken, 3);
    EXPECT_TRUE(rx.senders_gone());
    EXPECT_FALSE(rx.finished());
    EXPECT_EQ(rx.pending(), 2u);
    EXPECT_EQ(rx.receive(), 1);
    EXPECT_EQ(rx.receive_for(5s), 2);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(rx.receive_for(5s).has_value());  // ended: no waiting
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 1s);
    EXPECT_TRUE(rx.finished());
    // A sender made from the receiver opens it again, as a store that never lets it end does.
    auto kept = rx.sender();
    EXPECT_FALSE(rx.senders_gone());
    EXPECT_TRUE(kept.send(3));
    EXPECT_EQ(rx.try_receive(), 3);
}

TEST(Channel, BoundedChannelRefusesOrWaitsWhenFull) {
    auto [tx, rx] = IntChannel::make(2);
    EXPECT_TRUE(tx.try_send(1));
    EXPECT_TRUE(tx.try_send(2));
    EXPECT_FALSE(tx.try_send(3));
    EXPECT_EQ(rx.pending(), 2u);
    std::atomic<bool> sent{false};
    std::thread waiting([&, tx = tx]() mutable {
        EXPECT_TRUE(tx.send(4));
        sent = true;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(sent.load());  // still full: the send waits for room
    EXPECT_EQ(rx.receive(), 1);
    waiting.join();
    EXPECT_TRUE(sent.load());
    EXPECT_EQ(rx.receive(), 2);
    EXPECT_EQ(rx.receive(), 4);
}

// A sender waiting for room in a full channel must not wait for ever once nobody receives.
TEST(Channel, LastReceiverGoingReleasesAWaitingSender) {
    auto [tx, rx] = IntChannel::make(1);
    ASSERT_TRUE(tx.send(1));
    auto copy = rx;
    std::atomic<int> result{-1};
    std::thread waiting([&, tx = tx]() mutable { result = tx.send(2) ? 1 : 0; });
    std::this_thread::sleep_for(20ms);
    rx.close();  // one receiver is left: the channel goes on
    EXPECT_TRUE(tx.receiver_alive());
    EXPECT_EQ(result.load(), -1);
    copy.close();
    waiting.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_FALSE(tx.receiver_alive());
}

// The values still queued when the receiver goes are dropped outside the channel's lock: a
// value whose destructor uses the channel (a call that answers "cancelled" on going) would
// otherwise deadlock.
TEST(Channel, DroppedValuesAreDestroyedOutsideTheLock) {
    struct Answering;
    using AnsweringChannel = common::Channel<Answering>;
    struct Answering {
        AnsweringChannel::Sender back;
        std::atomic<int>* destroyed = nullptr;
        Answering(AnsweringChannel::Sender s, std::atomic<int>* d)
            : back(std::move(s)), destroyed(d) {}
        Answering(Answering&& o) noexcept : back(std::move(o.back)), destroyed(o.destroyed) {
            o.destroyed = nullptr;
        }
        Answering& operator=(Answering&&) = delete;
        ~Answering() {
            if (!destroyed) return;
            EXPECT_FALSE(back.receiver_alive());
            EXPECT_FALSE(back.try_send(Answering(AnsweringChannel::Sender(), nullptr)));
            ++*destroyed;
        }
    };
    std::atomic<int> destroyed{0};
    auto [tx, rx] = AnsweringChannel::make();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(tx.send(Answering(tx, &destroyed)));
    rx.close();
    EXPECT_EQ(destroyed.load(), 3);
}

}  // namespace
