#include "base/signal_cleanup.h"

#include <signal.h>

#include <atomic>
#include <cerrno>
#include <mutex>

void RunSignalCleanups(); // the handler's work, a friend of TSignalCleanup

namespace {

constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// One pointer a slot, so the handler reads an action and its context as a
// pair, without a lock.
std::atomic<const TSignalCleanup*> Slots[SignalCleanupSlots];
static_assert(std::atomic<const TSignalCleanup*>::is_always_lock_free);

void OnSignal(int signal)
{
    const int saved = errno;
    RunSignalCleanups();
    // Then the default action, on return from this handler: the signal is
    // blocked until then and is delivered again.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
    errno = saved;
}

void InstallHandlers()
{
    struct sigaction handler {};
    handler.sa_handler = OnSignal;
    ::sigemptyset(&handler.sa_mask);
    for (int signal : Signals) ::sigaddset(&handler.sa_mask, signal); // the cleanups run once
    for (int signal : Signals) {
        struct sigaction earlier {};
        ::sigaction(signal, nullptr, &earlier);
        if (!(earlier.sa_flags & SA_SIGINFO) && earlier.sa_handler == SIG_DFL) ::sigaction(signal, &handler, nullptr);
    }
}

} // namespace

void RunSignalCleanups()
{
    for (auto& slot : Slots)
        if (const TSignalCleanup* cleanup = slot.load(std::memory_order_acquire))
            cleanup->action_(cleanup->context_);
}

TSignalCleanup::TSignalCleanup(TAction action, const void* context) : action_(action), context_(context)
{
    static std::once_flag installed;
    std::call_once(installed, InstallHandlers);
    for (int i = 0; i < SignalCleanupSlots; ++i) {
        const TSignalCleanup* empty = nullptr;
        if (Slots[i].compare_exchange_strong(empty, this, std::memory_order_acq_rel)) {
            slot_ = i;
            return;
        }
    }
}

TSignalCleanup::~TSignalCleanup()
{
    if (slot_ >= 0) Slots[slot_].store(nullptr, std::memory_order_release);
}
