/*
 * Polls a request slot until the emulation thread lowers it, or gives up.
 */
#include "door/request_slot.h"

#include <chrono>
#include <thread>

void WaitForFreeSlot(const std::atomic<uint8_t>& slot) {
    // 10000 sleeps of 200 microseconds bound the wait at about two seconds.
    for (int i = 0; i < 10000 && slot.load(std::memory_order_acquire) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}
